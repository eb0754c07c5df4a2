/*
 * Shows the focus by moving one transparent widget about. Each focus change in the application
 * reaches Follow, which hides the ring or makes it a sibling of the focused control and picks the
 * colour that paintEvent fills in. OnDark leaves a property on a control that Follow reads only at
 * a focus change, so it must be set before the control takes the focus.
 */
#include "FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {

constexpr int kRing = 2;  // pixels

const char* const kOnDark = "kelvaneFocusOnDark";

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window), window_(window) {
    // The ring lies over its control, which must still get the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusRing::OnDark(QWidget* control) { control->setProperty(kOnDark, true); }

void FocusRing::Follow(QWidget* focused) {
    if (!window_ || !focused || focused == window_ || focused->window() != window_ ||
        !focused->parentWidget()) {
        hide();
        target_ = nullptr;
        return;
    }
    if (focused->property(kOnDark).toBool()) {
        // On a picture a ring outside would cross its light and dark lines alike: such a
        // control draws its focus inside its own black face.
        hide();
        target_ = nullptr;
        return;
    }
    target_ = focused;
    QWidget* parent = focused->parentWidget();
    // A face of 0xEF has a lightness of about 0.94 and gets the blue ring.
    const QColor behind = parent->palette().color(parent->backgroundRole());
    const bool dark = behind.lightnessF() < 0.5;
    colour_ = dark ? QColor(0xFF, 0xD7, 0x00) : QColor(0x1A, 0x3C, 0xA8);
    // The control's geometry is in its parent's coordinates, so the ring must share that parent
    // first. A change of parent also hides a widget, hence show() below.
    setParent(parent);
    setGeometry(focused->geometry().adjusted(-kRing, -kRing, kRing, kRing));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!target_) return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    const QRect all = rect();
    painter.drawRect(QRect(all.left(), all.top(), all.width(), kRing));
    // QRect::bottom() is the last row inside: at a height of 23 it is 22, and the strip covers
    // rows 21 and 22.
    painter.drawRect(QRect(all.left(), all.bottom() - kRing + 1, all.width(), kRing));
    painter.drawRect(QRect(all.left(), all.top(), kRing, all.height()));
    painter.drawRect(QRect(all.right() - kRing + 1, all.top(), kRing, all.height()));
}
