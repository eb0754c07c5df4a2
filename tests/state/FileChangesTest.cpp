// The file changes under the editor between the load and the save, or cannot be opened for
// want of permission. Root writes through mode bits, so the permission cases run the load or
// save in a child process that has dropped to an ordinary user (POSIX's; the Windows
// counterparts, a read-only file and a share mode, are the terminal tool's Windows tests).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <fstream>

#include "FaultyFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

class FileChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(path, before);
        const auto loaded = save::LoadStateFile(path);
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        basis = save::Basis{path, FieldBytesOf(loaded)};
        model.texts = TextsOf(loaded);
        model.SetChecked(Check::Regions, true);
        model.texts[0] = "77";
    }

#ifndef _WIN32
    // Runs `act` in a child that is an ordinary user (when this process is root) and returns
    // the child's exit status: the outcome of `act` as a number, or 100 + a setup failure.
    template <typename Act>
    int AsOrdinaryUser(Act act) {
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
            _exit(static_cast<int>(act()));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
    }
#endif

    TempDir dir;
    std::string path = (dir / "game.zst").string();
    Bytes before = SeededState(kStateSize, 21);
    save::Basis basis;
    EditorModel model;
};

TEST_F(FileChangesTest, TruncatedBeforeTheSaveIsRefusedAndKeepsItsLength) {
    std::filesystem::resize_file(path, 30000);
    const Bytes shortened = ReadFile(path);
    const auto result = save::SaveStateFile(path, model, basis);
    EXPECT_EQ(result.outcome(), Outcome::TooShort);
    EXPECT_EQ(ReadFile(path), shortened);
}

TEST_F(FileChangesTest, DeletedBeforeTheSaveIsNotCreatedAgain) {
    ASSERT_TRUE(std::filesystem::remove(path));
    const auto result = save::SaveStateFile(path, model, basis);
    EXPECT_EQ(result.outcome(), Outcome::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
#ifdef _WIN32
    EXPECT_EQ(FailureOf(result).problem, IoProblem::Missing) << FailureOf(result).reason;
#else
    EXPECT_EQ(FailureOf(result).reason, "No such file or directory");
#endif
}

TEST_F(FileChangesTest, ReplacedByALinkToAMissingFileIsNotFollowedIntoCreation) {
    ASSERT_TRUE(std::filesystem::remove(path));
    if (const auto cannot = MakeLink(dir / "elsewhere.zst", path)) GTEST_SKIP() << *cannot;
    EXPECT_EQ(save::SaveStateFile(path, model, basis).outcome(), Outcome::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.zst"));
}

#ifndef _WIN32
TEST_F(FileChangesTest, MadeReadOnlyBeforeTheSaveIsRefusedWithTheSystemsReason) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const int outcome = AsOrdinaryUser([&] {
        const auto result = save::SaveStateFile(path, model, basis);
        return FailureOf(result).reason == "Permission denied" ? result.outcome() : Outcome::Saved;
    });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::OpenFailed));
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(FileChangesTest, UnreadableFileIsNotLoaded) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0000), 0);
    const int outcome = AsOrdinaryUser([&] {
        const auto result = save::LoadStateFile(path);
        return FailureOf(result).reason == "Permission denied" ? result.outcome() : Outcome::Loaded;
    });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::OpenFailed));
}

// A player may keep a state read-only on purpose: it still loads.
TEST_F(FileChangesTest, ReadOnlyFileLoadsForAnOrdinaryUser) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const int outcome = AsOrdinaryUser([&] { return save::LoadStateFile(path).outcome(); });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::Loaded));
}
#endif

// The saved file is whole and readable again by the emulator's reader: a second load shows
// the saved values.
TEST_F(FileChangesTest, SaveAfterLoadReadsBackTheSameValues) {
    ASSERT_EQ(save::SaveStateFile(path, model, basis).outcome(), Outcome::Saved);
    const auto again = save::LoadStateFile(path);
    ASSERT_EQ(again.outcome(), Outcome::Loaded);
    EXPECT_EQ(TextsOf(again), model.texts);
}

// A second name is no reason for doubt: the file still has this one.
TEST_F(FileChangesTest, AStateWithASecondHardLinkIsSaved) {
    std::filesystem::create_hard_link(path, dir / "slot-copy.zst");
    EXPECT_EQ(save::SaveStateFile(path, model, basis).outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(dir / "slot-copy.zst"), ReadFile(path)) << "the same file";
}

TEST_F(FileChangesTest, AFileThatGrowsDuringTheSaveIsUncertain) {
    FaultyFileLayer files;
    files.beforeFirstWrite = [&] {
        std::ofstream(path, std::ios::binary | std::ios::app).put('\0');
    };
    const auto result = save::SaveStateFile(path, model, basis, {files});
    EXPECT_EQ(result.outcome(), Outcome::Resized);
    EXPECT_EQ(result.As<save::Resized>().sizeNow, kStateSize + 1);
}

// Another program renamed its own new file to the snapshot's name during the save: that file
// stays, and nothing is written over it.
TEST_F(FileChangesTest, ARewriteNeverGoesOverAFileThatTookTheNameMeanwhile) {
    if (!SystemReplacesOpenFiles())
        GTEST_SKIP() << "here no file takes the name of an open one (Wine), as this test's "
                        "other program does";
    const std::string snapshot = (dir / "game.000").string();
    WriteFile(snapshot, MakeSnapshot(SeededBytes(131072, 23)));
    const auto loaded = save::LoadStateFile(snapshot);
    const Bytes theirs = MakeSnapshot(SeededBytes(131072, 24));
    FaultyFileLayer files;
    files.beforeCommit = [&] {
        WriteFile(dir / "theirs.tmp", theirs);
        std::filesystem::rename(dir / "theirs.tmp", snapshot);
    };
    const auto result =
        save::SaveStateFile(snapshot, model, {{snapshot, FieldBytesOf(loaded)}}, {files});
    EXPECT_EQ(result.outcome(), Outcome::WrittenMeanwhile);
    EXPECT_EQ(ReadFile(snapshot), theirs);
}

// The new file of a rewrite gets the old one's group, or the save is refused: as an ordinary
// user, a file of a group the user is not in cannot be written anew with that group.
#ifndef _WIN32
TEST_F(FileChangesTest, ARewriteThatCannotKeepTheGroupIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the folder to another user and the file root's group";
    const std::string snapshot = (dir / "game.000").string();
    const Bytes before = MakeSnapshot(SeededBytes(131072, 25));
    WriteFile(snapshot, before);
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(snapshot.c_str(), 65534, 0), 0);  // the owner's, but root's group
    const auto loaded = save::LoadStateFile(snapshot);
    const int outcome = AsOrdinaryUser([&] {
        return save::SaveStateFile(snapshot, model, {{snapshot, FieldBytesOf(loaded)}}).outcome();
    });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::NotRewritten));
    EXPECT_EQ(ReadFile(snapshot), before);
    struct stat info {};
    ASSERT_EQ(stat(snapshot.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, 0u);
}
#endif

}  // namespace
}  // namespace kelvane
