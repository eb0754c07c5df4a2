// The editor's pictures, drawn as SVG and rendered at the size each control shows them.
#pragma once

#include <QPixmap>
#include <QString>

namespace Art {

// Renders ":/art/<name>.svg" at exactly `size` pixels.
QPixmap Picture(const QString& name, QSize size);

}  // namespace Art
