#include "Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kelvane {
namespace {

constexpr char kMagic[8] = {'K', 'S', 'S', 'E', 'J', 'R', 'N', '1'};
constexpr std::uint64_t kMaxJournal = 16u << 20;  // far above any real one
constexpr const char* kPrefix = "journal-";

IoStatus SystemError(int error) { return IoStatus::System(std::generic_category().message(error)); }

// FNV-1a, to tell a whole journal from a torn one.
std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes, std::size_t length) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Get(std::uint64_t& value, int width) {
        if (at_ + width > bytes_.size()) return false;
        value = 0;
        for (int i = 0; i < width; ++i) value |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        at_ += width;
        return true;
    }
    bool Take(std::size_t length, std::vector<std::uint8_t>& into) {
        if (length > bytes_.size() - at_) return false;
        into.assign(bytes_.begin() + at_, bytes_.begin() + at_ + length);
        at_ += length;
        return true;
    }
    std::size_t at() const { return at_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

std::vector<std::uint8_t> Encode(const JournalRecord& record) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, record.file.device, 8);
    Put(out, record.file.inode, 8);
    Put(out, record.file.size, 8);
    Put(out, record.path.size(), 4);
    out.insert(out.end(), record.path.begin(), record.path.end());
    Put(out, record.before.size(), 4);
    for (std::size_t i = 0; i < record.before.size(); ++i) {
        Put(out, record.before[i].offset, 8);
        Put(out, record.before[i].bytes.size(), 4);
        out.insert(out.end(), record.before[i].bytes.begin(), record.before[i].bytes.end());
        out.insert(out.end(), record.after[i].bytes.begin(), record.after[i].bytes.end());
    }
    Put(out, Checksum(out, out.size()), 8);
    return out;
}

std::optional<JournalRecord> Decode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= std::uint64_t(bytes[bytes.size() - 8 + i]) << (8 * i);
    if (stored != Checksum(bytes, bytes.size() - 8)) return std::nullopt;

    Reader in(bytes);
    std::vector<std::uint8_t> skip;
    JournalRecord record;
    std::uint64_t pathLength = 0, ranges = 0;
    if (!in.Take(sizeof kMagic, skip) || !in.Get(record.file.device, 8) ||
        !in.Get(record.file.inode, 8) || !in.Get(record.file.size, 8) || !in.Get(pathLength, 4) ||
        !in.Take(pathLength, skip) || !in.Get(ranges, 4)) {
        return std::nullopt;
    }
    record.path.assign(skip.begin(), skip.end());
    for (std::uint64_t i = 0; i < ranges; ++i) {
        std::uint64_t offset = 0, length = 0;
        ByteRange before, after;
        if (!in.Get(offset, 8) || !in.Get(length, 4) || !in.Take(length, before.bytes) ||
            !in.Take(length, after.bytes)) {
            return std::nullopt;
        }
        before.offset = after.offset = offset;
        record.before.push_back(std::move(before));
        record.after.push_back(std::move(after));
    }
    if (in.at() != bytes.size() - 8) return std::nullopt;
    return record;
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= kMaxJournal) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Creates the folder and its parents that are missing, for the user alone.
int MakeFolder(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::string DefaultJournalFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/kelvane-sse";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state/kelvane-sse";
    return {};
}

std::string Journal::PathFor(const FileIdentity& file) const {
    char name[64];
    std::snprintf(name, sizeof name, "%s%llx-%llx", kPrefix,
                  static_cast<unsigned long long>(file.device),
                  static_cast<unsigned long long>(file.inode));
    return folder_ + "/" + name;
}

IoStatus Journal::Write(const JournalRecord& record) const {
    if (folder_.empty()) return SystemError(ENOENT);
    if (const int error = MakeFolder(folder_)) return SystemError(error);
    const std::string path = PathFor(record.file);
    ::unlink(path.c_str());  // one left from an earlier save was dealt with when it was opened
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return SystemError(errno);
    const std::vector<std::uint8_t> bytes = Encode(record);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) error = SyncFolder(folder_);
    if (error != 0) {
        ::unlink(path.c_str());
        return SystemError(error);
    }
    return IoStatus::Ok();
}

std::optional<JournalRecord> Journal::Find(const FileIdentity& file) const {
    if (folder_.empty()) return std::nullopt;
    const std::string path = PathFor(file);
    const auto bytes = ReadWhole(path);
    if (!bytes) return std::nullopt;
    auto record = Decode(*bytes);
    if (!record || record->file.device != file.device || record->file.inode != file.inode) {
        // Torn while it was written: the save it belonged to never touched the state.
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return record;
}

IoStatus Journal::Remove(const FileIdentity& file) const {
    const std::string path = PathFor(file);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        // Emptied, a journal reads as torn and is never played back: as good as removed.
        const int error = errno;
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        const bool emptied = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        return emptied ? IoStatus::Ok() : SystemError(error);
    }
    if (const int error = SyncFolder(folder_)) return SystemError(error);
    return IoStatus::Ok();
}

int Journal::RemoveOrphans() const {
    if (folder_.empty()) return 0;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kPrefix, std::strlen(kPrefix)) != 0) continue;
        const std::string path = folder_ + "/" + entry->d_name;
        const auto bytes = ReadWhole(path);
        const auto record = bytes ? Decode(*bytes) : std::nullopt;
        struct stat info {};
        const bool alive = record && ::stat(record->path.c_str(), &info) == 0 &&
                           static_cast<std::uint64_t>(info.st_dev) == record->file.device &&
                           static_cast<std::uint64_t>(info.st_ino) == record->file.inode;
        if (!alive && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    if (removed > 0) SyncFolder(folder_);
    return removed;
}

}  // namespace kelvane
