// The states of bsnes and its kin, which all begin with "BST1" once decoded: the stream of
// bsnes (from v109, and of its RetroArch cores bsnes and bsnes-hd), of bsnes-mercury's
// RetroArch core (an older lineage), and of ares; and the file bsnes itself writes (".bst"),
// that stream coded with bsnes's run-length coding behind a 12-byte header and before the
// coded preview picture.
//
// None has tags: the work RAM lies after the cartridge's save RAM, whose size differs from
// game to game. It is found by the fields right before it (the CPU's clock frequency and the
// video counter's periods), at each place a save RAM of no size or of a power of two from
// 2 KiB would put them, never at a fixed offset.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fields/FieldMap.h"
#include "formats/FormatUnits.h"

namespace kelvane {
namespace formats {
namespace {

constexpr std::string_view kStreamMagic = "BST1";
constexpr std::array<std::uint8_t, 4> kBstMagic{0x00, 0x00, 0x22, 0x5A};  // u32 0x5A220000
constexpr std::size_t kBstHeader = 12;  // the magic, the coded state's length, the preview's
constexpr std::uint32_t kNtsc = 21477272, kPal = 21281370;
constexpr std::uint64_t kAresNtsc = 21477273;
constexpr std::uint64_t kMaxSaveRam = 16u << 20;

bool IsVPeriod(std::uint64_t lines) {
    return lines == 262 || lines == 263 || lines == 312 || lines == 313;
}

// The fields at `at` of the source, little-endian; nullopt past its end.
struct Reader {
    ByteSource& source;
    std::optional<IoStatus> failure;

    std::optional<std::uint64_t> At(std::uint64_t at, std::size_t bytes) {
        if (at > source.size() || bytes > source.size() - at) return std::nullopt;
        std::array<std::uint8_t, 8> field{};
        if (IoStatus status = source.ReadAt(at, std::span(field).first(bytes)); !status) {
            failure = std::move(status);
            return std::nullopt;
        }
        return LittleEndian(std::span(field).first(bytes));
    }
};

// The first place `first + N` (N: no save RAM, or 2 KiB, 4 KiB, ...) where `anchored` holds.
template <typename Anchored>
std::optional<std::uint64_t> FindAnchor(Reader& read, std::uint64_t first, Anchored anchored) {
    for (std::uint64_t saveRam = 0; saveRam <= kMaxSaveRam && first + saveRam < read.source.size();
         saveRam = saveRam == 0 ? 2048 : saveRam * 2) {
        if (anchored(first + saveRam)) return first + saveRam;
        if (read.failure) return std::nullopt;
    }
    return std::nullopt;
}

// A version string as these emulators write it: printable characters, then NULs.
std::optional<std::string> VersionAt(Reader& read, std::uint64_t at) {
    std::array<std::uint8_t, 16> bytes{};
    if (at + bytes.size() > read.source.size()) return std::nullopt;
    if (IoStatus status = read.source.ReadAt(at, bytes); !status) {
        read.failure = std::move(status);
        return std::nullopt;
    }
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    if (end == bytes.begin() || !std::all_of(end, bytes.end(), [](auto c) { return c == 0; }) ||
        !std::all_of(bytes.begin(), end, [](auto c) { return c >= 0x20 && c < 0x7F; })) {
        return std::nullopt;
    }
    return std::string(bytes.begin(), end);
}

bool Recognises(Head head) {
    return head.size() >= kStreamMagic.size() &&
           std::equal(kStreamMagic.begin(), kStreamMagic.end(), head.begin());
}

// The layout of a stream patched in place, its work RAM at `workRam`, if it was found whole.
Located AtWorkRam(Reader& read, StateKind kind, std::optional<std::uint64_t> workRam) {
    if (read.failure) return *read.failure;
    if (!workRam || *workRam + kWorkRamSize > read.source.size())
        return Refusal(FormatProblem::WorkRamNotFound, kind);
    StateLayout layout;
    layout.kind = kind;
    layout.inPlace = true;
    layout.workRam = *workRam;
    layout.workRamEnd = *workRam + kWorkRamSize;
    return layout;
}

// bsnes from v109 on: the CPU's thread (a u32 frequency and the clock) right before the
// video counter (two flags, then the vertical and horizontal periods and the vertical
// counter), then the work RAM.
Located LocateBsnes(Reader& read, std::uint64_t first) {
    const auto anchored = [&read](std::uint64_t p) {
        const auto frequency = read.At(p, 4), vperiod = read.At(p + 14, 4),
                   hperiod = read.At(p + 18, 4), vcounter = read.At(p + 22, 4);
        return frequency && vperiod && hperiod && vcounter &&
               (*frequency == kNtsc || *frequency == kPal) && IsVPeriod(*vperiod) &&
               (*hperiod == 1360 || *hperiod == 1364 || *hperiod == 1368) && *vcounter < *vperiod;
    };
    const std::optional<std::uint64_t> thread = FindAnchor(read, first, anchored);
    return AtWorkRam(read, StateKind::RetroArch,
                     thread ? std::optional(*thread + 38) : std::nullopt);
}

// bsnes-mercury: "BST1", version 27, the cartridge's SHA-256 in hex, a description and a
// profile; the CPU's frequency 10,262 bytes before the work RAM, past the counter's history.
Located LocateMercury(Reader& read) {
    constexpr std::uint64_t kProfile = 8 + 64 + 512;
    std::array<std::uint8_t, 16> profile{};
    if (kProfile + profile.size() > read.source.size())
        return Refusal(FormatProblem::WorkRamNotFound, StateKind::RetroArch);
    if (IoStatus status = read.source.ReadAt(kProfile, profile); !status) return status;
    const std::string named(profile.begin(), std::find(profile.begin(), profile.end(), 0));
    if (named != "Accuracy" && named != "Balanced" && named != "Performance")
        return Refusal(FormatProblem::WorkRamNotFound, StateKind::RetroArch);
    const auto anchored = [&read](std::uint64_t p) {
        const auto frequency = read.At(p, 4);
        return frequency && (*frequency == kNtsc || *frequency == kPal);
    };
    const std::optional<std::uint64_t> thread = FindAnchor(read, 653, anchored);
    return AtWorkRam(read, StateKind::RetroArch,
                     thread ? std::optional(*thread + 10262) : std::nullopt);
}

// ares: "BST1", a flag (1: the threads are not saved, so nothing comes before the work RAM
// but what is counted here), its version, a description, a flag and the random state, the
// save RAM, the CPU's registers, then its thread (a u64 frequency, scalar and clock) and the
// video counter, then the work RAM 50 bytes after the frequency.
Located LocateAres(Reader& read) {
    const auto anchored = [&read](std::uint64_t p) {
        const auto frequency = read.At(p, 8), vperiod = read.At(p + 26, 4);
        return frequency && vperiod && (*frequency == kAresNtsc || *frequency == kPal) &&
               IsVPeriod(*vperiod);
    };
    const std::optional<std::uint64_t> thread = FindAnchor(read, 602, anchored);
    return AtWorkRam(read, StateKind::Ares, thread ? std::optional(*thread + 50) : std::nullopt);
}

Located LocateStream(ByteSource& source) {
    Reader read{source, std::nullopt};
    const std::optional<std::uint64_t> word = read.At(4, 4);
    if (read.failure) return *read.failure;
    if (!word) return Refusal(FormatProblem::WorkRamNotFound, StateKind::RetroArch);
    // From v112 on, the stream's own size follows the signature.
    if (*word == source.size()) return LocateBsnes(read, 606);
    if (*word == 27) return LocateMercury(read);
    const std::optional<std::uint64_t> flag = read.At(4, 1);
    if (flag == 1 && VersionAt(read, 5)) return LocateAres(read);
    if (read.failure) return *read.failure;
    // v109 to v111: the version string follows the signature.
    if (const std::optional<std::string> version = VersionAt(read, 4)) {
        if (*version == "109" || *version == "110" || *version == "111")
            return LocateBsnes(read, 601);
        Unpatchable refusal = Refusal(FormatProblem::UnknownVersion, StateKind::RetroArch);
        refusal.version = *version;  // v108 and older: another layout
        return refusal;
    }
    if (read.failure) return *read.failure;
    return Refusal(FormatProblem::WorkRamNotFound,
                   flag == 0 ? StateKind::Ares : StateKind::RetroArch);
}

bool IsBst(Head head) {
    return head.size() >= kBstMagic.size() &&
           std::equal(kBstMagic.begin(), kBstMagic.end(), head.begin());
}

Located LocateBst(ByteSource& source) {
    const auto refused = [](FormatProblem problem, std::optional<CodecFailure> damage = {}) {
        return Refusal(problem, StateKind::Bsnes, std::move(damage));
    };
    if (source.size() > kMaxState)
        return refused(FormatProblem::DamagedCompression, CodecFailure{Compression::TooLarge, {}});
    if (source.size() < kBstHeader) return refused(FormatProblem::DamagedContainer);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    const std::uint64_t coded = LittleEndian(std::span(packed).subspan(4, 4));
    const std::uint64_t preview = LittleEndian(std::span(packed).subspan(8, 4));
    if (coded > packed.size() - kBstHeader || preview > packed.size() - kBstHeader - coded)
        return refused(FormatProblem::DamagedContainer);
    Coded content = Unrle(std::span(packed).subspan(kBstHeader, coded));
    if (!content) return refused(FormatProblem::DamagedCompression, std::move(content).error());
    // Written again: the header with the new coded length, then the coded state, then every
    // byte that followed the old one (the preview) as it was.
    std::vector<std::uint8_t> after(
        packed.begin() + static_cast<std::ptrdiff_t>(kBstHeader + coded), packed.end());
    std::array<std::uint8_t, kBstHeader> header{};
    std::copy_n(packed.begin(), kBstHeader, header.begin());
    const std::array<const Unit*, 1> inner{&kBst1};
    return LocateCompressed(
        std::move(*content), std::move(packed), inner, StateKind::Bsnes,
        [header, after = std::move(after)](std::span<const std::uint8_t> bytes) -> Coded {
            Coded state = Rle(bytes);
            if (!state) return state;
            std::vector<std::uint8_t> file(header.begin(), header.end());
            const std::uint64_t length = state->size();
            for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
            file.insert(file.end(), state->begin(), state->end());
            file.insert(file.end(), after.begin(), after.end());
            return file;
        });
}

// bsnes's archive of slots (".bsz"): a ZIP of stored (uncompressed) ".bst" entries, with a
// central directory and an end record. One entry is edited; every other byte of the archive
// stays, and the edited entry's sizes, checksum and the offsets after it follow its new
// length.
constexpr std::array<std::uint8_t, 4> kZipLocal{'P', 'K', 3, 4};
constexpr std::uint32_t kZipCentral = 0x02014B50, kZipEnd = 0x06054B50;
constexpr std::size_t kZipEndSize = 22, kZipCentralSize = 46, kZipLocalSize = 30;

bool IsZip(Head head) {
    return head.size() >= kZipLocal.size() &&
           std::equal(kZipLocal.begin(), kZipLocal.end(), head.begin());
}

struct ZipEntry {
    std::string name;
    std::size_t central;  // where its central directory header starts
    std::size_t local;    // where its local header starts
    std::size_t data;     // where its bytes start
    std::size_t size;
};

struct Zip {
    std::size_t end;        // where the end record starts
    std::size_t directory;  // where the central directory starts
    std::vector<ZipEntry> entries;
};

std::uint64_t At(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    return LittleEndian(bytes.subspan(at, size));
}

void Set(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The archive's entries from its central directory, each stored and whole; nullopt when it
// is not such an archive (a comment after the end record, another method, a data descriptor,
// spanned disks, an entry past the end).
std::optional<Zip> ReadZip(std::span<const std::uint8_t> file) {
    if (file.size() < kZipEndSize) return std::nullopt;
    Zip zip;
    zip.end = file.size() - kZipEndSize;
    if (At(file, zip.end, 4) != kZipEnd || At(file, zip.end + 4, 4) != 0) return std::nullopt;
    const std::size_t count = At(file, zip.end + 10, 2);
    const std::size_t size = At(file, zip.end + 12, 4);
    zip.directory = At(file, zip.end + 16, 4);
    if (zip.directory > zip.end || size != zip.end - zip.directory) return std::nullopt;
    std::size_t at = zip.directory;
    for (std::size_t i = 0; i < count; ++i) {
        if (zip.end - at < kZipCentralSize || At(file, at, 4) != kZipCentral) return std::nullopt;
        const std::uint64_t flags = At(file, at + 8, 2), method = At(file, at + 10, 2);
        const std::size_t packed = At(file, at + 20, 4), plain = At(file, at + 24, 4);
        const std::size_t nameLength = At(file, at + 28, 2);
        const std::size_t extra = At(file, at + 30, 2), comment = At(file, at + 32, 2);
        const std::size_t local = At(file, at + 42, 4);
        const std::size_t next = at + kZipCentralSize + nameLength + extra + comment;
        if (next > zip.end || method != 0 || (flags & 0x0009) != 0 || packed != plain)
            return std::nullopt;
        if (local + kZipLocalSize > zip.directory ||
            !std::equal(kZipLocal.begin(), kZipLocal.end(), file.begin() + local)) {
            return std::nullopt;
        }
        const std::size_t data =
            local + kZipLocalSize + At(file, local + 26, 2) + At(file, local + 28, 2);
        if (data > zip.directory || packed > zip.directory - data) return std::nullopt;
        zip.entries.push_back(
            {std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 46),
                         file.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength)),
             at, local, data, packed});
        at = next;
    }
    if (at != zip.end) return std::nullopt;
    return zip;
}

// The archive with `entry`'s bytes replaced by `bytes`.
std::vector<std::uint8_t> WithEntry(std::span<const std::uint8_t> file, const Zip& zip,
                                    const ZipEntry& entry, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(file.begin(),
                                  file.begin() + static_cast<std::ptrdiff_t>(entry.data));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(entry.data + entry.size),
               file.end());
    const std::int64_t shift =
        static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(entry.size);
    const auto moved = [&](std::size_t at) { return static_cast<std::size_t>(at + shift); };
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    Set(out, entry.local + 14, crc, 4);
    Set(out, entry.local + 18, bytes.size(), 4);
    Set(out, entry.local + 22, bytes.size(), 4);
    for (const ZipEntry& other : zip.entries) {
        const std::size_t central = moved(other.central);
        if (other.local > entry.local) Set(out, central + 42, moved(other.local), 4);
        if (other.local == entry.local) {
            Set(out, central + 16, crc, 4);
            Set(out, central + 20, bytes.size(), 4);
            Set(out, central + 24, bytes.size(), 4);
        }
    }
    Set(out, moved(zip.end) + 16, moved(zip.directory), 4);
    return out;
}

// The slot an archive edits unless the user names another: its first "Quick/Slot N.bst".
bool IsSlot(const std::string& name) {
    constexpr std::string_view kSlot = "Quick/Slot ", kEnd = ".bst";
    return name.size() > kSlot.size() + kEnd.size() && name.rfind(kSlot, 0) == 0 &&
           name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

Located LocateBsz(ByteSource& source) {
    const auto refused = [](FormatProblem problem, std::string entry = {}) {
        Unpatchable refusal = Refusal(problem, StateKind::BsnesArchive);
        refusal.entry = std::move(entry);
        return refusal;
    };
    if (source.size() > kMaxState) return refused(FormatProblem::DamagedContainer);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    const std::optional<Zip> zip = ReadZip(packed);
    if (!zip) return refused(FormatProblem::DamagedContainer);
    const std::string wanted(source.entry());
    const auto chosen = std::find_if(
        zip->entries.begin(), zip->entries.end(),
        [&](const ZipEntry& e) { return wanted.empty() ? IsSlot(e.name) : e.name == wanted; });
    if (chosen == zip->entries.end()) return refused(FormatProblem::NoSuchEntry, wanted);
    const ZipEntry entry = *chosen;
    MemorySource bytes{std::span<const std::uint8_t>(packed).subspan(entry.data, entry.size)};
    std::array<std::uint8_t, kBstMagic.size()> head{};
    if (entry.size < head.size() || !bytes.ReadAt(0, head) || !IsBst(head))
        return refused(FormatProblem::NotAState, entry.name);
    Located located = LocateBst(bytes);
    if (auto* refusal = std::get_if<Unpatchable>(&located)) {
        refusal->kind = StateKind::BsnesArchive;
        refusal->entry = entry.name;
        if (refusal->problem == FormatProblem::NotAState)
            refusal->problem = FormatProblem::NoSnapshot;
    } else if (auto* layout = std::get_if<StateLayout>(&located)) {
        // The slot's own coding first, then the archive around it.
        layout->kind = StateKind::BsnesArchive;
        layout->entry = entry.name;
        layout->encode = [slot = std::move(layout->encode), file = packed, zip = *zip,
                          entry](std::span<const std::uint8_t> stream) -> Coded {
            Coded coded = slot(stream);
            if (!coded) return coded;
            return WithEntry(file, zip, entry, *coded);
        };
        layout->packed = std::move(packed);
    }
    return located;
}

}  // namespace

const Unit kBsz{IsZip, LocateBsz, {}};

const Unit kBst1{Recognises, LocateStream, std::span(&kStreamMagic, 1)};
const Unit kBst{IsBst, LocateBst, {}};  // its signature is binary

}  // namespace formats

// bsnes's run-length coding of bytes: the decoded size (u64), then packets: a control byte
// c below 128 and c + 1 bytes as they are, or c from 128 on and one byte that repeats
// (c & 127) + 4 times. The decoding stops at the decoded size; what follows is not read.
Coded Unrle(std::span<const std::uint8_t> coded) {
    const auto failed = [](Compression how) { return Unexpected(CodecFailure{how, {}}); };
    if (coded.size() < 8) return failed(Compression::CutShort);
    const std::uint64_t size = formats::LittleEndian(coded.first(8));
    if (size > formats::kMaxState) return failed(Compression::TooLarge);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(size));
    std::size_t at = 8;
    while (out.size() < size) {
        if (at >= coded.size()) return failed(Compression::CutShort);
        const std::uint8_t control = coded[at++];
        const std::size_t count = control < 128 ? control + 1u : (control & 127u) + 4u;
        const std::size_t take = std::min<std::size_t>(count, size - out.size());
        if (control < 128) {
            if (coded.size() - at < take) return failed(Compression::CutShort);
            out.insert(out.end(), coded.begin() + static_cast<std::ptrdiff_t>(at),
                       coded.begin() + static_cast<std::ptrdiff_t>(at + take));
            at += count;
        } else {
            if (at >= coded.size()) return failed(Compression::CutShort);
            out.insert(out.end(), take, coded[at++]);
        }
    }
    return out;
}

// As bsnes codes: literals gather until a run of at least four equal bytes (or 128 of
// them), a run takes up to 131 bytes.
Coded Rle(std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out;
    out.reserve(plain.size() / 2 + 16);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(plain.size() >> (8 * i)));
    std::size_t base = 0, skip = 0;
    const auto flush = [&] {
        while (skip > 0) {
            const std::size_t n = std::min<std::size_t>(skip, 128);
            out.push_back(static_cast<std::uint8_t>(n - 1));
            out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(base),
                       plain.begin() + static_cast<std::ptrdiff_t>(base + n));
            base += n;
            skip -= n;
        }
    };
    std::size_t at = 0;
    while (at < plain.size()) {
        std::size_t run = 1;
        while (at + run < plain.size() && run < 127 + 4 && plain[at + run] == plain[at]) ++run;
        if (run < 4) {
            ++skip;
            ++at;
            if (skip == 128) flush();
            continue;
        }
        flush();
        out.push_back(static_cast<std::uint8_t>(0x80 | (run - 4)));
        out.push_back(plain[at]);
        at += run;
        base = at;
    }
    flush();
    // What goes to the disk must give back exactly what was planned.
    const Coded back = Unrle(out);
    if (!back || !std::equal(back->begin(), back->end(), plain.begin(), plain.end()))
        return Unexpected(CodecFailure{Compression::Mismatch, {}});
    return out;
}

}  // namespace kelvane
