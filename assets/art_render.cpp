// Build tool: renders one of the editor's SVG pictures at the size the window shows it, as
// plain pixels in a Netpbm file (nothing to decode at start-up): OUT.ppm (binary PPM) for a
// picture that must be opaque, which is checked, or OUT.pam (PAM with an alpha channel) for
// one with transparent pixels; OUT.png for the desktop's icon theme. SCALE renders it for
// screens of that device pixel ratio. OUT.ico, Windows' icon of the program, holds the
// picture at each of the SIZEs.
// Usage: art_render IN.svg OUT.ppm|OUT.pam|OUT.png WIDTH HEIGHT [SCALE]
//        art_render IN.svg OUT.ico SIZE...
#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstdio>

namespace {

QImage Render(QSvgRenderer& renderer, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

template <typename T>
void Append(QByteArray& bytes, T value) {
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// An icon file: its directory, an entry for each picture, then the pictures, each a PNG
// (which Windows reads in icons since Vista, at every size).
QByteArray IconFile(QSvgRenderer& renderer, const QList<int>& sizes) {
    QList<QByteArray> pngs;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(Render(renderer, size, size))) return {};
        pngs.append(png);
    }
    QByteArray file;
    Append<quint16>(file, 0);  // reserved
    Append<quint16>(file, 1);  // an icon
    Append<quint16>(file, quint16(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const auto side = quint8(sizes[i] == 256 ? 0 : sizes[i]);  // 0 stands for 256
        Append<quint8>(file, side);
        Append<quint8>(file, side);
        Append<quint8>(file, 0);    // no palette
        Append<quint8>(file, 0);    // reserved
        Append<quint16>(file, 1);   // colour planes
        Append<quint16>(file, 32);  // bits per pixel
        Append<quint32>(file, quint32(pngs[i].size()));
        Append<quint32>(file, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs) file.append(png);
    return file;
}

int WriteIcon(QSvgRenderer& renderer, const char* name, int count, char* sizeArguments[]) {
    QList<int> sizes;
    for (int i = 0; i < count; ++i) {
        const int size = QString::fromLatin1(sizeArguments[i]).toInt();
        if (size < 1 || size > 256) {
            std::fprintf(stderr, "art_render: an icon is 1 to 256 pixels wide, not %s\n",
                         sizeArguments[i]);
            return 2;
        }
        sizes.append(size);
    }
    const QByteArray bytes = IconFile(renderer, sizes);
    QFile file(QString::fromLocal8Bit(name));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        std::fprintf(stderr, "art_render: cannot write %s: %s\n", name,
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

// The picture must look the same wherever it is built: each font it names must be a font
// the renderer has, by that very name, and one name only (the renderer would take a list of
// fallbacks for one unknown name and draw in whatever font the system likes best).
bool HasItsFonts(const char* name) {
    QFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QSet<QString> families;
    for (QXmlStreamReader xml(&file); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView family = xml.attributes().value(QStringLiteral("font-family"));
        if (!family.isEmpty()) families.insert(family.toString());
    }
    bool found = true;
    for (const QString& family : families) {
        if (!QFontDatabase::hasFamily(family)) {
            std::fprintf(stderr,
                         "art_render: %s names the font \"%s\", which is not among the fonts "
                         "the build renders with\n",
                         name, qPrintable(family));
            found = false;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);  // the pictures' captions need the fonts
    const bool icon = argc >= 4 && QByteArray(argv[2]).endsWith(".ico");
    if (!icon && argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: art_render IN.svg OUT.ppm|OUT.pam|OUT.png WIDTH HEIGHT [SCALE]\n"
                     "       art_render IN.svg OUT.ico SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "art_render: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!HasItsFonts(argv[1])) return 1;
    if (icon) return WriteIcon(renderer, argv[2], argc - 3, argv + 3);
    const int scale = argc == 6 ? QString::fromLatin1(argv[5]).toInt() : 1;
    const QImage image = Render(renderer, QString::fromLatin1(argv[3]).toInt() * scale,
                                QString::fromLatin1(argv[4]).toInt() * scale);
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
