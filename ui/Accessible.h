// What a screen reader hears of the window's own kinds of controls.
#pragma once

#include <QPushButton>

// One of a group of options drawn as push buttons, one of them chosen: heard as an option
// button (a radio button), chosen or not.
class OptionButton final : public QPushButton {
    Q_OBJECT

  public:
    OptionButton(const QString& text, QWidget* parent);
};

// Installs the accessible interfaces of the option buttons and of the frames (whose hidden
// contents a screen reader does not find). Once is enough; more calls do nothing.
void InstallAccessibility();
