// The desktop's own open dialog, driven while it is up.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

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
    const auto chosen = dialogs.ChooseStateFile(nullptr, QString::fromStdString(path.string()));
    QCOMPARE(offered, QString::fromStdString(path.string()));  // it opens on the current file
    QCOMPARE(chosen, std::optional<QString>(QString::fromStdString(path.string())));
}

// The side bar offers the state folders of the emulators on the machine, each named for its
// emulator, in a fixed order, and only those that exist: here in a home folder of the test's.
void DialogsTest::openDialogsSideBarHasTheEmulatorsFolders() {
    TempDir home;
    const QString root = QString::fromStdString(home.path().string());
    const QByteArray before[3] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"),
                                  qgetenv("XDG_DATA_HOME")};
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    for (const char* folder :
         {"config/retroarch/states/Snes9x", "config/retroarch/states/bsnes", ".zsnes",
          "config/Mesen2/SaveStates", "data/ares", "config/snes9x-not"})
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(folder)));
    QList<StateFolder> folders = EmulatorStateFolders();
    QStringList named;
    for (const StateFolder& folder : folders) named << folder.emulator + "=" + folder.path;
    QCOMPARE(named, (QStringList{"RetroArch=" + root + "/config/retroarch/states",
                                 "RetroArch (Snes9x)=" + root + "/config/retroarch/states/Snes9x",
                                 "RetroArch (bsnes)=" + root + "/config/retroarch/states/bsnes",
                                 "ZSNES=" + root + "/.zsnes",
                                 "Mesen 2=" + root + "/config/Mesen2/SaveStates",
                                 "ares=" + root + "/data/ares"}));

    QList<QUrl> places;
    QStringList shown;  // the side bar's names, as the user reads them
    WhenDialogShows([&](QFileDialog* dialog) {
        places = dialog->sidebarUrls();
        QTest::qWait(200);  // the dialog looks at the folders, and names them
        if (auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"))) {
            for (int row = 0; row < sidebar->model()->rowCount(); ++row)
                shown << sidebar->model()->index(row, 0).data().toString();
        }
        dialog->reject();
    });
    SystemDialogs dialogs;
    QCOMPARE(dialogs.ChooseStateFile(nullptr, QString()), std::nullopt);
    const char* names[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 3; ++i) {
        if (before[i].isEmpty()) {
            qunsetenv(names[i]);
        } else {
            qputenv(names[i], before[i]);
        }
    }
    for (const StateFolder& folder : folders)
        QVERIFY2(places.contains(QUrl::fromLocalFile(folder.path)), qPrintable(folder.path));
    QVERIFY(!places.contains(QUrl::fromLocalFile(root + "/config/snes9x-not")));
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
