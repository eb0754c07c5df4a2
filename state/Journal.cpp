#include "Journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvane {
namespace {

constexpr char kMagic[8] = {'K', 'S', 'S', 'E', 'J', 'R', 'N', '2'};
constexpr std::uint64_t kMaxJournal = 16u << 20;  // far above any real one
constexpr std::string_view kPrefix = "journal-";
constexpr std::string_view kPartial = ".partial-";  // a journal still being written

// FNV-1a: to tell a whole journal from a torn one, and to name a journal by its state.
std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t end)
        : bytes_(bytes), end_(end) {}
    template <typename T>
    bool Get(T& value, int width) {
        if (width > static_cast<int>(end_ - at_)) return false;
        std::uint64_t read = 0;
        for (int i = 0; i < width; ++i) read |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        value = static_cast<T>(read);
        at_ += width;
        return true;
    }
    template <typename Container>
    bool Take(std::uint64_t length, Container& into) {
        if (length > end_ - at_) return false;
        into.assign(bytes_.begin() + at_, bytes_.begin() + at_ + length);
        at_ += length;
        return true;
    }
    bool done() const { return at_ == end_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, record.path.size(), 4);
    out.insert(out.end(), record.path.begin(), record.path.end());
    Put(out, record.file.volume, 8);
    Put(out, record.file.object, 8);
    Put(out, record.size, 8);
    Put(out, static_cast<std::uint64_t>(record.modified), 8);
    Put(out, static_cast<std::uint64_t>(record.started), 8);
    Put(out, record.before.size(), 4);
    for (std::size_t i = 0; i < record.before.size(); ++i) {
        Put(out, record.before[i].offset, 8);
        Put(out, record.before[i].bytes.size(), 4);
        out.insert(out.end(), record.before[i].bytes.begin(), record.before[i].bytes.end());
        out.insert(out.end(), record.after[i].bytes.begin(), record.after[i].bytes.end());
    }
    Put(out, Checksum(out.data(), out.size()), 8);
    return out;
}

std::optional<JournalRecord> DecodeJournal(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::size_t end = bytes.size() - 8;
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= std::uint64_t(bytes[end + i]) << (8 * i);
    if (stored != Checksum(bytes.data(), end)) return std::nullopt;

    Reader in(bytes, end);
    std::vector<std::uint8_t> magic;
    JournalRecord record;
    std::uint64_t pathLength = 0, ranges = 0;
    if (!in.Take(sizeof kMagic, magic) || !in.Get(pathLength, 4) ||
        !in.Take(pathLength, record.path) || !in.Get(record.file.volume, 8) ||
        !in.Get(record.file.object, 8) || !in.Get(record.size, 8) || !in.Get(record.modified, 8) ||
        !in.Get(record.started, 8) || !in.Get(ranges, 4)) {
        return std::nullopt;
    }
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
    if (!in.done()) return std::nullopt;
    return record;
}

std::string DefaultJournalFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/kelvane-sse";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state/kelvane-sse";
    return {};
}

std::string NameTag(const std::string& path) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx",
                  static_cast<unsigned long long>(
                      Checksum(reinterpret_cast<const std::uint8_t*>(path.data()), path.size())));
    return tag;
}

std::string Journal::PathFor(const std::string& path) const {
    return folder_ + "/" + std::string(kPrefix) + NameTag(path);
}

IoStatus Journal::Write(const JournalRecord& record) const {
    if (folder_.empty()) return IoStatus::Failed(IoProblem::Missing);
    if (IoStatus status = files_.MakeFolder(folder_); !status) return status;
    const std::string path = PathFor(record.path);
    std::unique_ptr<OpenFile> file;
    std::string partial;
    if (IoStatus status =
            files_.CreateUnique(folder_, NameOf(path) + std::string(kPartial), file, partial);
        !status) {
        return status;
    }
    const std::vector<std::uint8_t> bytes = EncodeJournal(record);
    IoStatus status = file->WriteAt(0, bytes);
    if (status) status = file->Flush();
    // The rename while the new journal is still open and locked: until it has its name, the
    // start-up sweep of another process sees a journal in the making and leaves it alone.
    if (status) status = files_.Rename(partial, path);
    const IoStatus closed = file->Close();
    if (status) status = closed;
    if (status) status = files_.SyncFolder(folder_);
    if (!status) {
        // Best effort: whatever of it is left reads as torn and is never played back.
        (void)files_.Remove(partial);
        (void)files_.Remove(path);
    }
    return status;
}

IoStatus Journal::Find(const std::string& path, std::optional<JournalRecord>& record) const {
    record.reset();
    if (folder_.empty()) return IoStatus::Ok();
    const std::string name = PathFor(path);
    std::vector<std::uint8_t> bytes;
    const IoStatus read = files_.ReadWhole(name, kMaxJournal, bytes);
    // No journal, a name that is no journal of this program's, or a folder the user may not
    // look into (one the program could not have written either).
    if (read.problem == IoProblem::Missing || read.problem == IoProblem::NotRegularFile ||
        read.problem == IoProblem::Denied) {
        return IoStatus::Ok();
    }
    if (!read && read.problem != IoProblem::TooLarge) return read;
    record = read ? DecodeJournal(bytes) : std::nullopt;
    if (!record) {
        // Damaged: a journal at its name was whole when it got it. The save it belonged to
        // cannot be undone from it; removing it is all that is left to do.
        (void)files_.Remove(name);
        return IoStatus::Ok();
    }
    if (record->path != path) record.reset();  // another state's, whose name hashed alike
    return IoStatus::Ok();
}

IoStatus Journal::Remove(const std::string& path, bool& gone) const {
    const std::string name = PathFor(path);
    gone = false;
    if (IoStatus status = files_.Remove(name); !status && status.problem != IoProblem::Missing) {
        // Emptied of its mark, a journal reads as torn and is never played back: as good as
        // removed, once that is on disk.
        std::unique_ptr<OpenFile> file;
        const std::vector<std::uint8_t> zeros(sizeof kMagic, 0);
        gone = files_.Open(name, OpenMode::ReadWrite, file).ok() && file->WriteAt(0, zeros).ok() &&
               file->Flush().ok();
        if (file) (void)file->Close();
        return gone ? IoStatus::Ok() : status;
    }
    gone = true;
    return files_.SyncFolder(folder_);
}

int Journal::RemoveObsolete() const {
    std::vector<std::string> names;
    if (folder_.empty() || !files_.List(folder_, names)) return 0;
    int removed = 0;
    for (const std::string& name : names) {
        if (name.rfind(kPrefix, 0) != 0) continue;
        const std::string path = folder_ + "/" + name;
        if (name.find(kPartial) != std::string::npos) {
            // A journal in the making whose writer is gone.
            if (files_.RemoveUnheld(path)) ++removed;
            continue;
        }
        std::vector<std::uint8_t> bytes;
        const IoStatus read = files_.ReadWhole(path, kMaxJournal, bytes);
        if (!read) continue;  // not a regular file, or unreadable: not ours to judge
        const auto record = DecodeJournal(bytes);
        bool obsolete = false;
        FileStatus folder, state;
        if (!record) {
            obsolete = true;  // torn or damaged
        } else if (files_.Identify(FolderOf(record->path), folder)) {
            const IoStatus found = files_.Identify(record->path, state);
            obsolete = found.problem == IoProblem::Missing ||
                       (found.ok() && state.id.object != record->file.object);
        }
        if (obsolete && files_.Remove(path)) ++removed;
    }
    if (removed > 0) (void)files_.SyncFolder(folder_);
    return removed;
}

}  // namespace kelvane
