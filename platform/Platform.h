// What the front ends ask of the system, beside the core's file layer: the command line, the
// console, the local time, the width of text in a terminal, the encoding of file names. One
// unit per system (PosixPlatform.cpp, WindowsPlatform.cpp), so that the window and the
// terminal tool hold no system's code of their own. No Qt.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace kelvane::platform {

// Whether file names cross to the core in UTF-8 (Windows, whose file layer widens them), or
// as the bytes they are in the locale's encoding (POSIX systems).
#ifdef _WIN32
inline constexpr bool kNamesInUtf8 = true;
#else
inline constexpr bool kNamesInUtf8 = false;
#endif

// The program's arguments as the user typed them: on Windows in UTF-8, from the wide command
// line (`argv` holds the ANSI code page's rendering there); elsewhere `argv` as it is.
std::vector<std::string> Arguments(int argc, char** argv);

// Console output in UTF-8, as every text of the program is (Windows); nothing elsewhere.
void UseUtf8Console();

// For a program with no console of its own (the window on Windows): what it writes goes where
// its output is redirected, or else to the console of the program that started it, if any.
// Nothing elsewhere, where a program's output is always where it was started.
void WriteToTheCallersConsole();

// Whether there is a desktop to show a window on: on POSIX systems an X display, Wayland, or
// a Qt platform named (QT_QPA_PLATFORM); Windows always has one.
bool HasDesktop();

// `seconds` since 1970 in the local time zone; false where the system cannot say.
bool LocalTime(std::time_t seconds, std::tm& local);

// How many columns a text of the program takes in a terminal: in the user's locale on POSIX
// systems, UTF-8 on Windows (whose console has no wcwidth).
std::size_t DisplayWidth(const std::string& text);

// Whether the shell expands "*" and "?" in the names it passes (POSIX shells), or leaves that to
// the program (Windows' command prompt and PowerShell).
#ifdef _WIN32
inline constexpr bool kShellExpandsWildcards = false;
#else
inline constexpr bool kShellExpandsWildcards = true;
#endif

// File names as the shell passes them, with "*" and "?" expanded where the shell leaves that
// to the program (Windows' command prompt and PowerShell): a name with either stands for the
// files it matches, in the order of their names, a part before the last matching folders
// ("states\*\*.state*"); one that matches none stays as typed. Elsewhere the names as they
// are.
std::vector<std::string> WithWildcardsExpanded(const std::vector<std::string>& names);

// Where an emulator keeps its states by default on this system: a folder below one of the
// user's places. `perCore`: RetroArch's, which holds a folder per core when it sorts them.
struct EmulatorFolder {
    enum class Base { Home, Config, Data, Documents, RoamingAppData, Root };
    const char* emulator;  // its name, as the open dialog's side bar shows it
    Base base;
    const char* path;  // below `base`, with "/" between names
    bool perCore = false;
    // The names of its states, as a pattern, for the terminal tool's help; none where the
    // folder holds more than its states.
    const char* states = nullptr;
};

// This system's emulators' state folders, in the order the side bar lists them.
const std::vector<EmulatorFolder>& EmulatorFolders();

// The folder as its users type it into this system's shell: its place named as the shell
// knows it ("~", "~/.config"; "%APPDATA%"), then the folder, with the system's separator.
std::string FolderAsTyped(const EmulatorFolder& folder);

// The separator of names in a path as this system's users type it.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

}  // namespace kelvane::platform
