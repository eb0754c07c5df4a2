// The main window: the ten value boxes, the one-click improvements, the statue choice and
// the menus. The values live in the controls; the save-state core sees them as an
// EditorModel, gathered at save time and shown at load time.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "Messages.h"
#include "disk/FileLayer.h"
#include "fields/EditorModel.h"
#include "save/Save.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class ValueBox;
class Dialogs;

class frmEditor : public QMainWindow {
    Q_OBJECT

  public:
    // `dialogs` and `files` default to the desktop's dialogs and the system's files.
    explicit frmEditor(Dialogs* dialogs = nullptr,
                       kelvane::FileLayer& files = kelvane::SystemFiles());
    ~frmEditor() override;

    kelvane::EditorModel GatherModel() const;
    const QString& currentFile() const { return fileName_; }
    // The file Save writes into: the one the values were loaded from, which a refused load
    // of another file does not change; before any load, the file chosen.
    const QString& saveFile() const;

    // Opens `path` exactly as if the user had chosen it in the open dialog.
    void OpenStateFile(const QString& path);

    // Controls, named as the user-facing parts of the window.
    QGroupBox* fraTime;
    ValueBox* txtHours;
    ValueBox* txtMinutes;
    ValueBox* txtSeconds;
    ValueBox* txtMSeconds;
    std::array<QLabel*, 8> lblEditor{};  // 1 to 7 are used
    QGroupBox* fraTourian;
    std::array<QLabel*, 2> imgTourian{};
    std::array<QPushButton*, 3> optStatues{};
    std::array<QLabel*, 2> picOptions{};  // 1 is used
    QCheckBox* chkTanks;
    QCheckBox* chkGuns;
    QCheckBox* chkHyper;
    QCheckBox* chkMisc;
    std::array<ValueBox*, 2> txtMissiles{};
    std::array<ValueBox*, 2> txtSMissiles{};
    std::array<ValueBox*, 2> txtSBombs{};
    QToolButton* chkEnergy;
    QToolButton* chkCeres;
    QToolButton* chkRegions;

    QAction* mnuFileOpen;
    QAction* mnuFileSave;
    QAction* mnuFileSep;
    QAction* mnuFileExit;
    QAction* mnuFileHelp;
    QAction* mnuHelpSep;
    QAction* mnuFileAbout;
    // Beyond the design: the way back after a save, at the end of the File menu.
    QAction* mnuFileUndoSep;
    QAction* mnuFileUndo;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Active again (the player comes back from the emulator): the file may have been saved.
    void changeEvent(QEvent* event) override;

  private:
    // Whether another program saved new values into the file since the boxes showed them;
    // shows them at once where the boxes hold no edits, else asks once.
    void CheckTheFileAgain();
    void BuildControls();
    void BuildTimeFrame();
    void BuildTourianFrame();
    void BuildEquipmentScreen();
    void BuildCounters();
    void BuildMenus();
    void SetTabOrder();
    void FitToTheDesign();
    void FitFrames();
    std::array<ValueBox*, kelvane::kFieldCount> ValueBoxes() const;
    // The name of a field's box, as the field map gives it, translated.
    static QString BoxName(std::size_t field);
    void ShowTexts(const std::array<std::string, kelvane::kFieldCount>& texts);
    void LoadCurrentFile();
    // The boxes whose values in the file (`texts`, their bytes `found`) differ: from the bytes
    // `since` (as a value the window holds at 59 differs only if its byte changed), or, with
    // none, from what the boxes show. Each with what the file holds and what the box shows.
    QList<Messages::Difference> Differences(
        const std::array<std::string, kelvane::kFieldCount>& texts,
        const kelvane::FieldBytes& found, const kelvane::FieldBytes* since) const;
    // Runs the save; asks before it writes over values the user did not see.
    kelvane::save::Result SaveAsked(const QString& file, const std::string& path,
                                    const kelvane::EditorModel& model);
    std::array<QAbstractButton*, kelvane::kCheckCount> CheckButtons() const;

    // Event handlers.
    void txtMinutes_Change();
    void txtSeconds_Change();
    void txtMSeconds_Change();
    void HoldAt59(ValueBox* box);
    void chkGuns_Click();
    void chkHyper_Click();
    void optStatues_Click(int Index);
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileExit_Click();
    void mnuFileAbout_Click();
    void mnuFileUndo_Click();
    kelvane::save::Context SaveContext(const std::string& separator) const;

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    kelvane::FileLayer& files_;
    // The file name the open dialog holds: the one the user chose last (empty until then).
    // The dialog opens on it; the dialog itself comes from `dialogs_`.
    QString fileName_;
    QString loadedFile_;  // the file the values shown were loaded from
    // The file the boxes were last loaded from or saved into, and its field bytes then.
    std::optional<kelvane::save::Basis> basis_;
    // The boxes' texts as they were then: any other text is an edit of the user's.
    std::array<QString, kelvane::kFieldCount> shownTexts_;
    // The field bytes of the file the user chose to keep the boxes over, so as to ask once.
    std::optional<kelvane::FieldBytes> keptOver_;
    bool checking_ = false;
};
