// The editor's pictures, rendered at build time at the sizes the windows show them.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace Art {

// The picture ":/art/<name>.ppm" or ".pam", e.g. "equipment" or "icon-64", or its "@2x" twin
// on a screen scaled by two; a null pixmap if there is none.
QPixmap Picture(const QString& name);

// The pixels of a Netpbm file as the build writes the pictures: binary PPM ("P6", 8 bits a
// sample) or PAM ("P7", TUPLTYPE RGB_ALPHA, 8 bits a sample). The image uses `file`'s memory,
// which must outlive it; a null image for anything else, or a file cut short. Read without
// Qt's image readers, whose first use looks up every image-format plugin.
QImage FromNetpbm(QByteArrayView file);

}  // namespace Art
