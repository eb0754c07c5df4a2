#include "Art.h"

namespace Art {

QPixmap Picture(const QString& name) { return QPixmap(QStringLiteral(":/art/%1.png").arg(name)); }

}  // namespace Art
