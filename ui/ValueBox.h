// A value box: typing and pasting stop at its length, but a value loaded from a file is
// shown whole even where it is longer, so that saving it again writes it back unchanged.
#pragma once

#include <QLineEdit>
#include <vector>

class ValueBox : public QLineEdit {
    Q_OBJECT

  public:
    ValueBox(int length, QWidget* parent);

    // Shows a loaded value. The box then takes no more characters than that value has,
    // and returns to its own length once the user shortens the text.
    void ShowValue(const QString& text);

    int length() const { return length_; }

    // The boxes of one row of the window show their digits in one size: the largest at which
    // every box's value fits, no larger than the window's font.
    static void OneRow(const std::vector<ValueBox*>& row);

  private:
    qreal FittingSize() const;
    void FitText();

    int length_;
    std::vector<ValueBox*> row_{this};
};
