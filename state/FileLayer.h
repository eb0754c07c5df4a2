// The file access of the load and the save: an existing file, opened in place, read and
// written a byte range at a time. Never creates, truncates or extends a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kelvane {

// Why a file call failed.
enum class IoProblem {
    None,
    System,          // the system refused: `reason` holds its own words
    EndOfFile,       // the file ended before the byte asked for
    NotRegularFile,  // a FIFO, a device or a socket: never read or written
    FileReplaced,    // another file took the name while the editor worked on it
};

// The outcome of one file call.
struct IoStatus {
    IoProblem problem = IoProblem::None;
    std::string reason;  // the system's words, for IoProblem::System

    static IoStatus Ok() { return {}; }
    static IoStatus System(std::string why) { return {IoProblem::System, std::move(why)}; }
    static IoStatus Failed(IoProblem problem) { return {problem, {}}; }
    bool ok() const { return problem == IoProblem::None; }
    explicit operator bool() const { return ok(); }
};

// What the system knows of an open file now.
struct FileStatus {
    std::uint64_t size = 0;
    std::uint64_t links = 0;  // names the file has; 0 once it was deleted or replaced
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;  // the permission bits
    std::uint32_t owner = 0, group = 0;
};

class OpenFile {
  public:
    virtual ~OpenFile() = default;
    // What the system said of the file when it was opened: its length and identity.
    virtual IoStatus Opened(FileStatus& status) = 0;
    // Reads or writes the whole span at the offset, or fails.
    virtual IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Makes every write so far durable.
    virtual IoStatus Flush() = 0;
    // Asks the system afresh about the open file.
    virtual IoStatus Status(FileStatus& status) = 0;
    virtual IoStatus Close() = 0;
};

enum class OpenMode { Read, ReadWrite };

class FileLayer {
  public:
    virtual ~FileLayer() = default;
    // Opens an existing regular file; anything else (missing, a directory, a FIFO) fails.
    virtual IoStatus Open(const std::string& path, OpenMode mode,
                          std::unique_ptr<OpenFile>& file) = 0;

    // Puts `bytes` at `path` in place of the open file `original`: writes them to a new file
    // in the same folder with its mode and owner, makes it durable, renames it over `path`
    // (so that the old file or the new one is at the name at every moment) and makes the
    // folder durable. `renamed` tells whether the new file took the name; a failure before
    // that leaves the old file as it was and no new file behind.
    virtual IoStatus Replace(const std::string& path, OpenFile& original,
                             std::span<const std::uint8_t> bytes, bool& renamed) = 0;
};

// The operating system's files.
FileLayer& SystemFiles();

}  // namespace kelvane
