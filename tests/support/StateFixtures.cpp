/*
 * Gives the tests repeatable state bytes, whole-file reads and writes, temporary folders, and
 * probes of what the system can do. Before main runs, a static initializer points the
 * environment's state folder at a temporary one and registers a GoogleTest listener. That listener
 * then moves the setting to a fresh subfolder for each test and back to the base folder
 * afterwards. The paths and the process id it relies on live in one static object, whose
 * destructor removes the base folder. Helpers that make a FIFO or a link return the reason when
 * they cannot, while the file helpers throw.
 */
#include "StateFixtures.h"

#include <gtest/gtest.h>

#include "disk/FileLayer.h"

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

namespace kelvane::fixtures {

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Each
// word is laid down low byte first, whatever the machine's byte order; a size of 6 takes one whole
// word and the low two bytes of a second.
Bytes SeededBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; i += 4) {
        const std::uint32_t word = random();
        for (std::size_t j = 0; j < 4 && i + j < size; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return bytes;
}

Bytes SeededState(std::size_t size, std::uint32_t seed) {
    Bytes bytes = SeededBytes(size, seed);
    const std::string_view header = kStateHeader;
    // Only the front is overwritten, so the bytes after the header equal those of SeededBytes for
    // the same seed. A size shorter than the header gets just the part that fits.
    std::copy_n(header.begin(), std::min(header.size(), size), bytes.begin());
    return bytes;
}

// The copy checks no bounds: `ram` must fit between kZsnesWorkRam and the end of the state.
Bytes ZsnesStateAround(const Bytes& ram, std::uint32_t seed) {
    Bytes state = SeededState(kStateSize, seed);
    std::copy(ram.begin(), ram.end(), state.begin() + kZsnesWorkRam);
    return state;
}

Bytes ReadFile(const std::filesystem::path& path) {
    // Opening at the end lets tellg give the size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that comes up short sets the stream's fail bit, so a partly filled buffer is never
    // returned.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers the open too, since writing to a stream that failed to open leaves it
    // failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

// A new folder of that name and a unique ending in the system's temporary folder.
std::filesystem::path MakeTempFolder(const std::string& name) {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto path = std::filesystem::temp_directory_path() /
                          (name + "-" + std::to_string(random()) + std::to_string(random()));
        // False means the name was already taken, so another random ending is tried; other errors
        // throw.
        if (std::filesystem::create_directory(path)) return path;
    }
    throw std::runtime_error("no temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
#endif
}

int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

}  // namespace

TempDir::TempDir() : path_(MakeTempFolder("kelvane")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form is used because an exception must not leave a destructor.
    std::filesystem::remove_all(path_, ignored);
}

namespace {

void SetStateHome(const std::string& path) {
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", path.c_str());
#else
    // The 1 replaces a value the variable already has, such as the user's own.
    setenv("XDG_STATE_HOME", path.c_str(), 1);
#endif
}

// Every test program keeps the journals and the history of its saves in a state folder of its
// own, never in the user's: set before main, removed at exit. Each test of a GoogleTest
// program gets a fresh folder inside it, so that no test sees what an earlier one left.
struct OwnStateFolder {
    OwnStateFolder() {
        // A test program started again to die in a save (Crash.cpp) makes no folder it would
        // leave behind.
        if (const char* order = std::getenv("KELVANE_DIE_AFTER_WRITE"); order && *order) return;
        path = MakeTempFolder("kelvane-state").string();
        SetStateHome(path);
    }
    ~OwnStateFolder() {
        std::error_code ignored;
        // A forked child that exits normally runs this destructor too; without the process check
        // it would delete the folder its parent still uses.
        if (!path.empty() && ProcessId() == owner) std::filesystem::remove_all(path, ignored);
    }
    void TestStarts() {
        current = (std::filesystem::path(path) / std::to_string(++tests)).string();
        std::error_code ignored;
        std::filesystem::create_directory(current, ignored);
        SetStateHome(current);
    }
    void TestEnded() {
        if (ProcessId() != owner) return;  // a child a test forked
        // The setting leaves the test's folder before that folder is removed, so it does not stay
        // pointed at a deleted path.
        SetStateHome(path);
        std::error_code ignored;
        std::filesystem::remove_all(current, ignored);
    }
    std::string path, current;
    // Taken when the object is constructed, so a child forked later inherits its parent's id here
    // and differs from it in ProcessId().
    int owner = ProcessId();
    int tests = 0;
};

// Initializing this reference is what runs the setup before main; the lambda's static folder lasts
// until exit, so the listener can use it throughout.
OwnStateFolder& ownStateFolder = []() -> OwnStateFolder& {
    static OwnStateFolder folder;
    // GoogleTest owns the listener it is given, and deletes it at exit.
    struct Listener final : ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { folder.TestStarts(); }
        void OnTestEnd(const ::testing::TestInfo&) override { folder.TestEnded(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
    return folder;
}();

}  // namespace

bool SystemReplacesOpenFiles() {
#ifdef _WIN32
    // Probed once per process by trying it on two scratch files; later calls return the stored
    // answer.
    static const bool replaces = [] {
        const TempDir dir;
        WriteFile(dir / "old", Bytes{1});
        WriteFile(dir / "new", Bytes{2});
        const std::wstring old = (dir / "old").wstring(), fresh = (dir / "new").wstring();
        // The handle shares deletion, so a refused move reflects how the system treats open names
        // and not a sharing mode that forbids it.
        const HANDLE held = ::CreateFileW(old.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool moved = ::MoveFileExW(fresh.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
        ::CloseHandle(held);
        return moved != FALSE;
    }();
    return replaces;
#else
    return true;
#endif
}

bool UnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and Windows' own does not.
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

std::optional<std::string> MakeFifo(const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path;
    return "Windows has no FIFOs in its file system";
#else
    // Returns nullopt when the FIFO was made, otherwise the reason as text.
    if (mkfifo(path.c_str(), 0600) != 0) return std::string("mkfifo: ") + std::strerror(errno);
    return std::nullopt;
#endif
}

std::optional<std::string> MakeLink(const std::filesystem::path& target,
                                    const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_symlink(target, path, error);
    if (error) return "no symbolic link can be made here: " + error.message();
    return std::nullopt;
}

Identity IdentityOf(const std::filesystem::path& path) {
    const Expected<FileStatus> status = SystemFiles().Identify(path.string());
    if (!status) throw std::runtime_error("cannot identify " + path.string());
    return {status->id.volume, status->id.object, status->id.objectHigh, status->links};
}

// Compares only the length both have: {1, 2, 3} against {1, 5} gives {1}, and the extra third byte
// is not reported. A test that cares about length must compare the sizes itself.
std::vector<std::uint64_t> ChangedOffsets(const Bytes& before, const Bytes& after) {
    std::vector<std::uint64_t> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    return changed;
}

}  // namespace kelvane::fixtures
