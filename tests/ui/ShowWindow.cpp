// For looking at the windows: starts the editor as the program does (translations included),
// optionally under a dark desktop palette, with a file loaded, a statue option chosen or the
// About window open, so that a screenshot of the screen shows what a user sees.
// Usage: ShowWindow [--dark] [--about] [--file-menu] [--open-dialog] [--option N]
//                   [--font-size PT] [FILE]
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "DarkPalette.h"
#include "Translations.h"
#include "frmAbout.h"
#include "frmEditor.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallTranslations(app);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.removeAll(QStringLiteral("--dark"))) QApplication::setPalette(DarkPalette());
    const bool about = args.removeAll(QStringLiteral("--about")) > 0;
    const bool fileMenu = args.removeAll(QStringLiteral("--file-menu")) > 0;
    const bool openDialog = args.removeAll(QStringLiteral("--open-dialog")) > 0;
    int option = -1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--option")); at >= 0) {
        option = args.value(at + 1).toInt();
        args.remove(at, 2);
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--font-size")); at >= 0) {
        QFont font = QApplication::font();  // the desktop's font at another size
        font.setPointSizeF(args.value(at + 1).toDouble());
        QApplication::setFont(font);
        args.remove(at, 2);
    }
    frmEditor editor;
    editor.show();
    if (!args.isEmpty()) editor.OpenStateFile(args.constFirst());
    if (option >= 0) editor.optStatues[option]->click();
    if (about) QTimer::singleShot(0, &editor, [&editor] { frmAbout(&editor).exec(); });
    if (openDialog) QTimer::singleShot(300, &editor, [&editor] { editor.mnuFileOpen->trigger(); });
    if (fileMenu) {
        QTimer::singleShot(500, &editor, [&editor] {
            editor.menuBar()->setActiveAction(editor.menuBar()->actions().constFirst());
        });
    }
    return QApplication::exec();
}
