// The file changes under the editor between the load and the save, or cannot be opened for
// want of permission. Root writes through mode bits, so the permission cases run the load or
// save in a child process that has dropped to an ordinary user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Process.h"
#include "StateFixtures.h"

namespace kelvane {
namespace {

using namespace kelvane::testing;
using Outcome = Process::Outcome;

class FileChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(path, before);
        ASSERT_EQ(Process::LoadStateFile(path, model, {ui}).outcome, Outcome::Loaded);
        model.SetChecked(Check::Regions, true);
        model.texts[0] = "77";
    }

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

    TempDir dir;
    std::string path = (dir / "game.zst").string();
    Bytes before = SeededBytes(kStateSize, 21);
    RecordingUi ui;
    EditorModel model;
};

TEST_F(FileChangesTest, TruncatedBeforeTheSaveIsRefusedAndKeepsItsLength) {
    ASSERT_EQ(truncate(path.c_str(), 30000), 0);
    const Bytes shortened = ReadFile(path);
    const auto result = Process::SaveStateFile(path, model, {ui});
    EXPECT_EQ(result.outcome, Outcome::TooShort);
    EXPECT_EQ(ReadFile(path), shortened);
    EXPECT_NE(ui.messages.back().text.find("too short"), std::string::npos);
}

TEST_F(FileChangesTest, DeletedBeforeTheSaveIsNotCreatedAgain) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    const auto result = Process::SaveStateFile(path, model, {ui});
    EXPECT_EQ(result.outcome, Outcome::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(ui.messages.back().text.find("No such file or directory"), std::string::npos);
}

TEST_F(FileChangesTest, ReplacedByALinkToAMissingFileIsNotFollowedIntoCreation) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::filesystem::create_symlink(dir / "elsewhere.zst", path);
    EXPECT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.zst"));
}

TEST_F(FileChangesTest, MadeReadOnlyBeforeTheSaveIsRefusedWithTheSystemsReason) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const int outcome = AsOrdinaryUser([&] {
        RecordingUi seen;
        const auto result = Process::SaveStateFile(path, model, {seen});
        const bool told = seen.messages.size() == 1 &&
                          seen.messages[0].text.find("Permission denied") != std::string::npos;
        return told ? result.outcome : Outcome::Saved;
    });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::OpenFailed));
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(FileChangesTest, UnreadableFileIsNotLoaded) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0000), 0);
    const int outcome = AsOrdinaryUser([&] {
        RecordingUi seen;
        EditorModel fresh;
        const auto result = Process::LoadStateFile(path, fresh, {seen});
        return fresh.texts[0].empty() && seen.messages.size() == 1 ? result.outcome
                                                                   : Outcome::Loaded;
    });
    EXPECT_EQ(outcome, static_cast<int>(Outcome::OpenFailed));
}

// The saved file is whole and readable again by the emulator's reader: a second load shows
// the saved values.
TEST_F(FileChangesTest, SaveAfterLoadReadsBackTheSameValues) {
    ASSERT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::Saved);
    EditorModel again;
    ASSERT_EQ(Process::LoadStateFile(path, again, {ui}).outcome, Outcome::Loaded);
    EXPECT_EQ(again.texts, model.texts);
}

}  // namespace
}  // namespace kelvane
