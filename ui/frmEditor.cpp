#include "frmEditor.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolButton>

#include "Accessible.h"
#include "Art.h"
#include "CaptionStyle.h"
#include "Dialogs.h"
#include "FieldWords.h"
#include "FocusRing.h"
#include "Messages.h"
#include "SystemText.h"
#include "Twips.h"
#include "ValueBox.h"
#include "fields/NumberRules.h"
#include "save/Save.h"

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

// What a screen reader says of a control besides its caption: what it does.
template <typename T>
T* Spoken(T* widget, const QString& description, const QString& name = QString()) {
    if (!name.isEmpty()) widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
    return widget;
}

// A check box of the equipment screen: white on black, with a focus frame that shows on
// black.
class ScreenCheck final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QCheckBox::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QColor(0xFF, 0xD7, 0x00));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The busy pointer for the length of one load or save, put back before any message.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

frmEditor::frmEditor(Dialogs* dialogs, kelvane::FileLayer& files)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ownDialogs_(dialogs ? nullptr : std::make_unique<SystemDialogs>()),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      files_(files) {
    setObjectName(QStringLiteral("frmEditor"));
    InstallAccessibility();
    setWindowTitle(tr("Kelvane Save State Editor [Fixed]"));
    setWindowIcon(QIcon(Art::Picture(QStringLiteral("icon-64"))));

    auto* client = new QWidget(this);
    client->setFixedSize(6645 / 15, 5175 / 15);
    // The design draws its captions in black: the window keeps a light face of its own under
    // any desktop theme, so that they stay readable on a dark one.
    client->setPalette(QPalette(QColor(0xEF, 0xEF, 0xEF)));
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    setAcceptDrops(true);
    BuildControls();
    BuildMenus();
    SetTabOrder();
    new FocusRing(this);
    setFixedSize(sizeHint());
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);  // Windows: a frame that does not resize

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    picOptions[1]->setFocus();  // so that no statue option is chosen by taking the focus
}

frmEditor::~frmEditor() = default;

void frmEditor::BuildControls() {
    BuildTimeFrame();
    BuildTourianFrame();
    BuildEquipmentScreen();
    BuildCounters();
    // Each box named as its field, found by its key.
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setAccessibleName(BoxName(i));
    FitToTheDesign();
}

void frmEditor::BuildTimeFrame() {
    fraTime = Spoken(Named(new QGroupBox(tr("Time Played"), centralWidget()), "fraTime"),
                     tr("The play time of the save state"), tr("Time Played"));
    Place(fraTime, 120, 120, 2295, 855);
    txtHours = Spoken(Named(new ValueBox(2, fraTime), "txtHours"), tr("Hours played, 0 to 255"));
    txtMinutes =
        Spoken(Named(new ValueBox(2, fraTime), "txtMinutes"), tr("Minutes played, at most 59"));
    txtSeconds =
        Spoken(Named(new ValueBox(2, fraTime), "txtSeconds"), tr("Seconds played, at most 59"));
    txtMSeconds = Spoken(Named(new ValueBox(2, fraTime), "txtMSeconds"),
                         tr("Fractions of a second played, at most 59"));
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
}

void frmEditor::BuildTourianFrame() {
    fraTourian = Spoken(Named(new QGroupBox(tr("Tourian"), centralWidget()), "fraTourian"),
                        tr("What a save does to the statues of Tourian"), tr("Tourian"));
    Place(fraTourian, 120, 1080, 2295, 3975);
    // The chamber with its statues gone lies under the one with them standing. Covered at
    // start, its picture is loaded when it first comes to the top.
    imgTourian[1] = Spoken(Named(new QLabel(fraTourian), "imgTourian(1)"),
                           tr("Shown when the way past the statues is open"),
                           tr("Statue chamber, statues gone"));
    imgTourian[1]->setScaledContents(true);
    imgTourian[0] = Spoken(Named(new QLabel(fraTourian), "imgTourian(0)"),
                           tr("Shown while the statues keep the way closed"),
                           tr("Statue chamber, statues standing"));
    imgTourian[0]->setPixmap(Art::Picture(QStringLiteral("chamber-statues")));
    for (QLabel* image : imgTourian) Place(image, 120, 240, 2040, 2700);

    // One group of three, kept exclusive by their click handler: a QButtonGroup would take
    // the Tab stops of the options that are not selected.
    const std::array<QString, 3> statueCaptions{tr("Have Access"), tr("No Access"),
                                                tr("Don\u00B4t change")};
    const std::array<QString, 3> statueDescriptions{tr("On save, opens the way past the statues"),
                                                    tr("On save, puts the statues back in the way"),
                                                    tr("On save, leaves the statues as they are")};
    const std::array<int, 3> statueTops{3000, 3240, 3600};
    // Made after the client area, and so deleted after the buttons that use it.
    auto* captionStyle = new CaptionStyle;
    captionStyle->setParent(this);
    for (int i = 0; i < 3; ++i) {
        optStatues[i] =
            Named(new OptionButton(statueCaptions[i], fraTourian), Indexed("optStatues", i));
        optStatues[i]->setStyle(captionStyle);
        // The chosen option looks plainly pressed, with or without the focus.
        connect(optStatues[i], &QPushButton::toggled, optStatues[i],
                [button = optStatues[i]](bool on) {
                    QPalette look = button->parentWidget()->palette();
                    if (on) {
                        look.setColor(QPalette::Button, QColor(0x2F, 0x4F, 0x8F));
                        look.setColor(QPalette::ButtonText, Qt::white);
                    }
                    button->setPalette(look);
                });
        Spoken(optStatues[i], statueDescriptions[i]);
        Place(optStatues[i], 120, statueTops[i], 2055, 255);
        connect(optStatues[i], &QPushButton::clicked, this, [this, i] { optStatues_Click(i); });
    }
}

// The equipment screen's picture with its four check boxes on it.
void frmEditor::BuildEquipmentScreen() {
    QWidget* client = centralWidget();
    picOptions[1] = Spoken(Named(new QLabel(client), "picOptions(1)"),
                           tr("One-click improvements for the equipment"), tr("Equipment screen"));
    picOptions[1]->setPixmap(Art::Picture(QStringLiteral("equipment")));
    picOptions[1]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picOptions[1]->setFocusPolicy(Qt::StrongFocus);
    Place(picOptions[1], 2640, 120, 3855, 2415);

    // Black with white text, to blend into the equipment screen. Palettes rather than style
    // sheets: style sheets add about ten milliseconds of polishing to the start-up.
    QPalette screenColours = client->palette();
    screenColours.setColor(QPalette::Window, Qt::black);
    screenColours.setColor(QPalette::Button, Qt::black);
    screenColours.setColor(QPalette::WindowText, Qt::white);
    QFont screenFont(QStringLiteral("Courier New"));
    screenFont.setPointSizeF(8.25);
    const auto screenCheck = [&](const char* name, const QString& caption,
                                 const QString& description, int left, int top, int width) {
        auto* box = Spoken(Named(new ScreenCheck(caption, picOptions[1]), name), description);
        box->setToolTip(description);  // what the improvement does, on hover too
        FocusRing::OnDark(box);
        box->setFont(screenFont);
        box->setAutoFillBackground(true);
        box->setPalette(screenColours);
        Place(box, left, top, width, 255);
        return box;
    };
    chkTanks = screenCheck("chkTanks", tr("Max T."), tr("On save, sets both tank values to 400"),
                           375, 675, 990);
    chkGuns = screenCheck("chkGuns", tr("All"), tr("On save, gives every beam; turns HB. off"), 480,
                          1350, 615);
    chkHyper = screenCheck("chkHyper", tr("HB."),
                           tr("On save, gives the hyper beam; turns All off"), 480, 1650, 615);
    chkMisc = screenCheck("chkMisc", tr("Max it!"),
                          tr("On save, sets the miscellaneous equipment to its maximum"), 2520,
                          1080, 1095);
    connect(chkGuns, &QCheckBox::clicked, this, &frmEditor::chkGuns_Click);
    connect(chkHyper, &QCheckBox::clicked, this, &frmEditor::chkHyper_Click);
}

// The three counters with their two boxes each, and the three picture buttons under them.
void frmEditor::BuildCounters() {
    QWidget* client = centralWidget();
    const std::array<QString, 3> countCaptions{tr("Rockets:"), tr("Super R."), tr("S. Bombs:")};
    const std::array<const char*, 3> countNames{"txtMissiles", "txtSMissiles", "txtSBombs"};
    const std::array<std::array<ValueBox*, 2>*, 3> countBoxes{&txtMissiles, &txtSMissiles,
                                                              &txtSBombs};
    const std::array<QString, 3> countDescriptions{tr("Rocket count, -255 to 65535"),
                                                   tr("Super rocket count, -255 to 65535"),
                                                   tr("Super bomb count, -255 to 65535")};
    const std::array<int, 3> countLefts{2640, 4200, 5640};
    const std::array<int, 3> countLengths{3, 2, 2};
    for (int group = 0; group < 3; ++group) {
        lblEditor[5 + group] =
            Named(new QLabel(countCaptions[group], client), Indexed("lblEditor", 5 + group));
        PlaceAuto(lblEditor[5 + group], countLefts[group], 2640);
        for (int i = 0; i < 2; ++i) {
            auto* box = Spoken(new ValueBox(countLengths[group], client), countDescriptions[group]);
            (*countBoxes[group])[i] = Named(box, Indexed(countNames[group], i));
            Place(box, countLefts[group] + 480 * i, 3000, 375, 285);
        }
    }
    QPalette blackText = client->palette();
    blackText.setColor(QPalette::WindowText, Qt::black);
    blackText.setColor(QPalette::ButtonText, Qt::black);
    for (int i = 1; i <= 7; ++i) lblEditor[i]->setPalette(blackText);  // no fill: transparent

    const auto pictureButton = [&](const char* name, const QString& caption,
                                   const QString& description, const char* art, QSize artSize,
                                   int left) {
        auto* button = Spoken(Named(new QToolButton(client), name), description);
        button->setToolTip(description);
        button->setCheckable(true);
        button->setText(caption);
        button->setIcon(QIcon(Art::Picture(QString::fromLatin1(art))));
        button->setIconSize(artSize);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setPalette(blackText);
        // On, the face is plainly darker than off (at least 3:1), the caption still black.
        connect(button, &QToolButton::toggled, button, [button, blackText](bool on) {
            QPalette look = blackText;
            if (on) {
                look.setColor(QPalette::Button, QColor(0x5A, 0x7A, 0xAA));
                look.setColor(QPalette::Window, QColor(0x5A, 0x7A, 0xAA));
            }
            button->setPalette(look);
        });
        Place(button, left, 3480, 1215, 675);
        return button;
    };
    chkEnergy =
        pictureButton("chkEnergy", tr("Max Energy"), tr("On save, fills the energy to 1499"),
                      "energy", QSize(56, 15), 2640);
    chkCeres = pictureButton("chkCeres", tr("Max Tmr Ceres"),
                             tr("On save, sets the Ceres timer to its maximum"), "stopwatch",
                             QSize(17, 20), 3960);
    chkRegions =
        pictureButton("chkRegions", tr("Have All Maps"), tr("On save, gives the map of every area"),
                      "map", QSize(44, 22), 5280);
}

namespace {

// Makes the font of `widget` smaller, its family kept, until `fits` says the caption fits.
template <typename Fits>
void ShrinkUntil(QWidget* widget, Fits fits) {
    QFont font = widget->font();
    while (!fits() && font.pointSizeF() > 5) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        widget->setFont(font);
    }
}

// A caption's line, its ascent and descent, inside the control's frame line above and below.
bool LineFits(const QWidget* widget) {
    return QFontMetrics(widget->font()).height() <= widget->height() - 2;
}

// Where what a frame holds may begin: below its title and the line the style draws with it.
int ContentsTop(const QGroupBox* frame) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.textAlignment = frame->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return frame->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame)
        .top();
}

// Like captions side by side share one size: the smallest any of them needed.
template <typename Row>
void OneSize(const Row& row) {
    qreal smallest = 1000;
    for (QWidget* widget : row) smallest = std::min(smallest, widget->font().pointSizeF());
    for (QWidget* widget : row) {
        QFont font = widget->font();
        font.setPointSizeF(smallest);
        widget->setFont(font);
    }
}

}  // namespace

// The design's places and sizes are fixed; its captions are in the desktop's font, which may
// be larger than the design's. Every caption is fitted into its control, in width and height
// (a smaller size of the same font where needed, one size for a row of like captions), no
// label runs into the next one, the control under it or past the window's edge, and what a
// frame holds begins below its title.
void frmEditor::FitToTheDesign() {
    constexpr int gap = 3;  // pixels between a label and what follows it
    // The labels in a row, each up to the next one's left (the last up to `end`), and above
    // `bottom`.
    const auto fitRow = [&](std::initializer_list<QLabel*> row, int end, int bottom) {
        const std::vector<QLabel*> labels(row);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            QLabel* label = labels[i];
            const int limit = i + 1 < labels.size() ? labels[i + 1]->x() - gap : end;
            ShrinkUntil(label, [label, limit, bottom] {
                return label->x() + label->sizeHint().width() <= limit &&
                       label->y() + label->sizeHint().height() <= bottom;
            });
        }
        OneSize(labels);
        for (QLabel* label : labels) label->adjustSize();
    };
    fitRow({lblEditor[1], lblEditor[2], lblEditor[3], lblEditor[4]}, fraTime->width() - gap,
           fraTime->height() - 2);  // above the frame's bottom line
    fitRow({lblEditor[5], lblEditor[6], lblEditor[7]}, centralWidget()->width() - gap,
           txtMissiles[0]->y());
    FitFrames();
    for (QPushButton* option : optStatues) {
        ShrinkUntil(option, [option] {
            return option->sizeHint().width() <= option->width() && LineFits(option);
        });
    }
    OneSize(optStatues);
    const std::array<QToolButton*, 3> pictureButtons{chkEnergy, chkCeres, chkRegions};
    for (QToolButton* button : pictureButtons) {
        ShrinkUntil(button, [button] {
            return button->sizeHint().width() <= button->width() &&
                   button->sizeHint().height() <= button->height();
        });
    }
    OneSize(pictureButtons);
    // The equipment screen's boxes: the caption beside the indicator, to the box's edge.
    const std::array<QCheckBox*, 4> screenChecks{chkTanks, chkGuns, chkHyper, chkMisc};
    for (QCheckBox* box : screenChecks) {
        const int indicator =
            box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        ShrinkUntil(box, [box, indicator] {
            return indicator + QFontMetrics(box->font()).horizontalAdvance(box->text()) <=
                       box->width() &&
                   LineFits(box);
        });
    }
    OneSize(screenChecks);
    ValueBox::OneRow({txtHours, txtMinutes, txtSeconds, txtMSeconds});
    ValueBox::OneRow({txtMissiles[0], txtMissiles[1], txtSMissiles[0], txtSMissiles[1],
                      txtSBombs[0], txtSBombs[1]});
}

// The frames on the left, one under the other. What a frame holds begins below its title as
// the style draws it (some styles draw a line under the title): where the design's places
// leave too little room, the frame's contents move down and the frame grows, the frame below
// moving down with it; where the window's height does not allow that, the titles take a
// smaller size of the same font.
void frmEditor::FitFrames() {
    struct Design {
        QGroupBox* frame;
        QRect place;
        std::vector<std::pair<QWidget*, QPoint>> children;
        int top;   // of its highest child
        int room;  // below its lowest child, above the frame's bottom line
    };
    std::vector<Design> column;
    for (QGroupBox* frame : {fraTime, fraTourian}) {
        Design design{frame, frame->geometry(), {}, frame->height(), 0};
        int bottom = 0;
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            design.children.emplace_back(child, child->pos());
            design.top = std::min(design.top, child->y());
            bottom = std::max(bottom, child->geometry().bottom() + 1);
            // What the frame holds keeps its own size of the font: only the title shrinks.
            if (!child->testAttribute(Qt::WA_SetFont)) {
                QFont own = child->font();
                own.setPointSizeF(own.pointSizeF());  // set, so no longer inherited
                child->setFont(own);
            }
        }
        design.room = std::max(0, frame->height() - 2 - bottom);
        column.push_back(std::move(design));
        ShrinkUntil(frame, [frame] { return frame->minimumSizeHint().width() <= frame->width(); });
    }
    constexpr int gap = 3;  // pixels at least between a frame and the next, or the window's edge
    const auto layOut = [&] {
        int below = 0;  // the bottom of the frame above
        for (const Design& design : column) {
            const int shift = std::max(0, ContentsTop(design.frame) - design.top);
            const int top =
                below > 0 ? std::max(design.place.top(), below + gap) : design.place.top();
            design.frame->setGeometry(design.place.left(), top, design.place.width(),
                                      design.place.height() + std::max(0, shift - design.room));
            for (const auto& [child, at] : design.children) child->move(at + QPoint(0, shift));
            below = design.frame->geometry().bottom() + 1;
        }
        return below + gap <= centralWidget()->height();
    };
    while (!layOut() && std::any_of(column.begin(), column.end(), [](const Design& design) {
        return design.frame->font().pointSizeF() > 5;
    })) {
        for (const Design& design : column) {
            QFont font = design.frame->font();
            font.setPointSizeF(std::max(5.0, font.pointSizeF() - 0.25));
            design.frame->setFont(font);
        }
    }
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
    // After the design's items, and with no shortcut: Ctrl+Z is the text boxes' own undo.
    mnuFileUndoSep = file->addSeparator();
    mnuFileUndo = file->addAction(tr("&Undo Last Save"), this, &frmEditor::mnuFileUndo_Click);
    mnuFileUndo->setEnabled(false);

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
    mnuFileUndoSep->setObjectName(QStringLiteral("mnuFileUndoSep"));
    mnuFileUndo->setObjectName(QStringLiteral("mnuFileUndo"));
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

namespace {

// The window's box of each field, by the field's key: one row per field of the field map, in
// its order, checked at compile time (a new field needs its box, its place and its caption).
struct FieldBox {
    std::string_view key;
    ValueBox* (*box)(const frmEditor&);
};
constexpr std::array kFieldBoxes{
    FieldBox{"rockets_left", [](const frmEditor& w) { return w.txtMissiles[0]; }},
    FieldBox{"rockets_right", [](const frmEditor& w) { return w.txtMissiles[1]; }},
    FieldBox{"super_r_left", [](const frmEditor& w) { return w.txtSMissiles[0]; }},
    FieldBox{"super_r_right", [](const frmEditor& w) { return w.txtSMissiles[1]; }},
    FieldBox{"s_bombs_left", [](const frmEditor& w) { return w.txtSBombs[0]; }},
    FieldBox{"s_bombs_right", [](const frmEditor& w) { return w.txtSBombs[1]; }},
    FieldBox{"hours", [](const frmEditor& w) { return w.txtHours; }},
    FieldBox{"minutes", [](const frmEditor& w) { return w.txtMinutes; }},
    FieldBox{"seconds", [](const frmEditor& w) { return w.txtSeconds; }},
    FieldBox{"msec", [](const frmEditor& w) { return w.txtMSeconds; }},
};
static_assert(
    kFieldBoxes.size() == kelvane::kFieldCount &&
        [] {
            for (std::size_t i = 0; i < kelvane::kFieldCount; ++i) {
                if (kFieldBoxes[i].key != kelvane::kFieldMap[i].key) return false;
            }
            return true;
        }(),
    "kFieldBoxes names a box for every field of kFieldMap, in its order, by its key");

// The window's button of each improvement (a check box, or a picture button), by the check
// it stands for in the editor model.
struct CheckBox {
    kelvane::Check check;
    QAbstractButton* (*box)(const frmEditor&);
};
constexpr std::array kCheckBoxes{
    CheckBox{kelvane::Check::Guns,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkGuns; }},
    CheckBox{kelvane::Check::Hyper,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkHyper; }},
    CheckBox{kelvane::Check::Regions,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkRegions; }},
    CheckBox{kelvane::Check::Misc,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkMisc; }},
    CheckBox{kelvane::Check::Energy,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkEnergy; }},
    CheckBox{kelvane::Check::Tanks,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkTanks; }},
    CheckBox{kelvane::Check::Ceres,
             [](const frmEditor& w) -> QAbstractButton* { return w.chkCeres; }},
};
static_assert(
    kCheckBoxes.size() == kelvane::kCheckCount &&
        [] {
            for (std::size_t i = 0; i < kelvane::kCheckCount; ++i) {
                if (static_cast<std::size_t>(kCheckBoxes[i].check) != i) return false;
            }
            return true;
        }(),
    "kCheckBoxes names a check box for every improvement, in the model's order");

// The choice of each statue option, optStatues(0) to optStatues(2), as the design numbers them.
constexpr std::array kStatueOptions{kelvane::StatueChoice::HaveAccess,
                                    kelvane::StatueChoice::NoAccess,
                                    kelvane::StatueChoice::DontChange};
static_assert(std::tuple_size_v<decltype(frmEditor::optStatues)> == kStatueOptions.size(),
              "a choice for every statue option");

}  // namespace

QString frmEditor::BoxName(std::size_t field) {
    return QCoreApplication::translate("frmEditor", kelvane::kFieldWords.at(field).boxName.data());
}

std::array<ValueBox*, kelvane::kFieldCount> frmEditor::ValueBoxes() const {
    std::array<ValueBox*, kelvane::kFieldCount> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = kFieldBoxes[i].box(*this);
    return boxes;
}

std::array<QAbstractButton*, kelvane::kCheckCount> frmEditor::CheckButtons() const {
    std::array<QAbstractButton*, kelvane::kCheckCount> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i] = kCheckBoxes[i].box(*this);
    return buttons;
}

kelvane::EditorModel frmEditor::GatherModel() const {
    kelvane::EditorModel model;
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) model.texts[i] = boxes[i]->text().toStdString();
    const auto checks = CheckButtons();
    for (std::size_t i = 0; i < checks.size(); ++i) model.checks[i] = checks[i]->isChecked();
    for (std::size_t i = 0; i < optStatues.size(); ++i) {
        if (optStatues[i]->isChecked()) model.statue = kStatueOptions.at(i);
    }
    return model;
}

void frmEditor::ShowTexts(const std::array<std::string, kelvane::kFieldCount>& texts) {
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->ShowValue(QString::fromStdString(texts[i]));
        shownTexts_[i] = boxes[i]->text();
    }
    keptOver_.reset();
}

// Minutes, seconds and "Msec" hold at most 59, whether typed, pasted or loaded.
void frmEditor::txtMinutes_Change() { HoldAt59(txtMinutes); }
void frmEditor::txtSeconds_Change() { HoldAt59(txtSeconds); }
void frmEditor::txtMSeconds_Change() { HoldAt59(txtMSeconds); }

void frmEditor::HoldAt59(ValueBox* box) {
    const std::string text = box->text().toStdString();
    if (const std::string held = kelvane::HeldAt59(text); held != text) {
        box->setText(QString::fromStdString(held));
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

// A file's name as the messages give it: whole, from the root, as the system writes it.
static QString WholeName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void frmEditor::mnuFileOpen_Click() {
    if (const auto chosen = dialogs_->ChooseStateFile(this, fileName_))
        fileName_ = WholeName(*chosen);
    mnuFileSave->setEnabled(true);
    mnuFileUndo->setEnabled(true);
    // After a cancel the file chosen last is read again.
    LoadCurrentFile();
}

void frmEditor::OpenStateFile(const QString& path) {
    fileName_ = WholeName(path);
    mnuFileSave->setEnabled(true);
    mnuFileUndo->setEnabled(true);
    LoadCurrentFile();
}

const QString& frmEditor::saveFile() const {
    return loadedFile_.isEmpty() ? fileName_ : loadedFile_;
}

void frmEditor::LoadCurrentFile() {
    if (fileName_.isEmpty()) return;
    const std::string path = CorePath(fileName_);
    kelvane::save::Result result;
    {
        BusyCursor busy;
        result = kelvane::save::LoadStateFile(path, {files_});
    }
    if (const MessageText recovered = Messages::Recovery(result, fileName_);
        !recovered.title.isEmpty()) {
        dialogs_->ShowMessage(this, recovered.title, recovered.text);
    }
    if (const MessageText leftover = Messages::Leftover(result); !leftover.title.isEmpty())
        dialogs_->ShowMessage(this, leftover.title, leftover.text);
    if (result.outcome() != kelvane::save::Outcome::Loaded) {
        // The values shown still belong to the file they came from: Save keeps writing there.
        const MessageText message = Messages::LoadFailed(result, fileName_, loadedFile_);
        dialogs_->ShowMessage(this, message.title, message.text);
        return;
    }
    const auto& values = result.As<kelvane::save::Values>();
    ShowTexts(values.texts);
    loadedFile_ = fileName_;
    basis_ = kelvane::save::Basis{path, values.fieldBytes};
    // Values this game never keeps: likely another game's state, which a save would write
    // into all the same. Said once, after the values are on view.
    QStringList names;
    for (const ValueBox* box : ValueBoxes()) names << box->accessibleName();
    if (const MessageText caution = Messages::AnotherGame(values.fieldBytes, fileName_, names);
        !caution.title.isEmpty()) {
        dialogs_->ShowCaution(this, caution.title, caution.text);
    }
}

QList<Messages::Difference> frmEditor::Differences(
    const std::array<std::string, kelvane::kFieldCount>& texts, const kelvane::FieldBytes& found,
    const kelvane::FieldBytes* since) const {
    QList<Messages::Difference> differences;
    const auto boxes = ValueBoxes();
    std::size_t byte = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::size_t size = kelvane::kFieldMap[i].size();
        const bool changed = since ? !std::equal(found.begin() + byte, found.begin() + byte + size,
                                                 since->begin() + byte)
                                   : QString::fromStdString(texts[i]) != boxes[i]->text();
        byte += size;
        if (changed) {
            differences.append(
                {boxes[i]->accessibleName(), QString::fromStdString(texts[i]), boxes[i]->text()});
        }
    }
    return differences;
}

kelvane::save::Result frmEditor::SaveAsked(const QString& file, const std::string& path,
                                           const kelvane::EditorModel& model) {
    using kelvane::save::Outcome;
    const std::string separator = QLocale().decimalPoint().toStdString();
    std::optional<kelvane::save::Basis> basis = basis_;
    for (;;) {
        kelvane::save::Result result;
        {
            BusyCursor busy;
            result = kelvane::save::SaveStateFile(path, model, basis, SaveContext(separator));
        }
        // A save that undid an interrupted one says so itself; a journal found stale is told
        // on its own.
        if (result.recovery == kelvane::save::Recovery::Stale ||
            result.recovery == kelvane::save::Recovery::Misfit) {
            const MessageText stale = Messages::Recovery(result, file);
            dialogs_->ShowMessage(this, stale.title, stale.text);
        }
        if (const MessageText leftover = Messages::Leftover(result); !leftover.title.isEmpty())
            dialogs_->ShowMessage(this, leftover.title, leftover.text);
        if (result.outcome() != Outcome::Changed) return result;
        const auto& found = result.As<kelvane::save::Changed>();

        // Nothing was written: say what changed in the file since the load, as it holds it
        // now (a value the window holds at 59 only if its byte changed); for values that came
        // from elsewhere, every one the boxes would write over.
        const QList<Messages::Difference> differences =
            Differences(found.texts, found.fieldBytes,
                        found.otherFile || !basis ? nullptr : &basis->fieldBytes);
        const MessageText question = Messages::FileChanged(found.otherFile, file, differences);
        if (!dialogs_->AskSaveAnyway(this, question.title, question.text)) return result;
        // Over exactly what the user was shown; should the file change again, ask again.
        basis = kelvane::save::Basis{path, found.fieldBytes};
    }
}

void frmEditor::mnuFileSave_Click() {
    using kelvane::save::Outcome;
    const QString file = saveFile();
    if (file.isEmpty()) return;
    const std::string path = CorePath(file);
    const kelvane::EditorModel model = GatherModel();
    const kelvane::save::Result result = SaveAsked(file, path, model);
    if (result.outcome() == Outcome::Changed) return;  // the user cancelled: nothing was written
    // Saved, or saved with a warning: the file holds the values written.
    if (const kelvane::FieldBytes* written = kelvane::save::WrittenFieldBytes(result)) {
        basis_ = kelvane::save::Basis{path, *written};
        const auto boxes = ValueBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) shownTexts_[i] = boxes[i]->text();
        keptOver_.reset();
    }
    Messages::Box refused;
    if (const auto* invalid = result.If<kelvane::save::Refused>()) {
        const ValueBox* box = ValueBoxes()[invalid->field];
        refused = {box->accessibleName(), box->text()};
    }
    const MessageText message =
        Messages::Saved(result, file, refused, QLocale().decimalPoint(),
                        QString::fromStdString(kelvane::DefaultJournalFolder()));
    dialogs_->ShowMessage(this, message.title, message.text);
}

// A state dropped from the file manager opens as if it had been chosen in the open dialog.
static QString DroppedFile(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls[0].isLocalFile() ? urls[0].toLocalFile() : QString();
}

void frmEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmEditor::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    OpenStateFile(file);
}

void frmEditor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // After the activation is done with: a message of the check then comes over the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &frmEditor::CheckTheFileAgain);
}

void frmEditor::CheckTheFileAgain() {
    if (checking_ || !basis_ || loadedFile_.isEmpty() || QApplication::activeModalWidget()) return;
    // A glance, not a wait: a file another program is saving right now is looked at on the
    // next return, or by Save.
    kelvane::save::Context glance{files_};
    glance.lockPatience = std::chrono::milliseconds(0);
    checking_ = true;
    const kelvane::save::Result result = kelvane::save::LoadStateFile(basis_->path, glance);
    checking_ = false;
    // A file that cannot be read now is told when it is saved into, not on every return.
    if (result.outcome() != kelvane::save::Outcome::Loaded) return;
    if (const MessageText recovered = Messages::Recovery(result, loadedFile_);
        !recovered.title.isEmpty()) {
        checking_ = true;
        dialogs_->ShowMessage(this, recovered.title, recovered.text);
        checking_ = false;
    }
    const auto& values = result.As<kelvane::save::Values>();
    if (values.fieldBytes == basis_->fieldBytes || (keptOver_ && *keptOver_ == values.fieldBytes))
        return;
    const QList<Messages::Difference> differences =
        Differences(values.texts, values.fieldBytes, &basis_->fieldBytes);
    bool edited = false;
    const auto boxes = ValueBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        edited = edited || boxes[i]->text() != shownTexts_[i];
    const std::string path = basis_->path;
    checking_ = true;  // the message's own activations are no return from the emulator
    if (!edited) {
        ShowTexts(values.texts);
        basis_ = kelvane::save::Basis{path, values.fieldBytes};
        const MessageText told = Messages::SavedWhileAway(loadedFile_, differences, true);
        dialogs_->ShowMessage(this, told.title, told.text);
    } else {
        const MessageText asked = Messages::SavedWhileAway(loadedFile_, differences, false);
        if (dialogs_->AskShowFileValues(this, asked.title, asked.text)) {
            ShowTexts(values.texts);
            basis_ = kelvane::save::Basis{path, values.fieldBytes};
        } else {
            keptOver_ = values.fieldBytes;  // Save asks again before it writes over them
        }
    }
    checking_ = false;
}

void frmEditor::mnuFileExit_Click() {
    close();
    QApplication::quit();
}

void frmEditor::mnuFileAbout_Click() { dialogs_->ShowAbout(this); }

kelvane::save::Context frmEditor::SaveContext(const std::string& separator) const {
    kelvane::save::Context context{files_, separator};
    context.program = "kelvane-sse";
    context.keepHistory = true;
    return context;
}

// The newest save of the file Save writes into that is not undone yet, taken back if the file
// still holds what it left; then the boxes show what the file holds.
void frmEditor::mnuFileUndo_Click() {
    const QString file = saveFile();
    if (file.isEmpty()) return;
    const std::string path = CorePath(file);
    const std::string separator = QLocale().decimalPoint().toStdString();
    kelvane::save::Result result;
    {
        BusyCursor busy;
        result = kelvane::save::UndoLastSave(path, SaveContext(separator));
    }
    const MessageText message = Messages::Undone(result, file);
    dialogs_->ShowMessage(this, message.title, message.text);
    if (result.outcome() == kelvane::save::Outcome::Saved) {
        fileName_ = file;
        LoadCurrentFile();
    }
}
