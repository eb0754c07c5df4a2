// What every file layer must do, checked through the layer itself: the system's own (POSIX's
// or Windows', whichever the tests are built for; what a system cannot make, it says), the
// in-memory one the tests run the core on (with and without exchanging names in one step),
// and the tests' faulty one over it with no fault asked for. A new layer passes by adding a
// disk to the list at the bottom.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include <functional>
#include <memory>

#include "FaultyFileLayer.h"
#include "ForwardingFileLayer.h"
#include "MemoryFileLayer.h"
#include "Results.h"
#include "StateFixtures.h"
#include "disk/FileLayer.h"

namespace kelvane {
namespace {

using namespace kelvane::fixtures;
using results::ProblemOf;

// A layer with a place to work in, and what only the disk behind it can set up. What a disk
// cannot make gives why (the test leaves that part out, saying so), else nothing.
using Why = std::optional<std::string>;
// The tests reach a layer only through this class, so the same body runs on each kind of disk. The
// functions that give a Why read the reverse of a bool: a set value is a failure with its reason,
// and an empty one means the thing was made, hence the ASSERT_FALSE around some calls.
class Disk {
  public:
    // The fixture owns its disk as a pointer to this base, so without a virtual destructor the
    // members of the derived disk, such as its temporary folder, would not be destroyed properly.
    virtual ~Disk() = default;
    virtual FileLayer& layer() = 0;
    virtual std::string root() const = 0;  // an existing folder, its path resolved
    // The path of `name` (its parts split by "/") inside the root, as the system writes it.
    virtual std::string At(const std::string& name) const { return root() + "/" + name; }
    virtual void MakeFile(const std::string& path, const Bytes& bytes) = 0;
    virtual Why MakeFifo(const std::string& path) = 0;
    virtual Why MakeLink(const std::string& path, const std::string& target) = 0;
    virtual Why MakeFolder(const std::string& path, unsigned mode, bool otherOwner) = 0;
    // Its mode bits; none where the system keeps access lists instead.
    virtual std::optional<unsigned> ModeOf(const std::string& path) const = 0;
    // Whether MakeFolder can give a folder to another user (the system's disk: only as root).
    virtual bool CanGiveAway() const { return true; }
    // Whether a new file may take the name of an open one (not under Wine).
    virtual bool ReplacesOpenNames() const { return true; }
};

class SystemDisk final : public Disk {
  public:
    FileLayer& layer() override { return SystemFiles(); }
    // The tests compare Resolve's answers with At's strings letter by letter. If the temporary
    // folder were reached through a link, an unresolved root would make those comparisons fail.
    std::string root() const override { return std::filesystem::canonical(dir_.path()).string(); }
#ifdef _WIN32
    std::string At(const std::string& name) const override {
        std::string path = root() + "\\" + name;
        // The whole path is converted, not just the joint, because a name such as "a/b" carries
        // its own separators.
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
#endif
    void MakeFile(const std::string& path, const Bytes& bytes) override { WriteFile(path, bytes); }
    // The namespace must be spelled out: inside the class the plain name finds this member first,
    // and the call would recurse without end.
    Why MakeFifo(const std::string& path) override { return fixtures::MakeFifo(path); }
    Why MakeLink(const std::string& path, const std::string& target) override {
        // The arguments change places here: this interface takes the link's own path first, the
        // helper takes the target first.
        return fixtures::MakeLink(target, path);
    }
    Why MakeFolder(const std::string& path, unsigned mode, bool otherOwner) override {
        std::filesystem::create_directory(path);
#ifdef _WIN32
        (void)otherOwner;
        // Windows keeps access lists, which WindowsFileLayerTest gives folders in the system's
        // own notation; here a new folder is the user's alone.
        if (mode != 0700) return "access lists in place of modes: see WindowsFileLayerTest";
#else
        // The mode is set in a step of its own because a new folder's mode is cut by the process's
        // umask: with a umask of 022, a folder meant to be 0777 would come out as 0755.
        if (chmod(path.c_str(), mode) != 0) return std::string("chmod failed");
        // The user's id plus one is certain to differ from the user's own, and needs no such
        // account to exist. Root (0) gives the folder to user 1, for example. The group stays the
        // user's, so the owner is the only difference.
        if (otherOwner && chown(path.c_str(), geteuid() + 1, getegid()) != 0)
            return std::string("chown failed");
#endif
        return std::nullopt;
    }
    std::optional<unsigned> ModeOf(const std::string& path) const override {
#ifdef _WIN32
        (void)path;
        return std::nullopt;
#else
        struct stat info {};
        // A path that is not there gives 0 rather than nothing. Nothing would tell the caller to
        // leave the check out, while 0 fails the comparison with 0700 or 0600.
        if (stat(path.c_str(), &info) != 0) return 0u;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky: a folder's 040700 becomes 0700.
        return info.st_mode & 07777;
#endif
    }
#ifdef _WIN32
    bool CanGiveAway() const override { return false; }
#else
    bool CanGiveAway() const override { return geteuid() == 0; }
#endif
    bool ReplacesOpenNames() const override { return SystemReplacesOpenFiles(); }

  private:
    TempDir dir_;
};

class MemoryDisk : public Disk {
  public:
    explicit MemoryDisk(bool canExchange = true) {
        memory_.canExchange = canExchange;
        // The root must be there before a test makes anything in it. A virtual call in a
        // constructor gets this class's own version, which is the right one for the derived disk
        // too, as that does not override root().
        memory_.AddFolder(root(), 0700);
    }
    FileLayer& layer() override { return memory_; }
    std::string root() const override { return "/home/player/work"; }
    void MakeFile(const std::string& path, const Bytes& bytes) override {
        memory_.AddFile(path, bytes);
    }
    Why MakeFifo(const std::string& path) override {
        memory_.AddFifo(path);
        return std::nullopt;
    }
    Why MakeLink(const std::string& path, const std::string& target) override {
        memory_.AddLink(path, target);
        return std::nullopt;
    }
    Why MakeFolder(const std::string& path, unsigned mode, bool otherOwner) override {
        memory_.AddFolder(path, mode,
                          otherOwner ? MemoryFileLayer::kOther : MemoryFileLayer::kUser);
        return std::nullopt;
    }
    std::optional<unsigned> ModeOf(const std::string& path) const override {
        // Its names are POSIX ones; the Windows build joins a folder and a name with "\".
        std::string posix = path;
        std::replace(posix.begin(), posix.end(), '\\', '/');
        // A mode belongs to the inode, not to the name, so the lookup takes two steps: the name
        // gives the inode's number, and that gives the mode.
        for (const auto& [name, node] : memory_.world().names)
            if (name == posix) return memory_.world().inodes.at(node.inode).mode;
        return 0u;
    }

  protected:
    MemoryFileLayer memory_;
};

// Files, links and folders are still set up directly in the memory layer, while the calls under
// test go through the faulty one on top of it.
class FaultyOverMemory final : public MemoryDisk {
  public:
    FileLayer& layer() override { return faulty_; }

  private:
    // Members of the base are built before this one and destroyed after it, so memory_ is there
    // for as long as faulty_ is.
    FaultyFileLayer faulty_{memory_};
};

struct DiskMaker {
    const char* name;
    // A function and not a finished disk: each test calls it in SetUp and so starts on a disk that
    // no other test has touched.
    std::function<std::unique_ptr<Disk>()> make;
};

class FileLayerContract : public ::testing::TestWithParam<DiskMaker> {
  protected:
    void SetUp() override {
        // The disk comes first, since both the path and layer() are taken from it.
        disk = GetParam().make();
        path = disk->At("state.bin");
        // The test of resizing makes these bytes again from the same length and seed to know what
        // the file held, so the two places must change together.
        disk->MakeFile(path, SeededBytes(10000, 91));
    }
    FileLayer& layer() { return disk->layer(); }
    std::unique_ptr<OpenFile> Open(OpenMode mode = OpenMode::ReadWrite) {
        Expected<std::unique_ptr<OpenFile>> file = layer().Open(path, mode);
        // This records a failure but does not stop the test, so the caller may get a null pointer
        // and has to check it before use.
        EXPECT_TRUE(file);
        return file ? std::move(*file) : nullptr;
    }
    std::vector<std::string> Names(const std::string& folder) {
        Expected<std::vector<std::string>> names = layer().List(folder);
        EXPECT_TRUE(names);
        if (!names) return {};
        // Sorted so that a comparison does not depend on the order in which a layer lists its
        // names.
        std::sort(names->begin(), names->end());
        return *names;
    }

    std::unique_ptr<Disk> disk;
    std::string path;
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
    // Ten bytes are left from 9990 on and sixteen are asked for. The layer must report the end of
    // the file, not pass off a short read as a success.
    EXPECT_EQ(file->ReadAt(9990, past).problem, IoProblem::EndOfFile);
    const Expected<FileStatus> opened = file->Opened(), now = file->Status();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->size, 10000u);
    EXPECT_EQ(now->id, opened->id);
    EXPECT_EQ(now->links, 1u);
    // Equal times are allowed: a write soon after the opening can fall within the same tick of the
    // file system's clock.
    EXPECT_GE(now->modified, opened->modified);
    EXPECT_TRUE(file->Close().ok());

    const std::string missing = disk->At("missing");
    const Expected<std::unique_ptr<OpenFile>> open = layer().Open(missing, OpenMode::ReadWrite);
    ASSERT_EQ(ProblemOf(open), IoProblem::Missing);
    EXPECT_FALSE(open.error().reason.empty()) << "the system's words";
    // Asked after the failed opening, this shows that opening for writing left no empty file
    // behind.
    EXPECT_EQ(ProblemOf(layer().Identify(missing)), IoProblem::Missing) << "not created";
    if (const Why cannot = disk->MakeFifo(disk->At("fifo"))) {
        std::printf("not checked here: a FIFO (%s)\n", cannot->c_str());
    } else {
        // On POSIX a plain opening of a FIFO for reading waits until a writer comes, so a layer
        // that did not guard against it would hang here rather than fail.
        EXPECT_EQ(ProblemOf(layer().Open(disk->At("fifo"), OpenMode::Read)),
                  IoProblem::NotRegularFile);
    }
}

// Only a compressed state written into itself changes its length: cut, then grown with zeros,
// through the handle, and the same file all along.
TEST_P(FileLayerContract, AResizeCutsOrGrowsTheFileWithZeros) {
    const Bytes before = SeededBytes(10000, 91);
    auto file = Open();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Resize(6000).ok());
    Expected<FileStatus> now = file->Status();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->size, 6000u);
    // Growing back past the cut must not bring old content back: bytes 6000 to 6999 have to read
    // as zeros although the file once held others there.
    ASSERT_TRUE(file->Resize(7000).ok());
    ASSERT_TRUE(file->Flush().ok());
    now = file->Status();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->size, 7000u);
    EXPECT_EQ(now->id, file->Opened()->id);
    Bytes back(7000);
    ASSERT_TRUE(file->ReadAt(0, back).ok());
    Bytes want(before.begin(), before.begin() + 6000);
    want.resize(7000, 0);
    EXPECT_EQ(back, want);
    EXPECT_TRUE(file->Close().ok());
    auto reading = Open(OpenMode::Read);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->Resize(10).ok()) << "not through a handle that only reads";
}

TEST_P(FileLayerContract, ALockIsOneHoldersAtATime) {
    // Both handles are in one process, so the lock has to belong to the handle. POSIX record locks
    // taken with fcntl belong to the process and would let the second one in.
    auto first = Open(OpenMode::Read), second = Open(OpenMode::Read);
    ASSERT_TRUE(first->Lock().ok());
    EXPECT_EQ(second->Lock().problem, IoProblem::Busy);
    // Closed explicitly while the object still lives: Close itself must give up the lock, without
    // waiting for the destructor.
    ASSERT_TRUE(first->Close().ok());
    EXPECT_TRUE(second->Lock().ok()) << "the lock goes with the handle";
}

TEST_P(FileLayerContract, NamesLeadToFilesAndFoldersHoldThem) {
    const Expected<FileStatus> named = layer().Identify(path);
    ASSERT_TRUE(named);
    // The handle is a temporary that is gone after this statement; only the copied status is used
    // later.
    const Expected<FileStatus> opened = Open()->Opened();
    ASSERT_TRUE(opened);
    EXPECT_EQ(named->id, opened->id);
    // The target is relative, so it is looked up from the link's own folder and not from the
    // directory the tests run in.
    const Why noLink = disk->MakeLink(disk->At("link"), "state.bin");
    if (noLink) {
        std::printf("not checked here: a link (%s)\n", noLink->c_str());
    } else {
        EXPECT_EQ(layer().Resolve(disk->At("./link")), path);
        const Expected<FileStatus> linked = layer().Identify(disk->At("link"));
        ASSERT_TRUE(linked);
        EXPECT_EQ(linked->id, named->id);
    }
    ASSERT_FALSE(disk->MakeFolder(disk->At("sub"), 0700, false));
    EXPECT_EQ(layer().Resolve(disk->At("sub/../state.bin")), path);
    EXPECT_EQ(layer().Resolve(disk->At("sub/missing")), disk->At("sub/missing"))
        << "a missing file: the path as written";

    const std::string folder = disk->At("a/b");
    // Neither "a" nor "a/b" exists yet, so one call has to make the parent as well.
    ASSERT_TRUE(layer().MakeFolder(folder).ok());
    if (disk->ModeOf(folder)) {
        EXPECT_EQ(disk->ModeOf(disk->At("a")), 0700u) << "for the user alone";
        EXPECT_EQ(disk->ModeOf(folder), 0700u);
    }
    ASSERT_TRUE(layer().MakeFolder(folder).ok()) << "a folder that is there is fine";
    EXPECT_TRUE(layer().CheckOwnFolder(folder).ok());
    Expected<NewFile> created = layer().CreateUnique(folder, "journal-x.partial-");
    ASSERT_TRUE(created);
    auto& [made, name] = *created;
    if (disk->ModeOf(name)) {
        EXPECT_EQ(disk->ModeOf(name), 0600u);
    }
    // The maker's handle is still open here, so a clean-up by another must leave the file alone.
    // The same call succeeds further down, after Close.
    EXPECT_EQ(layer().RemoveUnheld(name).problem, IoProblem::Busy) << "locked while it is made";
    ASSERT_TRUE(made->WriteAt(0, Bytes{1, 2, 3}).ok());
    ASSERT_TRUE(made->Flush().ok());
    ASSERT_TRUE(made->Close().ok());
    const Expected<Bytes> whole = layer().ReadWhole(name, 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, (Bytes{1, 2, 3}));
    // The file has three bytes and the limit is two: it is refused as a whole, not cut to the
    // limit.
    EXPECT_EQ(ProblemOf(layer().ReadWhole(name, 2)), IoProblem::TooLarge);
    if (!noLink) {
        // The limit is far above the target's 10000 bytes, so the link is the only reason left for
        // a refusal.
        EXPECT_EQ(ProblemOf(layer().ReadWhole(disk->At("link"), 100000)), IoProblem::NotRegularFile)
            << "a link at the name is not followed";
    }
    const std::string moved = disk->At("a/b/journal-y");
    ASSERT_TRUE(layer().Rename(name, moved).ok());
    ASSERT_TRUE(layer().SyncFolder(folder).ok());
    // The one name left shows both halves of the rename: the new name is there and the old one is
    // gone.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"journal-y"});
    // Once its maker has let it go, it is removed by the next that asks.
    EXPECT_TRUE(layer().RemoveUnheld(moved).ok());
    EXPECT_EQ(layer().RemoveUnheld(moved).problem, IoProblem::Missing);
    EXPECT_EQ(layer().Remove(moved).problem, IoProblem::Missing);
}

// A folder for the program's own files must be the user's alone, and no link.
TEST_P(FileLayerContract, AnOwnFolderIsTheUsersAlone) {
    // Names that this disk could not make. Their cases are skipped below, while the rest are still
    // checked.
    std::set<std::string> cannot;
    for (const auto& [name, mode] : {std::pair{"open", 0777u}, {"group", 0770u}, {"mine", 0700u}}) {
        if (const Why why = disk->MakeFolder(disk->At(name), mode, false)) {
            std::printf("not checked here: the folder \"%s\" (%s)\n", name, why->c_str());
            cannot.insert(name);
        }
    }
    // The link leads to a folder that passes by itself, so a refusal can only come from the link.
    if (const Why why = disk->MakeLink(disk->At("link"), "mine")) {
        std::printf("not checked here: a link (%s)\n", why->c_str());
        cannot.insert("link");
    }
    struct Case {
        const char* name;
        IoProblem problem;
    };
    // A plain file in the folder's place gives the same problem as a link, and a path that runs
    // through a file counts as missing.
    for (const Case& c : {Case{"mine", IoProblem::None}, Case{"open", IoProblem::OpenToOthers},
                          Case{"group", IoProblem::OpenToOthers}, Case{"link", IoProblem::Link},
                          Case{"state.bin", IoProblem::Link}, Case{"missing", IoProblem::Missing},
                          Case{"state.bin/x", IoProblem::Missing}}) {
        if (cannot.count(c.name)) continue;
        EXPECT_EQ(layer().CheckOwnFolder(disk->At(c.name)).problem, c.problem) << c.name;
    }
}

TEST_P(FileLayerContract, AFolderOfAnotherOwnerIsNotTheUsers) {
#ifdef _WIN32
    if (!disk->CanGiveAway())
        GTEST_SKIP() << "another owner is named through an access list: see WindowsFileLayerTest";
#else
    if (!disk->CanGiveAway()) GTEST_SKIP() << "needs root, to give a folder to another user";
#endif
    // The mode is the one that passes for the user's own folder, so only the owner can cause the
    // refusal.
    ASSERT_FALSE(disk->MakeFolder(disk->At("theirs"), 0700, true));
    EXPECT_EQ(layer().CheckOwnFolder(disk->At("theirs")).problem, IoProblem::OtherOwner);
}

TEST_P(FileLayerContract, AReplacementTakesTheNameOnlyWhenCommitted) {
    if (!disk->ReplacesOpenNames())
        GTEST_SKIP() << "here no file takes the name of an open one (Wine): the save writes a "
                        "compressed state into itself instead, which its own tests check";
    auto original = Open(OpenMode::Read);
    const Bytes anew = SeededBytes(7000, 93);
    const std::string prefix = ".kelvane-sse-rewrite-0123456789abcdef-";
    // The returned replacement is a temporary, destroyed uncommitted at the end of this statement.
    // Its destructor has to take the new file away, which the next check confirms.
    ASSERT_TRUE(layer().WriteReplacement(path, prefix, *original, anew));
    EXPECT_EQ(Names(disk->root()), std::vector<std::string>{"state.bin"})
        << "a replacement never committed leaves nothing";
    const Expected<FileStatus> status = layer().Identify(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 10000u);

    Expected<std::unique_ptr<Replacement>> made =
        layer().WriteReplacement(path, prefix, *original, anew);
    ASSERT_TRUE(made);
    std::unique_ptr<Replacement> replacement = std::move(*made);
    // Until the commit the new file stands beside the old one under a name of its own.
    EXPECT_EQ(Names(disk->root()).size(), 2u);
    ASSERT_EQ(replacement->Commit(*original).state, CommitResult::State::Committed);
    ASSERT_TRUE(replacement->SyncFolder().ok());
    // Destroyed before the checks, so that they also show that the destructor leaves a committed
    // file in place.
    replacement.reset();
    const Expected<Bytes> now = layer().ReadWhole(path, 100000);
    ASSERT_TRUE(now);
    EXPECT_EQ(*now, anew);
    EXPECT_EQ(Names(disk->root()), std::vector<std::string>{"state.bin"});
    // The handle opened at the start still leads to the old file, not to the one that now has its
    // name.
    const Expected<FileStatus> old = original->Status();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->links, 0u) << "the old file lost its name";
}

TEST_P(FileLayerContract, TheClockMovesOn) {
    const std::int64_t before = layer().Now();
    layer().Pause(std::chrono::milliseconds(1));
    // Strictly greater: a pause of one millisecond must show on the layer's own clock, whether
    // that is the system's or the in-memory one.
    EXPECT_GT(layer().Now(), before);
}

// The last argument names each run after its disk. GoogleTest accepts only letters, digits and
// underscores in these names, and each must be unique in the suite.
INSTANTIATE_TEST_SUITE_P(
    Layers, FileLayerContract,
    ::testing::Values(DiskMaker{"System", [] { return std::unique_ptr<Disk>(new SystemDisk()); }},
                      DiskMaker{"Memory", [] { return std::unique_ptr<Disk>(new MemoryDisk()); }},
                      DiskMaker{"MemoryWithoutExchange",
                                [] { return std::unique_ptr<Disk>(new MemoryDisk(false)); }},
                      DiskMaker{"FaultyOverMemory",
                                [] { return std::unique_ptr<Disk>(new FaultyOverMemory()); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
