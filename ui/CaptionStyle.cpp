#include "CaptionStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace {

// `contents` of a button made as high as a line of `widget`'s font, inside the button's frame
// lines, centred where the style put it.
QRect AsHighAsALine(QRect contents, const QWidget* widget) {
    const QRect button = widget->rect();
    const int line = std::min(widget->fontMetrics().height(), button.height() - 2);
    if (contents.height() >= line) return contents;
    const int top = std::clamp(contents.center().y() - (line - 1) / 2, button.top() + 1,
                               button.bottom() - line);
    contents.setTop(top);
    contents.setHeight(line);
    return contents;
}

}  // namespace

// A style of the same kind as the application's, which the proxy owns.
CaptionStyle::CaptionStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QRect CaptionStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const {
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    return element == SE_PushButtonContents && widget != nullptr ? AsHighAsALine(rect, widget)
                                                                 : rect;
}

void CaptionStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || button == nullptr || widget == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionButton grown = *button;
    grown.rect = AsHighAsALine(button->rect, widget);
    QProxyStyle::drawControl(element, &grown, painter, widget);
}
