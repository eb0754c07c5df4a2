#pragma once

#include <QProxyStyle>

// The application's style, but with room for a whole line of the font for the caption of a
// push button one line high. The design's buttons are 17 pixels high; some styles (Windows'
// own) keep margins inside a button that leave its caption less than a line, and cut off
// what falls outside: the descenders, and at larger fonts the tops of the letters too. Where
// the style leaves room enough, this style changes nothing.
class CaptionStyle final : public QProxyStyle {
    Q_OBJECT

  public:
    CaptionStyle();

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    // The caption is drawn in the rectangle the button's drawing hands it, which the style
    // takes from its own contents' rectangle, not from this style's: grown here too.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
