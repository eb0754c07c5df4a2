// Everything the load, the save and the journal do to the disk goes through this layer: an
// existing state opened in place and read or written a byte range at a time (never created;
// cut or grown only where a compressed state is written anew into itself), a compressed
// state written anew and put at its name, and the few folder calls the journal needs. The
// system layer is the only code that calls the system.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Expected.h"

namespace kelvane {

// Why a file call failed.
enum class IoProblem {
    None,
    System,          // the system refused: `reason` holds its own words
    EndOfFile,       // the file ended before the byte asked for
    NotRegularFile,  // a FIFO, a device or a socket: never read or written
    FileReplaced,    // another file took the name while the editor worked on it
    Missing,         // no file or folder has that name
    Busy,            // another process holds the lock
    TooLarge,        // larger than the caller's limit
    Denied,          // the user may not look there (with the system's words)
    // A folder for the program's own files that is not the user's alone:
    OtherOwner,    // it belongs to another user
    OpenToOthers,  // its group or others may write into it
    Link,          // it is a symbolic link, or no folder
    Unnamed,       // no folder can be named for it (neither XDG_STATE_HOME nor HOME is set)
    // The system will not put another file at the name while the file there is open (Windows
    // where the rename has no POSIX semantics, or another handle does not share deletion;
    // Wine; some network shares): the file there is as it was.
    NameHeld,
    // Another program has the file open and lets no other program use it (Windows: a virus
    // scanner or the search indexer, most often for a moment), still after the retries.
    InUse,
};

// The outcome of one file call, said out loud: there is no status that means success
// without the word Ok.
class [[nodiscard]] IoStatus {
  public:
    static IoStatus Ok() { return {IoProblem::None, {}}; }
    static IoStatus System(std::string why) { return {IoProblem::System, std::move(why)}; }
    static IoStatus Failed(IoProblem problem, std::string why = {}) {
        return {problem, std::move(why)};
    }
    bool ok() const { return problem == IoProblem::None; }
    explicit operator bool() const { return ok(); }

    IoProblem problem;
    std::string reason;  // the system's words, for IoProblem::System

  private:
    IoStatus(IoProblem problem, std::string reason) : problem(problem), reason(std::move(reason)) {}
};

// Which file a name or a handle leads to. The core only compares identities; it never reads
// meaning into them. `volume` is the file system's number as the system gives it now (it
// may change when a removable disk is plugged in again), `object` the file within it.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t object = 0;
    std::uint64_t objectHigh = 0;  // where the system's file ids are 128 bits long (Windows)
    friend bool operator==(const FileId&, const FileId&) = default;
};

// What the system knows of a file now.
struct FileStatus {
    std::uint64_t size = 0;
    std::uint64_t links = 0;  // names the file has; 0 once it was deleted or replaced
    FileId id;
    std::int64_t modified = 0;  // the time of its last write, in nanoseconds since 1970
};

class OpenFile {
  public:
    virtual ~OpenFile() = default;
    // What the system said of the file when it was opened.
    virtual Expected<FileStatus> Opened() = 0;
    // Reads or writes the whole span at the offset, or fails.
    virtual IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Cuts the file to `length` bytes, or grows it with zeros to that length. Only a
    // compressed state written anew into itself changes its length.
    virtual IoStatus Resize(std::uint64_t length) = 0;
    // Makes every write so far durable, and the file's length.
    virtual IoStatus Flush() = 0;
    // Asks the system afresh about the open file.
    virtual Expected<FileStatus> Status() = 0;
    // Takes the editors' lock of the file without waiting: Busy while another open of it
    // holds the lock. The system drops the lock when this handle closes or its process
    // ends, however it ends. Where the file system has no such locks, it succeeds.
    virtual IoStatus Lock() = 0;
    virtual IoStatus Close() = 0;
    // The system's own file behind a wrapper (a test's layer); the file itself elsewhere.
    virtual OpenFile& Inner() { return *this; }
};

enum class OpenMode { Read, ReadWrite };

// How putting a new file at a state's name ended.
struct [[nodiscard]] CommitResult {
    enum class State {
        Committed,   // the new file has the name; the old one was not written meanwhile
        NameTaken,   // another file has the name, or the old one was written before the new
                     // one could take it: nothing moved, and the other program's file stays
        NotMoved,    // the system refused (`failure`): nothing moved; NameHeld where it will
                     // not replace a name whose file is open
        OverTheirs,  // the new file has the name, but the old one was written meanwhile, and
                     // that write is lost with it
        Unchecked,   // the new file has the name; a step after that failed (`failure`)
    };
    State state = State::NotMoved;
    IoStatus failure = IoStatus::Ok();  // NotMoved, Unchecked

    static CommitResult Of(State state, IoStatus failure = IoStatus::Ok()) {
        return {state, std::move(failure)};
    }
};

// After a rename that could not be undone: whether `original` (as it was `opened`) was written
// since, which that write loses (OverTheirs), or Committed; Unchecked when it cannot be asked.
inline CommitResult CheckedAfterTheRename(OpenFile& original, const FileStatus& opened) {
    const Expected<FileStatus> now = original.Status();
    if (!now) return CommitResult::Of(CommitResult::State::Unchecked, now.error());
    if (now->size != opened.size || now->modified != opened.modified)
        return CommitResult::Of(CommitResult::State::OverTheirs);
    return CommitResult::Of(CommitResult::State::Committed);
}

// A new file written beside a state, not yet at the state's name.
class Replacement {
  public:
    // Removes the new file unless it took the name.
    virtual ~Replacement() = default;
    // Puts the new file at the name in place of `original`, if the name still holds it (else
    // NameTaken). Where the system can exchange two names at once, the old file is then
    // checked once more: if it was written since it was opened (its length or time changed),
    // the names are swapped back (NameTaken); where it cannot, the old file is checked after
    // the rename (OverTheirs).
    virtual CommitResult Commit(OpenFile& original) = 0;
    // Makes the rename durable: the folder's entries reach the disk.
    virtual IoStatus SyncFolder() = 0;
};

// A file the layer made, open and locked, with the name it was given.
struct NewFile {
    std::unique_ptr<OpenFile> file;
    std::string path;
};

class FileLayer {
  public:
    virtual ~FileLayer() = default;

    // Opens an existing regular file; anything else (missing, a directory, a FIFO) fails.
    virtual Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) = 0;

    // The path with every link and "." or ".." resolved, from the root; the path made
    // absolute as written when it cannot be resolved (a missing file).
    virtual std::string Resolve(const std::string& path) = 0;

    // What the name leads to now, following links; Missing when nothing is there.
    virtual Expected<FileStatus> Identify(const std::string& path) = 0;

    // Writes `bytes` into a new file beside `target` (the resolved path of `original`),
    // named `prefix` and a unique ending, with the old file's owner, mode and extended
    // attributes (ACLs included), and makes it durable. The new file is locked for as long as
    // replacement lives. On failure nothing is left behind.
    virtual Expected<std::unique_ptr<Replacement>> WriteReplacement(
        const std::string& target, const std::string& prefix, OpenFile& original,
        std::span<const std::uint8_t> bytes) = 0;

    // Creates `folder` and its missing parents, for the user alone, and makes each new folder
    // durable in its parent.
    virtual IoStatus MakeFolder(const std::string& folder) = 0;
    // Whether `folder` is a folder of the user's own that nobody else may write into, opened
    // without following a link at its name and checked on that handle: Ok; Missing; or
    // OtherOwner, OpenToOthers or Link.
    virtual IoStatus CheckOwnFolder(const std::string& folder) = 0;
    // Creates a new file only the user may read, in `folder`, named `prefix` and a unique
    // ending, opened for writing and locked; with its name, which still leads to the file
    // once it is locked (a RemoveUnheld of another process never takes it from here on).
    virtual Expected<NewFile> CreateUnique(const std::string& folder,
                                           const std::string& prefix) = 0;
    // Reads a whole regular file of at most `limit` bytes, never waiting on a FIFO and never
    // following a link at its name (a link, like a FIFO, is NotRegularFile).
    virtual Expected<std::vector<std::uint8_t>> ReadWhole(const std::string& path,
                                                          std::uint64_t limit) = 0;
    // Removes the file at `path` unless a live process holds its lock: Busy while one does,
    // and the file is left. The name goes while this call holds the lock, so that a process
    // making that file, which locks it a moment after creating it, finds it gone and makes
    // another.
    virtual IoStatus RemoveUnheld(const std::string& path) = 0;
    virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
    virtual IoStatus Remove(const std::string& path) = 0;
    // Makes the folder's entries durable: what was created, renamed or removed in it.
    virtual IoStatus SyncFolder(const std::string& folder) = 0;
    // The names in the folder, without "." and "..".
    virtual Expected<std::vector<std::string>> List(const std::string& folder) = 0;

    // The time now, on the clock the file times are kept on.
    virtual std::int64_t Now() = 0;
    // Waits a little while another process holds a lock.
    virtual void Pause(std::chrono::milliseconds how_long) = 0;
};

// The operating system's files.
FileLayer& SystemFiles();

// The folder part of a path ("." for a bare name), and the name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The path of `name` in `folder`, as the system writes paths.
std::string JoinPath(const std::string& folder, const std::string& name);

// Where the user's programs keep what they must keep between runs (on Linux
// $XDG_STATE_HOME, else ~/.local/state; a relative XDG_STATE_HOME is ignored, as the XDG
// rules ask); none when none can be named.
std::optional<std::string> UserStateFolder();

}  // namespace kelvane
