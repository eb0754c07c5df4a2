#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <cmath>
#include <functional>

#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include "frmAbout.h"
#include "save/Journal.h"

#include "Crash.h"
#include "DarkPalette.h"
#include "FakeDialogs.h"
#include "ForwardingFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "ValueBox.h"
#include "disk/FileLayer.h"
#include "frmEditor.h"

using namespace kelvane::fixtures;

namespace {

using namespace kelvane::results;

// Records the mouse pointer at the moment the file is opened.
class CursorWatchingFiles final : public kelvane::fixtures::ForwardingFileLayer {
  public:
    kelvane::Expected<std::unique_ptr<kelvane::OpenFile>> Open(const std::string& path,
                                                               kelvane::OpenMode mode) override {
        if (keepJournals && IsJournal(path))
            return kelvane::Unexpected(kelvane::IoStatus::System("Permission denied"));
        const QCursor* cursor = QApplication::overrideCursor();
        busyAtOpen.push_back(cursor && cursor->shape() == Qt::WaitCursor);
        return kelvane::SystemFiles().Open(path, mode);
    }
    // A journal that can be neither removed nor emptied, when asked for.
    kelvane::IoStatus Remove(const std::string& path) override {
        if (keepJournals && IsJournal(path)) return kelvane::IoStatus::System("Permission denied");
        return ForwardingFileLayer::Remove(path);
    }
    bool keepJournals = false;
    static bool IsJournal(const std::string& path) {
        return std::filesystem::path(path).filename().string().rfind("journal-", 0) == 0;
    }
    // A wait for a lock passes at once: the clock moves on by the pause instead.
    std::int64_t Now() override { return kelvane::SystemFiles().Now() + paused_; }
    void Pause(std::chrono::milliseconds how_long) override {
        paused_ += std::chrono::duration_cast<std::chrono::nanoseconds>(how_long).count();
    }
    std::vector<bool> busyAtOpen;

  private:
    // Nanoseconds skipped so far. The sum grows over the whole run and is not reset between tests,
    // so the clock seen by the window stays ahead of the system's by the pauses of earlier tests
    // and does not jump back.
    std::int64_t paused_ = 0;
};

// How long a window may take to show or to take the keyboard: long on a loaded machine (under
// Wine with every core busy it has taken more than five seconds), nothing on a fast one, as
// every wait below ends the moment its condition holds.
constexpr int kWindowDeadline = 30000;

// Gives the shown `window` the keyboard and waits for it. Without a window manager, or under
// Wine on a loaded machine, the system's activation may come late or never: the application
// is told which window is active, which is what the keys and the focus of a test go by.
bool Activate(QWidget* window) {
    window->activateWindow();
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; },
                           kWindowDeadline);
}

// Shows `window`, waits for it to be on the screen, and gives it the keyboard.
bool ShowActive(QWidget* window) {
    window->show();
    return QTest::qWaitForWindowExposed(window, kWindowDeadline) && Activate(window);
}

// Marks every text it is asked for, to show which texts go through translation.
class MarkingTranslator final : public QTranslator {
  public:
    // Wraps the source text in guillemets whatever its context, so "Hrs" comes back as «Hrs». A
    // caption that was set without asking for a translation stays bare, and that is how
    // everyCaptionGoesThroughTranslation finds it.
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("\u00AB%1\u00BB").arg(QString::fromUtf8(source));
    }
    // No .qm file is loaded, so the base class would report an empty translator, and
    // installTranslator returns false for one of those.
    bool isEmpty() const override { return false; }
};

// The rows between the first and the last where two pictures of one size differ: 0 when none.
int RowsThatDiffer(const QImage& one, const QImage& other) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// How many rows of pixels the caption of `button` covers as the button draws it (the rows
// where its picture differs from its picture with no caption), and as the caption's font
// draws it with nothing to cut it off.
std::pair<int, int> CaptionRows(QPushButton* button) {
    const QImage drawn = button->grab().toImage();
    const QString caption = button->text();
    button->setText(QString());
    const QImage bare = button->grab().toImage();
    button->setText(caption);
    QImage page(drawn.width(), drawn.height() * 4, QImage::Format_ARGB32);
    page.setDevicePixelRatio(drawn.devicePixelRatio());
    page.fill(Qt::white);
    const QImage blank = page;
    QPainter painter(&page);
    painter.setFont(button->font());
    painter.drawText(QRect(0, 0, button->width(), button->height() * 4),
                     Qt::AlignCenter | Qt::TextDontClip, caption);
    painter.end();
    return {RowsThatDiffer(drawn, bare), RowsThatDiffer(page, blank)};
}

}  // namespace

class frmEditorTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startsEmptyWithSaveDisabled();
    void placesEveryControl_data();
    void placesEveryControl();
    void showsTheGivenCaptions_data();
    void showsTheGivenCaptions();
    void namesBoxesInFieldOrder();
    void boxesRefuseCharactersPastTheirLength_data();
    void boxesRefuseCharactersPastTheirLength();
    void timeBoxesHoldAt59_data();
    void timeBoxesHoldAt59();
    void loadedTimeAbove59ShowsAs59();
    void allAndHyperExcludeEachOther();
    void chamberPictureFollowsTheStatueChoice();
    void picturesHaveTheirSizes();
    void screenChecksBlendIntoTheEquipmentScreen();
    void tabOrderVisitsEveryControlInTurn();
    void openShowsTheFileAndSaveWritesIt();
    void loadThenSaveGivesTheFileBackWhole();
    void longLoadedValueKeepsItsLengthUntilShortened();
    void cancelAtFirstOpenEnablesSaveThatDoesNothing();
    void cancelReadsTheLastFileAgain();
    void saveGoesIntoTheFileOpenedLast();
    void ctrlSBeforeAnyOpenDoesNothing();
    void refusedSaveKeepsTheBoxesAndTheFile();
    void failedLoadKeepsTheBoxes();
    void helpDoesNothingAndAboutIsOwnedByTheWindow();
    void exitClosesTheWindow();
    void everyControlSpeaksItsNameAndPurpose();
    void everyCaptionGoesThroughTranslation();
    void keyboardAloneOpensEditsAndSaves();
    void refusesFilesThatAreNotSaveStates_data();
    void refusesFilesThatAreNotSaveStates();
    void asksBeforeWritingOverValuesChangedInTheFile_data();
    void asksBeforeWritingOverValuesChangedInTheFile();
    void asksBeforeWritingValuesOfAnotherFile();
    void timeBoxesTakeTheLocalesDecimalSeparator();
    void speaksGermanUnderAGermanDesktop();
    void pasteIntoAnUntouchedBoxKeepsItsLength();
    void longLoadedValueShowsFromItsFirstDigit();
    void droppedFileOpensAsIfChosen();
    void openingAFileWhoseSaveWasCutShortUndoesIt();
    void opensAndSavesASnes9xSnapshot();
    void saveBesideAnotherProgramsSaveWritesNothing();
    void aSaveWithAWarningIsRememberedAsTheFilesValues();
    void aStaleJournalFoundByASaveIsTold();
    void aDropOfSeveralFilesOpensNone();
    void fileChangedListsOnlyWhatChangedSinceTheLoad();
    void improvementsExplainThemselvesOnHover();
    void aFileNamedRelativelyIsNamedWhole();
    void aPictureButtonThatIsOnLooksOn();
    void everyTabStopShowsItsFocus();
    void theFocusRingStaysWithItsWindow();
    void captionsFitUnderTheDesktopsFont_data();
    void captionsFitUnderTheDesktopsFont();
    void aRowOfValuesHasOneSize();
    void statueOptionsAreHeardAsOptionsOfOneGroup();
    void aStateOfAnotherGameIsToldBeforeItIsEdited_data();
    void aStateOfAnotherGameIsToldBeforeItIsEdited();
    void undoLastSaveTakesBackTheSaveAndShowsTheFile();
    void comingBackAfterTheEmulatorSavedShowsOrAsks();
    void wideNumbersAreShownWhole_data();
    void wideNumbersAreShownWhole();
    void everyTextIsReadableUnderAnyPalette_data();
    void everyTextIsReadableUnderAnyPalette();
    void focusAndTheChosenOptionArePlainToSee();

  private:
    std::string MakeState(const std::string& name, std::uint32_t seed);
    void Open(const std::string& path);
    void Save();
    void Type(QWidget* box, const QString& text);

    std::unique_ptr<TempDir> dir_;
    // Points at the object held by ownDialogs_ and owns nothing. It is set anew by init and must
    // not be used after cleanup has destroyed that object.
    FakeDialogs* dialogs_ = nullptr;
    std::unique_ptr<FakeDialogs> ownDialogs_;
    // The one part of the fixture that is not built anew for each test; it must outlive editor_,
    // which is constructed with it.
    CursorWatchingFiles files_;
    std::unique_ptr<frmEditor> editor_;
};

void frmEditorTest::init() {
    dir_ = std::make_unique<TempDir>();
    ownDialogs_ = std::make_unique<FakeDialogs>();
    dialogs_ = ownDialogs_.get();
    files_.busyAtOpen.clear();
    editor_ = std::make_unique<frmEditor>(dialogs_, files_);
    QVERIFY(ShowActive(editor_.get()));
}

void frmEditorTest::cleanup() {
    // The window goes first, because it was handed a pointer to the dialogs. Destroying the
    // dialogs before it would leave that pointer dangling while the window closes down.
    editor_.reset();
    ownDialogs_.reset();
    dir_.reset();
}

// Writes a state file of the usual size in the test's folder and returns its path. The seed sets
// the bytes in general, but the ten fields the window shows are the same for any seed, so tests
// can expect 300, 5, 999, 16, 99, 32768 and the time 200, 42, 7, 59 from any file made here.
std::string frmEditorTest::MakeState(const std::string& name, std::uint32_t seed) {
    Bytes bytes = SeededState(kStateSize, seed);
    // Six two-byte counts, low byte first: 0x2C 0x01 is 0x012C = 300, then 5, 0x03E7 = 999, 16, 99
    // and 0x8000 = 32768. The third and the last are longer than the two characters their boxes
    // accept from the keyboard, which several tests rely on.
    const std::uint8_t counts[12] = {0x2C, 0x01, 0x05, 0x00, 0xE7, 0x03,
                                     0x10, 0x00, 0x63, 0x00, 0x00, 0x80};
    // The counts fill offsets 5593 to 5604, two bytes each: left Rockets at 5593, right Rockets at
    // 5595, and so on. The time fields below are single bytes, two apart, with the hours last.
    std::copy(std::begin(counts), std::end(counts), bytes.begin() + 5593);
    bytes[5619] = 200;  // hours
    bytes[5617] = 42;   // minutes
    bytes[5615] = 7;    // seconds
    bytes[5613] = 59;   // msec
    const auto path = dir_->path() / name;
    WriteFile(path, bytes);
    return path.string();
}

// Opens a file the way a user does, through the menu. The answer is queued first because trigger()
// runs the handler before it returns, and the file dialog is asked in the course of it.
void frmEditorTest::Open(const std::string& path) {
    dialogs_->answers.push_back(QString::fromStdString(path));
    editor_->mnuFileOpen->trigger();
}

// Sends the shortcut to the window rather than triggering the action. A disabled action ignores
// its shortcut, so this also covers the state before a file was opened, where Ctrl+S has to do
// nothing.
void frmEditorTest::Save() { QTest::keyClick(editor_.get(), Qt::Key_S, Qt::ControlModifier); }

// Gives the box the focus and types at its cursor. It does not clear what is there, so callers
// that want to replace a value select or clear it first. An empty text types nothing and just
// moves the focus.
void frmEditorTest::Type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
}

void frmEditorTest::startsEmptyWithSaveDisabled() {
    frmEditor& w = *editor_;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kelvane Save State Editor [Fixed]"));
    QCOMPARE(w.centralWidget()->size(), QSize(443, 345));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
#ifdef Q_OS_WIN
    // A single fixed border: Windows gives a window a sizing frame unless told otherwise.
    const auto style = ::GetWindowLongW(reinterpret_cast<HWND>(w.winId()), GWL_STYLE);
    QVERIFY2(!(style & WS_THICKFRAME), "the frame can be resized");
#endif
    QVERIFY(!w.windowIcon().isNull());
    for (ValueBox* box : w.findChildren<ValueBox*>())
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    const auto model = w.GatherModel();
    for (bool on : model.checks) QVERIFY(!on);
    QCOMPARE(model.statue, kelvane::StatueChoice::None);
    QVERIFY(w.imgTourian[0]->isVisible());
    QVERIFY(w.imgTourian[1]->isVisible());
    QVERIFY(!w.mnuFileSave->isEnabled());
    QVERIFY(w.mnuFileOpen->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w.picOptions[1]);
    QCOMPARE(w.mnuFileOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(w.mnuFileSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(w.mnuFileSep->isSeparator());
    QVERIFY(w.mnuHelpSep->isSeparator());
    const auto menus = w.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
    // The design's items, then (beyond the design) the way back after a save, without a
    // shortcut and disabled until a file is opened.
    QCOMPARE(menus[0]->menu()->actions(),
             (QList<QAction*>{w.mnuFileOpen, w.mnuFileSave, w.mnuFileSep, w.mnuFileExit,
                              w.mnuFileUndoSep, w.mnuFileUndo}));
    QVERIFY(w.mnuFileUndoSep->isSeparator());
    QCOMPARE(w.mnuFileUndo->text(), QStringLiteral("&Undo Last Save"));
    QVERIFY(w.mnuFileUndo->shortcut().isEmpty());
    QVERIFY(!w.mnuFileUndo->isEnabled());
    QCOMPARE(menus[1]->menu()->actions(),
             (QList<QAction*>{w.mnuFileHelp, w.mnuHelpSep, w.mnuFileAbout}));
}

// The desktop's font at the sizes desktops give it (0: as the test starts), in English and
// German.
static void FontSizes() {
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("german");
    for (double points : {0.0, 9.0, 10.0, 11.0, 12.0, 14.0}) {
        for (bool german : {false, true}) {
            QTest::addRow("%g pt, %s", points, german ? "German" : "English") << points << german;
        }
    }
}

// The window as it starts under the desktop's font at `points` (0: as it is), in English or
// German.
static std::unique_ptr<frmEditor> WindowUnder(double points, bool german, Dialogs* dialogs,
                                              kelvane::FileLayer& files) {
    const QFont before = QApplication::font();
    if (points > 0) {
        QFont font = before;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    QTranslator translator;
    if (german) {
        if (!translator.load(QStringLiteral(":/i18n/kelvane-sse_de.qm"))) return nullptr;
        QCoreApplication::installTranslator(&translator);
    }
    auto window = std::make_unique<frmEditor>(dialogs, files);
    window->show();
    QCoreApplication::removeTranslator(&translator);
    QApplication::setFont(before);
    return window;
}

void frmEditorTest::placesEveryControl_data() { FontSizes(); }

// The window as the design lays it out, whatever the desktop's font: every control inside
// its frame or picture, none over another (but for a shared edge), and each where it is read: the
// time boxes left to right with their captions under them, the frames above one another on the
// left, the equipment screen on the right, the counts under it with their captions above them, the
// three improvements under the counts, and the statue options one under another beneath
// the chamber.
void frmEditorTest::placesEveryControl() {
    QFETCH(double, points);
    QFETCH(bool, german);
    FakeDialogs dialogs;
    const std::unique_ptr<frmEditor> made = WindowUnder(points, german, &dialogs, files_);
    QVERIFY(made);
    frmEditor& window = *made;

    QWidget* client = window.centralWidget();
    const auto at = [client](const QWidget* w) {
        return QRect(w->mapTo(client, QPoint(0, 0)), w->size());
    };
    // Inside the parent, and clear of every sibling but the chamber's other picture, which
    // it covers by design.
    const QList<QWidget*> all = client->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->objectName().isEmpty() || !w->parentWidget()) continue;
        QVERIFY2(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()),
                 qPrintable(w->objectName()));
        for (QWidget* other : all) {
            if (other == w || other->parentWidget() != w->parentWidget() ||
                other->objectName().isEmpty())
                continue;
            const bool pictures = w->objectName().startsWith(QLatin1String("imgTourian")) &&
                                  other->objectName().startsWith(QLatin1String("imgTourian"));
            // Neighbours may share an edge line, as the design's stacked options do.
            const QRect shared = w->geometry() & other->geometry();
            QVERIFY2(pictures || shared.isEmpty() || shared.height() <= 1 || shared.width() <= 1,
                     qPrintable(w->objectName() + " / " + other->objectName()));
        }
    }
    QCOMPARE(window.imgTourian[0]->geometry(), window.imgTourian[1]->geometry());

    const auto leftToRight = [&](std::initializer_list<const QWidget*> row) {
        const std::vector<const QWidget*> widgets(row);
        for (std::size_t i = 1; i < widgets.size(); ++i) {
            QVERIFY2(at(widgets[i - 1]).right() < at(widgets[i]).left(),
                     qPrintable(widgets[i]->objectName()));
            QVERIFY2(at(widgets[i - 1]).top() == at(widgets[i]).top(),
                     qPrintable(widgets[i]->objectName()));
        }
    };
    const auto above = [&](const QWidget* upper, const QWidget* lower) {
        QVERIFY2(at(upper).bottom() <= at(lower).top(),  // at most an edge line shared
                 qPrintable(upper->objectName() + " / " + lower->objectName()));
    };
    // A caption belongs to the box its left edge stands over.
    const auto captionOf = [&](const QWidget* caption, const QWidget* box) {
        QVERIFY2(at(caption).left() >= at(box).left() && at(caption).left() <= at(box).right(),
                 qPrintable(caption->objectName()));
    };

    leftToRight({window.txtHours, window.txtMinutes, window.txtSeconds, window.txtMSeconds});
    const std::array<const QWidget*, 4> time{window.txtHours, window.txtMinutes, window.txtSeconds,
                                             window.txtMSeconds};
    for (int i = 0; i < 4; ++i) {
        above(time[i], window.lblEditor[i + 1]);
        captionOf(window.lblEditor[i + 1], time[i]);
    }
    above(window.fraTime, window.fraTourian);
    QCOMPARE(at(window.fraTime).left(), at(window.fraTourian).left());
    QVERIFY(at(window.fraTime).right() < at(window.picOptions[1]).left());
    QCOMPARE(at(window.fraTime).top(), at(window.picOptions[1]).top());

    const std::array<const std::array<ValueBox*, 2>*, 3> counts{
        &window.txtMissiles, &window.txtSMissiles, &window.txtSBombs};
    leftToRight({window.lblEditor[5], window.lblEditor[6], window.lblEditor[7]});
    leftToRight({window.txtMissiles[0], window.txtMissiles[1], window.txtSMissiles[0],
                 window.txtSMissiles[1], window.txtSBombs[0], window.txtSBombs[1]});
    for (int i = 0; i < 3; ++i) {
        above(window.picOptions[1], window.lblEditor[5 + i]);
        above(window.lblEditor[5 + i], (*counts[i])[0]);
        captionOf(window.lblEditor[5 + i], (*counts[i])[0]);
        above((*counts[i])[1], window.chkEnergy);
    }
    leftToRight({window.chkEnergy, window.chkCeres, window.chkRegions});
    QCOMPARE(at(window.chkEnergy).left(), at(window.txtMissiles[0]).left());

    above(window.imgTourian[0], window.optStatues[0]);
    above(window.optStatues[0], window.optStatues[1]);
    above(window.optStatues[1], window.optStatues[2]);
    for (const QWidget* option : window.optStatues)
        QCOMPARE(at(option).left(), at(window.imgTourian[0]).left());
}

void frmEditorTest::showsTheGivenCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The names are Qt object names, with the index in brackets as part of the name, so that
    // findChild can look them up as they stand. "Don´t change" holds the accent U+00B4, not an
    // apostrophe, and the comparison is exact.
    const std::pair<const char*, QString> rows[] = {
        {"fraTime", "Time Played"},
        {"lblEditor(1)", "Hrs"},
        {"lblEditor(2)", "Mts"},
        {"lblEditor(3)", "Sec"},
        {"lblEditor(4)", "Msec"},
        {"fraTourian", "Tourian"},
        {"optStatues(0)", "Have Access"},
        {"optStatues(1)", "No Access"},
        {"optStatues(2)", QStringLiteral("Don\u00B4t change")},
        {"chkTanks", "Max T."},
        {"chkGuns", "All"},
        {"chkHyper", "HB."},
        {"chkMisc", "Max it!"},
        {"lblEditor(5)", "Rockets:"},
        {"lblEditor(6)", "Super R."},
        {"lblEditor(7)", "S. Bombs:"},
        {"chkEnergy", "Max Energy"},
        {"chkCeres", "Max Tmr Ceres"},
        {"chkRegions", "Have All Maps"},
    };
    for (const auto& [name, caption] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << caption;
}

void frmEditorTest::showsTheGivenCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QObject* control = editor_->findChild<QObject*>(name);
    QVERIFY(control);
    // Whichever of the three casts fits supplies the text. A control of another kind would leave
    // it empty and fail the comparison, because no caption in the table is empty.
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(control)) text = frame->title();
    QCOMPARE(text, caption);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->size(), label->sizeHint());  // sized to its caption
    }
}

void frmEditorTest::namesBoxesInFieldOrder() {
    // The core's field map and the window agree on which box shows which field.
    const std::array<const char*, kelvane::kFieldCount> names{
        "txtMissiles(0)", "txtMissiles(1)", "txtSMissiles(0)", "txtSMissiles(1)", "txtSBombs(0)",
        "txtSBombs(1)",   "txtHours",       "txtMinutes",      "txtSeconds",      "txtMSeconds"};
    const std::array<const char*, kelvane::kFieldCount> keys{
        "rockets_left",  "rockets_right", "super_r_left", "super_r_right", "s_bombs_left",
        "s_bombs_right", "hours",         "minutes",      "seconds",       "msec"};
    // Writes a different number into each box, 1 for the first field up to 10 for the last, and
    // reads them back through GatherModel. Because the numbers differ, two boxes swapped in the
    // window show up as two wrong entries, which equal values would hide.
    for (std::size_t i = 0; i < kelvane::kFieldCount; ++i) {
        // The field order is fixed by kFieldMap: counts first, left before right, then hours down
        // to milliseconds. A field moved in the map without its box fails here.
        QCOMPARE(kelvane::kFieldMap[i].key, std::string_view(keys[i]));
        auto* box = editor_->findChild<ValueBox*>(QString::fromLatin1(names[i]));
        QVERIFY2(box, names[i]);
        box->setText(QString::number(i + 1));
    }
    const auto model = editor_->GatherModel();
    for (std::size_t i = 0; i < kelvane::kFieldCount; ++i)
        QCOMPARE(model.texts[i], std::to_string(i + 1));
}

void frmEditorTest::boxesRefuseCharactersPastTheirLength_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fourth character into Rockets") << "txtMissiles(0)"
                                                   << "1234"
                                                   << "123";
    QTest::newRow("third character into Super R.") << "txtSMissiles(1)"
                                                   << "999"
                                                   << "99";
    QTest::newRow("third character into S. Bombs") << "txtSBombs(0)"
                                                   << "123"
                                                   << "12";
    QTest::newRow("third character into Hrs") << "txtHours"
                                              << "123"
                                              << "12";
    QTest::newRow("99 hours stay 99") << "txtHours"
                                      << "99"
                                      << "99";
}

void frmEditorTest::boxesRefuseCharactersPastTheirLength() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto* edit = editor_->findChild<ValueBox*>(box);
    Type(edit, typed);
    QCOMPARE(edit->text(), shown);
    // Pasting is held to the same length.
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    edit->paste();
    // The five pasted digits are more than any box in the table accepts, so the text must be cut
    // to exactly the box's own length: three characters for Rockets, two for the others.
    QCOMPARE(edit->text().size(), edit->length());
}

// The third column lists what the box shows after each key, so it needs one entry for each typed
// character. "75" gives "7", then "59": the first digit alone is below the limit, and the second
// takes the value past it. "5x" is no number and is left as typed; such a text is turned down at
// the save instead.
void frmEditorTest::timeBoxesHoldAt59_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shownAfterEachKey");
    QTest::newRow("7 then 5 into Mts") << "txtMinutes"
                                       << "75" << QStringList{"7", "59"};
    QTest::newRow("59 stays in Sec") << "txtSeconds"
                                     << "59" << QStringList{"5", "59"};
    QTest::newRow("60 becomes 59 in Msec") << "txtMSeconds"
                                           << "60" << QStringList{"6", "59"};
    QTest::newRow("5x stays") << "txtMinutes"
                              << "5x" << QStringList{"5", "5x"};
    QTest::newRow("Hrs has no limit") << "txtHours"
                                      << "99" << QStringList{"9", "99"};
}

void frmEditorTest::timeBoxesHoldAt59() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, shownAfterEachKey);
    auto* edit = editor_->findChild<ValueBox*>(box);
    edit->setFocus();
    for (int i = 0; i < typed.size(); ++i) {
        // One key at a time, because the limit acts while the user types. Sending the whole text
        // at once would hide a box that corrected itself only at the end.
        QTest::keyClick(edit, typed[i].toLatin1());
        QCOMPARE(edit->text(), shownAfterEachKey[i]);
    }
    // Pasting obeys the rule too; emptying the box leaves it empty.
    edit->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("88"));
    edit->paste();
    // The pasted 88 replaces the selected text, so the limit turns it into 59 except in the hours
    // box, which has no such rule.
    QCOMPARE(edit->text(), box == "txtHours" ? QStringLiteral("88") : QStringLiteral("59"));
    edit->clear();
    QCOMPARE(edit->text(), QString());
}

void frmEditorTest::loadedTimeAbove59ShowsAs59() {
    Bytes bytes = SeededState(kStateSize, 3);
    bytes[5617] = 75;   // minutes
    bytes[5615] = 255;  // seconds
    bytes[5613] = 60;   // msec
    bytes[5619] = 200;  // hours: no rule
    const auto path = dir_->path() / "time.zst";
    WriteFile(path, bytes);
    Open(path.string());
    QCOMPARE(editor_->txtMinutes->text(), QStringLiteral("59"));
    QCOMPARE(editor_->txtSeconds->text(), QStringLiteral("59"));
    QCOMPARE(editor_->txtMSeconds->text(), QStringLiteral("59"));
    QCOMPARE(editor_->txtHours->text(), QStringLiteral("200"));
    QCOMPARE(editor_->txtSeconds->maxLength(), 2);  // 255 came in, 59 stays: two characters
    QCOMPARE(editor_->txtHours->maxLength(), 3);    // 200 is shown whole
    // The save writes what the boxes show. The three bytes above 59 therefore become 59 in the
    // file although nobody typed anything, while the 200 hours go back as they were.
    Save();
    const Bytes after = ReadFile(path);
    QCOMPARE(int(after[5617]), 59);
    QCOMPARE(int(after[5615]), 59);
    QCOMPARE(int(after[5613]), 59);
    QCOMPARE(int(after[5619]), 200);
}

void frmEditorTest::allAndHyperExcludeEachOther() {
    frmEditor& w = *editor_;
    QTest::mouseClick(w.chkGuns, Qt::LeftButton);
    QVERIFY(w.chkGuns->isChecked());
    QTest::mouseClick(w.chkHyper, Qt::LeftButton);
    QVERIFY(w.chkHyper->isChecked());
    QVERIFY(!w.chkGuns->isChecked());
    // A second click turns the option off and does not bring the other one back. The two exclude
    // each other but may both be off, unlike a pair of radio buttons.
    QTest::mouseClick(w.chkHyper, Qt::LeftButton);
    QVERIFY(!w.chkHyper->isChecked());
    QVERIFY(!w.chkGuns->isChecked());
    // By keyboard as well.
    w.chkHyper->setFocus();
    QTest::keyClick(w.chkHyper, Qt::Key_Space);
    w.chkGuns->setFocus();
    QTest::keyClick(w.chkGuns, Qt::Key_Space);
    QVERIFY(w.chkGuns->isChecked());
    QVERIFY(!w.chkHyper->isChecked());
    // The other improvements are independent.
    QTest::mouseClick(w.chkMisc, Qt::LeftButton);
    QTest::mouseClick(w.chkRegions, Qt::LeftButton);
    QVERIFY(w.chkGuns->isChecked() && w.chkMisc->isChecked() && w.chkRegions->isChecked());
}

// Options 0 and 2, "Have Access" and "Don´t change", show picture 1; option 1, "No Access", shows
// picture 0. Besides the picture, the choice is read through GatherModel, as a right picture with
// a wrong model would save the wrong bytes.
void frmEditorTest::chamberPictureFollowsTheStatueChoice() {
    frmEditor& w = *editor_;
    QTest::mouseClick(w.optStatues[0], Qt::LeftButton);
    QVERIFY(!w.imgTourian[0]->isVisible());
    QVERIFY(w.imgTourian[1]->isVisible());
    QCOMPARE(w.GatherModel().statue, kelvane::StatueChoice::HaveAccess);
    QTest::mouseClick(w.optStatues[2], Qt::LeftButton);
    QVERIFY(!w.imgTourian[0]->isVisible());
    QVERIFY(w.imgTourian[1]->isVisible());
    QCOMPARE(w.GatherModel().statue, kelvane::StatueChoice::DontChange);
    QVERIFY(w.optStatues[2]->isChecked() && !w.optStatues[0]->isChecked());
    QTest::mouseClick(w.optStatues[1], Qt::LeftButton);
    QVERIFY(w.imgTourian[0]->isVisible());
    QVERIFY(!w.imgTourian[1]->isVisible());
    QCOMPARE(w.GatherModel().statue, kelvane::StatueChoice::NoAccess);
    // Clicking the chosen option again keeps it chosen.
    QTest::mouseClick(w.optStatues[1], Qt::LeftButton);
    QCOMPARE(w.GatherModel().statue, kelvane::StatueChoice::NoAccess);
}

void frmEditorTest::picturesHaveTheirSizes() {
    frmEditor& w = *editor_;
    QCOMPARE(w.picOptions[1]->pixmap().size(), QSize(256, 162));
    QCOMPARE(w.imgTourian[0]->pixmap().size(), QSize(136, 180));
    // A single size in the list means the icon holds one picture of its natural size; the same is
    // asked of the three buttons below, whose iconSize must match so that Qt does not scale it.
    QCOMPARE(w.windowIcon().availableSizes(), QList<QSize>{QSize(64, 64)});
    const std::pair<QToolButton*, QSize> buttons[] = {
        {w.chkEnergy, QSize(56, 15)}, {w.chkCeres, QSize(17, 20)}, {w.chkRegions, QSize(44, 22)}};
    for (const auto& [button, size] : buttons) {
        QCOMPARE(button->icon().availableSizes(), QList<QSize>{size});
        QCOMPARE(button->iconSize(), size);
    }
    // The chamber without its statues, stretched to its control once it comes to the top.
    QTest::mouseClick(w.optStatues[0], Qt::LeftButton);
    // The picture is 139 by 173 while its control is 136 by 180, so it is squeezed in width and
    // stretched in height to cover the same area as the other one.
    QCOMPARE(w.imgTourian[1]->pixmap().size(), QSize(139, 173));
    QVERIFY(w.imgTourian[1]->hasScaledContents());
    const QImage shown = w.imgTourian[1]->grab().toImage();
    QCOMPARE(shown.size(), QSize(136, 180));
    QVERIFY(shown.pixelColor(68, 170) != shown.pixelColor(2, 2));  // a picture, not a blank
}

void frmEditorTest::screenChecksBlendIntoTheEquipmentScreen() {
    for (QCheckBox* box :
         {editor_->chkTanks, editor_->chkGuns, editor_->chkHyper, editor_->chkMisc}) {
        QCOMPARE(box->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(box->font().pointSizeF(), 8.25);
        const QImage shot = box->grab().toImage();
        // Samples the last column, half way down, where the check box's own background shows. It
        // has to be black like the screen picture around it, with white for the caption.
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() / 2), QColor(Qt::black));
        QCOMPARE(box->palette().color(box->foregroundRole()), QColor(Qt::white));
    }
    for (int i = 1; i <= 7; ++i) {
        QLabel* label = editor_->lblEditor[i];
        QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::black));
        QVERIFY(!label->autoFillBackground());  // transparent
    }
    QCOMPARE(editor_->chkEnergy->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

// Walks through the window with the Tab key and compares the names of the focused controls with
// the expected list. Other tests count their Tab presses by this order.
void frmEditorTest::tabOrderVisitsEveryControlInTurn() {
    const QStringList order{
        "picOptions(1)", "chkMisc",        "chkGuns",        "chkHyper",        "chkTanks",
        "chkCeres",      "txtMissiles(0)", "txtMissiles(1)", "txtSMissiles(0)", "txtSMissiles(1)",
        "txtSBombs(0)",  "txtSBombs(1)",   "optStatues(0)",  "optStatues(1)",   "txtMSeconds",
        "txtSeconds",    "txtMinutes",     "txtHours",       "chkEnergy",       "chkRegions",
        "optStatues(2)"};
    // The order holds before and after a statue option has been chosen.
    for (int round = 0; round < 2; ++round) {
        // The second round runs with a statue option chosen. Qt can take the Tab stop away from
        // the unchosen buttons of an exclusive group, which would drop two of the three options
        // from the order just then.
        if (round == 1) QTest::mouseClick(editor_->optStatues[1], Qt::LeftButton);
        editor_->picOptions[1]->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Presses Tab as many times as there are controls, 21, and so collects 22 names. The last
        // one must be the first again, which proves that the chain closes without a stop the list
        // does not know.
        for (int i = 1; i < order.size() + 1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited.mid(0, order.size()), order);
        QCOMPARE(visited.last(), order.first());  // and round again
    }
    // Taking the focus chooses no option.
    QCOMPARE(editor_->GatherModel().statue, kelvane::StatueChoice::NoAccess);
}

void frmEditorTest::openShowsTheFileAndSaveWritesIt() {
    const std::string path = MakeState("game.zst", 1);
    const Bytes before = ReadFile(path);
    Open(path);
    frmEditor& w = *editor_;
    QCOMPARE(dialogs_->owners.front(), &w);
    QVERIFY(w.mnuFileSave->isEnabled());
    const QStringList shown{w.txtMissiles[0]->text(),  w.txtMissiles[1]->text(),
                            w.txtSMissiles[0]->text(), w.txtSMissiles[1]->text(),
                            w.txtSBombs[0]->text(),    w.txtSBombs[1]->text(),
                            w.txtHours->text(),        w.txtMinutes->text(),
                            w.txtSeconds->text(),      w.txtMSeconds->text()};
    QCOMPARE(shown, (QStringList{"300", "5", "999", "16", "99", "32768", "200", "42", "7", "59"}));
    // One open for the load, with the wait cursor up. The message is checked further down to
    // appear after the cursor is gone, so the user is not asked to click OK with an hourglass.
    QCOMPARE(files_.busyAtOpen, std::vector<bool>{true});
    QVERIFY(dialogs_->messages.empty());

    // Edit through the keyboard and the mouse, then save with Ctrl+S.
    w.txtMissiles[1]->selectAll();
    Type(w.txtMissiles[1], "250");
    w.txtHours->selectAll();
    Type(w.txtHours, "12");
    QTest::mouseClick(w.chkTanks, Qt::LeftButton);
    QTest::mouseClick(w.optStatues[0], Qt::LeftButton);
    Save();

    QCOMPARE(files_.busyAtOpen, (std::vector<bool>{true, true}));
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Saved"));
    QCOMPARE(dialogs_->messages[0].text,
             "The file:\n" + QString::fromStdString(path) + " was saved successfully");
    QVERIFY(!dialogs_->messages[0].whileBusy);
    QVERIFY(!QApplication::overrideCursor());

    // The expected file is the old one with the edits put in by hand. Right Rockets becomes 250,
    // low byte 250 and high byte 0, and the hours byte becomes 12. "Max T." writes 400 twice, as
    // 0x90 0x01 (0x0190), at 5607 and 5609. "Have Access" sets the six bytes from 58419 on.
    Bytes want = before;
    want[5595] = 250;
    want[5596] = 0;
    want[5619] = 12;
    for (auto [offset, value] : std::initializer_list<std::pair<int, int>>{{5607, 0x90},
                                                                           {5608, 0x01},
                                                                           {5609, 0x90},
                                                                           {5610, 0x01},
                                                                           {58419, 0},
                                                                           {58420, 0},
                                                                           {58428, 3},
                                                                           {58429, 7},
                                                                           {58430, 1},
                                                                           {58431, 3}}) {
        want[offset] = static_cast<std::uint8_t>(value);
    }
    // ChangedOffsets lists where two files differ, so an empty list means that no byte besides the
    // expected ones was touched. On a failure the list names the offsets.
    QCOMPARE(ChangedOffsets(want, ReadFile(path)), std::vector<std::uint64_t>{});
}

// A load and a save without an edit must not change a byte. The file holds 999 and 32768 in
// two-character boxes, so this also shows that such values are not cut to the length of the box on
// their way back.
void frmEditorTest::loadThenSaveGivesTheFileBackWhole() {
    const std::string path = MakeState("whole.zst", 2);
    const Bytes before = ReadFile(path);
    Open(path);
    Save();
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    QVERIFY(ReadFile(path) == before);
}

void frmEditorTest::longLoadedValueKeepsItsLengthUntilShortened() {
    Open(MakeState("long.zst", 4));
    ValueBox* box = editor_->txtSMissiles[0];  // a two-character box showing 999
    QCOMPARE(box->text(), QStringLiteral("999"));
    box->setFocus();
    box->end(false);
    QTest::keyClick(box, Qt::Key_1);
    QCOMPARE(box->text(), QStringLiteral("999"));  // no longer than it was loaded
    // Two steps back leave "9", which is short enough for the box's own limit of two to apply
    // again. The 3 then gives "93", and the 4 is refused; had the limit stayed at the loaded three
    // characters, the box would hold "934".
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_3);
    QTest::keyClick(box, Qt::Key_4);
    QCOMPARE(box->text(), QStringLiteral("93"));  // back to its own two characters
}

// An empty answer stands for Cancel in the file dialog. Save becomes available even so, and Ctrl+S
// now reaches the handler with no file to write to; the empty busyAtOpen shows that it opened
// none.
void frmEditorTest::cancelAtFirstOpenEnablesSaveThatDoesNothing() {
    dialogs_->answers.push_back(std::nullopt);
    editor_->mnuFileOpen->trigger();
    QVERIFY(editor_->mnuFileSave->isEnabled());
    QVERIFY(editor_->txtMissiles[0]->text().isEmpty());
    Save();
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(files_.busyAtOpen.empty());
}

// Cancelling after a load reads the last file once more. The 12 put into the box in between is
// therefore dropped, and 300 from the file returns.
void frmEditorTest::cancelReadsTheLastFileAgain() {
    const std::string path = MakeState("a.zst", 5);
    Open(path);
    editor_->txtMissiles[0]->setText(QStringLiteral("12"));
    dialogs_->answers.push_back(std::nullopt);
    editor_->mnuFileOpen->trigger();
    QCOMPARE(dialogs_->offered.last(), QString::fromStdString(path));  // the dialog opens on it
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));
    QCOMPARE(editor_->currentFile(), QString::fromStdString(path));
}

void frmEditorTest::saveGoesIntoTheFileOpenedLast() {
    const std::string a = MakeState("a.zst", 6);
    const std::string b = MakeState("b.zst", 7);
    const Bytes aBefore = ReadFile(a);
    Open(a);
    Open(b);
    QTest::mouseClick(editor_->chkEnergy, Qt::LeftButton);
    Save();
    QVERIFY(ReadFile(a) == aBefore);
    // "Max Energy" puts 0xDB at 5589. Checking it in the second file, and the first for being
    // unchanged, shows that the save follows the latest load.
    QCOMPARE(int(ReadFile(b)[5589]), 0xDB);
    QVERIFY(dialogs_->messages.at(0).text.contains(QString::fromStdString(b)));
}

void frmEditorTest::ctrlSBeforeAnyOpenDoesNothing() {
    // A value is typed first, so the silence that follows comes from the disabled Save action and
    // not from there being nothing to write.
    Type(editor_->txtMissiles[0], "5");
    Save();
    QVERIFY(dialogs_->messages.empty());
    QVERIFY(files_.busyAtOpen.empty());
    QVERIFY(!editor_->mnuFileSave->isEnabled());
}

void frmEditorTest::refusedSaveKeepsTheBoxesAndTheFile() {
    const std::string path = MakeState("refuse.zst", 8);
    const Bytes before = ReadFile(path);
    Open(path);
    editor_->txtHours->selectAll();
    // The hours box takes letters, since its limit is on length alone; the text is checked at the
    // save. Both letters fit its two characters, so the message quotes "ab" whole.
    Type(editor_->txtHours, "ab");
    Type(editor_->txtMissiles[0], "");
    QTest::mouseClick(editor_->chkRegions, Qt::LeftButton);
    Save();
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Not Saved"));
    QVERIFY2(dialogs_->messages[0].text.contains(QStringLiteral("\"Hours (Hrs)\" holds \"ab\"")),
             qPrintable(dialogs_->messages[0].text));
    // One wrong field stops the whole save: the maps chosen above are not written either. The
    // boxes and the check mark stay, so the user can correct the field and save again without
    // redoing the rest.
    QVERIFY(ReadFile(path) == before);
    QCOMPARE(editor_->txtHours->text(), QStringLiteral("ab"));
    QVERIFY(editor_->chkRegions->isChecked());

    // Corrected, the same save goes through.
    editor_->txtHours->selectAll();
    Type(editor_->txtHours, "3");
    Save();
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved"));
    QCOMPARE(int(ReadFile(path)[5619]), 3);
}

void frmEditorTest::failedLoadKeepsTheBoxes() {
    Open(MakeState("good.zst", 9));
    const auto path = dir_->path() / "short.zst";
    // 1000 bytes are far less than a state needs. The load must give up before it touches the
    // boxes, and it has to take down the wait cursor on this way out too.
    WriteFile(path, SeededState(1000, 1));
    Open(path.string());
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Not Loaded"));
    QVERIFY(dialogs_->messages[0].text.contains(QStringLiteral("too short")));
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));
    QVERIFY(!QApplication::overrideCursor());
}

void frmEditorTest::helpDoesNothingAndAboutIsOwnedByTheWindow() {
    editor_->mnuFileHelp->trigger();
    QVERIFY(dialogs_->owners.empty());
    QCOMPARE(dialogs_->aboutShown, 0);
    editor_->mnuFileAbout->trigger();
    QCOMPARE(dialogs_->aboutShown, 1);
    QCOMPARE(dialogs_->owners, std::vector<QWidget*>{editor_.get()});
}

void frmEditorTest::exitClosesTheWindow() {
    QVERIFY(editor_->isVisible());
    editor_->mnuFileExit->trigger();
    QVERIFY(!editor_->isVisible());
    QVERIFY(dialogs_->messages.empty());  // nothing is asked
}

void frmEditorTest::everyControlSpeaksItsNameAndPurpose() {
    const QStringList prefixes{"txt", "chk", "opt", "img", "pic", "fra", "lbl"};
    int controls = 0;
    for (QWidget* widget : editor_->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Limits the loop to the form's own controls, which are named with one of these prefixes;
        // widgets that Qt makes inside them are passed over.
        if (!prefixes.contains(name.left(3))) continue;
        ++controls;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(spoken && !spoken->text(QAccessible::Name).isEmpty(), qPrintable(name));
        // Labels need a name but no description, as their text is all they have to say.
        if (!name.startsWith("lbl")) {
            QVERIFY2(!spoken->text(QAccessible::Description).isEmpty(), qPrintable(name));
        }
    }
    // The count keeps the loop honest: with renamed controls it could skip them and still pass.
    // Adding or removing a control means changing this number.
    QCOMPARE(controls, 32);  // ten boxes, seven labels, seven check boxes, three options, five more
    QCOMPARE(editor_->txtMissiles[0]->accessibleName(), QStringLiteral("Rockets, left box"));
    QCOMPARE(editor_->txtMinutes->accessibleName(), QStringLiteral("Minutes (Mts)"));
    // Asked through the accessibility interface, which falls back to a button's caption when no
    // accessible name has been set. The boxes above have no caption and need a name of their own.
    QCOMPARE(QAccessible::queryAccessibleInterface(editor_->chkRegions)->text(QAccessible::Name),
             QStringLiteral("Have All Maps"));
}

void frmEditorTest::everyCaptionGoesThroughTranslation() {
    MarkingTranslator marking;
    // The texts are fetched while the window is built, so the translator has to be installed
    // before the constructor and can go right after it. It is taken off before the first check,
    // since a failed check returns at once.
    QCoreApplication::installTranslator(&marking);
    frmEditor translated(dialogs_, files_);
    QCoreApplication::removeTranslator(&marking);
    const auto marked = [](const QString& text) {
        return text.startsWith(QChar(0xAB)) && text.endsWith(QChar(0xBB));
    };
    QVERIFY(marked(translated.windowTitle()));
    for (QLabel* label : translated.findChildren<QLabel*>()) {
        // Labels that carry a picture or have no text hold nothing to translate.
        if (label->pixmap().isNull() && !label->text().isEmpty())
            QVERIFY2(marked(label->text()), qPrintable(label->objectName()));
    }
    for (QAbstractButton* button : translated.findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith("qt_")) continue;  // Qt's own, e.g. the menu bar's
        QVERIFY2(marked(button->text()), qPrintable(button->objectName()));
    }
    for (QGroupBox* frame : translated.findChildren<QGroupBox*>()) QVERIFY(marked(frame->title()));
    for (QAction* action : translated.findChildren<QAction*>()) {
        if (action->isSeparator() || action->text().isEmpty()) continue;  // Qt's own have no text
        QVERIFY2(marked(action->text()), qPrintable(action->text()));
    }
    QVERIFY(marked(translated.chkTanks->accessibleDescription()));
}

void frmEditorTest::keyboardAloneOpensEditsAndSaves() {
    const std::string path = MakeState("keys.zst", 12);
    const Bytes before = ReadFile(path);
    dialogs_->answers.push_back(QString::fromStdString(path));
    QTest::keyClick(editor_.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));

    const auto tab = [](int times) {
        for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    // The Tab counts follow the order in tabOrderVisitsEveryControlInTurn. From the picture, 1
    // step leads to entry 1, 4 more to entry 5, 2 more to entry 7 and 6 more to entry 13, "No
    // Access". A change in that order needs new counts here.
    editor_->picOptions[1]->setFocus();
    tab(1);  // "Max it!"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    tab(4);  // "Max Tmr Ceres"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    tab(2);  // Rockets, right box
    QCOMPARE(QApplication::focusWidget(), editor_->txtMissiles[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    tab(6);  // "No Access"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(editor_.get(), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    Bytes want = before;
    want[5595] = 42;
    want[5596] = 0;
    for (int offset : {5558, 5559, 5560}) want[offset] = 0xFF;
    want[5464] = 0x99;
    want[5465] = 0x59;
    want[5466] = 0x99;
    // "No Access" clears the same six bytes that "Have Access" sets to 0, 0, 3, 7, 1 and 3 in
    // openShowsTheFileAndSaveWritesIt.
    for (int offset : {58419, 58420, 58428, 58429, 58430, 58431}) want[offset] = 0;
    QCOMPARE(ChangedOffsets(want, ReadFile(path)), std::vector<std::uint64_t>{});
}

void frmEditorTest::refusesFilesThatAreNotSaveStates_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("size");
    QTest::newRow("text") << QByteArray("Rockets: 300\n") << 60000;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << 240000;
    // The last two rows have the exact size of a state, so size alone must not be enough for a
    // file to be taken. The last one even begins like a state but does not carry on with the full
    // signature.
    QTest::newRow("all zero") << QByteArray() << int(kStateSize);
    QTest::newRow("ZSNES but not the signature") << QByteArray("ZSNES Save") << int(kStateSize);
}

void frmEditorTest::refusesFilesThatAreNotSaveStates() {
    QFETCH(QByteArray, start);
    QFETCH(int, size);
    Open(MakeState("good.zst", 3));
    // A row without start bytes gives a file of zeros; the others are filled up with 'x' behind
    // their start. The size must be at least the length of the start, or the copy would run past
    // the end.
    Bytes foreign(std::size_t(size), start.isEmpty() ? 0 : 'x');
    std::copy(start.begin(), start.end(), foreign.begin());
    const auto path = dir_->path() / "foreign.zst";
    WriteFile(path, foreign);

    Open(path.string());
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Not Loaded"));
    QVERIFY2(dialogs_->messages[0].text.contains(
                 QStringLiteral("is not a save state this editor reads")),
             qPrintable(dialogs_->messages[0].text));
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));  // the boxes stay
    // The values shown are still good.zst's, and so is Save.
    const QString good = QString::fromStdString((dir_->path() / "good.zst").string());
    QVERIFY2(dialogs_->messages[0].text.endsWith(
                 QStringLiteral("Save still writes into the file:\n") + good),
             qPrintable(dialogs_->messages[0].text));

    QTest::mouseClick(editor_->chkRegions, Qt::LeftButton);
    Save();
    QCOMPARE(dialogs_->messages.size(), std::size_t(2));
    QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Saved"));
    QVERIFY(dialogs_->messages[1].text.contains(good));
    QVERIFY(dialogs_->questions.empty());
    QVERIFY(ReadFile(path) == foreign);
    // "Have All Maps" writes 0xFF from 5128 on. Finding it in good.zst, with the foreign file
    // unchanged, shows that a refused load does not move the target of Save.
    QCOMPARE(int(ReadFile(good.toStdString())[5128]), 0xFF);  // the maps went into good.zst
}

void frmEditorTest::asksBeforeWritingOverValuesChangedInTheFile_data() {
    QTest::addColumn<bool>("saveAnyway");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Save Anyway") << true;
}

// The emulator saves into the slot between the load and the save.
void frmEditorTest::asksBeforeWritingOverValuesChangedInTheFile() {
    QFETCH(bool, saveAnyway);
    const std::string path = MakeState("slot.zst", 13);
    Open(path);
    Bytes rewritten = ReadFile(path);
    rewritten[5593] = 0x2D;  // 301 rockets now
    rewritten[5617] = 43;    // and a minute later
    WriteFile(path, rewritten);

    // The answer to the coming question, queued before the save that asks it: true for "Save
    // Anyway", false for "Cancel".
    dialogs_->saveAnyway.push_back(saveAnyway);
    Save();
    QCOMPARE(dialogs_->questions.size(), std::size_t(1));
    const ShownMessage& question = dialogs_->questions[0];
    QCOMPARE(question.title, QStringLiteral("File Changed"));
    QVERIFY(!question.whileBusy);
    QVERIFY2(question.text.contains(QStringLiteral("has changed since it was loaded")),
             qPrintable(question.text));
    QVERIFY(question.text.contains(QString::fromStdString(path)));
    QVERIFY(
        question.text.contains(QStringLiteral("Rockets, left box: 301 in the file, 300 shown")));
    QVERIFY(question.text.contains(QStringLiteral("Minutes (Mts): 43 in the file, 42 shown")));
    QVERIFY(!question.text.contains(QStringLiteral("Rockets, right box")));  // unchanged

    if (!saveAnyway) {
        QVERIFY(dialogs_->messages.empty());  // no "Saved"
        // Cancel leaves the emulator's version whole, including its 301 rockets and the later
        // minute.
        QVERIFY(ReadFile(path) == rewritten);
        return;
    }
    // Going ahead puts the shown values over the changed ones: 0x2D at 5593 returns to 0x2C, that
    // is 300 rockets, and the minutes go from 43 back to 42.
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    QCOMPARE(int(ReadFile(path)[5593]), 0x2C);
    QCOMPARE(int(ReadFile(path)[5617]), 42);
    // What is in the file now is what was saved: the next save does not ask.
    Save();
    QCOMPARE(dialogs_->questions.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages.size(), std::size_t(2));
    QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Saved"));
}

// Open B while it is too short, which is refused, with nothing loaded before; B is
// completed; a save must not write the empty boxes into B unasked.
void frmEditorTest::asksBeforeWritingValuesOfAnotherFile() {
    const auto b = dir_->path() / "b.zst";
    WriteFile(b, SeededState(3000, 15));
    Open(b.string());
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Not Loaded"));
    QVERIFY(!dialogs_->messages.at(0).text.contains(QStringLiteral("Save still writes")));
    // With nothing loaded before, the refused file itself becomes the target of Save. Where a good
    // file had been loaded, as in refusesFilesThatAreNotSaveStates, Save stays with that one and
    // the message says so; here that sentence must be absent.
    QVERIFY(editor_->mnuFileSave->isEnabled());
    QCOMPARE(editor_->currentFile(), QString::fromStdString(b.string()));
    QCOMPARE(editor_->saveFile(), QString::fromStdString(b.string()));
    for (ValueBox* box :
         {editor_->txtHours, editor_->txtMinutes, editor_->txtSeconds, editor_->txtMSeconds})
        box->setText(QStringLiteral("1"));  // typed by the user, from no file

    const Bytes completed = SeededState(kStateSize, 16);
    WriteFile(b, completed);
    Save();
    // No answer was queued, and the save then counts as cancelled. The completed file must come
    // through untouched.
    QCOMPARE(dialogs_->questions.size(), std::size_t(1));
    QVERIFY2(dialogs_->questions[0].text.contains(QStringLiteral("were not loaded from the file")),
             qPrintable(dialogs_->questions[0].text));
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));  // cancelled: no "Saved"
    QVERIFY(ReadFile(b) == completed);
}

void frmEditorTest::timeBoxesTakeTheLocalesDecimalSeparator() {
    const std::string path = MakeState("comma.zst", 17);
    for (const QLocale& locale : {QLocale(QLocale::German), QLocale(QLocale::English)}) {
        // The default locale decides which separator a box accepts. It holds for the whole
        // process, so it is set back to the C locale after the loop, whose separator is the point;
        // the last part of the test depends on that too.
        QLocale::setDefault(locale);
        Open(path);
        editor_->txtHours->selectAll();
        // The hours box holds two characters, enough for "1," or "1.". A number that ends in its
        // separator is read as 1, and that is the byte expected in the file.
        Type(editor_->txtHours, QStringLiteral("1") + locale.decimalPoint());
        Save();
    }
    QLocale::setDefault(QLocale::c());
    QCOMPARE(dialogs_->messages.size(), std::size_t(2));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Saved"));  // "1," in German
    QCOMPARE(int(ReadFile(path)[5619]), 1);
    QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Saved"));  // "1." in English
    // A comma where the point is the separator is refused, and the message says which.
    Open(path);
    editor_->txtHours->selectAll();
    Type(editor_->txtHours, QStringLiteral("1,"));
    Save();
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Not Saved"));
    QVERIFY2(dialogs_->messages.back().text.contains(
                 QStringLiteral("from 0 to 255, rounded to a whole number, with \".\" as the "
                                "decimal separator")),
             qPrintable(dialogs_->messages.back().text));
}

void frmEditorTest::speaksGermanUnderAGermanDesktop() {
    QTranslator german;
    QVERIFY(german.load(QStringLiteral(":/i18n/kelvane-sse_de.qm")));
    QCoreApplication::installTranslator(&german);
    FakeDialogs dialogs;
    frmEditor window(&dialogs, files_);
    QCOMPARE(window.lblEditor[5]->text(), QStringLiteral("Raketen:"));
    QCOMPARE(window.optStatues[2]->text(), QStringLiteral("Nicht ändern"));
    QCOMPARE(window.menuBar()->actions()[0]->text(), QStringLiteral("&Datei"));
    QCOMPARE(window.txtMissiles[0]->accessibleName(), QStringLiteral("Raketen, linkes Feld"));
    // What "All" and "HB." do names the other by its German caption.
    QVERIFY2(window.chkHyper->accessibleDescription().contains(window.chkGuns->text()),
             qPrintable(window.chkHyper->accessibleDescription()));
    QVERIFY2(window.chkGuns->accessibleDescription().contains(window.chkHyper->text()),
             qPrintable(window.chkGuns->accessibleDescription()));
    const auto path = dir_->path() / "kurz.zst";
    WriteFile(path, SeededState(100, 1));
    window.OpenStateFile(QString::fromStdString(path.string()));
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Nicht geladen"));
    QVERIFY2(dialogs.messages[0].text.contains(QStringLiteral("ist zu kurz")),
             qPrintable(dialogs.messages[0].text));
}

void frmEditorTest::pasteIntoAnUntouchedBoxKeepsItsLength() {
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    // Here the box has not been cleared, typed into or loaded before. The limit must therefore
    // hold from the moment the window is built, not from the first change of text.
    editor_->txtMissiles[0]->paste();
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("123"));
}

void frmEditorTest::longLoadedValueShowsFromItsFirstDigit() {
    Open(MakeState("wide.zst", 18));  // 32768 in S. Bombs, right box
    ValueBox* box = editor_->txtSBombs[1];
    QCOMPARE(box->text(), QStringLiteral("32768"));
    // A line edit scrolls to keep its cursor in view, and setText leaves the cursor at the end.
    // Set back to 0, a number wider than the box shows its leading digits, not the trailing ones,
    // which would read as another value.
    QCOMPARE(box->cursorPosition(), 0);
}

void frmEditorTest::droppedFileOpensAsIfChosen() {
    const std::string path = MakeState("dropped.zst", 19);
    // The events point to this object without owning it. It has to live until both have been sent,
    // and the test deletes it; sendEvent returns after the event was handled, so the deletion does
    // not come too early.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor_.get(), &drop);
    delete data;
    QCOMPARE(editor_->currentFile(), QString::fromStdString(path));
    QVERIFY(editor_->mnuFileSave->isEnabled());
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));
    Save();
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));

    // Text, or two files at once, is not taken.
    QMimeData text;
    text.setText(QStringLiteral("300"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starts from "not accepted", so that an acceptance could come from the window alone.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(editor_.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

void frmEditorTest::wideNumbersAreShownWhole_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("40000") << 40000;
    QTest::newRow("65535") << 65535;
    QTest::newRow("300") << 300;
}

void frmEditorTest::wideNumbersAreShownWhole() {
    QFETCH(int, value);
    Bytes bytes = SeededState(kStateSize, 20);
    // Splits the value low byte first, as the file stores it: 40000 gives 64 and 156, since 156 *
    // 256 + 64 = 40000. 65535 is the largest value that two bytes can hold.
    bytes[5593] = std::uint8_t(value % 256);
    bytes[5594] = std::uint8_t(value / 256);
    const auto path = dir_->path() / "wide.zst";
    WriteFile(path, bytes);
    Open(path.string());
    ValueBox* box = editor_->txtMissiles[0];
    const QString text = QString::number(value);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->toolTip(), text);
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value), text);
    // Every digit fits inside the frame of the 25-pixel box.
    QStyleOptionFrame option;
    option.initFrom(box);
    // Asks the style for the area left for text inside the frame, and measures the digits in the
    // font the box has after the load. One pixel is kept free, so text that fills the area exactly
    // does not pass.
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(text) <= inside.width() - 1,
             qPrintable(QStringLiteral("%1 px in %2")
                            .arg(QFontMetrics(box->font()).horizontalAdvance(text))
                            .arg(inside.width())));
}

// WCAG's contrast ratio of two colours.
static double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel from 0 to 1 into linear light: a straight line near black, a power
        // curve above it. Full brightness stays 1, as (1 + 0.055) / 1.055 is 1.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The brighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, two equal colours give 1. Transparency is not taken into
    // account.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind a widget that fills no background of its own.
static QColor BehindOf(const QWidget* widget) {
    // Climbs from the widget to the first one that paints a background, at the latest the window
    // itself, so the empty colour below is the answer for a null widget. The colour is read from
    // the palette in each case, so for a style sheet the palette must name the same colour the
    // sheet paints.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A style sheet with a background colour paints it, as a filled background does.
        if (w->autoFillBackground() || w->isWindow() || w->styleSheet().contains("background"))
            return w->palette().color(w->backgroundRole());
    }
    return {};
}

void frmEditorTest::everyTextIsReadableUnderAnyPalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("default") << QPalette();
    QTest::newRow("dark") << DarkPalette();
    // Black for the three surfaces and white for the three kinds of text. setColor without a group
    // sets the active, inactive and disabled colours together.
    QPalette contrast(Qt::black);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        contrast.setColor(role, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        contrast.setColor(role, Qt::white);
    QTest::newRow("high contrast") << contrast;
}

void frmEditorTest::everyTextIsReadableUnderAnyPalette() {
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    FakeDialogs dialogs;
    frmEditor window(&dialogs, files_);
    window.show();
    QTest::mouseClick(window.optStatues[1], Qt::LeftButton);  // a chosen option, too
    frmAbout about(&window);
    // The About window is not shown in this test, and Qt settles styles and palettes when a widget
    // is first shown or polished. Polishing it and its children by hand, while the tested palette
    // is still set, gives them the colours they would have on the screen.
    about.ensurePolished();
    for (QWidget* w : about.findChildren<QWidget*>()) w->ensurePolished();
    QApplication::setPalette(before);

    QList<QWidget*> widgets = window.centralWidget()->findChildren<QWidget*>();
    widgets += about.findChildren<QWidget*>();
    int measured = 0;
    // The casts run from the special to the general: a check box is also an abstract button, but
    // its caption stands on whatever is behind it, while a button's stands on its own face. A
    // label with a picture fits no branch and is passed over.
    for (QWidget* w : widgets) {
        QColor text, behind;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull()) {
            text = label->palette().color(label->foregroundRole());
            behind = BehindOf(label);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            text = check->palette().color(check->foregroundRole());
            behind = BehindOf(check);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->palette().color(QPalette::ButtonText);
            behind = button->palette().color(QPalette::Button);
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            text = frame->palette().color(QPalette::WindowText);
            behind = BehindOf(frame);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->palette().color(QPalette::Text);
            behind = edit->palette().color(QPalette::Base);
        } else if (auto* panel = qobject_cast<QPlainTextEdit*>(w)) {
            text = panel->palette().color(QPalette::Text);
            behind = panel->palette().color(QPalette::Base);
        } else {
            continue;
        }
        ++measured;
        // 4.5:1 is what WCAG asks of normal text at level AA. The message gives both colours and
        // the ratio reached.
        QVERIFY2(Contrast(text, behind) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                .arg(w->objectName(), text.name(), behind.name())
                                .arg(Contrast(text, behind), 0, 'f', 2)));
    }
    // A lower bound on the widgets measured, so the test cannot pass because the casts stopped
    // matching.
    QVERIFY2(measured >= 33, qPrintable(QString::number(measured)));
}

void frmEditorTest::focusAndTheChosenOptionArePlainToSee() {
    if (kelvane::fixtures::UnderWine())
        QSKIP(
            "under Wine the fonts are Wine's and the style's pixels as Wine gives them: a run on "
            "Windows checks this");
    frmEditor& w = *editor_;
    w.chkGuns->setFocus();
    QVERIFY(w.chkGuns->hasFocus());
    const QImage focused = w.chkGuns->grab().toImage();
    QCOMPARE(focused.pixelColor(0, focused.height() / 2), QColor(0xFF, 0xD7, 0x00));
    w.picOptions[1]->setFocus();
    const QImage unfocused = w.chkGuns->grab().toImage();
    QCOMPARE(unfocused.pixelColor(0, unfocused.height() / 2), QColor(Qt::black));

    QTest::mouseClick(w.optStatues[0], Qt::LeftButton);
    w.picOptions[1]->setFocus();
    const QColor chosen = w.optStatues[0]->palette().color(QPalette::Button);
    const QColor other = w.optStatues[1]->palette().color(QPalette::Button);
    QVERIFY2(Contrast(chosen, other) >= 3, qPrintable(chosen.name() + " beside " + other.name()));
    QTest::mouseClick(w.optStatues[1], Qt::LeftButton);
    QCOMPARE(w.optStatues[0]->palette().color(QPalette::Button), other);  // no longer chosen
}

// A save into the file was cut short (the journal is there, the rockets already written):
// opening it puts the old bytes back, says so, and shows the values from before that save.
void frmEditorTest::openingAFileWhoseSaveWasCutShortUndoesIt() {
    const std::string path = MakeState("cut.zst", 21);
    const Bytes before = ReadFile(path);
    // Written straight into the default journal folder, past the window's own file layer, as
    // another run of the program would have left it for the load to find.
    const kelvane::Journal journal(kelvane::SystemFiles(), kelvane::DefaultJournalFolder());
    QVERIFY(journal.Write(
        kelvane::fixtures::JournalFor(path, {{5593, {before[5593], before[5594]}, {99, 0}}})));
    Bytes halfSaved = before;
    halfSaved[5593] = 99;
    halfSaved[5594] = 0;
    WriteFile(path, halfSaved);

    Open(path);
    QCOMPARE(dialogs_->messages.size(), std::size_t(1));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Interrupted Save Undone"));
    QVERIFY(dialogs_->messages[0].text.contains(QString::fromStdString(path)));
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));
    QVERIFY(ReadFile(path) == before);
    Save();  // and the values shown are the file's: no question
    QVERIFY(dialogs_->questions.empty());
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved"));
}

void frmEditorTest::opensAndSavesASnes9xSnapshot() {
    const Bytes state = ReadFile(MakeState("for-ram.zst", 22));
    const Bytes ram(state.begin() + kelvane::kZsnesWorkRam,
                    state.begin() + kelvane::kZsnesWorkRam + 131072);
    const auto path = dir_->path() / "game.frz";
    WriteFile(path, MakeSnapshot(ram));
    Open(path.string());
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("300"));
    QTest::mouseClick(editor_->chkEnergy, Qt::LeftButton);
    Save();
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    const Bytes plain = PlainSnapshot(ReadFile(path));
    QCOMPARE(int(plain[WorkRamIn(plain) + 0x09C2]), 0xDB);
}

// Another program holds the file (kelvane-sse-cli between its load and its save): the save
// waits, then says so and writes nothing; once the other is done, it goes through.
void frmEditorTest::saveBesideAnotherProgramsSaveWritesNothing() {
    const std::string path = MakeState("busy.zst", 23);
    Open(path);
    const Bytes before = ReadFile(path);
    editor_->txtMissiles[0]->clear();
    Type(editor_->txtMissiles[0], QStringLiteral("77"));
    auto hold = std::make_unique<kelvane::save::Hold>();
    QCOMPARE(kelvane::save::HoldStateFile(path, *hold).outcome(), kelvane::save::Outcome::Held);
    Save();
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Not Saved"));
    QVERIFY2(
        dialogs_->messages.back().text.contains(QStringLiteral("is locked by another program")),
        qPrintable(dialogs_->messages.back().text));
    QVERIFY(ReadFile(path) == before);
    hold.reset();
    Save();
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved"));
    QCOMPARE(TextsOf(kelvane::save::LoadStateFile(path))[0], std::string("77"));
}

// A save whose journal was kept wrote the values all the same: the next save must not ask
// whether to write over them.
void frmEditorTest::aSaveWithAWarningIsRememberedAsTheFilesValues() {
    const std::string path = MakeState("kept.zst", 24);
    Open(path);
    editor_->txtMissiles[0]->clear();
    Type(editor_->txtMissiles[0], QStringLiteral("12"));
    files_.keepJournals = true;
    Save();
    files_.keepJournals = false;
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved With a Warning"));
    std::filesystem::remove_all(kelvane::DefaultJournalFolder());  // the user removed it
    editor_->txtMissiles[0]->clear();
    Type(editor_->txtMissiles[0], QStringLiteral("13"));
    Save();
    QVERIFY(dialogs_->questions.empty());
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved"));
    QCOMPARE(TextsOf(kelvane::save::LoadStateFile(path))[0], std::string("13"));
}

// A save that finds the journal of an interrupted save into a file written since says so,
// and then that it saved.
void frmEditorTest::aStaleJournalFoundByASaveIsTold() {
#ifdef _WIN32
    QSKIP("a save cut short is made by a child process that dies in the middle of it (fork)");
#endif
    const std::string path = MakeState("stale.zst", 25);
    Open(path);
    // Another program's save of the same values, with "Have All Maps", died after its first
    // write (the maps); then the emulator saved the slot: the maps are neither old nor new.
    const auto loaded = kelvane::save::LoadStateFile(path);
    kelvane::EditorModel model;
    model.texts = TextsOf(loaded);
    model.SetChecked(kelvane::Check::Regions, true);
    const Bytes before = ReadFile(path);
    QVERIFY(kelvane::fixtures::SaveAndDieAfterWrite(path, model, {path, FieldBytesOf(loaded)},
                                                    kelvane::DefaultJournalFolder(), 1));
    Bytes rewritten = ReadFile(path);
    rewritten[5128] = before[5128] == 0x11 ? 0x22 : 0x11;
    WriteFile(path, rewritten);

    editor_->txtMissiles[0]->clear();
    Type(editor_->txtMissiles[0], QStringLiteral("12"));
    Save();
    QCOMPARE(dialogs_->messages.size(), std::size_t(2));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Old Journal Removed"));
    QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Saved"));
}

void frmEditorTest::aDropOfSeveralFilesOpensNone() {
    const std::string first = MakeState("first.zst", 26), second = MakeState("second.zst", 27);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                   QUrl::fromLocalFile(QString::fromStdString(second))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor_.get(), &enter);
    QVERIFY(!enter.isAccepted());
    // The drop is sent although the enter was refused, which the window system would not do. It
    // shows that the drop itself leaves two files alone and does not rely on the enter having been
    // turned down.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor_.get(), &drop);
    delete data;
    QVERIFY(editor_->currentFile().isEmpty());
    QVERIFY(editor_->txtMissiles[0]->text().isEmpty());
}

// A minutes byte of 75, shown as 59, is not something the emulator changed: the question
// lists only the values whose bytes changed since the load.
void frmEditorTest::fileChangedListsOnlyWhatChangedSinceTheLoad() {
    const std::string path = MakeState("held.zst", 28);
    Bytes bytes = ReadFile(path);
    bytes[5617] = 75;  // minutes, held at 59 in the box
    WriteFile(path, bytes);
    Open(path);
    QCOMPARE(editor_->txtMinutes->text(), QStringLiteral("59"));
    // Flipping the lowest bit changes the byte whatever it was; here 0x2C becomes 0x2D, 301
    // rockets. The minutes stay at 75 in the file, so a comparison with the 59 on show would list
    // them wrongly.
    bytes[5593] ^= 0x01;  // the emulator changed the rockets
    WriteFile(path, bytes);
    dialogs_->saveAnyway.push_back(false);
    Save();
    QCOMPARE(dialogs_->questions.size(), std::size_t(1));
    const QString& text = dialogs_->questions[0].text;
    QVERIFY2(text.contains(QStringLiteral("Rockets, left box")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Minutes")), qPrintable(text));
}

void frmEditorTest::improvementsExplainThemselvesOnHover() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             editor_->chkTanks, editor_->chkGuns, editor_->chkHyper, editor_->chkMisc,
             editor_->chkEnergy, editor_->chkCeres, editor_->chkRegions}) {
        QVERIFY(!control->toolTip().isEmpty());
        // The hover text and the text for screen readers must be the same, so that changing one
        // without the other is noticed.
        QCOMPARE(control->toolTip(), control->accessibleDescription());
    }
}

// A file given by a relative name (on the command line, in the working folder) is named
// whole in every message.
void frmEditorTest::aFileNamedRelativelyIsNamedWhole() {
    const std::string path = MakeState("relative.zst", 29);
    const QString here = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_->path().string()));
    editor_->OpenStateFile(QStringLiteral("relative.zst"));
    // The working folder is set back before the save. A name still kept as relative would now
    // point into another folder, so the save below also shows that the full path was stored at the
    // load.
    QDir::setCurrent(here);
    QCOMPARE(editor_->currentFile(), QString::fromStdString(path));
    Save();
    QVERIFY2(dialogs_->messages.back().text.contains(QString::fromStdString(path)),
             qPrintable(dialogs_->messages.back().text));
}

// "Max Energy", "Max Tmr Ceres" and "Have All Maps" on differ from off by at least 3:1, with
// or without the focus.
void frmEditorTest::aPictureButtonThatIsOnLooksOn() {
    for (QToolButton* button : {editor_->chkEnergy, editor_->chkCeres, editor_->chkRegions}) {
        // Both pictures of a pair are taken with the same focus, so the ratio measures on against
        // off and not the focus frame.
        for (bool focused : {false, true}) {
            if (focused)
                button->setFocus();
            else
                editor_->picOptions[1]->setFocus();
            button->setChecked(false);
            const QImage off = button->grab().toImage();
            button->setChecked(true);
            const QImage on = button->grab().toImage();
            button->setChecked(false);
            // The face, beside the caption and the picture: a few pixels in from a corner.
            const QPoint face(4, off.height() / 2);
            const double ratio = Contrast(on.pixelColor(face), off.pixelColor(face));
            QVERIFY2(ratio >= 3,
                     qPrintable(button->objectName() + QStringLiteral(" %1").arg(ratio)));
        }
    }
}

// How many pixels of the 1-pixel ring just outside `stop` change by at least 3:1 between a
// picture of `window` with the focus elsewhere and one with the focus on `stop`; and how many
// pixels that ring has inside the stop's parent.
std::pair<int, int> FocusRingChange(QWidget* window, QWidget* stop, QWidget* elsewhere) {
    elsewhere->setFocus(Qt::TabFocusReason);
    // Lets the focus change and the repaints it causes be handled before the picture is taken.
    QCoreApplication::processEvents();
    const QImage before = window->grab().toImage();
    stop->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage after = window->grab().toImage();
    // The picture is in device pixels, the widget's position in logical ones. On a screen scaled
    // by 2, logical pixel 10 is sampled at 20.
    const qreal ratio = before.devicePixelRatio();
    const QRect box(stop->mapTo(window, QPoint(0, 0)), stop->size());
    const QRect parent(stop->parentWidget()->mapTo(window, QPoint(0, 0)),
                       stop->parentWidget()->size());
    // The ring just outside the control, or else its own outermost pixels.
    std::pair<int, int> best{0, 1};
    for (const QRect ring : {box.adjusted(-1, -1, 1, 1), box}) {
        int changed = 0, all = 0;
        for (int x = ring.left(); x <= ring.right(); ++x) {
            for (int y = ring.top(); y <= ring.bottom(); ++y) {
                const bool edge =
                    x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom();
                // Pixels beyond the parent do not count, because a child cannot paint there. A
                // control that touches its parent's edge is judged by the rest of its ring.
                if (!edge || !parent.contains(x, y)) continue;
                ++all;
                const QPoint at(int(x * ratio), int(y * ratio));
                changed += Contrast(before.pixelColor(at), after.pixelColor(at)) >= 3;
            }
        }
        // Compares the two shares by cross multiplication, without dividing. With 30 of 40 outside
        // and 36 of 36 on the control's own edge, 36 * 40 is at least 30 * 36, so the second ring
        // wins. A ring with no pixels is skipped; if both are, the result stays 0 of 1 and the
        // caller's check fails.
        if (all > 0 && changed * best.second >= best.first * all) best = {changed, all};
    }
    return best;
}

// Every Tab stop of both windows shows its focus: a change of at least 3:1 all around it.
void frmEditorTest::everyTabStopShowsItsFocus() {
    if (kelvane::fixtures::UnderWine())
        QSKIP(
            "under Wine the fonts are Wine's and the style's pixels as Wine gives them: a run on "
            "Windows checks this");
    QList<QWidget*> stops;
    QWidget* stop = editor_->picOptions[1];
    do {
        if (stop->isVisible() && (stop->focusPolicy() & Qt::TabFocus)) stops.append(stop);
        stop = stop->nextInFocusChain();
    } while (stop != editor_->picOptions[1] && stops.size() < 100);
    QVERIFY(stops.size() >= 21);
    for (QWidget* w : stops) {
        QWidget* elsewhere = w == editor_->txtHours ? editor_->txtMSeconds : editor_->txtHours;
        const auto [changed, all] = FocusRingChange(editor_.get(), w, elsewhere);
        QVERIFY2(all > 0 && changed == all,
                 qPrintable(w->objectName() + QStringLiteral(": %1 of %2").arg(changed).arg(all)));
    }
    QTest::mouseClick(editor_->optStatues[0], Qt::LeftButton);  // the chosen option too
    const auto [changed, all] =
        FocusRingChange(editor_.get(), editor_->optStatues[0], editor_->txtHours);
    QVERIFY2(changed == all, qPrintable(QStringLiteral("chosen: %1 of %2").arg(changed).arg(all)));

    frmAbout about(editor_.get());
    QVERIFY(ShowActive(&about));
    for (auto [w, elsewhere] : {std::pair<QWidget*, QWidget*>{about.txtAbout, about.txtBugs},
                                {about.txtBugs, about.txtAbout}}) {
        const auto [aboutChanged, aboutAll] = FocusRingChange(&about, w, elsewhere);
        QVERIFY2(aboutAll > 0 && aboutChanged == aboutAll,
                 qPrintable(w->objectName() +
                            QStringLiteral(": %1 of %2").arg(aboutChanged).arg(aboutAll)));
    }
}

// The focus moving into another window (About) and that window closing leave the editor's
// own ring alive: back in the editor, the focus shows again.
void frmEditorTest::theFocusRingStaysWithItsWindow() {
    editor_->txtHours->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    auto* about = new frmAbout(editor_.get());
    QVERIFY(ShowActive(about));
    about->txtBugs->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    delete about;  // with every widget inside it
    QVERIFY(Activate(editor_.get()));
    const auto [changed, all] =
        FocusRingChange(editor_.get(), editor_->txtMinutes, editor_->txtSeconds);
    QVERIFY2(all > 0 && changed == all,
             qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(all)));
}

void frmEditorTest::captionsFitUnderTheDesktopsFont_data() { FontSizes(); }

// With the desktop's font at any size desktops give it, in English and German, every caption
// fits its control in width and height (its ascent and descent inside the control's frame
// lines), like captions side by side have one size, no label runs into the next one or past
// the window's edge, and what a frame holds begins below its title as the style draws it.
void frmEditorTest::captionsFitUnderTheDesktopsFont() {
    QFETCH(double, points);
    QFETCH(bool, german);
    FakeDialogs dialogs;
    const std::unique_ptr<frmEditor> made = WindowUnder(points, german, &dialogs, files_);
    QVERIFY(made);
    frmEditor& window = *made;

    QWidget* client = window.centralWidget();
    const auto inWindow = [client](QWidget* w) {
        return QRect(w->mapTo(client, QPoint(0, 0)), w->size());
    };
    const auto lineFits = [](const QWidget* w) {
        return QFontMetrics(w->font()).height() <= w->height() - 2;
    };
    // A push button's caption is drawn in the rectangle the style gives the button's contents,
    // and cut off at its edges: the font's whole line must fit there.
    const auto captionFits = [](const QWidget* w) {
        QStyleOptionButton option;
        option.initFrom(w);
        const QRect contents =
            w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
        return QFontMetrics(w->font()).height() <= contents.height();
    };
    const auto oneSize = [](std::initializer_list<const QWidget*> row) {
        for (const QWidget* w : row) {
            QVERIFY2(w->font().pointSizeF() == (*row.begin())->font().pointSizeF(),
                     qPrintable(w->objectName()));
        }
    };
    for (int i = 1; i <= 7; ++i) {
        QLabel* label = window.lblEditor[i];
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(label->text()));
        QVERIFY2(inWindow(label).right() < client->width() - 1, qPrintable(label->text()));
        QVERIFY2(QRect(QPoint(0, 0), label->parentWidget()->size()).contains(label->geometry()),
                 qPrintable(label->text()));
        for (int j = i + 1; j <= 7; ++j) {
            QVERIFY2(!label->geometry().intersects(window.lblEditor[j]->geometry()) ||
                         label->parentWidget() != window.lblEditor[j]->parentWidget(),
                     qPrintable(label->text() + " / " + window.lblEditor[j]->text()));
        }
    }
    oneSize({window.lblEditor[1], window.lblEditor[2], window.lblEditor[3], window.lblEditor[4]});
    oneSize({window.lblEditor[5], window.lblEditor[6], window.lblEditor[7]});
    for (QPushButton* option : window.optStatues) {
        QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
        QVERIFY2(captionFits(option), qPrintable(option->text()));
        // Drawn whole: nothing above or below cut off (a row of smoothing may differ).
        const auto [drawn, whole] = CaptionRows(option);
        QVERIFY2(
            drawn >= whole - 1,
            qPrintable(
                QStringLiteral("%1: %2 of %3 rows").arg(option->text()).arg(drawn).arg(whole)));
    }
    oneSize({window.optStatues[0], window.optStatues[1], window.optStatues[2]});
    // Made smaller than the desktop's font only as far as needed: a quarter point larger,
    // one caption of the row would not fit.
    const auto asLargeAsFits = [&window](const std::vector<QWidget*>& row,
                                         const std::function<bool(QWidget*)>& fits) {
        const qreal size = row.front()->font().pointSizeF();
        if (size >= window.font().pointSizeF()) return;
        bool oneWouldNot = false;
        for (QWidget* w : row) {
            const QFont fitted = w->font();
            QFont larger = fitted;
            larger.setPointSizeF(size + 0.25);
            w->setFont(larger);
            oneWouldNot |= !fits(w);
            w->setFont(fitted);
        }
        QVERIFY2(oneWouldNot, qPrintable(row.front()->objectName() +
                                         QStringLiteral(": %1 pt, smaller than needed").arg(size)));
    };
    asLargeAsFits({window.optStatues[0], window.optStatues[1], window.optStatues[2]},
                  [&captionFits](QWidget* w) {
                      return w->sizeHint().width() <= w->width() && captionFits(w);
                  });
    asLargeAsFits({window.chkEnergy, window.chkCeres, window.chkRegions}, [](QWidget* w) {
        return w->sizeHint().width() <= w->width() && w->sizeHint().height() <= w->height();
    });
    for (QToolButton* button : {window.chkEnergy, window.chkCeres, window.chkRegions}) {
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
        QVERIFY2(button->sizeHint().height() <= button->height(), qPrintable(button->text()));
        QCOMPARE(button->font().family(), QApplication::font().family());
    }
    oneSize({window.chkEnergy, window.chkCeres, window.chkRegions});
    for (QCheckBox* box : {window.chkTanks, window.chkGuns, window.chkHyper, window.chkMisc}) {
        const int indicator =
            box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        QVERIFY2(
            indicator + QFontMetrics(box->font()).horizontalAdvance(box->text()) <= box->width(),
            qPrintable(box->text()));
        QVERIFY2(lineFits(box), qPrintable(box->text()));
    }
    oneSize({window.chkTanks, window.chkGuns, window.chkHyper, window.chkMisc});
    // The value boxes have one size of the font, in a frame or not, and their digits' line
    // fits inside the frame.
    for (const ValueBox* box : window.findChildren<ValueBox*>()) {
        QCOMPARE(box->font().pointSizeF(), window.txtHours->font().pointSizeF());
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect inside =
            box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        QVERIFY2(QFontMetrics(box->font()).height() <= inside.height(),
                 qPrintable(box->objectName()));
    }
    // A frame's title fits its width; what the frame holds begins where the style says its
    // contents begin (below the title, and the line some styles draw under it).
    for (QGroupBox* frame : {window.fraTime, window.fraTourian}) {
        QVERIFY2(frame->minimumSizeHint().width() <= frame->width(), qPrintable(frame->title()));
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect contents = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                              QStyle::SC_GroupBoxContents, frame);
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(child->y() >= contents.top(), qPrintable(child->objectName()));
        }
    }
}

// A value wider than its box is shown smaller, and the other boxes of its row take its size:
// one size of digits for a row.
void frmEditorTest::aRowOfValuesHasOneSize() {
    Bytes bytes = SeededState(kStateSize, 21);
    const std::uint8_t counts[12] = {0xFF, 0xFF, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0};  // 65535, then 5s
    std::copy(std::begin(counts), std::end(counts), bytes.begin() + 5593);
    bytes[5619] = 255;  // hours
    const auto path = dir_->path() / "wide.zst";
    WriteFile(path, bytes);
    const qreal before = editor_->txtSBombs[1]->font().pointSizeF();
    Open(path.string());
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("65535"));
    QCOMPARE(editor_->txtHours->text(), QStringLiteral("255"));
    for (const auto& row :
         {std::vector<ValueBox*>{editor_->txtHours, editor_->txtMinutes, editor_->txtSeconds,
                                 editor_->txtMSeconds},
          std::vector<ValueBox*>{editor_->txtMissiles[0], editor_->txtMissiles[1],
                                 editor_->txtSMissiles[0], editor_->txtSMissiles[1],
                                 editor_->txtSBombs[0], editor_->txtSBombs[1]}}) {
        for (const ValueBox* box : row) {
            QVERIFY2(box->font().pointSizeF() == row.front()->font().pointSizeF(),
                     qPrintable(box->objectName()));
        }
    }
    QVERIFY(editor_->txtSBombs[1]->font().pointSizeF() < before);
    // Shortened, the row's digits grow back.
    editor_->txtMissiles[0]->setText(QStringLiteral("5"));
    QCOMPARE(editor_->txtSBombs[1]->font().pointSizeF(), before);
}

// A screen reader hears the statue options as option buttons of one group, the chosen one
// checked, and does not find the chamber picture that is hidden.
void frmEditorTest::statueOptionsAreHeardAsOptionsOfOneGroup() {
    const auto heard = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    QAccessibleInterface* frame = heard(editor_->fraTourian);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Tourian"));
    const auto children = [frame] {
        QList<QObject*> objects;
        for (int i = 0; i < frame->childCount(); ++i) objects.append(frame->child(i)->object());
        return objects;
    };
    QVERIFY(children().contains(editor_->imgTourian[0]));
    QVERIFY(children().contains(editor_->imgTourian[1]));  // both are shown before a choice
    bool standing = true;                                  // the statues' picture on view
    for (int chosen : {0, 1, 2, 0, 2}) {
        if (chosen != 2) standing = chosen == 1;
        QTest::mouseClick(editor_->optStatues[chosen], Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* option = heard(editor_->optStatues[i]);
            QCOMPARE(option->role(), QAccessible::RadioButton);
            QVERIFY(option->state().checkable);
            QCOMPARE(bool(option->state().checked), i == chosen);
            QCOMPARE(option->parent()->object(), editor_->fraTourian);
            QCOMPARE(frame->indexOfChild(option) >= 0, true);
            QCOMPARE(frame->child(frame->indexOfChild(option))->object(), editor_->optStatues[i]);
        }
        // "Don´t change" keeps the picture of the choice before.
        QCOMPARE(children().contains(editor_->imgTourian[0]), standing);
        QCOMPARE(children().contains(editor_->imgTourian[1]), !standing);
    }
    QCOMPARE(heard(editor_->optStatues[2])->text(QAccessible::Name),
             QStringLiteral("Don\u00B4t change"));
    // Pressed through the reader, an option is chosen as by a click.
    QTest::mouseClick(editor_->optStatues[1], Qt::LeftButton);
    heard(editor_->optStatues[0])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(editor_->optStatues[0]->isChecked());
    QVERIFY(editor_->imgTourian[0]->isHidden());
}

void frmEditorTest::aStateOfAnotherGameIsToldBeforeItIsEdited_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("told");
    const int most[kelvane::kFieldCount] = {999, 999, 99, 99, 99, 99, 255, 59, 59, 59};
    for (int field = 0; field < int(kelvane::kFieldCount); ++field) {
        const char* key = kelvane::kFieldMap[field].key.data();
        QTest::addRow("%s at %d", key, most[field]) << field << most[field] << false;
        if (most[field] < 255)
            QTest::addRow("%s at %d", key, most[field] + 1) << field << most[field] + 1 << true;
    }
}

// A state with a value this game never keeps is told once after its load, naming the box
// and the value, as the boxes show it; a save then writes into it all the same. A state with
// every value the game's own gets no word.
void frmEditorTest::aStateOfAnotherGameIsToldBeforeItIsEdited() {
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(bool, told);
    Bytes bytes = SeededState(kStateSize, 23);
    for (std::size_t i = 0; i < kelvane::kFieldCount; ++i) {  // all the game's own: 7 each
        const std::size_t at = kelvane::kZsnesWorkRam + kelvane::kFieldMap[i].offset;
        bytes[at] = 7;
        if (kelvane::kFieldMap[i].size() == 2) bytes[at + 1] = 0;
    }
    const std::size_t at = kelvane::kZsnesWorkRam + kelvane::kFieldMap[field].offset;
    bytes[at] = std::uint8_t(value % 256);
    if (kelvane::kFieldMap[field].size() == 2) bytes[at + 1] = std::uint8_t(value / 256);
    const auto path = dir_->path() / "slot.zst";
    WriteFile(path, bytes);
    Open(path.string());
    QVERIFY(dialogs_->messages.empty());
    if (!told) {
        QVERIFY(dialogs_->cautions.empty());
        return;
    }
    QCOMPARE(dialogs_->cautions.size(), 1u);
    const ShownMessage& caution = dialogs_->cautions[0];
    QCOMPARE(caution.title, QStringLiteral("A State of Another Game?"));
    QVERIFY(!caution.whileBusy);
    const std::array<ValueBox*, kelvane::kFieldCount> boxes{
        editor_->txtMissiles[0],  editor_->txtMissiles[1], editor_->txtSMissiles[0],
        editor_->txtSMissiles[1], editor_->txtSBombs[0],   editor_->txtSBombs[1],
        editor_->txtHours,        editor_->txtMinutes,     editor_->txtSeconds,
        editor_->txtMSeconds};
    const QString box = boxes[field]->accessibleName();
    QVERIFY2(caution.text.contains(QStringLiteral("%1: %2, where this game keeps at most %3.")
                                       .arg(box)
                                       .arg(value)
                                       .arg(value - 1)),
             qPrintable(caution.text));
    QVERIFY2(caution.text.contains(QString::fromStdString(path.string())),
             qPrintable(caution.text));
    QCOMPARE(caution.text.count(QStringLiteral("where this game keeps")), 1);
    // The box shows what the file holds (or 59, where the box holds at 59), and Save writes.
    QCOMPARE(boxes[field]->text(),
             QString::number(kelvane::kFieldMap[field].heldAt59 ? 59 : value));
    Save();
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    QCOMPARE(dialogs_->cautions.size(), 1u);  // told once, after the load
}

// File > Undo Last Save takes back the window's last save, says so and shows what the file
// holds again; with nothing left to undo it says so and writes nothing.
void frmEditorTest::undoLastSaveTakesBackTheSaveAndShowsTheFile() {
    const std::string path = MakeState("undo.zst", 24);
    const Bytes original = ReadFile(path);
    QVERIFY(!editor_->mnuFileUndo->isEnabled());
    Open(path);
    QVERIFY(editor_->mnuFileUndo->isEnabled());
    const QString rockets = editor_->txtMissiles[0]->text();
    editor_->txtMissiles[0]->setText(QStringLiteral("123"));
    Save();
    QCOMPARE(dialogs_->messages.at(0).title, QStringLiteral("Saved"));
    QVERIFY(ReadFile(path) != original);

    editor_->mnuFileUndo->trigger();
    QCOMPARE(dialogs_->messages.size(), 2u);
    QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Save Undone"));
    QVERIFY2(dialogs_->messages[1].text.contains(QStringLiteral("by kelvane-sse has been undone")),
             qPrintable(dialogs_->messages[1].text));
    QVERIFY(!dialogs_->messages[1].whileBusy);
    QCOMPARE(ReadFile(path), original);
    QCOMPARE(editor_->txtMissiles[0]->text(), rockets);  // the file's values again

    editor_->mnuFileUndo->trigger();
    QCOMPARE(dialogs_->messages.size(), 3u);
    QCOMPARE(dialogs_->messages[2].title, QStringLiteral("Not Undone"));
    QCOMPARE(ReadFile(path), original);
}

// The player comes back from the emulator, which saved the slot meanwhile: with no edits in the
// boxes they show the file's values at once and say so; with edits the window asks, once for
// those values, and keeps the edits unless told otherwise. Nothing is ever written.
void frmEditorTest::comingBackAfterTheEmulatorSavedShowsOrAsks() {
    const std::string path = MakeState("slot.zst", 25);
    Open(path);
    const auto comeBack = [this] {
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(editor_.get(), &activation);
        QCoreApplication::processEvents();
    };
    // The fake emulator: rockets (left) and seconds as the game now has them.
    const auto emulatorSaves = [&](std::uint8_t rockets, std::uint8_t seconds) {
        Bytes bytes = ReadFile(path);
        bytes[5593] = rockets;
        bytes[5594] = 0;
        bytes[5615] = seconds;
        WriteFile(path, bytes);
        return bytes;
    };
    QVERIFY(QApplication::activeWindow() == editor_.get());
    comeBack();
    QVERIFY(dialogs_->messages.empty());  // nothing changed: no word

    Bytes emulators = emulatorSaves(77, 12);
    comeBack();
    QCOMPARE(dialogs_->messages.size(), 1u);
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("File Changed"));
    QVERIFY2(dialogs_->messages[0].text.contains(
                 QStringLiteral("Rockets, left box: 77 in the file, 300 shown")),
             qPrintable(dialogs_->messages[0].text));
    QVERIFY(dialogs_->messages[0].text.contains(QStringLiteral("Nothing was written")));
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("77"));
    QCOMPARE(editor_->txtSeconds->text(), QStringLiteral("12"));
    QCOMPARE(ReadFile(path), emulators);
    QVERIFY(dialogs_->showQuestions.empty());

    // An edit of the player's, then the emulator saves again: asked, and kept.
    editor_->txtHours->setText(QStringLiteral("99"));
    emulators = emulatorSaves(78, 13);
    comeBack();
    QCOMPARE(dialogs_->showQuestions.size(), 1u);
    QVERIFY(dialogs_->showQuestions[0].text.contains(QStringLiteral("in place of your edits")));
    QCOMPARE(editor_->txtHours->text(), QStringLiteral("99"));
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("77"));
    comeBack();
    QCOMPARE(dialogs_->showQuestions.size(), 1u);  // asked once for those values
    // Saved again: asked again, and this time shown.
    emulators = emulatorSaves(79, 14);
    dialogs_->showFileValues.push_back(true);
    comeBack();
    QCOMPARE(dialogs_->showQuestions.size(), 2u);
    QCOMPARE(editor_->txtMissiles[0]->text(), QStringLiteral("79"));
    QCOMPARE(editor_->txtHours->text(), QStringLiteral("200"));  // the file's, the edit gone
    QCOMPARE(ReadFile(path), emulators);
    QCOMPARE(dialogs_->messages.size(), 1u);
    // Save now writes over what was shown, with no question.
    Save();
    QCOMPARE(dialogs_->messages.back().title, QStringLiteral("Saved"));
    QVERIFY(dialogs_->questions.empty());
}

// Supplies main(): creates the QApplication and runs the slots of the class. The include below it
// brings in the code moc generates for Q_OBJECT, needed here because the class is declared in a
// source file and not in a header.
QTEST_MAIN(frmEditorTest)
#include "frmEditorTest.moc"
