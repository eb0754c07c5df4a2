// What every file layer must do, whatever it wraps: the system's own, the tests' faulty one
// with no fault asked for, and the forwarding base of the tests' and benchmarks' layers. A
// new layer passes by adding one line to the list at the bottom.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "FaultyFileLayer.h"
#include "FileLayer.h"
#include "ForwardingFileLayer.h"
#include "StateFixtures.h"

namespace kelvane {
namespace {

using namespace kelvane::fixtures;

struct LayerMaker {
    const char* name;
    std::function<std::unique_ptr<FileLayer>()> make;
};

class FileLayerContract : public ::testing::TestWithParam<LayerMaker> {
  protected:
    void SetUp() override {
        layer = GetParam().make();
        WriteFile(path, SeededBytes(10000, 91));
    }
    std::unique_ptr<OpenFile> Open(OpenMode mode = OpenMode::ReadWrite) {
        std::unique_ptr<OpenFile> file;
        EXPECT_TRUE(layer->Open(path, mode, file).ok());
        return file;
    }

    TempDir dir;
    std::string path = (dir / "state.bin").string();
    std::unique_ptr<FileLayer> layer;
};

TEST_P(FileLayerContract, ReadsAndWritesRangesInPlaceAndNeverCreatesOrExtends) {
    auto file = Open();
    ASSERT_TRUE(file);
    const Bytes bytes = SeededBytes(64, 92);
    ASSERT_TRUE(file->WriteAt(5000, bytes).ok());
    ASSERT_TRUE(file->Flush().ok());
    Bytes back(64);
    ASSERT_TRUE(file->ReadAt(5000, back).ok());
    EXPECT_EQ(back, bytes);
    Bytes past(16);
    EXPECT_EQ(file->ReadAt(9990, past).problem, IoProblem::EndOfFile);
    FileStatus opened, now;
    ASSERT_TRUE(file->Opened(opened).ok());
    ASSERT_TRUE(file->Status(now).ok());
    EXPECT_EQ(now.size, 10000u);
    EXPECT_EQ(now.id, opened.id);
    EXPECT_TRUE(file->Close().ok());

    std::unique_ptr<OpenFile> missing;
    EXPECT_FALSE(layer->Open((dir / "missing").string(), OpenMode::ReadWrite, missing).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::unique_ptr<OpenFile> fifo;
    EXPECT_EQ(layer->Open((dir / "fifo").string(), OpenMode::Read, fifo).problem,
              IoProblem::NotRegularFile);
}

TEST_P(FileLayerContract, ALockIsOneHoldersAtATime) {
    auto first = Open(OpenMode::Read), second = Open(OpenMode::Read);
    ASSERT_TRUE(first->Lock().ok());
    EXPECT_EQ(second->Lock().problem, IoProblem::Busy);
    ASSERT_TRUE(first->Close().ok());
    EXPECT_TRUE(second->Lock().ok()) << "the lock goes with the handle";
}

TEST_P(FileLayerContract, NamesLeadToFilesAndFoldersHoldThem) {
    FileStatus named;
    ASSERT_TRUE(layer->Identify(path, named).ok());
    FileStatus opened;
    ASSERT_TRUE(Open()->Opened(opened).ok());
    EXPECT_EQ(named.id, opened.id);
    EXPECT_EQ(layer->Identify((dir / "missing").string(), named).problem, IoProblem::Missing);
    EXPECT_EQ(layer->Resolve(path), std::filesystem::canonical(path).string());

    const std::string folder = (dir / "a" / "b").string();
    ASSERT_TRUE(layer->MakeFolder(folder).ok());
    std::unique_ptr<OpenFile> made;
    std::string name;
    ASSERT_TRUE(layer->CreateUnique(folder, "journal-x.partial-", made, name).ok());
    EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(layer->RemoveUnheld(name).problem, IoProblem::Busy) << "locked while it is made";
    ASSERT_TRUE(made->WriteAt(0, Bytes{1, 2, 3}).ok());
    ASSERT_TRUE(made->Flush().ok());
    ASSERT_TRUE(made->Close().ok());
    Bytes whole;
    ASSERT_TRUE(layer->ReadWhole(name, 100, whole).ok());
    EXPECT_EQ(whole, (Bytes{1, 2, 3}));
    EXPECT_EQ(layer->ReadWhole(name, 2, whole).problem, IoProblem::TooLarge);
    const std::string moved = folder + "/journal-y";
    ASSERT_TRUE(layer->Rename(name, moved).ok());
    ASSERT_TRUE(layer->SyncFolder(folder).ok());
    std::vector<std::string> names;
    ASSERT_TRUE(layer->List(folder, names).ok());
    EXPECT_EQ(names, std::vector<std::string>{"journal-y"});
    // Once its maker has let it go, it is removed by the next that asks.
    EXPECT_TRUE(layer->RemoveUnheld(moved).ok());
    EXPECT_EQ(layer->RemoveUnheld(moved).problem, IoProblem::Missing);
    EXPECT_EQ(layer->Remove(moved).problem, IoProblem::Missing);
}

TEST_P(FileLayerContract, AReplacementTakesTheNameOnlyWhenCommitted) {
    auto original = Open(OpenMode::Read);
    const Bytes anew = SeededBytes(7000, 93);
    {
        std::unique_ptr<Replacement> dropped;
        ASSERT_TRUE(layer->Prepare(path, "0123456789abcdef", *original, anew, dropped).ok());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a replacement never committed leaves nothing";
    EXPECT_EQ(ReadFile(path).size(), 10000u);

    std::unique_ptr<Replacement> replacement;
    ASSERT_TRUE(layer->Prepare(path, "0123456789abcdef", *original, anew, replacement).ok());
    bool swapped = false;
    ASSERT_TRUE(replacement->Commit(*original, swapped).ok());
    EXPECT_TRUE(swapped);
    ASSERT_TRUE(replacement->SyncFolder().ok());
    replacement.reset();
    EXPECT_EQ(ReadFile(path), anew);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_P(FileLayerContract, TheClockMovesOn) {
    const std::int64_t before = layer->Now();
    layer->Pause(std::chrono::milliseconds(1));
    EXPECT_GT(layer->Now(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, FileLayerContract,
    ::testing::Values(LayerMaker{"System",
                                 [] {
                                     // The system's layer lives for the program; a wrapper that
                                     // owns nothing.
                                     return std::unique_ptr<FileLayer>(
                                         new ForwardingFileLayer(SystemFiles()));
                                 }},
                      LayerMaker{"FaultyWithoutFaults",
                                 [] { return std::unique_ptr<FileLayer>(new FaultyFileLayer()); }},
                      LayerMaker{"ForwardingOverFaulty",
                                 [] {
                                     // The faulty layer is made before the forwarding one that uses
                                     // it.
                                     struct Held {
                                         FaultyFileLayer faulty;
                                     };
                                     struct Both final : Held, ForwardingFileLayer {
                                         Both() : ForwardingFileLayer(faulty) {}
                                     };
                                     return std::unique_ptr<FileLayer>(new Both());
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
