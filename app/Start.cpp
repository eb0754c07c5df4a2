#include "Start.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QImageReader>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>

#include "Fonts.h"
#include "Platform.h"
#include "SystemText.h"
#include "Translations.h"
#include "frmEditor.h"
#include "save/Save.h"

namespace {

struct CommandLine {
    int exitCode = -1;  // 0 or more: end at once with it
    QString file;
};

// The file named on the command line, as the user typed it.
QString FileArgument(int argc, char* argv[]) {
    const std::vector<std::string> arguments = kelvane::platform::Arguments(argc, argv);
    return FromSystem(arguments.size() > 1 ? arguments[1] : std::string(argv[1]));
}

// Read before the window exists, so that --help and --version need no display. A line of at
// most one file and no option needs no parser: the window starts without making an
// application of its own first.
CommandLine ReadCommandLine(int argc, char* argv[]) {
    if (argc == 1 || (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0')) {
        CommandLine line;
        if (argc == 2) line.file = FileArgument(argc, argv);
        return line;
    }
    kelvane::platform::WriteToTheCallersConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvane-sse"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
    InstallTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main",
        "Edits the ammunition and the play time in a ZSNES, Snes9x or RetroArch save state."));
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

// Without a desktop (no X display, no Wayland, no platform named), Qt would end the program
// with words about reinstalling it: the program says what is missing, and where to go.
int SayNoDesktop(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    InstallTranslations(app);
    std::fprintf(stderr, "kelvane-sse: %s\n",
                 qPrintable(QCoreApplication::translate(
                     "main",
                     "The window needs a desktop, and neither DISPLAY nor WAYLAND_DISPLAY is set. "
                     "kelvane-sse-cli edits save states from a terminal.")));
    return 1;
}

// What Qt does first for the window, done on a second core while the main thread goes on
// (each a good part of the time to the first frame): reading the desktop's font
// configuration, which needs nothing of Qt, while Qt connects to the display; then, once
// the application is made, loading the image-format plugins, which Qt asks about its own
// pictures (a frame's border is one), while the main thread builds the window. Qt finds the
// first done and waits for the second where it is not yet. Where no thread can be started,
// Qt does both itself, as it always can.
class StartHelper {
  public:
    StartHelper() {
        try {
            thread_ = std::thread([this] {
                kelvane::platform::ReadFontConfiguration();
                fontsRead_.set_value();
                applicationMade_.get_future().wait();
                // As Qt reads a picture of its own: it asks every plugin, loading each.
                QByteArray signature("\x89PNG\r\n\x1a\n", 8);
                QBuffer picture(&signature);
                (void)QImageReader(&picture, "png").canRead();
            });
        } catch (const std::system_error&) {
        }
    }
    ~StartHelper() { Finish(); }
    StartHelper(const StartHelper&) = delete;
    StartHelper& operator=(const StartHelper&) = delete;

    void ApplicationMade() {
        made_ = true;
        if (thread_.joinable()) applicationMade_.set_value();
    }
    // Before the first font is used: Qt would read the configuration again beside the thread.
    void AwaitFonts() {
        if (thread_.joinable()) fontsRead_.get_future().wait();
    }
    // Before the application goes.
    void Finish() {
        if (!thread_.joinable()) return;
        if (!made_) applicationMade_.set_value();
        made_ = true;
        thread_.join();
    }

  private:
    std::promise<void> fontsRead_;
    std::promise<void> applicationMade_;
    bool made_ = false;
    std::thread thread_;  // last: started once the promises are there
};

}  // namespace

int RunEditor(int argc, char* argv[]) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitCode >= 0) return line.exitCode;
    if (!kelvane::platform::HasDesktop()) return SayNoDesktop(argc, argv);

    StartHelper helper;
    QApplication app(argc, argv);
    helper.ApplicationMade();
    QApplication::setApplicationName(QStringLiteral("Kelvane Save State Editor"));
    QApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvane-sse"));
    InstallTranslations(app);
    kelvane::save::RemoveOrphanJournals();
    helper.AwaitFonts();
    frmEditor editor;
    editor.show();
    if (!line.file.isEmpty()) editor.OpenStateFile(line.file);
    const int status = QApplication::exec();
    helper.Finish();
    return status;
}
