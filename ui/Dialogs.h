// The modal dialogs of the editor, behind one seam so that tests can answer them.
#pragma once

#include <QString>
#include <optional>

class QWidget;

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // The file the user chose, or nullopt when the dialog was cancelled.
    virtual std::optional<QString> ChooseStateFile(QWidget* owner, const QString& current) = 0;
    // A modal message with a warning icon and one OK button.
    virtual void ShowMessage(QWidget* owner, const QString& title, const QString& text) = 0;
    // A caution about a file that did load: what the user should know before editing it. A
    // modal message with a warning icon and one OK button, as ShowMessage.
    virtual void ShowCaution(QWidget* owner, const QString& title, const QString& text) = 0;
    // A modal question with the buttons "Save Anyway" and "Cancel", Cancel the default and
    // Escape's answer; true when the user chose to save anyway.
    virtual bool AskSaveAnyway(QWidget* owner, const QString& title, const QString& text) = 0;
    // A modal question with the buttons "Show the File's Values" and "Keep the Boxes", Keep
    // the default and Escape's answer; true when the user chose to show the file's values.
    virtual bool AskShowFileValues(QWidget* owner, const QString& title, const QString& text) = 0;
    // The About window, modal and owned by `owner`.
    virtual void ShowAbout(QWidget* owner) = 0;
};

// The filter of the open dialog: an entry for each kind of state with names of its own, in
// the order of the kinds (ZSNES states first, and chosen), then every file, since ZSNES names
// the slots from 10 on ".z10" to ".z99".
QString StateFileFilter();

// The real dialogs of the desktop.
class SystemDialogs final : public Dialogs {
  public:
    std::optional<QString> ChooseStateFile(QWidget* owner, const QString& current) override;
    void ShowMessage(QWidget* owner, const QString& title, const QString& text) override;
    void ShowCaution(QWidget* owner, const QString& title, const QString& text) override;
    bool AskSaveAnyway(QWidget* owner, const QString& title, const QString& text) override;
    bool AskShowFileValues(QWidget* owner, const QString& title, const QString& text) override;
    void ShowAbout(QWidget* owner) override;
};
