// The About window: what the program is, who made it, and its release notes.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPlainTextEdit;

// Shown, it is centred over its owner: QDialog does that itself for a dialog that has not
// been moved.
class frmAbout : public QDialog {
    Q_OBJECT

  public:
    explicit frmAbout(QWidget* owner);

    std::array<QLabel*, 1> lblAbout{};
    QLabel* imgAbout;
    QPlainTextEdit* txtAbout;
    QLabel* lblBug;
    QPlainTextEdit* txtBugs;
};
