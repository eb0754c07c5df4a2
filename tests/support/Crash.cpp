#include "Crash.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "FaultyFileLayer.h"

namespace kelvane::fixtures {

#ifndef _WIN32
bool SaveAndDieAfterWrite(const std::string& path, const EditorModel& model,
                          const save::Basis& basis, const std::string& journalFolder, int n,
                          const char* cwd, bool replacesOpenNames) {
    const pid_t child = fork();
    if (child == 0) {
        if (cwd && chdir(cwd) != 0) _exit(4);
        FaultyFileLayer files;
        files.replacesOpenNames = replacesOpenNames;
        files.afterWrite = [n](int written) {
            if (written == n) _exit(0);
        };
        (void)save::SaveStateFile(path, model, basis, {files, ".", false, journalFolder});
        _exit(3);  // the save ran to its end: the test asked for too many writes
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#else
// Windows has no fork: the test program is started again, and before its tests begin it
// runs the save that the file named by this variable describes, and dies in it.
namespace {

constexpr char kOrder[] = "KELVANE_DIE_AFTER_WRITE";

struct Order {
    std::string path, journalFolder, cwd;
    int n = 0;
    bool replacesOpenNames = true;
    EditorModel model;
    save::Basis basis;
};

void Write(const std::string& file, const Order& order) {
    std::ofstream out(file, std::ios::binary);
    out << order.path << '\n'
        << order.journalFolder << '\n'
        << order.cwd << '\n'
        << order.n << ' ' << order.replacesOpenNames << ' ' << static_cast<int>(order.model.statue)
        << '\n'
        << order.basis.path << '\n';
    for (std::uint8_t byte : order.basis.fieldBytes) out << int(byte) << ' ';
    for (bool on : order.model.checks) out << on << ' ';
    out << '\n';
    for (const std::string& text : order.model.texts) out << text << '\n';
}

Order Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    Order order;
    int statue = 0;
    std::getline(in, order.path);
    std::getline(in, order.journalFolder);
    std::getline(in, order.cwd);
    in >> order.n >> order.replacesOpenNames >> statue;
    in.ignore(1);
    std::getline(in, order.basis.path);
    order.model.statue = static_cast<StatueChoice>(statue);
    for (std::uint8_t& byte : order.basis.fieldBytes) {
        int value = 0;
        in >> value;
        byte = static_cast<std::uint8_t>(value);
    }
    for (bool& on : order.model.checks) in >> on;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');  // the line's end
    for (std::string& text : order.model.texts) std::getline(in, text);
    return order;
}

// The child's part, before any test: dies, as a killed program, after the nth write.
const bool kChild = [] {
    const char* file = std::getenv(kOrder);
    if (!file || !*file) return false;
    const Order order = Read(file);
    // Said before anything else: Wine now and then ends a program before it starts, and the
    // parent then starts it again.
    std::ofstream(std::string(file) + ".started").put('1');
    if (!order.cwd.empty()) ::SetCurrentDirectoryA(order.cwd.c_str());
    FaultyFileLayer files;
    files.replacesOpenNames = order.replacesOpenNames;
    files.afterWrite = [n = order.n](int written) {
        if (written == n) ::TerminateProcess(::GetCurrentProcess(), 0);
    };
    (void)save::SaveStateFile(order.path, order.model, order.basis,
                              {files, ".", false, order.journalFolder});
    ::TerminateProcess(::GetCurrentProcess(), 3);  // ran to its end: too many writes asked for
    return true;
}();

}  // namespace

bool SaveAndDieAfterWrite(const std::string& path, const EditorModel& model,
                          const save::Basis& basis, const std::string& journalFolder, int n,
                          const char* cwd, bool replacesOpenNames) {
    static int made = 0;
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("kelvane-order-" + std::to_string(::GetCurrentProcessId()) + "-" +
                               std::to_string(++made)))
                                 .string();
    Write(file, {path, journalFolder, cwd ? cwd : "", n, replacesOpenNames, model, basis});
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    const std::string marker = file + ".started";
    DWORD status = 1;
    bool ran = false;
    // Up to three tries, as scripts/wine-run gives a test program: a child that never said it
    // started was ended by Wine before it ran, and touched nothing.
    std::error_code ignored;
    for (int tries = 0; tries < 3 && !ran; ++tries) {
        STARTUPINFOW start{};
        start.cb = sizeof start;
        PROCESS_INFORMATION child{};
        _putenv_s(kOrder, file.c_str());
        const bool started = ::CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0,
                                              nullptr, nullptr, &start, &child);
        _putenv_s(kOrder, "");
        if (!started) break;
        ::WaitForSingleObject(child.hProcess, 60000);
        ::GetExitCodeProcess(child.hProcess, &status);
        ::CloseHandle(child.hProcess);
        ::CloseHandle(child.hThread);
        ran = std::filesystem::exists(marker, ignored);
    }
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(marker, ignored);
    return ran && status == 0;
}
#endif

JournalRecord JournalFor(const std::string& path, std::vector<JournalRange> ranges,
                         FileLayer& files) {
    JournalRecord record;
    const Expected<FileStatus> status = files.Identify(path);
    Expected<std::unique_ptr<OpenFile>> file = files.Open(path, OpenMode::Read);
    if (!status || !file) return record;  // no file: a record no open will take
    record = {files.Resolve(path), status->id,       status->size, {{0, status->size}}, 0,
              files.Now(),         std::move(ranges)};
    // The ranges were moved into the record above, so they have to be read from there.
    const Expected<std::uint64_t> fingerprint =
        Fingerprint(**file, record.fingerprinted, record.ranges);
    if (fingerprint)
        record.fingerprint = *fingerprint;
    else
        record.size = 0;
    (void)(*file)->Close();  // opened for reading
    return record;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kelvane::fixtures
