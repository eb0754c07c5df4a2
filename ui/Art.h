// The editor's pictures, rendered at build time at the sizes the windows show them.
#pragma once

#include <QPixmap>
#include <QString>

namespace Art {

// The picture ":/art/<name>.png", e.g. "equipment" or "icon-64", or its "@2x" twin on a
// screen scaled by two; a null pixmap if there is none.
QPixmap Picture(const QString& name);

}  // namespace Art
