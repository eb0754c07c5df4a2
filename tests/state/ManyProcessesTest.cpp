// One file, many processes: a save in progress beside a second load or save, journals found
// from anywhere and never played back onto a newer save, and rewrites of compressed
// snapshots that never lose what another program wrote.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <future>
#include <thread>

#include "Crash.h"
#include "FaultyFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Journal.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;
using save::Recovery;

// A gate a save waits at: opened once, from another thread.
class Gate {
  public:
    void Open() {
        if (!opened_) {
            opened_ = true;
            promise_.set_value();
        }
    }
    void Wait() { future_.wait(); }

  private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
    bool opened_ = false;
};

class ManyProcessesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(path, before);
        basis = Loaded(path);
        model.texts = {"301", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
        for (Check check : {Check::Tanks, Check::Misc, Check::Energy, Check::Regions})
            model.SetChecked(check, true);
        model.statue = StatueChoice::HaveAccess;
    }

    save::Basis Loaded(const std::string& file) {
        const auto result = save::LoadStateFile(file, context);
        EXPECT_EQ(result.outcome(), Outcome::Loaded);
        return {file, FieldBytesOf(result)};
    }

    save::Context With(FileLayer& files, std::chrono::milliseconds patience = {}) const {
        save::Context c{files, ".", false, context.journalFolder};
        c.lockPatience = patience;
        return c;
    }

    // What the file holds after the whole save: made on a copy, so that the state stays.
    Bytes SavedBytes() {
        const std::string copy = (dir / "copy.zst").string();
        WriteFile(copy, before);
        EXPECT_EQ(save::SaveStateFile(copy, model, save::Basis{copy, basis.fieldBytes}, context)
                      .outcome(),
                  Outcome::Saved);
        const Bytes saved = ReadFile(copy);
        std::filesystem::remove(copy);
        return saved;
    }

    // How many writes the save makes into the state.
    int WritesOfTheSave() {
        const std::string copy = (dir / "count.zst").string();
        WriteFile(copy, before);
        FaultyFileLayer probe;
        EXPECT_EQ(save::SaveStateFile(copy, model, save::Basis{copy, basis.fieldBytes}, With(probe))
                      .outcome(),
                  Outcome::Saved);
        std::filesystem::remove(copy);
        return probe.Count(Call::WriteAt);
    }

    // The leftovers of rewrites in the test's folder.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const std::string& name : Names(dir.path()))
            if (name.rfind(".kelvane-sse-", 0) == 0) names.push_back(name);
        return names;
    }

    void SaveAndDieAfterWrite(const std::string& file, int n, const char* cwd = nullptr) {
        ASSERT_TRUE(
            fixtures::SaveAndDieAfterWrite(file, model, basis, context.journalFolder, n, cwd))
            << "the child did not die";
    }

    TempDir dir;
    std::string path = (dir / "game.zst").string();
    save::Context context{SystemFiles(), ".", false, (dir / "state" / "kelvane-sse").string()};
    Bytes before = SeededState(kStateSize, 71);
    save::Basis basis;
    EditorModel model;
};

// A save stopped after its first write, in another thread, holds the lock; what it has
// written and its journal are live.
class LiveSave {
  public:
    LiveSave(const std::string& path, const EditorModel& model, const save::Basis& basis,
             const save::Context& context) {
        files_.afterWrite = [this](int written) {
            if (written == 1) {
                started_.Open();
                go_.Wait();
            }
        };
        thread_ = std::thread([=, this, folder = context.journalFolder] {
            result_ = save::SaveStateFile(path, model, basis, {files_, ".", false, folder});
            started_.Open();  // should it never have written
        });
        started_.Wait();
    }
    ~LiveSave() { (void)Finish(); }
    save::Result Finish() {
        go_.Open();
        if (thread_.joinable()) thread_.join();
        return result_;
    }

  private:
    FaultyFileLayer files_;
    Gate started_, go_;
    std::thread thread_;
    save::Result result_;
};

TEST_F(ManyProcessesTest, ALoadBesideALiveSaveLeavesItAloneAndSaysTheFileIsBusy) {
    const Bytes saved = SavedBytes();
    LiveSave live(path, model, basis, context);
    ASSERT_EQ(Names(context.journalFolder).size(), 1u) << "the live save's journal";
    const Bytes halfWritten = ReadFile(path);
    ASSERT_NE(halfWritten, before);

    FaultyFileLayer files;
    const auto loaded = save::LoadStateFile(path, With(files));
    EXPECT_EQ(loaded.outcome(), Outcome::Busy);
    EXPECT_EQ(loaded.recovery, Recovery::None);
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
    const auto second = save::SaveStateFile(path, model, basis, With(files));
    EXPECT_EQ(second.outcome(), Outcome::Busy);
    EXPECT_EQ(ReadFile(path), halfWritten) << "nothing undone, nothing written";
    EXPECT_EQ(Names(context.journalFolder).size(), 1u);

    EXPECT_EQ(live.Finish().outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_TRUE(Names(context.journalFolder).empty());
}

// A load that finds the file busy waits for the save to end, then reads what it saved.
TEST_F(ManyProcessesTest, ALoadWaitsForALiveSaveToEnd) {
    LiveSave live(path, model, basis, context);
    FaultyFileLayer files;
    int pauses = 0;
    files.onPause = [&] {
        ++pauses;
        (void)live.Finish();  // the save ends: the lock is free
    };
    const auto loaded = save::LoadStateFile(path, With(files, std::chrono::hours(1)));
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(loaded.recovery, Recovery::None);
    EXPECT_EQ(TextsOf(loaded)[0], "301");
}

// The terminal tool holds the lock from its load to its save: a save of another editor
// cannot come in between.
TEST_F(ManyProcessesTest, AHeldFileIsBusyForOthersButNotForItsHolder) {
    save::Hold hold;
    ASSERT_EQ(save::HoldStateFile(path, hold, context).outcome(), Outcome::Held);
    FaultyFileLayer other;
    EXPECT_EQ(save::SaveStateFile(path, model, basis, With(other)).outcome(), Outcome::Busy);
    EXPECT_EQ(ReadFile(path), before);
    save::Context holder = context;
    holder.hold = &hold;
    holder.lockPatience = {};
    EXPECT_EQ(save::LoadStateFile(path, holder).outcome(), Outcome::Loaded);
    EXPECT_EQ(save::SaveStateFile(path, model, basis, holder).outcome(), Outcome::Saved);
    hold = save::Hold();
    EXPECT_EQ(save::LoadStateFile(path, With(other)).outcome(), Outcome::Loaded);
}

// A lock is the lock of one file. When another file takes the name while the lock is
// awaited, the load opens the name again and reads the new file.
TEST_F(ManyProcessesTest, ALockAwaitedWhileTheNameMovesOnFollowsTheName) {
    if (!SystemReplacesOpenFiles())
        GTEST_SKIP() << "here no file takes the name of an open one (Wine), as this test's "
                        "other program does";
    auto hold = std::make_unique<save::Hold>();
    ASSERT_EQ(save::HoldStateFile(path, *hold, context).outcome(), Outcome::Held);
    Bytes newer = before;
    newer[5593] = 42;
    newer[5594] = 0;
    FaultyFileLayer files;
    files.onPause = [&] {
        WriteFile(dir / "newer.tmp", newer);
        std::filesystem::rename(dir / "newer.tmp", path);
        hold.reset();
    };
    const auto loaded = save::LoadStateFile(path, With(files, std::chrono::hours(1)));
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(TextsOf(loaded)[0], "42");
    EXPECT_EQ(files.Count(Call::Open), 2);
}

// Where a save of the journal's file died, as the next start finds it.
struct SweepCase {
    const char* name;
    bool relativeFromElsewhere;  // the save ran in the state's folder, with a bare name
    bool folderAway;             // the state's folder is not there (a disk unplugged)
    bool otherVolume;            // the disk came back under another device number
    bool fileGone;               // the state was deleted
    bool otherFile;              // the state was renamed, and another file has its name now
    bool monthAgo;               // the save died longer ago than a journal is kept unseen
    bool kept;                   // the journal stays
    const char* undoneAt;        // where the next open undoes it: the state, or its new name
};

class SweepTest : public ManyProcessesTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, RemovesOnlyJournalsShownToBeObsolete) {
    const SweepCase& c = GetParam();
    const std::string folder = (dir / "zsnes").string();
    std::filesystem::create_directory(folder);
    const std::string state = folder + "/game.zst";
    WriteFile(state, before);
    basis = save::Basis{c.relativeFromElsewhere ? "game.zst" : state, basis.fieldBytes};
    SaveAndDieAfterWrite(c.relativeFromElsewhere ? "game.zst" : state, 3,
                         c.relativeFromElsewhere ? folder.c_str() : nullptr);
    const auto journals = Names(context.journalFolder);
    ASSERT_EQ(journals.size(), 1u);
    const std::string journalPath = context.journalFolder + "/" + journals[0];
    auto record = DecodeJournal(ReadFile(journalPath));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, SystemFiles().Resolve(state)) << "the path, from the root";

    const Bytes torn = ReadFile(state);
    if (c.otherVolume) ++record->file.volume;
    if (c.monthAgo) record->started -= kKeepUnseen;
    WriteFile(journalPath, EncodeJournal(*record));
    if (c.folderAway) std::filesystem::rename(folder, dir / "away");
    if (c.fileGone) std::filesystem::remove(state);
    const std::string moved = folder + "/moved.zst";
    if (c.otherFile) {
        std::filesystem::rename(state, moved);
        WriteFile(state, torn);
    }
    save::RemoveOrphanJournals(context);  // the start of a program, from this folder
    EXPECT_EQ(Names(context.journalFolder).size(), c.kept ? 1u : 0u);

    if (c.folderAway) std::filesystem::rename(dir / "away", folder);
    if (c.otherFile) {
        const auto loaded = save::LoadStateFile(state, context);
        EXPECT_EQ(loaded.recovery, Recovery::None) << "another file: not its journal";
        EXPECT_EQ(ReadFile(state), torn);
    }
    if (c.undoneAt) {
        const std::string undone = folder + "/" + c.undoneAt;
        const auto loaded = save::LoadStateFile(undone, context);
        EXPECT_EQ(loaded.recovery, Recovery::Undone);
        EXPECT_EQ(ReadFile(undone), before);
        EXPECT_EQ(loaded.recoveredAs, undone == state ? "" : SystemFiles().Resolve(state))
            << "an undo through another name says which name the save was made through";
        EXPECT_TRUE(Names(context.journalFolder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepTest,
    ::testing::Values(
        SweepCase{"RelativePathStartedElsewhere", true, false, false, false, false, false, true,
                  "game.zst"},
        SweepCase{"FolderAway", false, true, false, false, false, false, true, "game.zst"},
        SweepCase{"FolderAwayForAMonth", false, true, false, false, false, true, true,
                  "game.zst"},  // a disk that is away keeps its journals
        SweepCase{"OtherDeviceNumber", false, false, true, false, false, false, true, "game.zst"},
        SweepCase{"FileGone", false, false, false, true, false, false, true, nullptr},
        SweepCase{"FileGoneForAMonth", false, false, false, true, false, true, false, nullptr},
        SweepCase{"RenamedAndNameHoldsAnotherFile", false, false, false, false, true, false, true,
                  "moved.zst"},
        SweepCase{"RenamedForAMonth", false, false, false, false, true, true, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal in the making is removed by the sweep only once its writer is gone.
TEST_F(ManyProcessesTest, TheSweepLeavesAJournalInTheMakingAlone) {
    std::filesystem::create_directories(context.journalFolder);
    const std::string live = context.journalFolder + "/journal-0123456789abcdef.partial-AbCdEf";
    const std::string dead = context.journalFolder + "/journal-fedcba9876543210.partial-XyZxYz";
    WriteFile(live, {1, 2, 3});
    WriteFile(dead, {1, 2, 3});
    // Held as its writer holds it: with the layer's lock.
    Expected<std::unique_ptr<OpenFile>> writer = SystemFiles().Open(live, OpenMode::Read);
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->Lock().ok());
    save::RemoveOrphanJournals(context);
    EXPECT_EQ(Names(context.journalFolder),
              std::vector<std::string>{"journal-0123456789abcdef.partial-AbCdEf"});
}

// A save that died after its last write; then the emulator saved the slot again, with the
// same values and other changes. Its journal must not undo that newer save.
TEST_F(ManyProcessesTest, AJournalNeverUndoesANewerSave) {
    const Bytes saved = SavedBytes();
    SaveAndDieAfterWrite(path, WritesOfTheSave());  // every write done, the journal still there
    ASSERT_EQ(ReadFile(path), saved);
    Bytes newer = saved;
    for (std::size_t i = 40000; i < 40102; ++i) newer[i] ^= 0x5A;  // the emulator's own bytes
    WriteFile(path, newer);
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::minutes(10));

    const auto loaded = save::LoadStateFile(path, context);
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.recovery, Recovery::Stale);
    EXPECT_EQ(ReadFile(path), newer);
    EXPECT_TRUE(Names(context.journalFolder).empty());
}

TEST_F(ManyProcessesTest, AJournalIsNotPlayedBackOntoAFileOfAnotherLength) {
    SaveAndDieAfterWrite(path, 4);
    Bytes longer = ReadFile(path);
    longer.push_back(0);
    WriteFile(path, longer);
    EXPECT_EQ(save::LoadStateFile(path, context).recovery, Recovery::Stale);
    EXPECT_EQ(ReadFile(path), longer);
}

// The undo of a load writes through a second handle: it must lead to the file the journal
// was found for. A slot replaced in between keeps what it holds, and the journal stays.
TEST_F(ManyProcessesTest, AnUndoWritesOnlyIntoTheFileItsJournalWasFoundFor) {
    if (!SystemReplacesOpenFiles())
        GTEST_SKIP() << "here no file takes the name of an open one (Wine), as this test's "
                        "other program does";
    SaveAndDieAfterWrite(path, 4);
    const Bytes torn = ReadFile(path);
    FaultyFileLayer files;
    files.beforeOpen = [&](OpenMode mode) {
        if (mode != OpenMode::ReadWrite) return;
        WriteFile(dir / "slot.tmp", torn);
        std::filesystem::rename(dir / "slot.tmp", path);
    };
    const auto loaded = save::LoadStateFile(path, With(files));
    EXPECT_EQ(loaded.outcome(), Outcome::RecoveryFailed);
    EXPECT_EQ(FailureOf(loaded).problem, IoProblem::FileReplaced);
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
    EXPECT_EQ(ReadFile(path), torn);
    EXPECT_EQ(Names(context.journalFolder).size(), 1u);
}

// A FIFO in the journal folder, at a journal's name or any other, never blocks a start, a
// load or a save.
TEST_F(ManyProcessesTest, AFifoInTheJournalFolderBlocksNothing) {
    std::filesystem::create_directories(context.journalFolder);
    const Journal journal(SystemFiles(), context.journalFolder);
    if (const auto cannot = MakeFifo(journal.PathFor(SystemFiles().Resolve(path))))
        GTEST_SKIP() << *cannot;
    ASSERT_FALSE(
        MakeFifo(std::filesystem::path(context.journalFolder) / "journal-0000000000000001"));
    save::RemoveOrphanJournals(context);
    EXPECT_EQ(Names(context.journalFolder).size(), 2u) << "not the program's to remove";
    EXPECT_EQ(save::LoadStateFile(path, context).outcome(), Outcome::Loaded);
    EXPECT_EQ(save::SaveStateFile(path, model, basis, context).outcome(), Outcome::Saved);
}

// A symbolic link at a journal's name is no journal: it never blocks the state ("Too many
// levels of symbolic links" at every open), and what it points to is never read or written.
TEST_F(ManyProcessesTest, ALinkAtAJournalsNameBlocksNothing) {
    std::filesystem::create_directories(context.journalFolder);
    const Journal journal(SystemFiles(), context.journalFolder);
    const std::string target = (dir / "elsewhere").string();
    WriteFile(target, {1, 2, 3});
    if (const auto cannot = MakeLink(target, journal.PathFor(SystemFiles().Resolve(path))))
        GTEST_SKIP() << *cannot;
    save::RemoveOrphanJournals(context);
    const auto loaded = save::LoadStateFile(path, context);
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.recovery, Recovery::None);
    EXPECT_EQ(save::SaveStateFile(path, model, basis, context).outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(target), (Bytes{1, 2, 3}));
}

// A dry run opens the file for reading only: it undoes nothing and says what the next load
// will do.
TEST_F(ManyProcessesTest, ADryRunOnlyReadsAndSaysWhatTheNextLoadWillDo) {
    SaveAndDieAfterWrite(path, 4);
    const Bytes torn = ReadFile(path);
    FaultyFileLayer files;
    save::Context dry = With(files);
    dry.dryRun = true;
    const auto loaded = save::LoadStateFile(path, dry);
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.recovery, Recovery::WouldUndo);
    const auto result =
        save::SaveStateFile(path, model, save::Basis{path, FieldBytesOf(loaded)}, dry);
    EXPECT_EQ(result.outcome(), Outcome::DryRun);
    EXPECT_EQ(result.recovery, Recovery::WouldUndo);
    EXPECT_EQ(files.CountAll(Call::WriteAt), 0);
    EXPECT_EQ(files.CountAll(Call::Remove), 0);
    EXPECT_EQ(ReadFile(path), torn);
    EXPECT_EQ(Names(context.journalFolder).size(), 1u);
}

class RewriteTest : public ManyProcessesTest {
  protected:
    void SetUp() override {
        ManyProcessesTest::SetUp();
        snapshot = (dir / "game.000").string();
        WriteFile(snapshot, original);
        snapshotBasis = Loaded(snapshot);
    }
    save::Result Save(FileLayer& files) {
        return save::SaveStateFile(snapshot, model, snapshotBasis, With(files));
    }

    Bytes ram = SeededBytes(131072, 72);
    Bytes original = MakeSnapshot(ram);
    std::string snapshot;
    save::Basis snapshotBasis;
};

// The emulator writes the snapshot in place while the editor compresses the new one.
TEST_F(RewriteTest, AWriteOfTheEmulatorBeforeTheRenameIsKept) {
    Bytes changedRam = ram;
    changedRam[100] ^= 1;  // not a field: the values shown are still the file's
    const Bytes emulator = MakeSnapshot(changedRam);
    const Identity old = IdentityOf(snapshot);
    FaultyFileLayer files;
    files.beforeCommit = [&] { WriteFile(snapshot, emulator); };  // in place, as it saves
    const auto result = Save(files);
    EXPECT_EQ(result.outcome(), Outcome::WrittenMeanwhile);
    EXPECT_EQ(ReadFile(snapshot), emulator);
    EXPECT_EQ(IdentityOf(snapshot), old) << "nothing renamed";
    EXPECT_TRUE(Leftovers().empty());
}

// A write into the old file after the new one took the name is lost with the old file: the
// save cannot call itself a success.
TEST_F(RewriteTest, AWriteIntoTheOldFileAfterTheRenameMakesTheSaveUncertain) {
    if (!SystemReplacesOpenFiles())
        GTEST_SKIP() << "here no new file takes an open one's name (Wine): there is no old file";
    Expected<std::unique_ptr<OpenFile>> old = SystemFiles().Open(snapshot, OpenMode::ReadWrite);
    ASSERT_TRUE(old);
    FaultyFileLayer files;
    files.afterCommit = [&] {
        ASSERT_TRUE((*old)->WriteAt(40, Bytes{'x'}).ok());
        ASSERT_TRUE((*old)->Flush().ok());
    };
    const auto result = Save(files);
    (void)(*old)->Close();
    EXPECT_EQ(result.outcome(), Outcome::OverwroteChange);
    EXPECT_EQ(TextsOf(save::LoadStateFile(snapshot, context))[0], "301");
}

TEST_F(RewriteTest, ASymbolicLinkStaysALinkAndItsTargetIsSaved) {
    const std::string link = (dir / "slot.000").string();
    if (const auto cannot = MakeLink(snapshot, link)) GTEST_SKIP() << *cannot;
    const auto result =
        save::SaveStateFile(link, model, {{link, snapshotBasis.fieldBytes}}, context);
    EXPECT_EQ(result.outcome(), Outcome::Saved);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), snapshot);
    EXPECT_EQ(TextsOf(save::LoadStateFile(snapshot, context))[0], "301");
    EXPECT_TRUE(Leftovers().empty());
}

#ifndef _WIN32
// (POSIX's: extended attributes and mode bits, for an ordinary user.)
// An ACL in the form the kernel keeps it: user::rw-, user:1234:rw-, group::r--, mask::rw-,
// other::---.
std::vector<std::uint8_t> AccessAcl() {
    std::vector<std::uint8_t> acl{2, 0, 0, 0};  // version 2
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
        for (int i = 0; i < 2; ++i) acl.push_back(static_cast<std::uint8_t>(perm >> (8 * i)));
        for (int i = 0; i < 4; ++i) acl.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    };
    entry(0x01, 6, 0xFFFFFFFF);  // user::
    entry(0x02, 6, 1234);        // user:1234
    entry(0x04, 4, 0xFFFFFFFF);  // group::
    entry(0x10, 6, 0xFFFFFFFF);  // mask::
    entry(0x20, 0, 0xFFFFFFFF);  // other::
    return acl;
}

std::vector<std::uint8_t> Attribute(const std::string& path, const char* name) {
    std::vector<std::uint8_t> value(256);
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

TEST_F(RewriteTest, TheNewFileKeepsTheOldOnesAttributesAndNoMorePermission) {
    const auto acl = AccessAcl();
    ASSERT_EQ(setxattr(snapshot.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    ASSERT_EQ(setxattr(snapshot.c_str(), "user.kelvane.note", "slot 0", 6, 0), 0);
    struct stat old {};
    ASSERT_EQ(stat(snapshot.c_str(), &old), 0);
    // As an ordinary user who owns the file, where the permission bits are what they say: the
    // test's own user, or nobody when the test runs as root.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(snapshot.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
        const auto result = save::SaveStateFile(snapshot, model, snapshotBasis, context);
        _exit(static_cast<int>(result.outcome()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Outcome::Saved));
    struct stat now {};
    ASSERT_EQ(stat(snapshot.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
    EXPECT_EQ(Attribute(snapshot, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(snapshot, "user.kelvane.note"),
              (std::vector<std::uint8_t>{'s', 'l', 'o', 't', ' ', '0'}));
}
#endif

// A rewrite killed before its rename leaves its new file; the next load removes it.
#ifndef _WIN32
// (Killed at the commit: a fork's. On Windows a rewrite killed there is the terminal tool's
// test, WindowsKillTest.)
TEST_F(RewriteTest, WhatAKilledRewriteLeftIsRemovedByTheNextLoad) {
    const pid_t child = fork();
    if (child == 0) {
        FaultyFileLayer files;
        files.beforeCommit = [] { _exit(0); };
        (void)Save(files);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string prefix = ".kelvane-sse-rewrite-" + NameTag(SystemFiles().Resolve(snapshot));
    const auto left = Leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(prefix + "-", 0), 0u) << left[0];
    // Another rewrite's new file, held by its live writer, is left alone.
    const std::string live = (dir / (prefix + "-live00")).string();
    WriteFile(live, {1});
    Expected<std::unique_ptr<OpenFile>> writer = SystemFiles().Open(live, OpenMode::Read);
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->Lock().ok());

    const auto loaded = save::LoadStateFile(snapshot, context);
    writer->reset();
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_FALSE(loaded.leftover);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{prefix + "-live00"});
    EXPECT_EQ(ReadFile(snapshot), original);
}
#endif

}  // namespace
}  // namespace kelvane
