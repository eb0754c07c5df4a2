// The About window: what the program is, who made it, and its release notes.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPlainTextEdit;

// Shown, it is centred over its owner: QDialog places a dialog that has not been moved, by
// window frames it guesses; where the system has told the frames by then (Windows), the whole
// window is centred over the whole owner.
class frmAbout : public QDialog {
    Q_OBJECT

  public:
    explicit frmAbout(QWidget* owner);

    std::array<QLabel*, 1> lblAbout{};
    QLabel* imgAbout;
    QPlainTextEdit* txtAbout;
    QLabel* lblBug;
    QPlainTextEdit* txtBugs;

  protected:
    void showEvent(QShowEvent* event) override;
};
