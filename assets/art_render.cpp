// Build tool: renders one of the editor's SVG pictures at the size the window shows it, as
// plain pixels in a Netpbm file (nothing to decode at start-up): OUT.ppm (binary PPM) for a
// picture that must be opaque, which is checked, or OUT.pam (PAM with an alpha channel) for
// one with transparent pixels; OUT.png for the desktop's icon theme. SCALE renders it for
// screens of that device pixel ratio.
// Usage: art_render IN.svg OUT.ppm|OUT.pam|OUT.png WIDTH HEIGHT [SCALE]
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);  // the pictures' captions need the fonts
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: art_render IN.svg OUT.ppm|OUT.pam|OUT.png WIDTH HEIGHT [SCALE]\n");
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
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (out.endsWith(QStringLiteral(".png"))) {  // for the desktop's icon theme
        QImageWriter writer(out, "png");
        if (!writer.write(image)) {
            std::fprintf(stderr, "art_render: cannot write %s: %s\n", argv[2],
                         qPrintable(writer.errorString()));
            return 1;
        }
        return 0;
    }
    const bool opaque = out.endsWith(QStringLiteral(".ppm"));
    if (!opaque && !out.endsWith(QStringLiteral(".pam"))) {
        std::fprintf(stderr, "art_render: %s: the file must be .ppm, .pam or .png\n", argv[2]);
        return 1;
    }
    if (opaque) {
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) != 255) {
                    std::fprintf(stderr,
                                 "art_render: %s has transparent pixels (%d, %d); store it as "
                                 "PAM\n",
                                 argv[1], x, y);
                    return 1;
                }
            }
        }
    }
    // Netpbm: a short text header, then the samples, 8 bits each, row by row.
    const QImage pixels =
        image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    QByteArray header =
        opaque
            ? QStringLiteral("P6\n%1 %2\n255\n").arg(pixels.width()).arg(pixels.height()).toLatin1()
            : QStringLiteral(
                  "P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE "
                  "RGB_ALPHA\nENDHDR\n")
                  .arg(pixels.width())
                  .arg(pixels.height())
                  .toLatin1();
    QFile file(out);
    bool written = file.open(QIODevice::WriteOnly) && file.write(header) == header.size();
    const qsizetype row = qsizetype(pixels.width()) * (opaque ? 3 : 4);
    for (int y = 0; written && y < pixels.height(); ++y) {
        written = file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), row) == row;
    }
    if (!written || !file.flush()) {
        std::fprintf(stderr, "art_render: cannot write %s: %s\n", argv[2],
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
