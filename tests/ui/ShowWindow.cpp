// For looking at the windows: starts the editor as the program does (translations included),
// optionally under a dark desktop palette, with a file loaded, a statue option chosen or the
// About window open, so that a screenshot of the screen shows what a user sees.
// Usage: ShowWindow [--dark] [--about] [--option N] [FILE]
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "frmAbout.h"
#include "frmEditor.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTranslator own, qt;
    if (own.load(QLocale(), QStringLiteral("kelvane-sse"), QStringLiteral("_"),
                 QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&own);
    if (qt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.removeAll(QStringLiteral("--dark"))) {
        QPalette dark(QColor(0x31, 0x36, 0x3B));
        dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3B));
        dark.setColor(QPalette::WindowText, QColor(0xFC, 0xFC, 0xFC));
        dark.setColor(QPalette::Base, QColor(0x1B, 0x1E, 0x20));
        dark.setColor(QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
        dark.setColor(QPalette::ButtonText, QColor(0xFC, 0xFC, 0xFC));
        QApplication::setPalette(dark);
    }
    const bool about = args.removeAll(QStringLiteral("--about")) > 0;
    int option = -1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--option")); at >= 0) {
        option = args.value(at + 1).toInt();
        args.remove(at, 2);
    }
    frmEditor editor;
    editor.show();
    if (!args.isEmpty()) editor.OpenStateFile(args.constFirst());
    if (option >= 0) editor.optStatues[option]->click();
    if (about) QTimer::singleShot(0, &editor, [&editor] { frmAbout(&editor).exec(); });
    return QApplication::exec();
}
