#include "save/History.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "save/ByteCoding.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kelvane {
namespace {

using coding::Put;
using coding::Reader;

constexpr char kMagic[8] = {'K', 'S', 'S', 'E', 'H', 'I', 'S', '1'};
constexpr std::string_view kPartial = ".partial-";  // an entry still being written
constexpr std::uint64_t kMaxEntry = kHistoryInAll + (1u << 20);

std::uint64_t Hash(const std::uint8_t* bytes, std::size_t length) {
    return XXH3_64bits(bytes, length);
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    Put(out, text.size(), 4);
    out.insert(out.end(), text.begin(), text.end());
}

std::optional<std::string> GetText(Reader& in) {
    const std::optional<std::uint32_t> length = in.Get<std::uint32_t>(4);
    if (!length) return std::nullopt;
    return in.Take<std::string>(*length);
}

void PutBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    Put(out, bytes.size(), 8);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> GetBytes(Reader& in) {
    const std::optional<std::uint64_t> length = in.Get(8);
    if (!length) return std::nullopt;
    return in.Take(*length);
}

// An entry's name: the state's tag, then when it was saved, in digits that sort by time.
std::string EntryName(const std::string& tag, std::int64_t saved) {
    char digits[21];
    std::snprintf(digits, sizeof digits, "%020lld", static_cast<long long>(saved));
    return tag + "-" + digits;
}

struct Named {
    std::string name, tag;
    std::int64_t time;
};

// The entries among the folder's names; partial ones and anything else are not: a name this
// program never gives (a time of digits beyond what it writes) is skipped, not read.
std::vector<Named> Entries(const std::vector<std::string>& names) {
    std::vector<Named> entries;
    for (const std::string& name : names) {
        if (name.size() != 16 + 1 + 20 || name[16] != '-') continue;
        const std::string tag = name.substr(0, 16);
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); };
        if (!std::all_of(tag.begin(), tag.end(), hex)) continue;
        const char* digits = name.data() + 17;
        const char* end = name.data() + name.size();
        std::int64_t time = 0;
        const auto [at, error] = std::from_chars(digits, end, time);
        if (error != std::errc() || at != end || *digits == '-' || *digits == '+') continue;
        entries.push_back({name, tag, time});
    }
    return entries;
}

}  // namespace

std::uint64_t WholeHash(const std::vector<std::uint8_t>& bytes) {
    return Hash(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> EncodeHistory(const HistoryEntry& entry) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, static_cast<std::uint8_t>(entry.kind), 1);
    Put(out, static_cast<std::uint64_t>(entry.saved), 8);
    Put(out, static_cast<std::uint64_t>(entry.undoes), 8);
    PutText(out, entry.program);
    PutText(out, entry.path);
    out.insert(out.end(), entry.before.begin(), entry.before.end());
    out.insert(out.end(), entry.after.begin(), entry.after.end());
    if (entry.kind == HistoryEntry::Kind::InPlace) {
        PutBytes(out, EncodeJournal(entry.patch));
    } else {
        PutBytes(out, entry.previous);
        Put(out, entry.writtenSize, 8);
        Put(out, entry.writtenHash, 8);
    }
    Put(out, Hash(out.data(), out.size()), 8);
    return out;
}

std::optional<HistoryEntry> DecodeHistory(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::size_t end = bytes.size() - 8;
    Reader check(bytes, bytes.size());
    if (!check.Take(end) || check.Get(8) != Hash(bytes.data(), end))
        return std::nullopt;  // torn or damaged
    Reader in(bytes, end);
    const auto magic = in.Take(sizeof kMagic);
    const auto kind = in.Get<std::uint8_t>(1);
    const auto saved = in.Get<std::int64_t>(8), undoes = in.Get<std::int64_t>(8);
    auto program = GetText(in), path = GetText(in);
    const auto before = in.Take(kFieldByteCount), after = in.Take(kFieldByteCount);
    if (!magic || !kind || !saved || !undoes || !program || !path || !before || !after)
        return std::nullopt;
    HistoryEntry entry;
    entry.saved = *saved;
    entry.undoes = *undoes;
    entry.program = std::move(*program);
    entry.path = std::move(*path);
    std::copy(before->begin(), before->end(), entry.before.begin());
    std::copy(after->begin(), after->end(), entry.after.begin());
    if (*kind == static_cast<std::uint8_t>(HistoryEntry::Kind::InPlace)) {
        entry.kind = HistoryEntry::Kind::InPlace;
        const auto journal = GetBytes(in);
        if (!journal) return std::nullopt;
        std::optional<JournalRecord> patch = DecodeJournal(*journal);
        if (!patch || patch->path != entry.path) return std::nullopt;
        entry.patch = std::move(*patch);
    } else if (*kind == static_cast<std::uint8_t>(HistoryEntry::Kind::WrittenAnew)) {
        entry.kind = HistoryEntry::Kind::WrittenAnew;
        auto previous = GetBytes(in);
        const auto size = in.Get(8), hash = in.Get(8);
        if (!previous || !size || !hash) return std::nullopt;
        entry.previous = std::move(*previous);
        entry.writtenSize = *size;
        entry.writtenHash = *hash;
    } else {
        return std::nullopt;
    }
    if (!in.done()) return std::nullopt;
    return entry;
}

History::History(FileLayer& files, const std::string& journalFolder)
    : files_(files),
      folder_(journalFolder.empty() ? std::string() : JoinPath(journalFolder, "history")) {}

IoStatus History::Add(const HistoryEntry& entry) const {
    if (folder_.empty()) return IoStatus::Failed(IoProblem::Unnamed);
    // The journals' folder first: the user's own (J2), and so this one inside it.
    for (const std::string& folder : {FolderOf(folder_), folder_}) {
        if (IoStatus status = files_.MakeFolder(folder); !status) return status;
        if (IoStatus status = files_.CheckOwnFolder(folder); !status) return status;
    }
    const std::string tag = NameTag(entry.path);
    // Each entry of a file later than the one before, though the clock did not move on (its
    // ticks are coarse on some systems): the names sort as the saves were made.
    Expected<std::vector<std::string>> listed = files_.List(folder_);
    if (!listed) return listed.error();
    // A clock before 1970 gives the first entry the time 0 (its name has no sign), and the
    // next ones later than that, as any entry is.
    std::int64_t saved = std::max<std::int64_t>(entry.saved, 0);
    for (const Named& named : Entries(*listed)) {
        if (named.tag == tag && named.time < std::numeric_limits<std::int64_t>::max())
            saved = std::max(saved, named.time + 1);
    }
    HistoryEntry stored = entry;
    stored.saved = saved;
    const std::string name = JoinPath(folder_, EntryName(tag, saved));
    const std::vector<std::uint8_t> bytes = EncodeHistory(stored);
    if (bytes.size() > kHistoryInAll) return IoStatus::Failed(IoProblem::TooLarge);
    if (IoStatus status =
            WriteWhole(files_, folder_, "." + tag + std::string(kPartial), name, bytes);
        !status) {
        return status;
    }
    listed->push_back(NameOf(name));
    return Trim(tag, name, *listed);
}

std::optional<std::uint64_t> History::EntrySize(const std::string& path) const {
    // A plain file with bytes, and no link to one: read nothing of it, only its kind.
    const Expected<std::vector<std::uint8_t>> kind = files_.ReadWhole(path, 0);
    if (kind || kind.error().problem != IoProblem::TooLarge) return std::nullopt;
    const Expected<FileStatus> status = files_.Identify(path);
    if (!status || status->size > kMaxEntry) return std::nullopt;
    return status->size;
}

std::optional<bool> History::IsUndo(const std::string& path) const {
    // Its head alone: the mark, the kind, when it was saved and what it undoes.
    Expected<std::unique_ptr<OpenFile>> file = files_.Open(path, OpenMode::Read);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> head(sizeof kMagic + 1 + 8 + 8);
    const IoStatus read = (*file)->ReadAt(0, head);
    (void)(*file)->Close();  // opened for reading
    if (!read || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    Reader in(head, head.size());
    (void)in.Take(sizeof kMagic + 1 + 8);
    const std::optional<std::uint64_t> undoes = in.Get(8);
    return undoes && *undoes != 0;
}

IoStatus History::Trim(const std::string& tag, const std::string& kept,
                       const std::vector<std::string>& names) const {
    // Entries in the making whose writer is gone (its lock went with it).
    for (const std::string& name : names) {
        if (name.find(kPartial) != std::string::npos)
            (void)files_.RemoveUnheld(JoinPath(folder_, name));
    }
    std::vector<Named> entries = Entries(names);
    std::sort(entries.begin(), entries.end(),
              [](const Named& a, const Named& b) { return a.time > b.time; });  // newest first
    // Only what can be an entry of this program's counts, or is ever removed: a FIFO, a
    // folder, a link or a file larger than any entry at such a name is someone else's.
    struct Sized {
        const Named* entry;
        std::string path;
        std::uint64_t size;
    };
    std::vector<Sized> sized;
    std::size_t ofThisFile = 0;
    for (const Named& entry : entries) {
        std::string path = JoinPath(folder_, entry.name);
        const std::optional<std::uint64_t> size = EntrySize(path);
        if (!size) continue;
        ofThisFile += entry.tag == tag;
        sized.push_back({&entry, std::move(path), *size});
    }
    // The last ten saves, and beside them the last ten undos: an undo pushes no save out.
    // Which an entry is, its head says, read only when the file has more than ten.
    const bool classify = ofThisFile > kHistoryPerFile;
    std::size_t saves = 0, undos = 0;
    std::uint64_t total = 0;
    std::vector<std::pair<std::string, std::uint64_t>> left;  // newest first, with sizes
    for (const Sized& item : sized) {
        if (item.entry->tag == tag && classify) {
            const std::optional<bool> undo = IsUndo(item.path);
            if (!undo) continue;  // no entry of this program's
            if (++(*undo ? undos : saves) > kHistoryPerFile) {
                (void)files_.Remove(item.path);
                continue;
            }
        }
        total += item.size;
        left.emplace_back(item.path, item.size);
    }
    // The oldest go first, until all of them fit; never the one just kept (it fits by itself),
    // which a clock set back may have made the oldest.
    for (auto entry = left.rbegin(); total > kHistoryInAll && entry != left.rend(); ++entry) {
        if (entry->first == kept) continue;
        (void)files_.Remove(entry->first);
        total -= entry->second;
    }
    return IoStatus::Ok();
}

Expected<std::vector<HistoryEntry>> History::Of(const std::string& path) const {
    std::vector<HistoryEntry> found;
    if (folder_.empty()) return found;
    if (IoStatus status = files_.CheckOwnFolder(folder_); !status) {
        if (status.problem == IoProblem::Missing) return found;  // nothing kept yet
        return Unexpected(status);
    }
    Expected<std::vector<std::string>> listed = files_.List(folder_);
    if (!listed) return Unexpected(listed.error());
    const std::string tag = NameTag(path);
    for (const Named& named : Entries(*listed)) {
        if (named.tag != tag) continue;
        const Expected<std::vector<std::uint8_t>> bytes =
            files_.ReadWhole(JoinPath(folder_, named.name), kMaxEntry);
        if (!bytes) continue;  // gone meanwhile, or not an entry of this program's
        std::optional<HistoryEntry> entry = DecodeHistory(*bytes);
        if (entry && entry->path == path) found.push_back(std::move(*entry));
    }
    std::sort(found.begin(), found.end(),
              [](const HistoryEntry& a, const HistoryEntry& b) { return a.saved > b.saved; });
    return found;
}

std::optional<std::size_t> History::NextToUndo(const std::vector<HistoryEntry>& newestFirst) {
    std::vector<std::int64_t> undone;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const HistoryEntry& entry = newestFirst[i];
        if (entry.undoes != 0) {
            undone.push_back(entry.undoes);
            continue;
        }
        const auto at = std::find(undone.begin(), undone.end(), entry.saved);
        if (at == undone.end()) return i;
        undone.erase(at);
    }
    return std::nullopt;
}

}  // namespace kelvane
