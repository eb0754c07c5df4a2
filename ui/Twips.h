// The windows are laid out in twips, as the original design gives them: 1/1440 inch, and
// 15 twips to a pixel at 96 dots per inch.
#pragma once

#include <QWidget>

namespace Twips {

inline void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

// A control that sizes itself to its caption.
inline void PlaceAuto(QWidget* widget, int left, int top) {
    widget->move(left / 15, top / 15);
    widget->adjustSize();
}

}  // namespace Twips
