#include "ValueBox.h"

#include <algorithm>

ValueBox::ValueBox(int length, QWidget* parent) : QLineEdit(parent), length_(length) {
    setMaxLength(length_);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (maxLength() > length_) setMaxLength(std::max<int>(length_, text.size()));
    });
}

void ValueBox::ShowValue(const QString& text) {
    setMaxLength(std::max<int>(length_, text.size()));
    setText(text);
}
