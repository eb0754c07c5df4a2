// Starts the editor with its main window, opening the file named on the command line if
// there is one; the program ends when the window closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <cstdio>

#include "Process.h"
#include "Translations.h"
#include "frmEditor.h"

namespace {

struct CommandLine {
    int exitCode = -1;  // 0 or more: end at once with it
    QString file;
};

// Read before the window exists, so that --help and --version need no display. A line of at
// most one file and no option needs no parser: the window starts without making an
// application of its own first.
CommandLine ReadCommandLine(int argc, char* argv[]) {
    if (argc == 1 || (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0')) {
        CommandLine line;
        if (argc == 2) line.file = QString::fromLocal8Bit(argv[1]);
        return line;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvane-sse"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
    InstallTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Edits the ammunition and the play time in a ZSNES or Snes9x save state."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QCoreApplication::translate("main", "FILE"),
                                 QCoreApplication::translate("main", "The save state to open."),
                                 QCoreApplication::translate("main", "[FILE]"));
    CommandLine line;
    if (!parser.parse(QCoreApplication::arguments()) || parser.positionalArguments().size() > 1) {
        const QString error =
            parser.positionalArguments().size() > 1
                ? QCoreApplication::translate("main", "Only one file can be opened.")
                : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(parser.helpText()));
        line.exitCode = 2;
    } else if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        std::printf("kelvane-sse %s\n", KELVANE_VERSION);
        line.exitCode = 0;
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().constFirst();
    }
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitCode >= 0) return line.exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Save State Editor"));
    QApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvane-sse"));
    InstallTranslations(app);
    kelvane::Process::RemoveOrphanJournals();
    frmEditor editor;
    editor.show();
    if (!line.file.isEmpty()) editor.OpenStateFile(line.file);
    return QApplication::exec();
}
