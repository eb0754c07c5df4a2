#include "Art.h"

#include <QGuiApplication>

namespace Art {

QPixmap Picture(const QString& name) {
    // On a screen scaled by more than one, the picture drawn at twice the pixels, shown at
    // the same size.
    if (qApp && qApp->devicePixelRatio() > 1) {
        QPixmap sharp(QStringLiteral(":/art/%1@2x.png").arg(name));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2);
            return sharp;
        }
    }
    return QPixmap(QStringLiteral(":/art/%1.png").arg(name));
}

}  // namespace Art
