// The Windows file layer on real files: what the core relies on of any layer, as Windows
// gives it (the contract the POSIX and in-memory layers are held to, without what is POSIX's
// alone: FIFOs, modes, owners set by the test).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "FileLayer.h"
#include "Results.h"
#include "StateFixtures.h"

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

TEST_F(WindowsFileLayerTest, AReplacementTakesTheNameOnlyWhenCommitted) {
    auto original = Open(OpenMode::Read);
    const Bytes anew = SeededBytes(7000, 172);
    const std::string prefix = ".kelvane-sse-rewrite-0123456789abcdef-";
    // The returned replacement is a temporary that is destroyed with this statement, so its
    // cleanup has run before the folder is listed.
    ASSERT_TRUE(layer().WriteReplacement(path, prefix, *original, anew));
    EXPECT_EQ(Names(), std::vector<std::string>{"state.bin"})
        << "a replacement never committed leaves nothing";
    // The uncommitted case stands before this line so that it is tested even where the rest is
    // skipped.
    KELVANE_SKIP_WHERE_OPEN_FILES_CANNOT_BE_REPLACED();
    Expected<std::unique_ptr<Replacement>> made =
        layer().WriteReplacement(path, prefix, *original, anew);
    ASSERT_TRUE(made);
    ASSERT_EQ((*made)->Commit(*original).state, CommitResult::State::Committed);
    // Destroys the replacement before the folder is listed, so that whatever it still holds is let
    // go first.
    made->reset();
    // The new content is 7000 bytes against the old 10000, so an old tail left behind would show.
    EXPECT_EQ(ReadFile(path), anew);
    EXPECT_EQ(Names(), std::vector<std::string>{"state.bin"});
}

}  // namespace
}  // namespace kelvane
