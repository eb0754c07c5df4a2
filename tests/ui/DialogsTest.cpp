// The desktop's own open dialog, driven while it is up.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "Dialogs.h"
#include "StateFixtures.h"
#include "StateFolders.h"

using namespace kelvane::fixtures;

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt's dialog keeps what it last showed in the user's settings: the tests' in a folder of
    // their own.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config_.path().string()));
    }
    void openDialogOffersSaveStatesFirstThenAllFiles();
    void openDialogReturnsTheChosenFile();
    void openDialogsSideBarHasTheEmulatorsFolders();

  private:
    TempDir config_;
    // Runs `act` on the file dialog once it is up. Whatever `act` does, or a failing check
    // in it leaves undone, the dialog is closed afterwards, so that no test waits on it.
    template <typename Act>
    void WhenDialogShows(Act act) {
        QTimer::singleShot(0, this, [act] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog) act(dialog);
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            QVERIFY(dialog);
        });
    }
};

void DialogsTest::openDialogOffersSaveStatesFirstThenAllFiles() {
    QStringList filters;
    QString selected;
    WhenDialogShows([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->reject();
    });
    SystemDialogs dialogs;
    QCOMPARE(dialogs.ChooseStateFile(nullptr, QString()), std::nullopt);
    QCOMPARE(filters,
             (QStringList{"Zsnes Save State Files (*.zs*)",
                          "Snes9x Save States (*.000 *.001 *.002 *.003 *.004 *.005 "
                          "*.006 *.007 *.008 *.009 *.frz)",
                          "RetroArch States (*.state *.state[0-9]* *.state.auto)",
                          "bsnes States (*.bst)", "ares States (*.bs[1-9])", "Mesen States (*.mss)",
                          "bsnes Archives (*.bsz)", "All Files (*)"}));
    QCOMPARE(selected, QStringLiteral("Zsnes Save State Files (*.zs*)"));
}

void DialogsTest::openDialogReturnsTheChosenFile() {
    TempDir dir;
    const auto path = dir / "slot.z12";
    WriteFile(path, SeededBytes(10, 1));
    QString offered;
    WhenDialogShows([&](QFileDialog* dialog) {
        offered = dialog->selectedFiles().value(0);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    SystemDialogs dialogs;
    const QString current = QString::fromStdString(path.string());
    const auto chosen = dialogs.ChooseStateFile(nullptr, current);
    // Qt's dialog names files with forward slashes on Windows too.
    const QString named = QDir::fromNativeSeparators(current);
    QCOMPARE(offered, named);  // it opens on the current file
    QCOMPARE(chosen, std::optional<QString>(named));
}

// The side bar offers the state folders of the emulators on the machine, each named for its
// emulator, in a fixed order, and only those that exist: here in a home folder of the test's.
void DialogsTest::openDialogsSideBarHasTheEmulatorsFolders() {
    TempDir home;
    const QString root = QDir::fromNativeSeparators(QString::fromStdString(home.path().string()));
#ifdef Q_OS_WIN
    // On Windows, RetroArch's folder among the roaming application data (the Documents folder,
    // where Mesen 2 keeps its states, is the system's to say and cannot be moved for a test).
    const QList<std::pair<const char*, QString>> variables = {{"APPDATA", root + "/roaming"}};
    const QStringList made = {"roaming/RetroArch/states/Snes9x", "roaming/RetroArch/states/bsnes",
                              "roaming/snes9x-not"};
    const QStringList expected = {"RetroArch=" + root + "/roaming/RetroArch/states",
                                  "RetroArch (Snes9x)=" + root + "/roaming/RetroArch/states/Snes9x",
                                  "RetroArch (bsnes)=" + root + "/roaming/RetroArch/states/bsnes"};
    const QString notOne = root + "/roaming/snes9x-not";
#else
    const QList<std::pair<const char*, QString>> variables = {
        {"HOME", root}, {"XDG_CONFIG_HOME", root + "/config"}, {"XDG_DATA_HOME", root + "/data"}};
    const QStringList made = {"config/retroarch/states/Snes9x",
                              "config/retroarch/states/bsnes",
                              ".zsnes",
                              "config/Mesen2/SaveStates",
                              "data/ares",
                              "config/snes9x-not"};
    const QStringList expected = {"RetroArch=" + root + "/config/retroarch/states",
                                  "RetroArch (Snes9x)=" + root + "/config/retroarch/states/Snes9x",
                                  "RetroArch (bsnes)=" + root + "/config/retroarch/states/bsnes",
                                  "ZSNES=" + root + "/.zsnes",
                                  "Mesen 2=" + root + "/config/Mesen2/SaveStates",
                                  "ares=" + root + "/data/ares"};
    const QString notOne = root + "/config/snes9x-not";
#endif
    QList<QByteArray> before;
    for (const auto& [name, value] : variables) {
        before << qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    for (const QString& folder : made) QVERIFY(QDir(root).mkpath(folder));
    QList<StateFolder> folders = EmulatorStateFolders();
    QStringList named;
    for (const StateFolder& folder : folders) named << folder.emulator + "=" + folder.path;
    const auto restore = [&] {
        for (int i = 0; i < variables.size(); ++i) {
            if (before[i].isEmpty()) {
                qunsetenv(variables[i].first);
            } else {
                qputenv(variables[i].first, before[i]);
            }
        }
    };
    if (named != expected) restore();
    QCOMPARE(named, expected);
#ifdef Q_OS_WIN
    restore();
    QSKIP("Windows' own file dialog shows the places Windows keeps: a side bar is Qt's dialog's");
#endif

    QList<QUrl> places;
    QStringList shown;  // the side bar's names, as the user reads them
    WhenDialogShows([&](QFileDialog* dialog) {
        places = dialog->sidebarUrls();
        auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        const auto names = [sidebar] {
            QStringList names;
            for (int row = 0; sidebar && row < sidebar->model()->rowCount(); ++row)
                names << sidebar->model()->index(row, 0).data().toString();
            return names;
        };
        // The dialog looks at the folders, and names them, as it gets to it: waited for until
        // every emulator's name is there (at most half a minute, on a loaded machine).
        (void)QTest::qWaitFor(
            [&] {
                const QStringList now = names();
                return std::all_of(folders.begin(), folders.end(),
                                   [&](const StateFolder& f) { return now.contains(f.emulator); });
            },
            30000);
        shown = names();
        dialog->reject();
    });
    SystemDialogs dialogs;
    QCOMPARE(dialogs.ChooseStateFile(nullptr, QString()), std::nullopt);
    restore();
    QStringList offered;
    for (const QUrl& place : places) offered << place.toString();
    for (const StateFolder& folder : folders)
        QVERIFY2(places.contains(QUrl::fromLocalFile(folder.path)),
                 qPrintable(folder.path + " not in " + offered.join(", ")));
    QVERIFY(!places.contains(QUrl::fromLocalFile(notOne)));
    for (const StateFolder& folder : folders)
        QVERIFY2(shown.contains(folder.emulator), qPrintable(shown.join(", ")));
    // What the dialog keeps for the next one holds none of them: each open finds them anew.
    const QString kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                             .value(QStringLiteral("FileDialog/shortcuts"))
                             .toStringList()
                             .join(QLatin1Char(' '));
    QVERIFY2(!kept.contains(root), qPrintable(kept));
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
