#include "ValueBox.h"

#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

ValueBox::ValueBox(int length, QWidget* parent) : QLineEdit(parent), length_(length) {
    setMaxLength(length_);
    // The boxes are small: without the inner margins there is room for three digits.
    setTextMargins(-2, 0, -2, 0);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (maxLength() > length_) setMaxLength(std::max<int>(length_, text.size()));
    });
    connect(this, &QLineEdit::textChanged, this, &ValueBox::FitText);
}

void ValueBox::OneRow(const std::vector<ValueBox*>& row) {
    for (ValueBox* box : row) box->row_ = row;
    if (!row.empty()) row.front()->FitText();
}

// The largest size of the window's font, in steps of half a point, at which the value fits the box:
// its digits inside the frame, their ascent and descent within the box's height.
qreal ValueBox::FittingSize() const {
    QFont fitting = window()->font();  // not a frame's, whose title may be smaller
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    // The text's room: inside the frame, less the line edit's own margin of two pixels each
    // side (which the box's negative text margins give back) and a pixel for the cursor.
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this);
    const int room = inside.width() - 4 - textMargins().left() - textMargins().right() - 1;
    while (fitting.pointSizeF() > 4 && (QFontMetrics(fitting).horizontalAdvance(text()) > room ||
                                        QFontMetrics(fitting).height() > inside.height())) {
        fitting.setPointSizeF(fitting.pointSizeF() - 0.5);
    }
    return fitting.pointSizeF();
}

// A value must never look like another number: where the box's own font would cut it, a
// smaller one shows it whole, and the tooltip gives it too. The row keeps one size.
void ValueBox::FitText() {
    qreal size = window()->font().pointSizeF();
    for (const ValueBox* box : row_) size = std::min(size, box->FittingSize());  // this one too
    for (ValueBox* box : row_) {
        QFont font = box->window()->font();
        font.setPointSizeF(size);
        if (box->font() != font) box->setFont(font);
    }
    setToolTip(text());
}

void ValueBox::ShowValue(const QString& text) {
    setMaxLength(std::max<int>(length_, text.size()));
    setText(text);
    // A rule of the window may have shortened it in the meantime (minutes hold at 59).
    setMaxLength(std::max<int>(length_, this->text().size()));
    setCursorPosition(0);  // a value wider than the box shows from its first digit
}
