// A value box: typing and pasting stop at its length, but a value loaded from a file is
// shown whole even where it is longer, so that saving it again writes it back unchanged.
#pragma once

#include <QLineEdit>

class ValueBox : public QLineEdit {
    Q_OBJECT

  public:
    ValueBox(int length, QWidget* parent);

    // Shows a loaded value. The box then takes no more characters than that value has,
    // and returns to its own length once the user shortens the text.
    void ShowValue(const QString& text);

    int length() const { return length_; }

  private:
    void FitText();

    int length_;
};
