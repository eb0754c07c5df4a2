// The file access of the load and the save: an existing file, opened in place, read and
// written a byte range at a time. Never creates, truncates or extends a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kelvane {

// The outcome of one file call; on failure `reason` is the system's own words.
struct IoStatus {
    bool ok = true;
    std::string reason;

    static IoStatus Ok() { return {}; }
    static IoStatus Failed(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

class OpenFile {
  public:
    virtual ~OpenFile() = default;
    virtual IoStatus Size(std::uint64_t& size) = 0;
    // Reads or writes the whole span at the offset, or fails.
    virtual IoStatus ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual IoStatus WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Makes every write so far durable.
    virtual IoStatus Flush() = 0;
    virtual IoStatus Close() = 0;
};

enum class OpenMode { Read, ReadWrite };

class FileLayer {
  public:
    virtual ~FileLayer() = default;
    // Opens an existing regular file; anything else (missing, a directory, a FIFO) fails.
    virtual IoStatus Open(const std::string& path, OpenMode mode,
                          std::unique_ptr<OpenFile>& file) = 0;
};

// The operating system's files.
FileLayer& SystemFiles();

}  // namespace kelvane
