#include "save/Journal.h"

#include "formats/FormatUnits.h"
#include "save/ByteCoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kelvane {
namespace {

constexpr char kMagic[8] = {'K', 'S', 'S', 'E', 'J', 'R', 'N', '3'};
constexpr char kWholeMagic[8] = {'K', 'S', 'S', 'E', 'J', 'R', 'W', '1'};  // of a whole file
// Far above any real one: a whole file before and after, each at most as large as a state.
constexpr std::uint64_t kMaxJournal = 2 * formats::kMaxState + (1u << 20);
constexpr std::string_view kPrefix = "journal-";
constexpr std::string_view kPartial = ".partial-";  // a journal still being written
constexpr std::size_t kPiece = 64 * 1024;  // how much of a state a fingerprint reads at once
constexpr std::uint64_t kHead = 4096;      // the first bytes of a state that a fingerprint covers
constexpr std::uint64_t kWorkRam = 128 * 1024;

// FNV-1a: to tell a whole journal from a torn one, and to name a journal by its state.
std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// xxHash's XXH3 over a stream of pieces, so that a fingerprint of a state costs little
// beside reading it. Not for adversaries: it tells one generation of a file from another.
class StreamHash {
  public:
    StreamHash() : state_(XXH3_createState()) {
        if (state_) (void)XXH3_64bits_reset(state_);  // a fresh state cannot fail
    }
    ~StreamHash() { XXH3_freeState(state_); }
    StreamHash(const StreamHash&) = delete;
    StreamHash& operator=(const StreamHash&) = delete;
    // False only when there was no memory for the hash's state.
    bool ok() const { return state_ != nullptr; }
    void Add(std::span<const std::uint8_t> bytes) {
        (void)XXH3_64bits_update(state_, bytes.data(), bytes.size());  // fails only on null
    }
    std::uint64_t Done() { return XXH3_64bits_digest(state_); }

  private:
    XXH3_state_t* state_;
};

// Sixteen hex digits, as the program's own files are named with.
std::string Hex(std::uint64_t value) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

using coding::Put;
using coding::Reader;

// Whether `extents` are ascending, apart and not empty.
bool Ordered(const std::vector<Extent>& extents) {
    for (std::size_t i = 0; i < extents.size(); ++i) {
        if (extents[i].length == 0 || (i > 0 && extents[i].offset < extents[i - 1].end()))
            return false;
    }
    return true;
}

// Whether `ranges` are ascending, apart and not empty, as a save writes them.
bool Ordered(const std::vector<JournalRange>& ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].before.empty() || ranges[i].before.size() != ranges[i].after.size())
            return false;
        if (i > 0 && ranges[i].offset < ranges[i - 1].end()) return false;
    }
    return true;
}

bool IsJournalName(const std::string& name) { return name.rfind(kPrefix, 0) == 0; }
bool IsPartial(const std::string& name) { return name.find(kPartial) != std::string::npos; }

// Whether the record is the journal of the state at `path` that is the file `file` (J5).
// A disk plugged in again may come back under another device number: found by its path, it
// is still the same file if its number within the disk is.
bool Fits(const JournalRecord& record, const std::string& path, const FileId& file) {
    return record.file == file || (record.path == path && record.file.object == file.object);
}

std::uint64_t HashOf(const std::vector<std::uint8_t>& bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> EncodeWhole(const JournalRecord& record) {
    std::vector<std::uint8_t> out(std::begin(kWholeMagic), std::end(kWholeMagic));
    Put(out, record.path.size(), 4);
    out.insert(out.end(), record.path.begin(), record.path.end());
    Put(out, record.file.volume, 8);
    Put(out, record.file.object, 8);
    Put(out, static_cast<std::uint64_t>(record.started), 8);
    for (const std::vector<std::uint8_t>* bytes : {&record.wholeBefore, &record.wholeAfter}) {
        Put(out, bytes->size(), 8);
        out.insert(out.end(), bytes->begin(), bytes->end());
        Put(out, HashOf(*bytes), 8);
    }
    Put(out, Checksum(out.data(), out.size()), 8);
    return out;
}

// The path, the file's identity and when the save began, as both kinds of journal begin.
bool DecodeHead(Reader& in, JournalRecord& record) {
    const auto pathLength = in.Get(4);
    auto path = pathLength ? in.Take<std::string>(*pathLength) : std::nullopt;
    const auto volume = in.Get(8), object = in.Get(8);
    if (!path || !volume || !object) return false;
    record.path = std::move(*path);
    record.file = {*volume, *object};
    return true;
}

std::optional<JournalRecord> DecodeWhole(Reader& in) {
    JournalRecord record;
    record.whole = true;
    if (!DecodeHead(in, record)) return std::nullopt;
    const auto started = in.Get<std::int64_t>(8);
    if (!started) return std::nullopt;
    record.started = *started;
    for (std::vector<std::uint8_t>* bytes : {&record.wholeBefore, &record.wholeAfter}) {
        const auto length = in.Get(8);
        auto taken = length ? in.Take(*length) : std::nullopt;
        if (!taken || in.Get(8) != HashOf(*taken)) return std::nullopt;
        *bytes = std::move(*taken);
    }
    if (!in.done() || record.wholeBefore.empty() || record.wholeAfter.empty()) return std::nullopt;
    record.size = record.wholeBefore.size();
    record.fingerprint = HashOf(record.wholeBefore);
    return record;
}

}  // namespace

std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record) {
    if (record.whole) return EncodeWhole(record);
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, record.path.size(), 4);
    out.insert(out.end(), record.path.begin(), record.path.end());
    Put(out, record.file.volume, 8);
    Put(out, record.file.object, 8);
    Put(out, record.size, 8);
    Put(out, record.fingerprinted.size(), 4);
    for (const Extent& extent : record.fingerprinted) {
        Put(out, extent.offset, 8);
        Put(out, extent.length, 8);
    }
    Put(out, record.fingerprint, 8);
    Put(out, static_cast<std::uint64_t>(record.started), 8);
    Put(out, record.ranges.size(), 4);
    for (const JournalRange& range : record.ranges) {
        Put(out, range.offset, 8);
        Put(out, range.before.size(), 4);
        out.insert(out.end(), range.before.begin(), range.before.end());
        out.insert(out.end(), range.after.begin(), range.after.end());
    }
    Put(out, Checksum(out.data(), out.size()), 8);
    return out;
}

std::optional<JournalRecord> DecodeJournal(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic + 8) return std::nullopt;
    const bool whole = std::memcmp(bytes.data(), kWholeMagic, sizeof kWholeMagic) == 0;
    if (!whole && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const std::size_t end = bytes.size() - 8;
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= std::uint64_t(bytes[end + i]) << (8 * i);
    if (stored != Checksum(bytes.data(), end)) return std::nullopt;

    Reader in(bytes, end);
    (void)in.Take(sizeof kMagic);  // there: checked above
    if (whole) return DecodeWhole(in);
    JournalRecord record;
    if (!DecodeHead(in, record)) return std::nullopt;
    const auto size = in.Get(8), extents = in.Get(4);
    if (!size || !extents) return std::nullopt;
    record.size = *size;
    for (std::uint64_t i = 0; i < *extents; ++i) {
        const auto offset = in.Get(8), length = in.Get(8);
        if (!offset || !length) return std::nullopt;
        record.fingerprinted.push_back({*offset, *length});
    }
    const auto fingerprint = in.Get(8);
    const auto started = in.Get<std::int64_t>(8);
    const auto ranges = in.Get(4);
    if (!fingerprint || !started || !ranges) return std::nullopt;
    record.fingerprint = *fingerprint;
    record.started = *started;
    for (std::uint64_t i = 0; i < *ranges; ++i) {
        const auto offset = in.Get(8), length = in.Get(4);
        auto before = length ? in.Take(*length) : std::nullopt;
        auto after = length ? in.Take(*length) : std::nullopt;
        if (!offset || !before || !after) return std::nullopt;
        record.ranges.push_back({*offset, std::move(*before), std::move(*after)});
    }
    if (!in.done() || !Ordered(record.ranges) || !Ordered(record.fingerprinted))
        return std::nullopt;
    return record;
}

JournalRecord WholeFileRecord(std::string path, const FileId& file, std::int64_t started,
                              std::vector<std::uint8_t> before, std::vector<std::uint8_t> after) {
    JournalRecord record;
    record.path = std::move(path);
    record.file = file;
    record.size = before.size();
    record.fingerprint = HashOf(before);
    record.started = started;
    record.whole = true;
    record.wholeBefore = std::move(before);
    record.wholeAfter = std::move(after);
    return record;
}

Expected<bool> CutShortRewrite(OpenFile& file, const JournalRecord& record) {
    const std::vector<std::uint8_t>& before = record.wholeBefore;
    const std::vector<std::uint8_t>& after = record.wholeAfter;
    const Expected<FileStatus> now = file.Status();
    if (!now) return Unexpected(now.error());
    const std::uint64_t shortest = std::min(before.size(), after.size());
    const std::uint64_t longest = std::max(before.size(), after.size());
    if (now->size < shortest || now->size > longest) return false;
    std::vector<std::uint8_t> piece;
    for (std::uint64_t at = 0; at < now->size; at += piece.size()) {
        piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(now->size - at, kPiece)));
        if (IoStatus status = file.ReadAt(at, piece); !status) return Unexpected(status);
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const std::uint64_t offset = at + i;
            const std::uint8_t byte = piece[i];
            const bool old = offset < before.size() && byte == before[offset];
            const bool made = offset < after.size() && byte == after[offset];
            const bool unwritten = offset >= shortest && byte == 0;  // grown, not yet written
            if (!old && !made && !unwritten) return false;
        }
    }
    return true;
}

std::vector<Extent> FingerprintExtents(std::uint64_t size, std::uint64_t workRam,
                                       std::uint64_t workRamEnd) {
    const std::uint64_t head = std::min(size, kHead);
    const std::uint64_t end = std::min({size, workRamEnd, workRam + kWorkRam});
    std::vector<Extent> extents;
    if (head > 0) extents.push_back({0, head});
    if (end <= workRam) return extents;
    if (!extents.empty() && workRam <= head) {
        extents.back().length = std::max(head, end);  // the head reaches into the work RAM
    } else {
        extents.push_back({workRam, end - workRam});
    }
    return extents;
}

Expected<std::uint64_t> Fingerprint(OpenFile& file, const std::vector<Extent>& over,
                                    const std::vector<JournalRange>& skip) {
    StreamHash hash;
    if (!hash.ok()) return Unexpected(IoStatus::System("Cannot allocate memory"));
    std::vector<std::uint8_t> piece;
    std::size_t next = 0;  // the first range of `skip` that may lie at or after `at`
    for (const Extent& extent : over) {
        std::uint64_t at = extent.offset;
        while (at < extent.end()) {
            while (next < skip.size() && skip[next].end() <= at) ++next;
            if (next < skip.size() && skip[next].offset <= at) {
                at = skip[next].end();
                continue;
            }
            std::uint64_t stop = extent.end();
            if (next < skip.size()) stop = std::min(stop, skip[next].offset);
            piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(stop - at, kPiece)));
            if (IoStatus status = file.ReadAt(at, piece); !status) return Unexpected(status);
            hash.Add(piece);
            at += piece.size();
        }
    }
    return hash.Done();
}

std::string DefaultJournalFolder() {
    const std::optional<std::string> state = UserStateFolder();
    return state ? JoinPath(*state, "kelvane-sse") : std::string();
}

std::string NameTag(const std::string& path) {
    return Hex(Checksum(reinterpret_cast<const std::uint8_t*>(path.data()), path.size()));
}

std::string Journal::PathFor(const std::string& path) const {
    return JoinPath(folder_, std::string(kPrefix) + NameTag(path));
}

IoStatus Journal::Check() const {
    if (folder_.empty()) return IoStatus::Failed(IoProblem::Unnamed);
    return files_.CheckOwnFolder(folder_);
}

Expected<std::string> Journal::Write(const JournalRecord& record) const {
    if (folder_.empty()) return Unexpected(IoStatus::Failed(IoProblem::Unnamed));
    if (IoStatus status = files_.MakeFolder(folder_); !status) return Unexpected(status);  // J3
    if (IoStatus status = Check(); !status) return Unexpected(status);                     // J2
    // The state's own name, unless it holds the whole journal of another file: a save of that
    // file was cut short, and the file took another name since (J5); its journal stays.
    std::string name = PathFor(record.path);
    const Expected<std::vector<std::uint8_t>> there = files_.ReadWhole(name, kMaxJournal);
    if (there) {
        if (const auto other = DecodeJournal(*there);
            other && !Fits(*other, record.path, record.file)) {
            name.append(1, '-').append(Hex(record.file.object));
        }
    } else if (const IoProblem problem = there.error().problem;
               problem != IoProblem::Missing && problem != IoProblem::NotRegularFile &&
               problem != IoProblem::TooLarge) {
        return Unexpected(there.error());  // what it would replace cannot be told
    }
    // Until it has its name, the start-up sweep of another process sees a journal in the
    // making (locked) and leaves it alone; whatever of a failed one is left reads as torn and
    // is never played back.
    if (IoStatus status = WriteWhole(files_, folder_, NameOf(name) + std::string(kPartial), name,
                                     EncodeJournal(record));
        !status) {
        return Unexpected(status);
    }
    return name;
}

IoStatus WriteWhole(FileLayer& files, const std::string& folder, const std::string& partialPrefix,
                    const std::string& name, const std::vector<std::uint8_t>& bytes) {
    Expected<NewFile> made = files.CreateUnique(folder, partialPrefix);
    if (!made) return made.error();
    auto& [file, partial] = *made;
    IoStatus status = file->WriteAt(0, bytes);
    if (status) status = file->Flush();
    if (status) status = files.Rename(partial, name);  // while it is still open and locked
    const IoStatus closed = file->Close();
    if (status) status = closed;
    if (status) status = files.SyncFolder(folder);
    if (!status) {
        (void)files.Remove(partial);
        (void)files.Remove(name);
    }
    return status;
}

Expected<std::optional<FoundJournal>> Journal::Find(const std::string& path,
                                                    const FileId& file) const {
    const std::optional<FoundJournal> none;
    if (folder_.empty()) return none;  // no journal can have been written
    if (IoStatus status = Check(); !status) {
        // No folder yet: nothing in it. One the user may not look into could not have been
        // written by the program either.
        if (status.problem == IoProblem::Missing || status.problem == IoProblem::Denied)
            return none;
        return Unexpected(status);
    }
    Expected<std::vector<std::string>> listed = files_.List(folder_);
    if (!listed) {
        if (listed.error().problem == IoProblem::Missing) return none;
        return Unexpected(listed.error());
    }
    std::vector<std::string>& names = *listed;
    const std::string own = NameOf(PathFor(path));
    // The state's own name first: the usual case, and the one a damaged journal is removed at.
    std::stable_partition(names.begin(), names.end(),
                          [&](const std::string& name) { return name == own; });
    for (const std::string& name : names) {
        if (!IsJournalName(name) || IsPartial(name)) continue;
        const std::string journal = JoinPath(folder_, name);
        const Expected<std::vector<std::uint8_t>> read = files_.ReadWhole(journal, kMaxJournal);
        if (!read) {
            const IoProblem problem = read.error().problem;
            // Gone meanwhile, or a name that holds no journal of this program's (a FIFO, a
            // link).
            if (problem == IoProblem::Missing || problem == IoProblem::NotRegularFile ||
                problem == IoProblem::Denied) {
                continue;
            }
            if (problem != IoProblem::TooLarge) return Unexpected(read.error());
        }
        std::optional<JournalRecord> record = read ? DecodeJournal(*read) : std::nullopt;
        if (!record) {
            // At the state's own name, a journal that was whole when it got it (J1), now
            // damaged: the save it belonged to cannot be undone from it; removing it is all
            // that is left to do. Elsewhere, not ours to judge.
            if (name == own) (void)files_.Remove(journal);
            continue;
        }
        if (Fits(*record, path, file))
            return std::optional<FoundJournal>(FoundJournal{journal, std::move(*record)});
    }
    return none;
}

RemoveResult Journal::Remove(const std::string& name) const {
    using State = RemoveResult::State;
    if (IoStatus status = files_.Remove(name); !status && status.problem != IoProblem::Missing) {
        // Emptied of its mark, a journal reads as torn and is never played back (J1): as good
        // as removed, once that is on disk.
        const std::vector<std::uint8_t> zeros(sizeof kMagic, 0);
        Expected<std::unique_ptr<OpenFile>> file = files_.Open(name, OpenMode::ReadWrite);
        const bool emptied = file && (*file)->WriteAt(0, zeros).ok() && (*file)->Flush().ok();
        if (file) (void)(*file)->Close();  // flushed or not, judged above
        if (emptied) return {State::Removed, IoStatus::Ok()};
        return {State::Kept, status};
    }
    if (IoStatus status = files_.SyncFolder(folder_); !status) return {State::Unsynced, status};
    return {State::Removed, IoStatus::Ok()};
}

int Journal::RemoveObsolete() const {
    if (folder_.empty() || !Check()) return 0;  // J2
    const Expected<std::vector<std::string>> names = files_.List(folder_);
    if (!names) return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        if (!IsJournalName(name)) continue;
        const std::string path = JoinPath(folder_, name);
        if (IsPartial(name)) {
            // A journal in the making whose writer is gone.
            if (files_.RemoveUnheld(path)) ++removed;
            continue;
        }
        const Expected<std::vector<std::uint8_t>> bytes = files_.ReadWhole(path, kMaxJournal);
        if (!bytes) continue;  // not a regular file
        const auto record = DecodeJournal(*bytes);
        if (!record) continue;  // not ours to judge (J1, J8)
        // A folder that is not there is a disk that is away: its journals wait for it.
        if (!files_.Identify(FolderOf(record->path))) continue;
        const Expected<FileStatus> found = files_.Identify(record->path);
        const bool seen = found && found->id.object == record->file.object;
        // Its file at its path, or perhaps only away (a disk unplugged, a name it took since,
        // a folder that cannot be looked into now): kept until it has been away for long.
        const bool away = found ? !seen : found.error().problem == IoProblem::Missing;
        if (seen || !away || files_.Now() - record->started < kKeepUnseen) continue;
        if (files_.Remove(path)) ++removed;
    }
    if (removed > 0) (void)files_.SyncFolder(folder_);
    return removed;
}

}  // namespace kelvane
