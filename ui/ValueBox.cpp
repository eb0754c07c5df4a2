#include "ValueBox.h"

#include <algorithm>

ValueBox::ValueBox(int length, QWidget* parent) : QLineEdit(parent), length_(length) {
    setMaxLength(length_);
    // The boxes are small; a thin frame without inner padding leaves room for three digits.
    setStyleSheet(
        QStringLiteral("QLineEdit { padding: 0px; border: 1px solid #7a7a7a;"
                       " background: white; color: black; }"
                       "QLineEdit:focus { border: 1px solid #3a7bd5; }"));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (maxLength() > length_) setMaxLength(std::max<int>(length_, text.size()));
    });
}

void ValueBox::ShowValue(const QString& text) {
    setMaxLength(std::max<int>(length_, text.size()));
    setText(text);
    setCursorPosition(0);  // a value wider than the box shows from its first digit
}
