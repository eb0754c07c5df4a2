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

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include "Translations.h"
#include "frmEditor.h"
#include "save/Save.h"

namespace {

struct CommandLine {
    int exitCode = -1;  // 0 or more: end at once with it
    QString file;
};

// The file named on the command line: bytes in the locale's encoding on POSIX systems; on
// Windows, where `argv` holds the ANSI code page's rendering, the wide command line's own.
QString FileArgument(const char* given) {
#ifdef _WIN32
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    QString file =
        wide && count == 2 ? QString::fromWCharArray(wide[1]) : QString::fromLocal8Bit(given);
    ::LocalFree(wide);
    return file;
#else
    return QString::fromLocal8Bit(given);
#endif
}

#ifdef _WIN32
// The editor is a Windows program with no console of its own, so that none opens beside its
// window. What it has to say on a terminal (--help, --version, a usage error) goes where its
// output is redirected, or else to the console of the program that started it, if any.
void WriteToTheCallersConsole() {
    const auto missing = [](DWORD stream) {
        const HANDLE handle = ::GetStdHandle(stream);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOutput = missing(STD_OUTPUT_HANDLE);
    const bool noErrors = missing(STD_ERROR_HANDLE);
    if ((!noOutput && !noErrors) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (noOutput) (void)std::freopen("CONOUT$", "w", stdout);
    if (noErrors) (void)std::freopen("CONOUT$", "w", stderr);
}
#endif

// Read before the window exists, so that --help and --version need no display. A line of at
// most one file and no option needs no parser: the window starts without making an
// application of its own first.
CommandLine ReadCommandLine(int argc, char* argv[]) {
    if (argc == 1 || (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0')) {
        CommandLine line;
        if (argc == 2) line.file = FileArgument(argv[1]);
        return line;
    }
#ifdef _WIN32
    WriteToTheCallersConsole();
#endif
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

#ifndef _WIN32
// Without a desktop (no X display, no Wayland, no platform named), Qt would end the program
// with words about reinstalling it: the program says what is missing, and where to go.
bool NoDesktop() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM");
}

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
#endif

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
#ifndef _WIN32
                (void)FcInit();  // Windows gives its fonts without a configuration to read
#endif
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
#ifndef _WIN32
    if (NoDesktop()) return SayNoDesktop(argc, argv);
#endif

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
