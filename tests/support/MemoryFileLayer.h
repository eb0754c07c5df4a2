// A file layer that keeps every file in memory: names that lead to files, folders, links and
// FIFOs; files with identities, owners, modes, times and locks; a clock the test sets. It
// passes the same contract as the system's layer, so the core can be run on it against
// anything a test wants a disk to do.
//
// It also keeps a log of every change a caller made through it, in order, with the flushes
// and folder syncs between them. From that log CrashState builds what a disk may hold after a
// power cut at any point (POSIX promises a file's data only after its flush and a name only
// after its folder's sync; what was not promised may or may not have reached the disk), so
// that a test can open each of those and require the state whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/FileLayer.h"

namespace kelvane::fixtures {

class MemoryFileLayer final : public FileLayer {
  public:
    static constexpr unsigned kUser = 1000;   // the user the layer runs as
    static constexpr unsigned kOther = 1001;  // somebody else

    enum class Kind { File, Folder, Link, Fifo };
    struct Node {
        Kind kind = Kind::File;
        std::uint64_t inode = 0;
        std::string target;  // a link's
    };
    struct Inode {
        std::vector<std::uint8_t> bytes;
        unsigned mode = 0644;
        unsigned owner = kUser;
        std::int64_t modified = 0;
    };
    // Everything on the disk: names, from the root, and what they lead to.
    struct World {
        std::map<std::string, Node> names;
        std::map<std::uint64_t, Inode> inodes;
        std::uint64_t nextInode = 2;  // 1 is the root
    };

    // One change through the layer, or a promise that earlier ones are on disk.
    struct Op {
        enum Type { Create, Write, Resize, Flush, Remove, Rename, Exchange, SyncFolder };
        explicit Op(Type t) : type(t) {}
        Type type;
        std::string path, other;          // the name(s) it changes; SyncFolder: the folder
        Node node;                        // Create: what the name leads to
        Inode inode;                      // Create: a new file's or folder's metadata
        std::uint64_t file = 0;           // Write, Resize, Flush: the inode
        std::uint64_t offset = 0;         // Write; Resize: the new length
        std::vector<std::uint8_t> bytes;  // Write
        std::int64_t modified = 0;        // Write, Resize: the time it leaves
    };

    MemoryFileLayer();
    explicit MemoryFileLayer(World world);

    // Setting the disk up, as the user's system has it; not logged.
    void AddFolder(const std::string& path, unsigned mode = 0700, unsigned owner = kUser);
    void AddFile(const std::string& path, std::vector<std::uint8_t> bytes, unsigned mode = 0644);
    void AddLink(const std::string& path, const std::string& target);
    void AddFifo(const std::string& path);
    void AddHardLink(const std::string& existing, const std::string& path);
    // What another program does to a file: writes it in place (the same file, a new time) or
    // puts a new file at its name. Not logged.
    void WriteInPlace(const std::string& path, std::vector<std::uint8_t> bytes);
    // The same through a handle another program holds open on the file `id`, whatever name
    // it has now (or none); `sameTime`: within the file system's resolution of times, which
    // then shows no change.
    void WriteThrough(const FileId& id, std::vector<std::uint8_t> bytes, bool sameTime = false);
    void ReplaceByRename(const std::string& path, std::vector<std::uint8_t> bytes);
    void MoveName(const std::string& from, const std::string& to);
    void RemoveName(const std::string& path);
    void SetModified(const std::string& path, std::int64_t modified);

    // What is there, following links; empty when nothing is.
    std::vector<std::uint8_t> Contents(const std::string& path) const;
    bool Exists(const std::string& path) const;  // the name itself, not following a link
    std::vector<std::string> NamesIn(const std::string& folder) const;

    void SetClock(std::int64_t now) { now_ = now; }
    void Advance(std::int64_t nanoseconds) { now_ += nanoseconds; }
    void SetWorkingFolder(std::string folder) { cwd_ = std::move(folder); }
    // Whether two names can be exchanged in one step (on a FAT card, say, they cannot).
    bool canExchange = true;
    // Whether a new file may take the name of a file that is open (under Wine, or on Windows
    // where a handle does not share deletion, it may not: the commit fails with NameHeld).
    bool replacesOpenNames = true;
    // Runs before each call on an open file of a state (not the program's own files), with
    // the call's name, and once a rewrite's new file is written ("WriteReplacement"): a place
    // for another program to act.
    std::function<void(const char* call)> onStateCall;

    const World& world() const { return world_; }
    const std::vector<Op>& log() const { return log_; }
    // Forgets the log: what is there now counts as on disk.
    void ClearLog() { log_.clear(); }

    // FileLayer
    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override;
    std::string Resolve(const std::string& path) override;
    Expected<FileStatus> Identify(const std::string& path) override;
    Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) override;
    IoStatus MakeFolder(const std::string& folder) override;
    IoStatus CheckOwnFolder(const std::string& folder) override;
    Expected<NewFile> CreateUnique(const std::string& folder, const std::string& prefix) override;
    Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                  std::uint64_t limit) override;
    IoStatus RemoveUnheld(const std::string& path) override;
    IoStatus Rename(const std::string& from, const std::string& to) override;
    IoStatus Remove(const std::string& path) override;
    IoStatus SyncFolder(const std::string& folder) override;
    Expected<std::vector<std::string>> List(const std::string& folder) override;
    std::int64_t Now() override { return now_; }
    void Pause(std::chrono::milliseconds how_long) override;

    // Used by the layer's own files.
    struct Access;

  private:
    friend struct Access;
    std::string Absolute(const std::string& path) const;
    // The path with every link resolved (the last one too, when `followLast`); Missing when a
    // part is not there, a System error for a path through a file or a loop of links.
    IoStatus Walk(const std::string& path, bool followLast, std::string& resolved) const;
    const Node* Find(const std::string& resolved) const;
    IoStatus MakeName(const std::string& path, Node node, Inode inode);
    void Log(Op op);
    FileStatus StatusOf(std::uint64_t inode) const;

    World world_;
    std::vector<Op> log_;
    std::map<std::uint64_t, const void*> locks_;  // inode to the handle that holds it
    std::int64_t now_ = 1'700'000'000'000'000'000;
    std::string cwd_ = "/";
    int unique_ = 0;
};

// Which of the changes not yet promised to be on disk a crash keeps.
enum class Kept {
    All,        // every one (the cache reached the disk)
    None,       // none (only what was flushed or synced)
    AllButOne,  // every one but `which`
    OnlyOne,    // only `which`
};

// The disk after a power cut before change `at` of `log` (all of it, at log.size()), made
// from `start` (what was on disk before the log), keeping the unpromised changes as `kept`
// says; `which` counts among the unpromised ones. Nothing is locked after a crash.
MemoryFileLayer::World CrashState(const MemoryFileLayer::World& start,
                                  const std::vector<MemoryFileLayer::Op>& log, std::size_t at,
                                  Kept kept, std::size_t which = 0);

// How many of the changes before `at` were not yet promised to be on disk.
std::size_t Unpromised(const std::vector<MemoryFileLayer::Op>& log, std::size_t at);

}  // namespace kelvane::fixtures
