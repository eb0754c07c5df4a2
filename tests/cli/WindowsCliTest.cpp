// kelvane-sse-cli on Windows, run as a user runs it: a process of its own on real files in a
// temporary folder, its output read back. The same options, outputs and exit codes as on
// Linux, file names in any script, and the journals in %LOCALAPPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BsnesStates.h"
#include "Crash.h"
#include "ExpectedWrites.h"
#include "MesenStates.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "disk/WindowsSystemCalls.h"
#include "fields/FieldMap.h"
#include "save/Save.h"

namespace kelvane {
namespace {

using namespace kelvane::fixtures;

struct CliRun {
    DWORD status = 0;
    std::string out, err;
};

std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size - 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

std::string ReadAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

// Runs the tool with `args` (UTF-8) in `folder`.
CliRun RunCli(const std::filesystem::path& folder, const std::vector<std::string>& args,
              const char* program = KELVANE_CLI) {
    std::wstring line = L"\"" + Wide(program) + L"\"";
    for (const std::string& arg : args) line += L" \"" + Wide(arg) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    ::CreatePipe(&outRead, &outWrite, &inherit, 0);
    ::CreatePipe(&errRead, &errWrite, &inherit, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    CliRun run;
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.wstring().c_str(), &start, &process)) {
        ADD_FAILURE() << "the tool did not start: " << ::GetLastError();
        return run;
    }
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    run.out = ReadAll(outRead);
    run.err = ReadAll(errRead);
    ::WaitForSingleObject(process.hProcess, 60000);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return run;
}

class WindowsCliTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(WindowsCliTest, ShowsAndSetsAStateAsOnLinux) {
    Bytes ram = SeededBytes(131072, 160);
    WriteFile(dir / "a.zst", ZsnesStateAround(ram, 161));
    const CliRun shown = RunCli(dir.path(), {"show", "a.zst"});
    EXPECT_EQ(shown.status, 0u) << shown.err;
    EXPECT_EQ(shown.out.rfind("file   rockets_left", 0), 0u) << shown.out;

    const CliRun set = RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "99", "--max-energy"});
    EXPECT_EQ(set.status, 0u) << set.err;
    EXPECT_NE(set.out.find("The file: a.zst was saved successfully"), std::string::npos) << set.out;
    const Bytes after = ReadFile(dir / "a.zst");
    EXPECT_EQ(after[kFieldByteOffsets[0]], 99);
    EXPECT_EQ(after[kFieldByteOffsets[1]], 0);
    const CliRun json = RunCli(dir.path(), {"show", "--json", "a.zst"});
    EXPECT_NE(json.out.find("\"rockets_left\": 99"), std::string::npos) << json.out;
    // Its journal came and went in the user's own folder.
    EXPECT_TRUE(std::filesystem::is_directory(
        std::filesystem::path(Wide(std::getenv("LOCALAPPDATA"))) / "kelvane-sse"));
}

// The way back on Windows: two saves kept in %LOCALAPPDATA%\kelvane-sse\history, listed,
// and undone one after another, byte for byte, through the Windows file layer.
TEST_F(WindowsCliTest, UndoTakesBackTheSavesAsOnLinux) {
    const Bytes original = ZsnesStateAround(SeededBytes(131072, 162), 163);
    WriteFile(dir / "a.zst", original);
    ASSERT_EQ(RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "7", "-q"}).status, 0u);
    const Bytes first = ReadFile(dir / "a.zst");
    ASSERT_EQ(RunCli(dir.path(), {"set", "a.zst", "--hours", "3", "-q"}).status, 0u);
    const CliRun history = RunCli(dir.path(), {"history", "a.zst"});
    EXPECT_EQ(history.status, 0u) << history.err;
    EXPECT_EQ(history.out.rfind("* ", 0), 0u) << history.out;
    EXPECT_NE(history.out.find("patched: hours"), std::string::npos) << history.out;
    EXPECT_NE(history.out.find("patched: rockets_left"), std::string::npos) << history.out;
    EXPECT_TRUE(std::filesystem::is_directory(
        std::filesystem::path(Wide(std::getenv("LOCALAPPDATA"))) / "kelvane-sse" / "history"));

    const CliRun undone = RunCli(dir.path(), {"undo", "a.zst"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_NE(undone.out.find("has been undone"), std::string::npos) << undone.out;
    EXPECT_EQ(ReadFile(dir / "a.zst"), first);
    EXPECT_EQ(RunCli(dir.path(), {"undo", "a.zst"}).status, 0u);
    EXPECT_EQ(ReadFile(dir / "a.zst"), original);
    const CliRun none = RunCli(dir.path(), {"undo", "a.zst"});
    EXPECT_EQ(none.status, 1u);
    EXPECT_NE(none.err.find("is kept that could be undone"), std::string::npos) << none.err;
}

// A state deep in folders, its path over Windows' old limit of 260 characters, and named
// with ".." on the way, as a script builds paths: shown, saved (a compressed one too) and
// undone.
TEST_F(WindowsCliTest, AStateAtALongPathIsShownSavedAndUndone) {
    const std::string deep(90, 'd');
    std::wstring folder = L"\\\\?\\" + dir.path().wstring();
    for (int i = 0; i < 3; ++i) {
        folder += L"\\" + Wide(deep + std::to_string(i));
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
    }
    const std::string inside =
        dir.path().string() + "\\" + deep + "0\\" + deep + "1\\" + deep + "2";
    const std::string roundabout =
        dir.path().string() + "\\" + deep + "0\\" + deep + "1\\..\\" + deep + "1\\" + deep + "2";
    ASSERT_GT(roundabout.size(), 300u);
    const Bytes original = ZsnesStateAround(SeededBytes(131072, 176), 177);
    for (const char* name : {"a.zst", "b.000"}) {
        const Bytes bytes =
            std::string(name) == "a.zst" ? original : MakeSnapshot(SeededBytes(131072, 178));
        const std::wstring whole = folder + L"\\" + Wide(name);
        const HANDLE file = ::CreateFileW(whole.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        ::CloseHandle(file);
        const std::string path = roundabout + "\\" + name;
        const CliRun shown = RunCli(dir.path(), {"show", "--json", path});
        EXPECT_EQ(shown.status, 0u) << name << ": " << shown.err;
        const CliRun set = RunCli(dir.path(), {"set", "-q", path, "--hours", "9"});
        EXPECT_EQ(set.status, 0u) << name << ": " << set.err;
        const CliRun again = RunCli(dir.path(), {"show", "--json", inside + "\\" + name});
        EXPECT_NE(again.out.find("\"hours\": 9,"), std::string::npos) << name << ": " << again.out;
        const CliRun undone = RunCli(dir.path(), {"undo", path});
        EXPECT_EQ(undone.status, 0u) << name << ": " << undone.err;
        const CliRun back = RunCli(dir.path(), {"show", "--json", path});
        EXPECT_EQ(back.out.find("\"hours\": 9,"), std::string::npos) << name << ": " << back.out;
    }
}

TEST_F(WindowsCliTest, ExitCodesAreTheSame) {
    WriteFile(dir / "a.zst", ZsnesStateAround(SeededBytes(131072, 162), 163));
    WriteFile(dir / "notes.txt", Bytes{'h', 'i'});
    EXPECT_EQ(RunCli(dir.path(), {"set", "a.zst", "--rockets", "1"}).status, 2u) << "usage";
    EXPECT_EQ(RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "abc"}).status, 2u);
    const CliRun refused = RunCli(dir.path(), {"show", "notes.txt"});
    EXPECT_EQ(refused.status, 1u);
    EXPECT_NE(refused.err.find("is not a save state this editor reads"), std::string::npos)
        << refused.err;
    EXPECT_EQ(RunCli(dir.path(), {"--version"}).status, 0u);
    // With no manual on Windows, --help says what the manual does beyond the options: where
    // the journals are, and these exit codes.
    const CliRun help = RunCli(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0u);
    EXPECT_NE(help.out.find("Exit status: 0 when every file was saved"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find(std::string(std::getenv("LOCALAPPDATA")) + "\\kelvane-sse"),
              std::string::npos)
        << help.out;
}

// Where --help says the emulators keep their states, as the window's open dialog lists them:
// each example, its variables expanded as the command prompt would, shows the states there.
TEST_F(WindowsCliTest, TheHelpsExamplesShowTheStatesWhereTheyLook) {
    const CliRun help = RunCli(dir.path(), {"--help"});
    ASSERT_EQ(help.status, 0u);
    std::vector<std::string> examples;
    const std::string start = "  kelvane-sse-cli show \"";
    for (std::size_t at = help.out.find(start); at != std::string::npos;
         at = help.out.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        examples.push_back(help.out.substr(from, help.out.find('"', from) - from));
    }
    EXPECT_NE(std::find(examples.begin(), examples.end(), "%APPDATA%\\RetroArch\\states\\*.state*"),
              examples.end())
        << help.out;
    ASSERT_GE(examples.size(), 5u) << help.out;
    const std::filesystem::path roaming = dir / "roaming", profile = dir / "profile";
    const auto write = [](const std::filesystem::path& file, const Bytes& bytes) {
        std::filesystem::create_directories(file.parent_path());
        WriteFile(file, bytes);
    };
    write(roaming / "RetroArch/states/game.state",
          MakeRetroArchState(MakeSnapshot(SeededBytes(131072, 190), {false})));
    write(roaming / "RetroArch/states/Snes9x/game.state1",
          MakeRetroArchState(MakeSnapshot(SeededBytes(131072, 191), {false}), {true, true, 1}));
    write(profile / "Documents/Mesen2/SaveStates/game_1.mss",
          MakeMesenState(SeededBytes(131072, 192)));
    write(
        dir / "game/bsnes/states/Quick/Slot 1.bst",
        MakeBst(MakeBsnesStream(SeededBytes(131072, 193), {Lineage::Bsnes, 32768, "115"}), 30000));
    const std::vector<std::pair<std::string, std::string>> places{
        {"%APPDATA%", roaming.string()},
        {"%USERPROFILE%", profile.string()},
        {"GAME_FOLDER", (dir / "game").string()}};
    // The tool's own process finds the folders where these say, as a user's would.
    struct Variable {
        const char* name;
        std::string before;
    };
    std::vector<Variable> changed;
    for (const auto& [name, place] : places) {
        if (name.front() != '%') continue;
        const std::string variable = name.substr(1, name.size() - 2);
        const char* before = std::getenv(variable.c_str());
        changed.push_back({name.c_str(), before ? before : ""});
        _putenv_s(variable.c_str(), place.c_str());
    }
    std::size_t run = 0;
    for (std::string example : examples) {
        for (const auto& [name, place] : places) {
            if (example.rfind(name, 0) == 0) example = place + example.substr(name.size());
        }
        // RetroArch's own folder on C: belongs to the machine: not written into by a test.
        if (example.rfind(dir.path().string(), 0) != 0) continue;
        const CliRun shown = RunCli(dir.path(), {"show", example});
        EXPECT_EQ(shown.status, 0u) << example << ": " << shown.err;
        EXPECT_EQ(shown.err.find("could not be opened"), std::string::npos) << shown.err;
        ++run;
    }
    for (const Variable& variable : changed) {
        const std::string name(variable.name + 1, std::strlen(variable.name) - 2);
        _putenv_s(name.c_str(), variable.before.c_str());
    }
    EXPECT_EQ(run, examples.size() - 2) << "all but the two of C:\\RetroArch-Win64";
}

// Another program, a process of its own (tests/cli/HoldState.cpp), that holds a state open
// sharing nothing until it is told to let go.
class Holder {
  public:
    // Up to three tries, as scripts/wine-run gives a test program: Wine now and then ends a
    // program before it starts, which then never says "held".
    explicit Holder(const std::filesystem::path& state) {
        for (int tries = 0; tries < 3 && !holds_; ++tries) {
            if (tries > 0) Close();
            Start(state);
        }
    }
    ~Holder() { Close(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool holds() const { return holds_; }
    // Tells it to let go, and waits until it has.
    void LetGo() {
        if (!started_) return;
        DWORD written = 0;
        (void)::WriteFile(in_, "go\n", 3, &written, nullptr);
        ::WaitForSingleObject(process_.hProcess, 10000);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
        started_ = false;
    }

  private:
    void Start(const std::filesystem::path& state) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE inRead, outWrite;
        ::CreatePipe(&inRead, &in_, &inherit, 0);
        ::CreatePipe(&out_, &outWrite, &inherit, 0);
        ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = inRead;
        start.hStdOutput = outWrite;
        start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring line = L"\"" + Wide(KELVANE_HOLD_STATE) + L"\" \"" + state.wstring() + L"\"";
        started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &start, &process_);
        ::CloseHandle(inRead);
        ::CloseHandle(outWrite);
        char said[8] = {};
        DWORD read = 0;
        // "held", then the line's end (CR LF from a program's text output on Windows).
        holds_ = started_ && ::ReadFile(out_, said, 4, &read, nullptr) && read == 4 &&
                 std::string(said, 4) == "held";
    }
    void Close() {
        LetGo();
        ::CloseHandle(in_);
        ::CloseHandle(out_);
        in_ = out_ = nullptr;
    }

    HANDLE in_ = nullptr, out_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false, holds_ = false;
};

// The holder the next refused open tells to let go, and whether an open met it.
Holder* letGoWhenMet = nullptr;
bool met = false;

HANDLE WINAPI OpenThatLetsTheHolderGo(LPCWSTR name, DWORD access, DWORD share,
                                      LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                      DWORD flags, HANDLE model) {
    const HANDLE opened = ::CreateFileW(name, access, share, security, disposition, flags, model);
    if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION &&
        letGoWhenMet) {
        met = true;
        letGoWhenMet->LetGo();
        letGoWhenMet = nullptr;
        ::SetLastError(ERROR_SHARING_VIOLATION);
    }
    return opened;
}

// A second program holds the state alone while a save runs, as an emulator that locks its
// state or a virus scanner does. Let go while the save waits (its first refused open tells it
// to), the save goes through; held all along, nothing is written, and the words say what
// holds the file.
TEST_F(WindowsCliTest, ASaveWaitsForASecondProgramHoldingTheStateAndNamesIt) {
    const std::filesystem::path state = dir / "a.zst";
    const Bytes before = ZsnesStateAround(SeededBytes(131072, 178), 179);
    WriteFile(state, before);
    const save::Result loaded = save::LoadStateFile(state.string());
    ASSERT_EQ(loaded.outcome(), save::Outcome::Loaded);
    EditorModel model = {};
    model.texts = results::TextsOf(loaded);
    model.texts[0] = "7";
    {
        Holder holder(state);
        ASSERT_TRUE(holder.holds());
        letGoWhenMet = &holder;
        met = false;
        windows::Calls().createFile = OpenThatLetsTheHolderGo;
        const save::Result saved = save::SaveStateFile(
            state.string(), model, save::Basis{state.string(), results::FieldBytesOf(loaded)});
        windows::Calls() = {};
        letGoWhenMet = nullptr;
        EXPECT_TRUE(met) << "the save met the other program's hold";
        EXPECT_EQ(saved.outcome(), save::Outcome::Saved);
        EXPECT_EQ(ReadFile(state)[kFieldByteOffsets[0]], 7);
    }
    WriteFile(state, before);
    {
        Holder holder(state);
        ASSERT_TRUE(holder.holds());
        const CliRun run = RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "7"});
        holder.LetGo();
        EXPECT_EQ(run.status, 1u);
        EXPECT_NE(run.err.find("has it open and lets no other program use it"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(state), before);
    }
}

// A name in another script reaches the tool whole, and comes back in UTF-8.
TEST_F(WindowsCliTest, FileNamesInAnyScript) {
    const std::string name =
        "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96 \xC3\xA9t\xC3\xA9.zs1";  // セーブ été
    WriteFile(dir.path() / std::filesystem::u8path(name),
              ZsnesStateAround(SeededBytes(131072, 164), 165));
    const CliRun set = RunCli(dir.path(), {"set", name, "--hours", "12"});
    EXPECT_EQ(set.status, 0u) << set.err;
    EXPECT_NE(set.out.find(name), std::string::npos) << set.out;
    const CliRun shown = RunCli(dir.path(), {"show", name});
    EXPECT_NE(shown.out.find(name), std::string::npos);
}

// As Windows' own tools do, the tool expands "*" and "?" in the last part of a file name,
// which the command prompt and PowerShell hand over as typed: the matching files of that
// folder, in the order of their names, folders left out; a pattern that matches nothing stays
// as typed and is said not to exist.
TEST_F(WindowsCliTest, WildcardsStandForTheFilesTheyMatch) {
    std::filesystem::create_directories(dir / "slots" / "old.zs9");  // a folder, not a state
    const std::vector<std::string> names{"a.zst", "b.zs1", "c d.zs2"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        WriteFile(dir / "slots" / names[i],
                  ZsnesStateAround(SeededBytes(131072, 170 + unsigned(i)), 175));
    }
    WriteFile(dir / "slots" / "notes.txt", Bytes(100));
    const CliRun shown = RunCli(dir.path(), {"show", "slots\\*.zs?"});
    EXPECT_EQ(shown.status, 0u) << shown.err;
    std::size_t at = 0;
    for (const std::string& name : names) {
        const std::size_t found = shown.out.find("slots\\" + name, at);
        EXPECT_NE(found, std::string::npos) << name << " in order:\n" << shown.out;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(shown.out.find("old.zs9"), std::string::npos) << shown.out;
    const CliRun set = RunCli(dir.path(), {"set", "-q", "slots/?.zs*", "--hours", "3"});
    EXPECT_EQ(set.status, 0u) << set.err;
    for (const std::string name : {"a.zst", "b.zs1"}) {
        const CliRun one = RunCli(dir.path(), {"show", "--json", "slots\\" + name});
        EXPECT_NE(one.out.find("\"hours\": 3,"), std::string::npos) << name << ": " << one.out;
    }
    // A wildcard in a folder's part matches folders, as RetroArch's folder per core wants.
    WriteFile(dir / "slots" / "notes.zs3", Bytes(100));  // a file where folders are matched
    for (const char* core : {"Snes9x", "bsnes"}) {
        std::filesystem::create_directories(dir / "slots" / core);
        WriteFile(dir / "slots" / core / "game.zs1",
                  ZsnesStateAround(SeededBytes(131072, 176), 177));
    }
    const CliRun cores = RunCli(dir.path(), {"show", "slots\\*\\*.zs1"});
    EXPECT_EQ(cores.status, 0u) << cores.err;
    const std::size_t first = cores.out.find("slots\\Snes9x\\game.zs1");
    EXPECT_NE(first, std::string::npos) << cores.out;
    EXPECT_NE(cores.out.find("slots\\bsnes\\game.zs1", first), std::string::npos) << cores.out;
    EXPECT_EQ(cores.out.find("slots\\b.zs1"), std::string::npos) << cores.out;
    const CliRun none = RunCli(dir.path(), {"show", "slots\\*.bst"});
    EXPECT_EQ(none.status, 1u);
    EXPECT_NE(none.err.find("slots\\*.bst could not be opened"), std::string::npos) << none.err;
}

// What another program does to the file, as Windows lets it: a share mode that denies
// writing, the editors' lock held by another process, a read-only file. Each is refused with
// its reason, and the file left as it is.
TEST_F(WindowsCliTest, AFileAnotherProgramHoldsIsLeftAsItIs) {
    const std::filesystem::path state = dir / "a.zst";
    const Bytes before = ZsnesStateAround(SeededBytes(131072, 167), 168);
    WriteFile(state, before);
    {
        // An emulator that opened its state without sharing writing.
        const HANDLE held = ::CreateFileW(state.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const CliRun run = RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "7"});
        ::CloseHandle(held);
        EXPECT_EQ(run.status, 1u);
        EXPECT_NE(run.err.find("a.zst"), std::string::npos) << run.err;
        // Not another editor's save, which is what the lock would say.
        EXPECT_NE(run.err.find("has it open and lets no other program use it"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(state), before);
    }
    {
        // A virus scanner that holds the state alone for a moment: the save waits it out.
        const HANDLE scanner = ::CreateFileW(state.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
        std::thread done([scanner] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::CloseHandle(scanner);
        });
        const CliRun run = RunCli(dir.path(), {"set", "-q", "a.zst", "--rockets-left", "7"});
        done.join();
        EXPECT_EQ(run.status, 0u) << run.err;
        EXPECT_EQ(ReadFile(state)[kFieldByteOffsets[0]], 7);
        WriteFile(state, before);
    }
    {
        // Another editor holding the lock: the tool waits, then says so.
        const HANDLE editor = ::CreateFileW(state.wstring().c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED at{};
        at.OffsetHigh = 1u << 30;  // the editors' byte, 2^62
        ASSERT_TRUE(::LockFileEx(editor, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                                 0, &at));
        const CliRun run = RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "7"});
        ::CloseHandle(editor);
        EXPECT_EQ(run.status, 1u);
        EXPECT_NE(run.err.find("locked by another program"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(state), before);
    }
    ASSERT_TRUE(::SetFileAttributesW(state.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    // Windows refuses to open a read-only file for writing; Wine run as root maps the
    // attribute to mode bits, which root writes through.
    const HANDLE probe = ::CreateFileW(state.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        ::SetFileAttributesW(state.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets a read-only file be written (Wine as root); Windows "
                        "does not";
    }
    const CliRun run = RunCli(dir.path(), {"set", "a.zst", "--rockets-left", "7"});
    ::SetFileAttributesW(state.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.err.find("a.zst"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(state), before);
}

// A save killed in the middle (TerminateProcess, as Task Manager ends a program) at its first
// or its third write into the state is undone at the next open, by another process: byte for
// byte as before, and no journal left. A compressed state is written into itself where the
// system will not rename over an open file (Wine); elsewhere the saver is told to take that way.
struct KillCase {
    const char* name;
    const char* file;
    std::function<Bytes(const Bytes& ram)> make;
    int hold;  // the write it is killed after
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class WindowsKillTest : public ::testing::TestWithParam<KillCase> {
  protected:
    TempDir dir;
};

TEST_P(WindowsKillTest, ASaveKilledHalfWayIsUndoneWhenTheFileIsOpenedAgain) {
    const KillCase& c = GetParam();
    const std::filesystem::path state = dir / c.file;
    const Bytes before = c.make(SeededBytes(131072, 169));
    WriteFile(state, before);
    std::wstring line = L"\"" + Wide(KELVANE_SLOW_SAVER) + L"\" \"" + state.wstring() + L"\" " +
                        std::to_wstring(c.hold);
    if (SystemReplacesOpenFiles()) line += L" into-itself";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, inRead, inWrite;
    ::CreatePipe(&outRead, &outWrite, &inherit, 0);
    ::CreatePipe(&inRead, &inWrite, &inherit, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = outWrite;
    start.hStdError = outWrite;
    start.hStdInput = inRead;
    PROCESS_INFORMATION saver{};
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 dir.path().wstring().c_str(), &start, &saver));
    ::CloseHandle(outWrite);
    ::CloseHandle(inRead);
    // It holds after that write into the state, waiting for a line that never comes (its
    // line ends "\r\n" or "\n", as the C runtime writes it).
    const std::string held = "wrote " + std::to_string(c.hold);
    const auto saidIt = [&](const std::string& said) {
        return said.find(held + "\n") != std::string::npos ||
               said.find(held + "\r") != std::string::npos;
    };
    std::string said;
    char buffer[256];
    DWORD read = 0;
    while (!saidIt(said) && ::ReadFile(outRead, buffer, sizeof buffer, &read, nullptr) && read > 0)
        said.append(buffer, read);
    ASSERT_TRUE(saidIt(said)) << said;
    EXPECT_NE(ReadFile(state), before) << "the save had begun";
    ::TerminateProcess(saver.hProcess, 9);
    ::WaitForSingleObject(saver.hProcess, 10000);
    ::CloseHandle(saver.hProcess);
    ::CloseHandle(saver.hThread);
    ::CloseHandle(outRead);
    ::CloseHandle(inWrite);

    const CliRun shown = RunCli(dir.path(), {"show", c.file});
    EXPECT_EQ(shown.status, 0u) << shown.err;
    EXPECT_NE(shown.err.find("was interrupted"), std::string::npos) << shown.err;
    EXPECT_EQ(ReadFile(state), before);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{c.file}) << "nothing beside it";
    const std::filesystem::path journals =
        std::filesystem::path(Wide(std::getenv("LOCALAPPDATA"))) / "kelvane-sse";
    for (const std::string& name : Names(journals))
        EXPECT_NE(name.rfind("journal-", 0), 0u) << "left behind: " << name;
}

Bytes Zsnes(const Bytes& ram) { return ZsnesStateAround(ram, 170); }
Bytes Gzip(const Bytes& ram) { return MakeSnapshot(ram); }
Bytes Rzip2(const Bytes& ram) {
    return MakeRetroArchState(MakeSnapshot(ram, {false}), {false, true, 2});
}
Bytes Bst(const Bytes& ram) {
    return MakeBst(MakeBsnesStream(ram, {Lineage::Bsnes, 32768, "115"}), 30000);
}
Bytes Mss(const Bytes& ram) { return MakeMesenState(ram, {}); }

INSTANTIATE_TEST_SUITE_P(Formats, WindowsKillTest,
                         ::testing::Values(KillCase{"ZsnesAtItsThirdWrite", "a.zst", Zsnes, 3},
                                           KillCase{"GzipAtItsFirstWrite", "game.000", Gzip, 1},
                                           KillCase{"GzipAtItsThirdWrite", "game.000", Gzip, 3},
                                           KillCase{"Rzip2AtItsThirdWrite", "game.state1", Rzip2,
                                                    3},
                                           KillCase{"BstAtItsFirstWrite", "Slot 1.bst", Bst, 1},
                                           KillCase{"MssAtItsThirdWrite", "game_1.mss", Mss, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsCliTest, AnArchivesEntryIsTheOneNamed) {
    WriteFile(dir / "game.bsz", MakeBsz(SeededBytes(131072, 166)));
    const CliRun shown =
        RunCli(dir.path(), {"show", "--json", "game.bsz", "--entry", "Quick/Slot 2.bst"});
    EXPECT_EQ(shown.status, 0u) << shown.err;
    EXPECT_NE(shown.out.find("\"entry\": \"Quick/Slot 2.bst\""), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace kelvane
