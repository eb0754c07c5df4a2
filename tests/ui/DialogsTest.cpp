// The desktop's own open dialog, driven while it is up.
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "Dialogs.h"
#include "StateFixtures.h"

using namespace kelvane::fixtures;

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void openDialogOffersSaveStatesFirstThenAllFiles();
    void openDialogReturnsTheChosenFile();

  private:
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

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
