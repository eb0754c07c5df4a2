// Build tool: renders one of the editor's SVG pictures at the size the window shows it, as
// an uncompressed PNG: a standard file that Qt reads without a plugin and with next to no
// decoding at start-up. SCALE renders it for screens of that device pixel ratio.
// Usage: art_render IN.svg OUT.png WIDTH HEIGHT [SCALE]
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);  // the pictures' captions need the fonts
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: art_render IN.svg OUT.png WIDTH HEIGHT [SCALE]\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "art_render: cannot read %s\n", argv[1]);
        return 1;
    }
    const int scale = argc == 6 ? QString::fromLatin1(argv[5]).toInt() : 1;
    QImage image(QString::fromLatin1(argv[3]).toInt() * scale,
                 QString::fromLatin1(argv[4]).toInt() * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "png");
    writer.setCompression(0);
    writer.setQuality(100);  // Qt's PNG writer: 100 is no compression at all
    if (!writer.write(image)) {
        std::fprintf(stderr, "art_render: cannot write %s: %s\n", argv[2],
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
