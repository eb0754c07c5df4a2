// The Windows file layer on real files: what the core relies on of any layer, as Windows
// gives it (the contract the POSIX and in-memory layers are held to, without what is POSIX's
// alone: FIFOs, modes, owners set by the test).
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Results.h"
#include "StateFixtures.h"
#include "disk/FileLayer.h"
#include "disk/WindowsSystemCalls.h"
#include "save/Save.h"

namespace kelvane {
namespace {

using namespace kelvane::fixtures;
using results::ProblemOf;

// Every test gets its own temporary folder holding one file, state.bin, of 10000 seeded bytes, so
// sizes and contents are known beforehand. The tests reach the layer through SystemFiles() and so
// work on real files.
class WindowsFileLayerTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(dir / "state.bin", SeededBytes(10000, 170)); }
    FileLayer& layer() { return SystemFiles(); }
    // A failed open is recorded as a test failure and gives back null, so a test that goes on to
    // use the file has to check the pointer first.
    std::unique_ptr<OpenFile> Open(OpenMode mode = OpenMode::ReadWrite) {
        Expected<std::unique_ptr<OpenFile>> file = layer().Open(path, mode);
        EXPECT_TRUE(file);
        return file ? std::move(*file) : nullptr;
    }
    std::vector<std::string> Names() {
        Expected<std::vector<std::string>> names = layer().List(dir.path().string());
        EXPECT_TRUE(names);
        if (!names) return {};
        // Sorted so that comparisons don't hang on the order in which the folder is listed.
        std::sort(names->begin(), names->end());
        return *names;
    }
    TempDir dir;
    // Initialized from dir, so it has to stay declared after it: members are built in the order of
    // their declaration.
    std::string path = (dir / "state.bin").string();
};

TEST_F(WindowsFileLayerTest, ReadsAndWritesRangesInPlaceAndNeverCreates) {
    auto file = Open();
    ASSERT_TRUE(file);
    const Bytes bytes = SeededBytes(64, 171);
    ASSERT_TRUE(file->WriteAt(5000, bytes).ok());
    ASSERT_TRUE(file->Flush().ok());
    Bytes back(64);
    ASSERT_TRUE(file->ReadAt(5000, back).ok());
    EXPECT_EQ(back, bytes);
    // Sixteen bytes from 9990 would end at 10006, six past the end of the file. The whole read is
    // expected to report EndOfFile, although ten of the bytes exist.
    Bytes past(16);
    EXPECT_EQ(file->ReadAt(9990, past).problem, IoProblem::EndOfFile);
    const Expected<FileStatus> opened = file->Opened(), now = file->Status();
    ASSERT_TRUE(opened && now);
    EXPECT_EQ(now->size, 10000u);
    EXPECT_EQ(now->id, opened->id);
    EXPECT_EQ(now->links, 1u);
    EXPECT_TRUE(file->Close().ok());
    EXPECT_EQ(ReadFile(path).size(), 10000u) << "never extended";

    const std::string missing = (dir / "missing").string();
    const auto open = layer().Open(missing, OpenMode::ReadWrite);
    ASSERT_EQ(ProblemOf(open), IoProblem::Missing);
    EXPECT_FALSE(open.error().reason.empty()) << "the system's words";
    EXPECT_FALSE(std::filesystem::exists(missing)) << "not created";
    // Any problem will do here: the test requires a refusal, not a particular reason for it.
    EXPECT_NE(ProblemOf(layer().Open(dir.path().string(), OpenMode::Read)), IoProblem::None)
        << "a folder is no state";
}

// A state is shared with the emulator: another program may read and write it while the
// editor has it open, and the editors' lock leaves its bytes alone.
TEST_F(WindowsFileLayerTest, TheLockIsOneEditorsAndBlocksNoReader) {
    // Both handles belong to this one process, so the lock must hold between handles and not
    // merely between processes.
    auto first = Open(), second = Open();
    ASSERT_TRUE(first->Lock().ok());
    // The second attempt has to come back with Busy; were it to wait for the lock, the test would
    // hang, as the first handle is closed further down.
    EXPECT_EQ(second->Lock().problem, IoProblem::Busy);
    // Windows checks sharing both ways. This open must share reading and writing because the
    // layer's handles have both, and it succeeds only if those handles share both as well.
    const HANDLE emulator = ::CreateFileW(
        std::filesystem::path(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(emulator, INVALID_HANDLE_VALUE) << "the emulator can still open its state";
    char byte = 0;
    DWORD read = 0;
    // Windows enforces byte-range locks on reads through other handles, so a lock covering offset
    // 0 would make this fail. The leading :: picks the Win32 call over the fixtures' function of
    // the same name.
    EXPECT_TRUE(::ReadFile(emulator, &byte, 1, &read, nullptr) && read == 1)
        << "and read it while an editor holds the lock";
    ::CloseHandle(emulator);
    // The second handle was open all along and can take the lock without being reopened.
    ASSERT_TRUE(first->Close().ok());
    EXPECT_TRUE(second->Lock().ok()) << "the lock goes with the handle";
}

TEST_F(WindowsFileLayerTest, NamesLeadToFilesAndTheProgramsOwnFilesComeAndGo) {
    const Expected<FileStatus> named = layer().Identify(path);
    ASSERT_TRUE(named);
    // The id found by name must equal the one found through an open handle, since that is how a
    // name is tied to a file.
    EXPECT_EQ(named->id, Open()->Opened()->id);
    EXPECT_EQ(ProblemOf(layer().Identify((dir / "missing").string())), IoProblem::Missing);
    EXPECT_EQ(FolderOf(path), dir.path().string());
    EXPECT_EQ(NameOf(path), "state.bin");
    EXPECT_EQ(JoinPath(FolderOf(path), "state.bin"), path);
    EXPECT_EQ(layer().Resolve(path), std::filesystem::canonical(path).string());

    // Neither "a" nor "b" exists yet, so MakeFolder has to create the parent too.
    const std::string folder = (dir / "a" / "b").string();
    ASSERT_TRUE(layer().MakeFolder(folder).ok());
    ASSERT_TRUE(layer().MakeFolder(folder).ok()) << "a folder that is there is fine";
    EXPECT_TRUE(layer().CheckOwnFolder(folder).ok());
    EXPECT_EQ(layer().CheckOwnFolder(path).problem, IoProblem::Link) << "a file is no folder";
    Expected<NewFile> created = layer().CreateUnique(folder, "journal-x.partial-");
    ASSERT_TRUE(created);
    // These are references into created, which therefore has to outlive them. The name is a full
    // path, as NameOf and Rename below rely on.
    auto& [made, name] = *created;
    // rfind with position 0 tests for a prefix: it gives 0 when the name starts with the text and
    // npos otherwise.
    EXPECT_EQ(NameOf(name).rfind("journal-x.partial-", 0), 0u) << name;
    EXPECT_EQ(layer().RemoveUnheld(name).problem, IoProblem::Busy) << "locked while it is made";
    ASSERT_TRUE(made->WriteAt(0, Bytes{1, 2, 3}).ok());
    ASSERT_TRUE(made->Flush().ok());
    const std::string moved = JoinPath(folder, "journal-y");
    // Renamed while its handle is still open, so a new file can take its final name before its
    // maker lets go of it.
    ASSERT_TRUE(layer().Rename(name, moved).ok());
    ASSERT_TRUE(made->Close().ok());
    const Expected<Bytes> whole = layer().ReadWhole(moved, 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, (Bytes{1, 2, 3}));
    // The file has three bytes: a limit of 100 lets it through, a limit of 2 refuses it instead of
    // returning a part.
    EXPECT_EQ(ProblemOf(layer().ReadWhole(moved, 2)), IoProblem::TooLarge);
    // Removed, the name is free at once, and nothing is left that reads as a journal.
    ASSERT_TRUE(layer().Remove(moved).ok());
    EXPECT_EQ(ProblemOf(layer().Identify(moved)), IoProblem::Missing);
    const Expected<std::vector<std::string>> left = layer().List(folder);
    ASSERT_TRUE(left);
    for (const std::string& other : *left) EXPECT_NE(other.rfind("journal-", 0), 0u) << other;
    // Written by the plain helper, which leaves no handle open, so RemoveUnheld now succeeds where
    // it reported Busy above.
    WriteFile(moved, Bytes{4});
    EXPECT_TRUE(layer().RemoveUnheld(moved).ok()) << "once its maker has let it go";
    EXPECT_EQ(ProblemOf(layer().Identify(moved)), IoProblem::Missing);
}

// A compressed state written into itself is cut or grown through the handle the save holds.
TEST_F(WindowsFileLayerTest, AResizeCutsOrGrowsTheFileWithZeros) {
    const Bytes before = ReadFile(path);
    auto file = Open();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Resize(6000).ok());
    ASSERT_TRUE(file->Resize(7000).ok());
    ASSERT_TRUE(file->Flush().ok());
    const Expected<FileStatus> now = file->Status();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->size, 7000u);
    EXPECT_TRUE(file->Close().ok());
    Bytes want(before.begin(), before.begin() + 6000);
    want.resize(7000, 0);
    EXPECT_EQ(ReadFile(path), want);
}

// A name another program holds without sharing its deletion cannot be renamed over; of the
// program's own files that is said in the system's words, never as the editors' lock held.
TEST_F(WindowsFileLayerTest, ARenameOverAHeldFileIsNoHeldLock) {
    const std::string other = (dir / "other.bin").string();
    WriteFile(other, SeededBytes(100, 173));
    const HANDLE held =
        ::CreateFileW((dir / "state.bin").wstring().c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const IoStatus renamed = layer().Rename(other, path);
    ::CloseHandle(held);
    EXPECT_FALSE(renamed.ok());
    EXPECT_NE(renamed.problem, IoProblem::Busy);
    EXPECT_FALSE(renamed.reason.empty()) << "the system's words";
}

TEST_F(WindowsFileLayerTest, AReplacementTakesTheNameOnlyWhenCommitted) {
    auto original = Open(OpenMode::Read);
    const Bytes anew = SeededBytes(7000, 172);
    const std::string prefix = ".kelvane-sse-rewrite-0123456789abcdef-";
    ASSERT_TRUE(layer().WriteReplacement(path, prefix, *original, anew));
    EXPECT_EQ(Names(), std::vector<std::string>{"state.bin"})
        << "a replacement never committed leaves nothing";
    const Bytes old = ReadFile(path);
    Expected<std::unique_ptr<Replacement>> made =
        layer().WriteReplacement(path, prefix, *original, anew);
    ASSERT_TRUE(made);
    const CommitResult committed = (*made)->Commit(*original);
    made->reset();
    EXPECT_EQ(Names(), std::vector<std::string>{"state.bin"});
    if (!SystemReplacesOpenFiles()) {
        // Wine will not rename over an open file: said as such, so that the save writes the
        // state into itself, and the old file left at its name.
        EXPECT_EQ(committed.state, CommitResult::State::NotMoved);
        EXPECT_EQ(committed.failure.problem, IoProblem::NameHeld);
        EXPECT_EQ(ReadFile(path), old);
        return;
    }
    ASSERT_EQ(committed.state, CommitResult::State::Committed);
    EXPECT_EQ(ReadFile(path), anew);
}

// A folder for the program's own files must be the user's alone: its access list is read as
// Windows keeps it, for each way others could be let in.
TEST_F(WindowsFileLayerTest, AnOwnFolderIsTheUsersAlone) {
    struct Case {
        const char* name;
        const wchar_t* list;  // in the system's own notation (SDDL)
        IoProblem problem;
        bool exact;  // needs the list kept as it is given, not only as far as mode bits go
    };
    // "OW" is the owner's rights, "WD" everyone, "AU" every signed-in user, "BU" the Users.
    const Case cases[] = {
        {"mine", L"D:P(A;OICI;FA;;;OW)", IoProblem::None, false},
        {"read-by-all", L"D:P(A;OICI;FA;;;OW)(A;OICI;FR;;;WD)", IoProblem::None, false},
        {"everyone", L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;WD)", IoProblem::OpenToOthers, false},
        {"signed-in", L"D:P(A;OICI;FA;;;OW)(A;;0x2;;;AU)", IoProblem::OpenToOthers, true},
        {"users", L"D:P(A;OICI;FA;;;OW)(A;;FW;;;BU)", IoProblem::OpenToOthers, true},
        {"for-what-it-holds", L"D:P(A;OICI;FA;;;OW)(A;OICIIO;FA;;;WD)", IoProblem::None, true},
        {"no-list", L"D:NO_ACCESS_CONTROL", IoProblem::OpenToOthers, true},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(c.list, SDDL_REVISION_1,
                                                                           &descriptor, nullptr))
            << c.name;
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL list = nullptr;
        ::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
        std::wstring folder = (dir / c.name).wstring();
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << c.name;
        const DWORD set =
            ::SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, list, nullptr);
        ::LocalFree(descriptor);
        ASSERT_EQ(set, ERROR_SUCCESS) << c.name;
    }
    // Wine keeps no access list of its own: it maps one onto the file's mode bits, and reads
    // back what they say (the owner, the group, everyone). Where the Users' entry is not read
    // back as it was set, the cases that need the list itself are Windows' to check.
    PACL kept = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    ASSERT_EQ(
        ::GetNamedSecurityInfoW((dir / "users").wstring().c_str(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION, nullptr, nullptr, &kept, nullptr, &read),
        ERROR_SUCCESS);
    bool exact = false;
    for (DWORD i = 0; kept && i < kept->AceCount; ++i) {
        void* entry = nullptr;
        if (::GetAce(kept, i, &entry) &&
            static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            ::IsWellKnownSid(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart,
                             WinBuiltinUsersSid)) {
            exact = true;
        }
    }
    ::LocalFree(read);
    int skipped = 0;
    for (const Case& c : cases) {
        if (c.exact && !exact) {
            ++skipped;
            continue;
        }
        EXPECT_EQ(layer().CheckOwnFolder((dir / c.name).string()).problem, c.problem) << c.name;
    }
    if (skipped > 0) {
        GTEST_SKIP() << skipped
                     << " cases need access lists kept as they are set, which this system "
                        "(Wine) maps onto mode bits";
    }
}

// A folder another account owns is not the user's, whatever its access list says.
TEST_F(WindowsFileLayerTest, AFolderAnotherAccountOwnsIsNotTheUsers) {
    std::wstring folder = (dir / "theirs").wstring();
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    PSID system = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-18", &system));  // the system's own account
    const DWORD set =
        ::SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, system,
                                nullptr, nullptr, nullptr);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    const bool given =
        set == ERROR_SUCCESS &&
        ::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                nullptr, nullptr, nullptr, &read) == ERROR_SUCCESS &&
        ::EqualSid(owner, system);
    ::LocalFree(read);
    ::LocalFree(system);
    if (!given) {
        // Windows lets only a holder of the restore privilege name another owner; Wine says
        // yes and keeps the file's Unix owner.
        GTEST_SKIP() << "this system did not give the folder another owner (error " << set
                     << "): a run with the restore privilege on Windows checks it";
    }
    EXPECT_EQ(layer().CheckOwnFolder((dir / "theirs").string()).problem, IoProblem::OtherOwner);
}

// Every call that names a file, as the core makes them.
struct NamingCall {
    const char* name;
    std::function<IoStatus(FileLayer&, const std::string& path)> call;
    IoProblem heldThroughout;  // what it says of a file another program holds all along
};

IoStatus StatusOf(const Expected<std::unique_ptr<OpenFile>>& opened) {
    return opened ? IoStatus::Ok() : opened.error();
}

const NamingCall kNamingCalls[] = {
    {"open to read",
     [](FileLayer& files, const std::string& path) {
         return StatusOf(files.Open(path, OpenMode::Read));
     },
     IoProblem::InUse},
    {"open to write",
     [](FileLayer& files, const std::string& path) {
         return StatusOf(files.Open(path, OpenMode::ReadWrite));
     },
     IoProblem::InUse},
    {"read whole",
     [](FileLayer& files, const std::string& path) {
         const Expected<Bytes> bytes = files.ReadWhole(path, 1u << 20);
         return bytes ? IoStatus::Ok() : bytes.error();
     },
     IoProblem::InUse},
    {"remove", [](FileLayer& files, const std::string& path) { return files.Remove(path); },
     IoProblem::InUse},
    {"remove unheld",
     [](FileLayer& files, const std::string& path) { return files.RemoveUnheld(path); },
     IoProblem::InUse},
    // The program's own files: the system's words, which name no editor's lock.
    {"rename",
     [](FileLayer& files, const std::string& path) { return files.Rename(path, path + ".moved"); },
     IoProblem::System},
};

// Makes `call` while another thread closes `held` after 50 ms: what the call gave, and whether
// it returned after the close (whose time is taken before the handle goes).
template <typename Call>
std::pair<IoStatus, bool> CallWhileHeld(HANDLE held, Call call) {
    std::atomic<std::chrono::steady_clock::time_point> released{};
    std::thread letsGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = std::chrono::steady_clock::now();
        ::CloseHandle(held);
    });
    IoStatus status = call();
    const auto returned = std::chrono::steady_clock::now();
    letsGo.join();
    return {std::move(status), returned >= released.load()};
}

// Another program holds the file alone, as a virus scanner or the search indexer does for a
// moment: each call waits until it lets go, then goes through; held all along, the call says
// so once the second of retries is out, and never that the user may not open it.
TEST_F(WindowsFileLayerTest, EveryCallThatNamesAFileWaitsOutAProgramHoldingIt) {
    for (const NamingCall& c : kNamingCalls) {
        SCOPED_TRACE(c.name);
        WriteFile(path, SeededBytes(10000, 172));
        const auto hold = [&] {
            return ::CreateFileW((dir / "state.bin").wstring().c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE scanner = hold();
        ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
        const auto [brief, afterTheClose] =
            CallWhileHeld(scanner, [&] { return c.call(layer(), path); });
        EXPECT_TRUE(brief.ok()) << brief.reason;
        EXPECT_TRUE(afterTheClose) << "it went through once the file was let go";

        std::filesystem::remove(path + ".moved");
        WriteFile(path, SeededBytes(10000, 172));
        scanner = hold();
        ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
        const auto started = std::chrono::steady_clock::now();
        const IoStatus held = c.call(layer(), path);
        const auto waited = std::chrono::steady_clock::now() - started;
        ::CloseHandle(scanner);
        EXPECT_EQ(held.problem, c.heldThroughout) << held.reason;
        EXPECT_FALSE(held.reason.empty()) << "the system's words";
        EXPECT_GE(waited, std::chrono::milliseconds(900)) << "a second of retries";
        EXPECT_EQ(ReadFile(path), SeededBytes(10000, 172)) << "the file as it was";
    }
}

// A file being deleted answers "access denied" until its last handle closes: each call waits
// that out, and then finds the file gone, which is what it is told.
TEST_F(WindowsFileLayerTest, AFileBeingDeletedIsToldAsGoneNotAsDenied) {
    const std::wstring wide = (dir / "state.bin").wstring();
    const auto markDeleted = [&] {
        const HANDLE deleting = ::CreateFileW(
            wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        FILE_DISPOSITION_INFO gone{TRUE};
        EXPECT_TRUE(
            deleting != INVALID_HANDLE_VALUE &&
            ::SetFileInformationByHandle(deleting, FileDispositionInfo, &gone, sizeof gone));
        return deleting;
    };
    {
        const HANDLE deleting = markDeleted();
        const HANDLE other = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool opens = other != INVALID_HANDLE_VALUE;
        if (opens) ::CloseHandle(other);
        ::CloseHandle(deleting);
        if (opens) {
            GTEST_SKIP() << "this system (Wine) still opens a file being deleted, where Windows "
                            "says \"access denied\": a run on Windows checks it";
        }
    }
    for (const NamingCall& c : kNamingCalls) {
        SCOPED_TRACE(c.name);
        WriteFile(path, SeededBytes(10000, 173));
        const HANDLE deleting = markDeleted();
        ASSERT_NE(deleting, INVALID_HANDLE_VALUE);
        const auto [status, afterTheClose] =
            CallWhileHeld(deleting, [&] { return c.call(layer(), path); });
        EXPECT_EQ(status.problem,
                  c.heldThroughout == IoProblem::System ? IoProblem::System : IoProblem::Missing)
            << status.reason;
        EXPECT_TRUE(afterTheClose) << "it waited for the delete";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The system's calls that name files, the nth of them and the ones after it failing `times`
// times with `error`, as a scanner holding a file for a moment makes them fail.
struct Injected {
    int from = 1;
    int times = 0;
    DWORD error = ERROR_SUCCESS;
    int calls = 0, failed = 0;
    bool Fails() {
        ++calls;
        if (calls < from || failed >= times) return false;
        ++failed;
        ::SetLastError(error);
        return true;
    }
};
Injected injected;

HANDLE WINAPI FailingCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
    if (injected.Fails()) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(name, access, share, security, disposition, flags, model);
}

BOOL WINAPI FailingMoveFile(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (injected.Fails()) return FALSE;
    return ::MoveFileExW(from, to, flags);
}

// Puts the failing calls in front of the system's for as long as it lives.
class InjectedFailures {
  public:
    explicit InjectedFailures(Injected how) {
        injected = how;
        windows::Calls() = {FailingCreateFile, FailingMoveFile};
    }
    ~InjectedFailures() { windows::Calls() = {}; }
    InjectedFailures(const InjectedFailures&) = delete;
    InjectedFailures& operator=(const InjectedFailures&) = delete;
};

// Each error a moment's hold gives, at each call that names a file: waited out; given all
// along, told as what it is: a file in use, or one the user may not open.
TEST_F(WindowsFileLayerTest, EachErrorOfAMomentsHoldIsWaitedOutAndThenToldTruly) {
    struct Case {
        DWORD error;
        IoProblem throughout;
    };
    for (const Case& e : {Case{ERROR_SHARING_VIOLATION, IoProblem::InUse},
                          Case{ERROR_LOCK_VIOLATION, IoProblem::InUse},
                          Case{ERROR_ACCESS_DENIED, IoProblem::Denied}}) {
        for (const NamingCall& c : kNamingCalls) {
            SCOPED_TRACE(std::string(c.name) + ", error " + std::to_string(e.error));
            WriteFile(path, SeededBytes(10000, 174));
            std::filesystem::remove(path + ".moved");
            {
                InjectedFailures failing({1, 3, e.error});
                EXPECT_TRUE(c.call(layer(), path).ok()) << "three failures, then the call";
                EXPECT_EQ(injected.failed, 3);
            }
            WriteFile(path, SeededBytes(10000, 174));
            std::filesystem::remove(path + ".moved");
            // All along: each call for the sharing violation, the first for the others.
            if (e.error != ERROR_SHARING_VIOLATION && &c != &kNamingCalls[0]) continue;
            InjectedFailures failing({1, 1 << 30, e.error});
            const IoStatus held = c.call(layer(), path);
            EXPECT_EQ(held.problem,
                      c.heldThroughout == IoProblem::System ? IoProblem::System : e.throughout)
                << held.reason;
            EXPECT_GT(injected.failed, 10) << "retried for its second";
            EXPECT_EQ(ReadFile(path), SeededBytes(10000, 174)) << "the file as it was";
        }
    }
}

// A save in which any one call that names a file fails three times, as a scanner holding
// the state, the journal or the journal's folder for a moment makes it: saved all the same,
// with exactly the bytes of a save without it, and no journal left.
TEST_F(WindowsFileLayerTest, AMomentsHoldOnAnyFileOfASaveChangesNothingOfIt) {
    const Bytes state = ZsnesStateAround(SeededBytes(131072, 175), 176);
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    model.SetChecked(Check::Energy, true);
    const std::string journals = (dir / "journals").string();
    const auto save = [&] {
        WriteFile(path, state);
        const save::Result loaded = save::LoadStateFile(path, {layer(), ".", false, journals});
        EXPECT_EQ(loaded.outcome(), save::Outcome::Loaded);
        const save::Basis basis{path, results::FieldBytesOf(loaded)};
        return save::SaveStateFile(path, model, basis, {layer(), ".", false, journals});
    };
    int calls = 0;
    {
        InjectedFailures counting({1, 0, ERROR_SUCCESS});
        ASSERT_EQ(save().outcome(), save::Outcome::Saved);
        calls = injected.calls;
    }
    const Bytes saved = ReadFile(path);
    ASSERT_GT(calls, 3);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls));
        InjectedFailures failing({n, 3, ERROR_SHARING_VIOLATION});
        EXPECT_EQ(save().outcome(), save::Outcome::Saved);
        EXPECT_EQ(injected.failed, 3);
        EXPECT_EQ(ReadFile(path), saved);
        for (const auto& entry : std::filesystem::directory_iterator(journals))
            EXPECT_EQ(entry.path().filename(), "history") << "no journal left";
    }
}

}  // namespace
}  // namespace kelvane
