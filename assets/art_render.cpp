// Build tool: renders one of the editor's SVG pictures at the size the window shows it, as
// a PNG (for the desktop's icon theme) or as raw premultiplied ARGB32 pixels behind a small
// header (".argb"), which the program wraps without decoding anything at start-up.
// Usage: art_render IN.svg OUT.png|OUT.argb WIDTH HEIGHT
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);  // the pictures' captions need the fonts
    if (argc != 5) {
        std::fprintf(stderr, "usage: art_render IN.svg OUT.png WIDTH HEIGHT\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "art_render: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(QString::fromLatin1(argv[3]).toInt(), QString::fromLatin1(argv[4]).toInt(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (out.endsWith(QStringLiteral(".argb"))) {
        // "KART", width, height (32-bit, in the byte order of the machine that builds and runs
        // the program), then the rows.
        QFile file(out);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const quint32 header[3] = {0x5452414Bu, quint32(image.width()),
                                       quint32(image.height())};
            written =
                file.write(reinterpret_cast<const char*>(header), sizeof header) == sizeof header &&
                file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) ==
                    image.sizeInBytes();
        }
    } else {
        written = image.save(out, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "art_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
