// The system's file layer itself. This program is linked with --wrap=fdatasync, so that a
// test sees each sync the layer asks for and can make one fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <zlib.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Crash.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Save.h"

// Writes that stop half-way, as a disk may make them, and the order of the calls that make
// a rewrite durable.
extern "C" ssize_t __real_pwrite(int, const void*, size_t, off_t);
namespace {
bool shortWrites = false;
// "fsync file", "fsync folder", "rename", and for the state itself "fdatasync state" and
// "write state".
std::vector<std::string> durability;
std::vector<std::string> syncedFolders;  // the paths of the folders fsync was asked for
void Note(int fd, const char* what) {
    struct stat info {};
    const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    char link[64], target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const bool named = readlink(link, target, sizeof target - 1) > 0;
    const bool state = named && std::string(target).find("/game.zst") != std::string::npos;
    durability.push_back(std::string(what) + (folder ? " folder" : state ? " state" : " file"));
    if (folder && named) syncedFolders.push_back(target);
}
}  // namespace

extern "C" int __real_fdatasync(int fd);
extern "C" int __real_fsync(int fd);

namespace {
int syncCalls = 0;
int failSyncCall = 0;  // the 1-based sync that fails with EIO; 0: none
int fsyncCalls = 0;    // the journal's: its file and its folder
int failFsyncCall = 0;
}  // namespace

extern "C" int __real_rename(const char* from, const char* to);
namespace {
bool failRename = false;
// A file system that cannot exchange two names (FAT, exFAT, many FUSE and network ones):
// renameat2 with RENAME_EXCHANGE fails as the kernel makes it fail there.
bool exchangeUnsupported = false;
// The emulator, holding the old file open on this descriptor, writes it right after a plain
// rename gave its name to the new file (-1: it does not).
int writeAfterRenameInto = -1;
// Another process's start-up sweep, coming upon a journal in the making in the moment before
// it takes its name.
bool sweepAtRename = false;
}  // namespace
extern "C" int __wrap_rename(const char* from, const char* to) {
    if (failRename) {
        errno = EIO;
        return -1;
    }
    if (sweepAtRename && std::string(from).find(".partial-") != std::string::npos) {
        sweepAtRename = false;
        (void)kelvane::SystemFiles().RemoveUnheld(from);
    }
    const int result = __real_rename(from, to);
    if (result == 0 && writeAfterRenameInto >= 0) {
        const char byte = 0x5A;
        if (::pwrite(writeAfterRenameInto, &byte, 1, 0) != 1) std::abort();
        writeAfterRenameInto = -1;
    }
    return result;
}

extern "C" int __real_renameat2(int, const char*, int, const char*, unsigned);
namespace {
// The emulator writes the old file in the moment after the names were exchanged, and the
// exchange back then fails.
bool writeAfterExchange = false;
}  // namespace
extern "C" int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to,
                                unsigned flags) {
    if (failRename) {
        errno = EIO;
        return -1;
    }
    if (exchangeUnsupported && (flags & RENAME_EXCHANGE) != 0) {
        errno = EINVAL;
        return -1;
    }
    durability.push_back("rename");
    const int result = __real_renameat2(fromDir, from, toDir, to, flags);
    if (writeAfterExchange && result == 0) {
        writeAfterExchange = false;
        std::ofstream(from, std::ios::binary | std::ios::app).put('\0');  // the old file, now
        failRename = true;
    }
    return result;
}

// zlib failing to start, as under memory pressure.
extern "C" int __real_deflateInit2_(z_streamp, int, int, int, int, int, const char*, int);
namespace {
bool failDeflate = false;
// zlib giving a stream that does not unpack to what it was given (a fault of memory, say): a
// byte of its output flipped once it ends.
bool damageDeflate = false;
}  // namespace
extern "C" int __real_deflate(z_streamp stream, int flush);
extern "C" int __wrap_deflate(z_streamp stream, int flush) {
    const int status = __real_deflate(stream, flush);
    if (damageDeflate && status == Z_STREAM_END && stream->total_out > 40) {
        stream->next_out[-20] ^= 0x01;  // within the deflate data, before gzip's trailer
        damageDeflate = false;
    }
    return status;
}
extern "C" int __wrap_deflateInit2_(z_streamp stream, int level, int method, int bits, int memory,
                                    int strategy, const char* version, int size) {
    if (failDeflate) return Z_MEM_ERROR;
    return __real_deflateInit2_(stream, level, method, bits, memory, strategy, version, size);
}

// An extended attribute that cannot be copied to a rewrite's new file (a file system that
// takes fewer, a full disk).
extern "C" int __real_fsetxattr(int, const char*, const void*, size_t, int);
namespace {
bool failSetAttribute = false;
}
extern "C" int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size,
                                int flags) {
    if (failSetAttribute) {
        errno = ENOSPC;
        return -1;
    }
    return __real_fsetxattr(fd, name, value, size, flags);
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    Note(fd, "write");
    return __real_pwrite(fd, bytes, shortWrites && count > 1 ? count / 2 : count, offset);
}

extern "C" int __wrap_fsync(int fd) {
    Note(fd, "fsync");
    if (++fsyncCalls == failFsyncCall) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_fdatasync(int fd) {
    Note(fd, "fdatasync");
    if (++syncCalls == failSyncCall) {
        errno = EIO;
        return -1;
    }
    return __real_fdatasync(fd);
}

// Another process's start-up sweep, coming upon a journal in the making in the moment after
// it was created and before its writer locked it.
extern "C" int __real_flock(int fd, int operation);
namespace {
enum class Sweep { None, RemovesIt, HoldsItAtTheLock };
Sweep sweep = Sweep::None;
}  // namespace
// Whether each unlink of a file whose name holds this part found the file still locked by
// its remover: an unlocked moment before the removal lets a writer take the file up.
extern "C" int __real_unlink(const char* path);
namespace {
std::string lockedAtUnlink;
int unlockedUnlinks = 0;
}  // namespace
extern "C" int __wrap_unlink(const char* path) {
    if (!lockedAtUnlink.empty() && std::string(path).find(lockedAtUnlink) != std::string::npos) {
        const int probe = open(path, O_RDONLY | O_CLOEXEC);
        if (probe >= 0) {
            if (__real_flock(probe, LOCK_EX | LOCK_NB) == 0) ++unlockedUnlinks;
            close(probe);
        }
    }
    return __real_unlink(path);
}

// A writer whose new file takes this name in the moment a sweep has locked the file that had
// it ("": none).
namespace {
std::string takeNameAtLock;
}  // namespace
extern "C" int __wrap_flock(int fd, int operation) {
    char link[64], target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (!takeNameAtLock.empty() && readlink(link, target, sizeof target - 1) > 0 &&
        takeNameAtLock == target) {
        const int result = __real_flock(fd, operation);
        const std::string fresh = takeNameAtLock + ".fresh";
        std::ofstream(fresh, std::ios::binary) << "the writer's";
        if (std::rename(fresh.c_str(), takeNameAtLock.c_str()) != 0) std::abort();
        takeNameAtLock.clear();
        return result;
    }
    if (sweep == Sweep::None || readlink(link, target, sizeof target - 1) <= 0 ||
        std::string(target).find(".partial-") == std::string::npos) {
        return __real_flock(fd, operation);
    }
    const Sweep now = sweep;
    sweep = Sweep::None;  // once; and the sweep's own lock below is a plain one
    if (now == Sweep::RemovesIt) {
        (void)kelvane::SystemFiles().RemoveUnheld(target);
        return __real_flock(fd, operation);
    }
    // The sweep has it locked when its writer tries, then removes it.
    const int other = open(target, O_RDONLY | O_CLOEXEC);
    (void)__real_flock(other, LOCK_EX | LOCK_NB);
    const int result = __real_flock(fd, operation);
    const int error = errno;
    unlink(target);
    close(other);
    errno = error;
    return result;
}

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

class PosixFileLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        syncCalls = 0;
        failSyncCall = 0;
        fsyncCalls = 0;
        failFsyncCall = 0;
        failRename = false;
        failDeflate = false;
        damageDeflate = false;
        shortWrites = false;
        sweep = Sweep::None;
        writeAfterExchange = false;
        exchangeUnsupported = false;
        writeAfterRenameInto = -1;
        sweepAtRename = false;
        takeNameAtLock.clear();
        failSetAttribute = false;
        durability.clear();
        syncedFolders.clear();
        WriteFile(path, before);
    }

    std::unique_ptr<OpenFile> Open(OpenMode mode = OpenMode::Read) {
        Expected<std::unique_ptr<OpenFile>> file = SystemFiles().Open(path, mode);
        EXPECT_TRUE(file);
        return file ? std::move(*file) : nullptr;
    }

    EditorModel Model() const {
        EditorModel model;
        model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
        model.SetChecked(Check::Regions, true);
        return model;
    }

    TempDir dir;
    std::string path = (dir / "game.zst").string();
    Bytes before = SeededState(kStateSize, 31);
};

TEST_F(PosixFileLayerTest, ASaveSyncsTheFileToDisk) {
    const auto loaded = save::LoadStateFile(path);
    ASSERT_EQ(save::SaveStateFile(path, Model(), save::Basis{path, FieldBytesOf(loaded)}).outcome(),
              Outcome::Saved);
    // The journal (its file, then its folder) is durable before the state's first write; the
    // state is flushed after its last write; the journal's removal is made durable after.
    const auto at = [](const std::string& what, bool last = false) {
        const auto found = last ? std::find(durability.rbegin(), durability.rend(), what).base() - 1
                                : std::find(durability.begin(), durability.end(), what);
        return found - durability.begin();
    };
    const auto firstWrite = at("write state"), lastWrite = at("write state", true);
    ASSERT_LT(firstWrite, static_cast<long>(durability.size()));
    EXPECT_LT(at("fsync file"), firstWrite);
    EXPECT_LT(at("fsync folder"), firstWrite);
    EXPECT_GT(at("fdatasync state", true), lastWrite);
    EXPECT_GT(at("fsync folder", true), at("fdatasync state", true));
}

// The folders made for the journals are on disk once they are made: the entry of each new one
// is flushed in its parent, so that a power cut cannot take the journal folder away while the
// state keeps the bytes written under its journal.
TEST_F(PosixFileLayerTest, MadeFoldersAreDurableInTheirParents) {
    const std::string root = std::filesystem::canonical(dir.path()).string();
    ASSERT_TRUE(SystemFiles().MakeFolder(root + "/state/kelvane-sse").ok());
    EXPECT_EQ(syncedFolders, (std::vector<std::string>{root, root + "/state"}));
    syncedFolders.clear();
    ASSERT_TRUE(SystemFiles().MakeFolder(root + "/state/kelvane-sse").ok());
    EXPECT_TRUE(syncedFolders.empty()) << "nothing new, nothing to flush";
}

// A journal that cannot be made durable is no journal: the save writes nothing.
TEST_F(PosixFileLayerTest, AJournalThatCannotBeSyncedStopsTheSave) {
    const auto loaded = save::LoadStateFile(path);
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing == 1 ? "the journal" : "its folder");
        fsyncCalls = 0;
        failFsyncCall = failing;
        const auto result =
            save::SaveStateFile(path, Model(), save::Basis{path, FieldBytesOf(loaded)});
        EXPECT_EQ(result.outcome(), Outcome::JournalFailed);
        EXPECT_EQ(FailureOf(result).reason, "Input/output error");
        EXPECT_EQ(syncCalls, 0) << "no write, so nothing to flush";
        EXPECT_EQ(ReadFile(path), before);
    }
}

// A journal taken for a dead writer's by another process's sweep, before its writer could
// lock it, is made again under another name: the save goes on.
TEST_F(PosixFileLayerTest, AJournalSweptAwayWhileItIsMadeIsMadeAgain) {
    const auto loaded = save::LoadStateFile(path);
    for (Sweep how : {Sweep::RemovesIt, Sweep::HoldsItAtTheLock}) {
        SCOPED_TRACE(how == Sweep::RemovesIt ? "removed before the lock" : "held at the lock");
        WriteFile(path, before);
        sweep = how;
        const auto result =
            save::SaveStateFile(path, Model(), save::Basis{path, FieldBytesOf(loaded)});
        EXPECT_EQ(sweep, Sweep::None) << "the sweep came";
        EXPECT_EQ(result.outcome(), Outcome::Saved);
        EXPECT_NE(ReadFile(path), before);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(DefaultJournalFolder()))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

// A sync that fails is a save that failed: the bytes are put back (and synced), not "Saved".
TEST_F(PosixFileLayerTest, AFailingSyncFailsTheSaveAndPutsTheBytesBack) {
    const auto loaded = save::LoadStateFile(path);
    failSyncCall = 1;
    const auto result = save::SaveStateFile(path, Model(), save::Basis{path, FieldBytesOf(loaded)});
    EXPECT_EQ(result.outcome(), Outcome::WriteFailed);
    EXPECT_EQ(FailureOf(result).reason, "Input/output error");
    EXPECT_TRUE(result.As<save::NotWritten>().restored);
    EXPECT_EQ(syncCalls, 2);
    EXPECT_EQ(ReadFile(path), before);
}

// A file that shrinks after the open ends a read with a reason instead of a loop.
TEST_F(PosixFileLayerTest, AReadPastTheEndOfAShrunkenFileFails) {
    before.resize(6000);
    WriteFile(path, before);
    auto file = Open();
    ASSERT_EQ(truncate(path.c_str(), 100), 0);
    std::array<std::uint8_t, 16> bytes{};
    const IoStatus status = file->ReadAt(5000, bytes);
    EXPECT_EQ(status.problem, IoProblem::EndOfFile);
}

// After Close the handle no longer owns its descriptor number, which the system may give to
// an unrelated file at once.
TEST_F(PosixFileLayerTest, AClosedHandleLeavesItsDescriptorNumberAlone) {
    auto file = Open();
    ASSERT_TRUE(file->Close().ok());
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    file.reset();
    EXPECT_NE(::fcntl(other, F_GETFD), -1) << "the other file's descriptor was closed";
    ::close(other);
}

TEST_F(PosixFileLayerTest, StatusSaysWhenTheFileLostItsName) {
    auto file = Open(OpenMode::ReadWrite);
    const Expected<FileStatus> status = file->Status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, kStateSize);
    EXPECT_EQ(status->links, 1u);
    ASSERT_EQ(unlink(path.c_str()), 0);
    const Expected<FileStatus> after = file->Status();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->links, 0u);
}

// A compressed snapshot is written anew: a rename that fails leaves the old file, and no
// new one beside it.
TEST_F(PosixFileLayerTest, AReplacementThatCannotBeRenamedLeavesNothingBehind) {
    const std::string snapshot = (dir / "game.000").string();
    const Bytes before = MakeSnapshot(SeededBytes(131072, 3));
    WriteFile(snapshot, before);
    const auto loaded = save::LoadStateFile(snapshot);
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    failRename = true;
    const auto result =
        save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)});
    EXPECT_EQ(result.outcome(), Outcome::NotRewritten) << "nothing was written into the old file";
    EXPECT_EQ(FailureOf(result).reason, "Input/output error");
    EXPECT_EQ(ReadFile(snapshot), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game.000", "game.zst"}));
}

// A compression that fails, or whose stream would not give back the planned bytes, is never
// written: the old file stays, byte for byte, and the message says that nothing was written.
TEST_F(PosixFileLayerTest, ACompressionThatFailsWritesNothing) {
    const std::string snapshot = (dir / "game.000").string();
    const Bytes before = MakeSnapshot(SeededBytes(131072, 4));
    for (const auto& [fault, how] : {std::pair{&failDeflate, Compression::CouldNotStart},
                                     std::pair{&damageDeflate, Compression::Mismatch}}) {
        SCOPED_TRACE(static_cast<int>(how));
        WriteFile(snapshot, before);
        const auto loaded = save::LoadStateFile(snapshot);
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        *fault = true;
        const auto result =
            save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)});
        if (fault == &damageDeflate) {
            EXPECT_FALSE(damageDeflate) << "zlib was asked";
        }
        *fault = false;
        EXPECT_EQ(result.outcome(), Outcome::NotCompressed);
        EXPECT_EQ(result.As<CodecFailure>().how, how);
        EXPECT_EQ(ReadFile(snapshot), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  2)
            << "no new file beside it";
    }
}

// A write the system makes in parts goes on after what it wrote, not at the start again.
TEST_F(PosixFileLayerTest, AWriteInPartsEndsWhereItShould) {
    auto file = Open(OpenMode::ReadWrite);
    const Bytes bytes = SeededBytes(64, 9);
    shortWrites = true;
    ASSERT_TRUE(file->WriteAt(1000, bytes).ok());
    shortWrites = false;
    Bytes want = before;
    std::copy(bytes.begin(), bytes.end(), want.begin() + 1000);
    EXPECT_EQ(ReadFile(path), want);
}

// The emulator wrote the old snapshot right after the new one took its name, and the names
// cannot be exchanged back: its write is lost with the old file, and the save says so.
TEST_F(PosixFileLayerTest, AWriteLostWhenTheNamesCannotBeSwappedBackIsUncertain) {
    const std::string snapshot = (dir / "game.000").string();
    WriteFile(snapshot, MakeSnapshot(SeededBytes(131072, 6)));
    const auto loaded = save::LoadStateFile(snapshot);
    writeAfterExchange = true;
    const auto result =
        save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)});
    failRename = false;
    EXPECT_EQ(result.outcome(), Outcome::OverwroteChange);
    EXPECT_EQ(TextsOf(save::LoadStateFile(snapshot))[0], "300") << "the new file has the name";
}

// A journal keeps its lock until it has its name: a sweep in the moment before leaves it.
TEST_F(PosixFileLayerTest, AJournalAboutToTakeItsNameIsNotSweptAway) {
    const auto loaded = save::LoadStateFile(path);
    sweepAtRename = true;
    const auto result = save::SaveStateFile(path, Model(), save::Basis{path, FieldBytesOf(loaded)});
    EXPECT_FALSE(sweepAtRename) << "the sweep came";
    EXPECT_EQ(result.outcome(), Outcome::Saved);
}

// A sweep removes only the file it holds locked: a file that took the name meanwhile (a
// writer's new one) stays, and so does the sweep's lock until the removal is done.
TEST_F(PosixFileLayerTest, RemovingAnUnheldFileLeavesOneThatTookItsName) {
    const std::string left = (dir / "journal-1.partial-2").string();
    WriteFile(left, {1, 2, 3});
    takeNameAtLock = left;
    EXPECT_EQ(SystemFiles().RemoveUnheld(left).problem, IoProblem::Missing);
    EXPECT_TRUE(takeNameAtLock.empty()) << "the writer came";
    const Bytes kept = ReadFile(left);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the writer's");
    lockedAtUnlink = ".partial-";
    unlockedUnlinks = 0;
    EXPECT_TRUE(SystemFiles().RemoveUnheld(left)) << "unheld, it goes";
    lockedAtUnlink.clear();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(unlockedUnlinks, 0) << "removed while it was not locked";
}

// A file's identity is its device and its number there: two disks number their files alike.
TEST_F(PosixFileLayerTest, AnIdentityIsTheDeviceAndTheNumber) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const Expected<FileStatus> named = SystemFiles().Identify(path);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->id.volume, static_cast<std::uint64_t>(info.st_dev));
    EXPECT_EQ(named->id.object, static_cast<std::uint64_t>(info.st_ino));
    const std::unique_ptr<OpenFile> file = Open();
    ASSERT_TRUE(file);
    const Expected<FileStatus> opened = file->Opened();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, named->id);
}

// Where names cannot be exchanged, a rewrite renames its new file over the old one and then
// checks the old file: the save is whole, leaves nothing beside the state, and a write of the
// emulator into the old file after the rename (lost with it) makes the save uncertain.
TEST_F(PosixFileLayerTest, WhereNamesCannotBeExchangedARewriteRenamesAndChecks) {
    const std::string snapshot = (dir / "game.000").string();
    for (const bool emulatorWrites : {false, true}) {
        SCOPED_TRACE(emulatorWrites ? "the emulator writes after the rename" : "alone");
        WriteFile(snapshot, MakeSnapshot(SeededBytes(131072, 8)));
        const Identity old = IdentityOf(snapshot);
        const auto loaded = save::LoadStateFile(snapshot);
        const int held = ::open(snapshot.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        exchangeUnsupported = true;
        if (emulatorWrites) writeAfterRenameInto = held;
        const auto result =
            save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)});
        exchangeUnsupported = false;
        writeAfterRenameInto = -1;
        ::close(held);
        EXPECT_EQ(result.outcome(), emulatorWrites ? Outcome::OverwroteChange : Outcome::Saved);
        EXPECT_FALSE(IdentityOf(snapshot) == old) << "a new file took the name";
        EXPECT_EQ(TextsOf(save::LoadStateFile(snapshot))[0], "300");
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"game.000", "game.zst"}))
            << "nothing beside the states";
    }
}

// A rewrite whose new file cannot get the old one's extended attributes (an ACL among them)
// would leave the snapshot with fewer rights or marks than it had: it is refused, and nothing
// of it is left.
TEST_F(PosixFileLayerTest, ARewriteThatCannotCopyAnAttributeIsRefused) {
    const std::string snapshot = (dir / "game.000").string();
    const Bytes original = MakeSnapshot(SeededBytes(131072, 7));
    WriteFile(snapshot, original);
    if (setxattr(snapshot.c_str(), "user.kelvane.note", "slot 0", 6, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    const auto loaded = save::LoadStateFile(snapshot);
    failSetAttribute = true;
    const auto result =
        save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)});
    failSetAttribute = false;
    EXPECT_EQ(result.outcome(), Outcome::NotRewritten);
    EXPECT_EQ(FailureOf(result).reason, "No space left on device");
    EXPECT_EQ(ReadFile(snapshot), original);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 2u) << "the state and the snapshot, no new file left";
}

// The new file of a rewrite is on disk before it takes the name, and the folder after.
TEST_F(PosixFileLayerTest, ARewriteIsDurableBeforeAndAfterItsRename) {
    const std::string snapshot = (dir / "game.000").string();
    WriteFile(snapshot, MakeSnapshot(SeededBytes(131072, 5)));
    const auto loaded = save::LoadStateFile(snapshot);
    durability.clear();
    ASSERT_EQ(save::SaveStateFile(snapshot, Model(), save::Basis{snapshot, FieldBytesOf(loaded)})
                  .outcome(),
              Outcome::Saved);
    std::vector<std::string> syncs;  // the writes of the new file aside
    std::copy_if(durability.begin(), durability.end(), std::back_inserter(syncs),
                 [](const std::string& what) { return what.rfind("write", 0) != 0; });
    EXPECT_EQ(syncs, (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
}

}  // namespace
}  // namespace kelvane
