#include "Art.h"

#include <QGuiApplication>
#include <QResource>

namespace Art {

namespace {

// The next whitespace-separated word of a Netpbm header, from `at` on.
QByteArrayView Word(QByteArrayView header, qsizetype& at) {
    while (at < header.size() && QByteArrayView(" \t\r\n").contains(header[at])) ++at;
    const qsizetype start = at;
    while (at < header.size() && !QByteArrayView(" \t\r\n").contains(header[at])) ++at;
    return header.sliced(start, at - start);
}

int Number(QByteArrayView word) {
    bool ok = false;
    const int value = word.toByteArray().toInt(&ok);
    return ok && value > 0 && value <= 1 << 14 ? value : 0;
}

// An opaque picture is stored as plain pixels (PPM), one with transparent pixels as PAM.
QPixmap Stored(const QString& file) {
    QResource resource(QStringLiteral(":/art/%1.ppm").arg(file));
    if (!resource.isValid()) resource.setFileName(QStringLiteral(":/art/%1.pam").arg(file));
    if (!resource.isValid()) return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QPixmap::fromImage(FromNetpbm(QByteArrayView(resource.data(), resource.size())));
    // The unpacked bytes go when this returns: the pixmap must not keep them.
    const QByteArray unpacked = resource.uncompressedData();
    return QPixmap::fromImage(FromNetpbm(unpacked).copy());
}

}  // namespace

QImage FromNetpbm(QByteArrayView file) {
    qsizetype at = 0;
    const QByteArrayView magic = Word(file, at);
    int width = 0, height = 0, depth = 0, maxval = 0;
    if (magic == "P6") {
        width = Number(Word(file, at));
        height = Number(Word(file, at));
        maxval = Number(Word(file, at));
        depth = 3;
    } else if (magic == "P7") {
        QByteArrayView tupleType;
        for (QByteArrayView key = Word(file, at); key != "ENDHDR"; key = Word(file, at)) {
            if (key.isEmpty()) return {};
            const QByteArrayView value = Word(file, at);
            if (key == "WIDTH") width = Number(value);
            if (key == "HEIGHT") height = Number(value);
            if (key == "DEPTH") depth = Number(value);
            if (key == "MAXVAL") maxval = Number(value);
            if (key == "TUPLTYPE") tupleType = value;
        }
        if (tupleType != "RGB_ALPHA" || depth != 4) return {};
    } else {
        return {};
    }
    ++at;  // the one whitespace character that ends the header
    const qsizetype stride = qsizetype(width) * depth;
    if (width == 0 || height == 0 || maxval != 255 || at > file.size() ||
        (file.size() - at) / stride < height) {
        return {};
    }
    // The pixels stay where they are (in the program's own memory, for a resource) until the
    // pixmap is made of them.
    return QImage(reinterpret_cast<const uchar*>(file.data() + at), width, height, stride,
                  depth == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
}

QPixmap Picture(const QString& name) {
    // On a screen scaled by more than one, the picture drawn at twice the pixels, shown at
    // the same size.
    if (qApp && qApp->devicePixelRatio() > 1) {
        QPixmap sharp = Stored(name + QStringLiteral("@2x"));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2);
            return sharp;
        }
    }
    return Stored(name);
}

}  // namespace Art
