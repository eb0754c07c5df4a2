#include "frmEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "Art.h"
#include "Dialogs.h"
#include "NumberRules.h"
#include "Process.h"
#include "Twips.h"
#include "ValueBox.h"

namespace {

using Twips::Place;
using Twips::PlaceAuto;

template <typename T>
T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QString Indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

// What a screen reader says of each control: its name, then what it does. The value boxes
// are named as the field map names them, the same words a refused save uses.
struct Spoken {
    const char* control;
    const char* name;
    const char* description;
};

#define SPOKEN(control, name, description) \
    { control, QT_TRANSLATE_NOOP("frmEditor", name), QT_TRANSLATE_NOOP("frmEditor", description) }

constexpr Spoken kSpoken[] = {
    SPOKEN("fraTime", QT_TRANSLATE_NOOP("frmEditor", "Time Played"),
           "The play time of the save state"),
    SPOKEN("txtHours", nullptr, "Hours played, 0 to 255"),
    SPOKEN("txtMinutes", nullptr, "Minutes played, at most 59"),
    SPOKEN("txtSeconds", nullptr, "Seconds played, at most 59"),
    SPOKEN("txtMSeconds", nullptr, "Fractions of a second played, at most 59"),
    SPOKEN("fraTourian", QT_TRANSLATE_NOOP("frmEditor", "Tourian"),
           "What a save does to the statues of Tourian"),
    SPOKEN("imgTourian(0)", QT_TRANSLATE_NOOP("frmEditor", "Statue chamber, statues standing"),
           "Shown while the statues keep the way closed"),
    SPOKEN("imgTourian(1)", QT_TRANSLATE_NOOP("frmEditor", "Statue chamber, statues gone"),
           "Shown when the way past the statues is open"),
    SPOKEN("optStatues(0)", QT_TRANSLATE_NOOP("frmEditor", "Have Access"),
           "On save, opens the way past the statues"),
    SPOKEN("optStatues(1)", QT_TRANSLATE_NOOP("frmEditor", "No Access"),
           "On save, puts the statues back in the way"),
    SPOKEN("optStatues(2)", QT_TRANSLATE_NOOP("frmEditor", "Don\u00B4t change"),
           "On save, leaves the statues as they are"),
    SPOKEN("picOptions(1)", QT_TRANSLATE_NOOP("frmEditor", "Equipment screen"),
           "One-click improvements for the equipment"),
    SPOKEN("chkTanks", QT_TRANSLATE_NOOP("frmEditor", "Max T."),
           "On save, sets both tank values to 400"),
    SPOKEN("chkGuns", QT_TRANSLATE_NOOP("frmEditor", "All"),
           "On save, gives every beam; turns HB. off"),
    SPOKEN("chkHyper", QT_TRANSLATE_NOOP("frmEditor", "HB."),
           "On save, gives the hyper beam; turns All off"),
    SPOKEN("chkMisc", QT_TRANSLATE_NOOP("frmEditor", "Max it!"),
           "On save, sets the miscellaneous equipment to its maximum"),
    SPOKEN("txtMissiles(0)", nullptr, "Rocket count, 0 to 65535"),
    SPOKEN("txtMissiles(1)", nullptr, "Rocket count, 0 to 65535"),
    SPOKEN("txtSMissiles(0)", nullptr, "Super rocket count, 0 to 65535"),
    SPOKEN("txtSMissiles(1)", nullptr, "Super rocket count, 0 to 65535"),
    SPOKEN("txtSBombs(0)", nullptr, "Super bomb count, 0 to 65535"),
    SPOKEN("txtSBombs(1)", nullptr, "Super bomb count, 0 to 65535"),
    SPOKEN("chkEnergy", QT_TRANSLATE_NOOP("frmEditor", "Max Energy"),
           "On save, fills the energy to 1499"),
    SPOKEN("chkCeres", QT_TRANSLATE_NOOP("frmEditor", "Max Tmr Ceres"),
           "On save, sets the Ceres timer to its maximum"),
    SPOKEN("chkRegions", QT_TRANSLATE_NOOP("frmEditor", "Have All Maps"),
           "On save, gives the map of every area"),
};

#undef SPOKEN

}  // namespace

frmEditor::frmEditor(Dialogs* dialogs, kelvane::FileLayer& files)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ownDialogs_(dialogs ? nullptr : std::make_unique<SystemDialogs>()),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      files_(files) {
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(tr("Kelvane Save State Editor [Fixed]"));
    setWindowIcon(QIcon(Art::Picture(QStringLiteral("icon-64"))));

    auto* client = new QWidget(this);
    client->setFixedSize(6645 / 15, 5175 / 15);
    setCentralWidget(client);
    BuildControls();
    BuildMenus();
    SetTabOrder();
    setFixedSize(sizeHint());

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    for (const Spoken& spoken : kSpoken) {
        auto* widget = findChild<QWidget*>(QString::fromLatin1(spoken.control));
        if (spoken.name) widget->setAccessibleName(tr(spoken.name));
        widget->setAccessibleDescription(tr(spoken.description));
    }
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::string_view name = kelvane::kFieldMap[i].description;
        boxes[i]->setAccessibleName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    picOptions[1]->setFocus();  // so that no statue option is chosen by taking the focus
}

frmEditor::~frmEditor() = default;

void frmEditor::BuildControls() {
    QWidget* client = centralWidget();

    fraTime = Named(new QGroupBox(tr("Time Played"), client), "fraTime");
    Place(fraTime, 120, 120, 2295, 855);
    txtHours = Named(new ValueBox(2, fraTime), "txtHours");
    txtMinutes = Named(new ValueBox(2, fraTime), "txtMinutes");
    txtSeconds = Named(new ValueBox(2, fraTime), "txtSeconds");
    txtMSeconds = Named(new ValueBox(2, fraTime), "txtMSeconds");
    const std::array<ValueBox*, 4> time{txtHours, txtMinutes, txtSeconds, txtMSeconds};
    const std::array<QString, 4> timeCaptions{tr("Hrs"), tr("Mts"), tr("Sec"), tr("Msec")};
    for (int i = 0; i < 4; ++i) {
        Place(time[i], 120 + 480 * i, 240, 375, 285);
        lblEditor[i + 1] = Named(new QLabel(timeCaptions[i], fraTime), Indexed("lblEditor", i + 1));
        PlaceAuto(lblEditor[i + 1], 120 + 480 * i, 600);
    }
    connect(txtMinutes, &QLineEdit::textChanged, this, &frmEditor::txtMinutes_Change);
    connect(txtSeconds, &QLineEdit::textChanged, this, &frmEditor::txtSeconds_Change);
    connect(txtMSeconds, &QLineEdit::textChanged, this, &frmEditor::txtMSeconds_Change);

    fraTourian = Named(new QGroupBox(tr("Tourian"), client), "fraTourian");
    Place(fraTourian, 120, 1080, 2295, 3975);
    // The chamber with its statues gone lies under the one with them standing. Covered at
    // start, its picture is loaded when it first comes to the top.
    imgTourian[1] = Named(new QLabel(fraTourian), "imgTourian(1)");
    imgTourian[1]->setScaledContents(true);
    imgTourian[0] = Named(new QLabel(fraTourian), "imgTourian(0)");
    imgTourian[0]->setPixmap(Art::Picture(QStringLiteral("chamber-statues")));
    for (QLabel* image : imgTourian) Place(image, 120, 240, 2040, 2700);

    // One group of three, kept exclusive by their click handler: a QButtonGroup would take
    // the Tab stops of the options that are not selected.
    const std::array<QString, 3> statueCaptions{tr("Have Access"), tr("No Access"),
                                                tr("Don\u00B4t change")};
    const std::array<int, 3> statueTops{3000, 3240, 3600};
    for (int i = 0; i < 3; ++i) {
        optStatues[i] =
            Named(new QPushButton(statueCaptions[i], fraTourian), Indexed("optStatues", i));
        optStatues[i]->setCheckable(true);
        Place(optStatues[i], 120, statueTops[i], 2055, 255);
        connect(optStatues[i], &QPushButton::clicked, this, [this, i] { optStatues_Click(i); });
    }

    picOptions[1] = Named(new QLabel(client), "picOptions(1)");
    picOptions[1]->setPixmap(Art::Picture(QStringLiteral("equipment")));
    picOptions[1]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picOptions[1]->setFocusPolicy(Qt::StrongFocus);
    Place(picOptions[1], 2640, 120, 3855, 2415);

    // Black with white text, to blend into the equipment screen. Palettes rather than style
    // sheets: style sheets add about ten milliseconds of polishing to the start-up.
    QPalette screenColours = palette();
    screenColours.setColor(QPalette::Window, Qt::black);
    screenColours.setColor(QPalette::Button, Qt::black);
    screenColours.setColor(QPalette::WindowText, Qt::white);
    QFont screenFont(QStringLiteral("Courier New"));
    screenFont.setPointSizeF(8.25);
    const auto screenCheck = [&](const char* name, const QString& caption, int left, int top,
                                 int width) {
        auto* box = Named(new QCheckBox(caption, picOptions[1]), name);
        box->setFont(screenFont);
        box->setAutoFillBackground(true);
        box->setPalette(screenColours);
        Place(box, left, top, width, 255);
        return box;
    };
    chkTanks = screenCheck("chkTanks", tr("Max T."), 375, 675, 990);
    chkGuns = screenCheck("chkGuns", tr("All"), 480, 1350, 615);
    chkHyper = screenCheck("chkHyper", tr("HB."), 480, 1650, 615);
    chkMisc = screenCheck("chkMisc", tr("Max it!"), 2520, 1080, 1095);
    connect(chkGuns, &QCheckBox::clicked, this, &frmEditor::chkGuns_Click);
    connect(chkHyper, &QCheckBox::clicked, this, &frmEditor::chkHyper_Click);

    const std::array<QString, 3> countCaptions{tr("Rockets:"), tr("Super R."), tr("S. Bombs:")};
    const std::array<const char*, 3> countNames{"txtMissiles", "txtSMissiles", "txtSBombs"};
    const std::array<std::array<ValueBox*, 2>*, 3> countBoxes{&txtMissiles, &txtSMissiles,
                                                              &txtSBombs};
    const std::array<int, 3> countLefts{2640, 4200, 5640};
    const std::array<int, 3> countLengths{3, 2, 2};
    for (int group = 0; group < 3; ++group) {
        lblEditor[5 + group] =
            Named(new QLabel(countCaptions[group], client), Indexed("lblEditor", 5 + group));
        PlaceAuto(lblEditor[5 + group], countLefts[group], 2640);
        for (int i = 0; i < 2; ++i) {
            auto* box = new ValueBox(countLengths[group], client);
            (*countBoxes[group])[i] = Named(box, Indexed(countNames[group], i));
            Place(box, countLefts[group] + 480 * i, 3000, 375, 285);
        }
    }
    QPalette blackText = palette();
    blackText.setColor(QPalette::WindowText, Qt::black);
    blackText.setColor(QPalette::ButtonText, Qt::black);
    for (int i = 1; i <= 7; ++i) lblEditor[i]->setPalette(blackText);  // no fill: transparent

    const auto pictureButton = [&](const char* name, const QString& caption, const char* art,
                                   QSize artSize, int left) {
        auto* button = Named(new QToolButton(client), name);
        button->setCheckable(true);
        button->setText(caption);
        button->setIcon(QIcon(Art::Picture(QString::fromLatin1(art))));
        button->setIconSize(artSize);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setPalette(blackText);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);  // the captions fit the button's width
        button->setFont(font);
        Place(button, left, 3480, 1215, 675);
        return button;
    };
    chkEnergy = pictureButton("chkEnergy", tr("Max Energy"), "energy", QSize(56, 15), 2640);
    chkCeres = pictureButton("chkCeres", tr("Max Tmr Ceres"), "stopwatch", QSize(17, 20), 3960);
    chkRegions = pictureButton("chkRegions", tr("Have All Maps"), "map", QSize(44, 22), 5280);
}

void frmEditor::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = file->addAction(tr("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                                  &frmEditor::mnuFileOpen_Click);
    mnuFileSave = file->addAction(tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                                  &frmEditor::mnuFileSave_Click);
    mnuFileSave->setEnabled(false);
    mnuFileSep = file->addSeparator();
    mnuFileExit = file->addAction(tr("&Exit"), this, &frmEditor::mnuFileExit_Click);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuFileHelp = help->addAction(tr("&Help"));  // has no action
    mnuHelpSep = help->addSeparator();
    mnuFileAbout = help->addAction(tr("&About"), this, &frmEditor::mnuFileAbout_Click);

    mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
    mnuFileSave->setObjectName(QStringLiteral("mnuFileSave"));
    mnuFileSep->setObjectName(QStringLiteral("mnuFileSep"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    mnuFileHelp->setObjectName(QStringLiteral("mnuFileHelp"));
    mnuHelpSep->setObjectName(QStringLiteral("mnuHelpSep"));
    mnuFileAbout->setObjectName(QStringLiteral("mnuFileAbout"));
}

void frmEditor::SetTabOrder() {
    const std::array<QWidget*, 21> order{
        picOptions[1], chkMisc,        chkGuns,        chkHyper,        chkTanks,
        chkCeres,      txtMissiles[0], txtMissiles[1], txtSMissiles[0], txtSMissiles[1],
        txtSBombs[0],  txtSBombs[1],   optStatues[0],  optStatues[1],   txtMSeconds,
        txtSeconds,    txtMinutes,     txtHours,       chkEnergy,       chkRegions,
        optStatues[2]};
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

std::array<ValueBox*, kelvane::kFieldCount> frmEditor::ValueBoxes() const {
    return {txtMissiles[0], txtMissiles[1], txtSMissiles[0], txtSMissiles[1], txtSBombs[0],
            txtSBombs[1],   txtHours,       txtMinutes,      txtSeconds,      txtMSeconds};
}

std::array<QAbstractButton*, kelvane::kCheckCount> frmEditor::CheckButtons() const {
    return {chkGuns, chkHyper, chkRegions, chkMisc, chkEnergy, chkTanks, chkCeres};
}

kelvane::EditorModel frmEditor::GatherModel() const {
    kelvane::EditorModel model;
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) model.texts[i] = boxes[i]->text().toStdString();
    const auto checks = CheckButtons();
    for (std::size_t i = 0; i < checks.size(); ++i) model.checks[i] = checks[i]->isChecked();
    constexpr std::array<kelvane::StatueChoice, 3> choices{kelvane::StatueChoice::HaveAccess,
                                                           kelvane::StatueChoice::NoAccess,
                                                           kelvane::StatueChoice::DontChange};
    for (std::size_t i = 0; i < optStatues.size(); ++i) {
        if (optStatues[i]->isChecked()) model.statue = choices[i];
    }
    return model;
}

void frmEditor::ShowModel(const kelvane::EditorModel& model) {
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->ShowValue(QString::fromStdString(model.texts[i]));
    }
}

// Minutes, seconds and "Msec" hold at most 59, whether typed, pasted or loaded.
void frmEditor::txtMinutes_Change() { HoldAt59(txtMinutes); }
void frmEditor::txtSeconds_Change() { HoldAt59(txtSeconds); }
void frmEditor::txtMSeconds_Change() { HoldAt59(txtMSeconds); }

void frmEditor::HoldAt59(ValueBox* box) {
    if (kelvane::ParseLeadingNumber(box->text().toStdString()) > 59) {
        box->setText(QStringLiteral("59"));
    }
}

// "All" and "HB." are never both checked.
void frmEditor::chkGuns_Click() {
    if (chkGuns->isChecked()) chkHyper->setChecked(false);
}

void frmEditor::chkHyper_Click() {
    if (chkHyper->isChecked()) chkGuns->setChecked(false);
}

// The chamber picture follows the statue choice; "Don´t change" leaves it as it is.
void frmEditor::optStatues_Click(int Index) {
    for (int i = 0; i < static_cast<int>(optStatues.size()); ++i)
        optStatues[i]->setChecked(i == Index);
    if (Index == 0) {
        if (imgTourian[1]->pixmap().isNull()) {
            imgTourian[1]->setPixmap(Art::Picture(QStringLiteral("chamber-open")));
        }
        imgTourian[0]->hide();
        imgTourian[1]->show();
    } else if (Index == 1) {
        imgTourian[1]->hide();
        imgTourian[0]->show();
    }
}

void frmEditor::mnuFileOpen_Click() {
    if (const auto chosen = dialogs_->ChooseStateFile(this, OSdlg.FileName))
        OSdlg.FileName = *chosen;
    mnuFileSave->setEnabled(true);
    // After a cancel the file chosen last is read again.
    kelvane::EditorModel model = GatherModel();
    const auto result = kelvane::Process::LoadStateFile(
        QFile::encodeName(OSdlg.FileName).toStdString(), model, {*this, files_});
    if (result.outcome == kelvane::Process::Outcome::Loaded) ShowModel(model);
}

void frmEditor::mnuFileSave_Click() {
    const std::string separator = QLocale().decimalPoint().toStdString();
    kelvane::Process::SaveStateFile(QFile::encodeName(OSdlg.FileName).toStdString(), GatherModel(),
                                    {*this, files_, separator});
}

void frmEditor::mnuFileExit_Click() {
    close();
    QApplication::quit();
}

void frmEditor::mnuFileAbout_Click() { dialogs_->ShowAbout(this); }

void frmEditor::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void frmEditor::ShowMessage(const kelvane::Message& message) {
    QString text = QString::fromStdString(message.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dialogs_->ShowMessage(this, QString::fromStdString(message.title), text);
}
