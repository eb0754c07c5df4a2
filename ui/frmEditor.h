// The main window: the ten value boxes, the one-click improvements, the statue choice and
// the menus. The values live in the controls; the save-state core sees them as an
// EditorModel, gathered at save time and shown at load time.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "EditorModel.h"
#include "FileLayer.h"
#include "UserInterface.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class ValueBox;
class Dialogs;

class frmEditor : public QMainWindow, private kelvane::UserInterface {
    Q_OBJECT

  public:
    // `dialogs` and `files` default to the desktop's dialogs and the system's files.
    explicit frmEditor(Dialogs* dialogs = nullptr,
                       kelvane::FileLayer& files = kelvane::SystemFiles());
    ~frmEditor() override;

    kelvane::EditorModel GatherModel() const;
    void ShowModel(const kelvane::EditorModel& model);
    const QString& currentFile() const { return OSdlg.FileName; }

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

  private:
    void BuildControls();
    void BuildMenus();
    void SetTabOrder();
    std::array<ValueBox*, kelvane::kFieldCount> ValueBoxes() const;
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

    // kelvane::UserInterface
    void SetBusy(bool busy) override;
    void ShowMessage(const kelvane::Message& message) override;

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    kelvane::FileLayer& files_;
    // The open dialog keeps the file name the user chose last (empty until then) and opens
    // on it; the dialog itself comes from `dialogs_`.
    struct OpenDialog {
        QString FileName;
    } OSdlg;
};
