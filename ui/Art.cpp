#include "Art.h"

#include <QImage>
#include <QResource>
#include <cstring>

namespace Art {

QPixmap Picture(const QString& name) {
    // Raw premultiplied ARGB32 rows behind "KART", width and height, stored uncompressed in
    // the program: wrapping them costs one copy and no decoding.
    const QResource resource(QStringLiteral(":/art/%1.argb").arg(name));
    constexpr qint64 kHeader = 12;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < kHeader || std::memcmp(resource.data(), "KART", 4) != 0) {
        return {};
    }
    quint32 size[2];
    std::memcpy(size, resource.data() + 4, sizeof size);
    const qint64 width = size[0], height = size[1];
    if (resource.size() != kHeader + width * height * 4) return {};
    const QImage image(resource.data() + kHeader, int(width), int(height), int(width * 4),
                       QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image);
}

}  // namespace Art
