// The states of Mesen 2 (".mss"): "MSS", the emulator's and the format's versions, the
// console, a zlib-compressed picture and the ROM's name, then the emulator's records (a key,
// a NUL, a 32-bit length and the value), zlib-compressed as Mesen writes them, or raw to the
// end of the file. The work RAM is the record "memoryManager.workRam". Raw records are
// patched in place; compressed ones are compressed again (at Mesen's own level), with the
// new compressed size, and everything before them kept byte for byte.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "fields/FieldMap.h"
#include "formats/FormatUnits.h"

namespace kelvane {
namespace formats {
namespace {

constexpr std::string_view kMagic = "MSS";
constexpr std::string_view kWorkRamKey = "memoryManager.workRam";
constexpr std::uint64_t kMaxRecords = 10u << 20;  // what Mesen itself takes
constexpr std::uint64_t kMaxPicture = 2u << 20;
constexpr int kMesenLevel = 1;

bool Recognises(Head head) {
    return head.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), head.begin());
}

std::uint64_t U32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return LittleEndian(bytes.subspan(static_cast<std::size_t>(at), 4));
}

// Where the value of the work RAM's record lies in `records`; nullopt when there is none, or
// when the records are not whole (a key that is no printable word, a value past the end).
// The first of two records with the key is the one Mesen reads.
struct Found {
    std::uint64_t at;
    std::uint64_t length;
};
std::optional<Found> FindWorkRam(std::span<const std::uint8_t> records) {
    std::optional<Found> found;
    std::uint64_t at = 0;
    while (at < records.size()) {
        const auto nul =
            std::find(records.begin() + static_cast<std::ptrdiff_t>(at), records.end(), 0);
        const std::uint64_t end = static_cast<std::uint64_t>(nul - records.begin());
        if (nul == records.end() || end == at) return std::nullopt;
        const bool word = std::all_of(records.begin() + static_cast<std::ptrdiff_t>(at), nul,
                                      [](std::uint8_t c) { return c > 0x20 && c < 0x7F; });
        if (!word || records.size() - end - 1 < 4) return std::nullopt;
        const std::uint64_t length = U32(records, end + 1);
        const std::uint64_t value = end + 5;
        if (length > records.size() - value) return std::nullopt;
        const std::string_view key(reinterpret_cast<const char*>(records.data() + at), end - at);
        if (key == kWorkRamKey && !found) found = Found{value, length};
        at = value + length;
    }
    return found;
}

Unexpected<CodecFailure> Failure(Compression how) { return Unexpected(CodecFailure{how, {}}); }

// The records of `stream`, which must be exactly `size` bytes.
Coded Inflate(std::span<const std::uint8_t> stream, std::uint64_t size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    uLongf given = static_cast<uLongf>(out.size());
    uLong used = static_cast<uLong>(stream.size());
    const int status = uncompress2(out.data(), &given, stream.data(), &used);
    if (status == Z_MEM_ERROR) return Failure(Compression::CouldNotStart);
    if (status == Z_BUF_ERROR && given == out.size())
        return Failure(Compression::TrailingBytes);  // more than the stated size
    if (status == Z_BUF_ERROR) return Failure(Compression::CutShort);
    if (status != Z_OK) return Failure(Compression::Damaged);
    if (given != out.size()) return Failure(Compression::CutShort);
    if (used != stream.size()) return Failure(Compression::TrailingBytes);
    return out;
}

// Deflates `records` and checks that the stream gives them back.
Coded Deflate(std::span<const std::uint8_t> records, int level) {
    uLongf size = compressBound(static_cast<uLong>(records.size()));
    std::vector<std::uint8_t> deflated(size);
    const int status = compress2(deflated.data(), &size, records.data(),
                                 static_cast<uLong>(records.size()), level);
    if (status == Z_MEM_ERROR) return Failure(Compression::CouldNotStart);
    if (status != Z_OK) return Failure(Compression::Damaged);
    deflated.resize(size);
    // What goes to the disk must give back exactly what was planned.
    const Coded back = Inflate(deflated, records.size());
    if (!back || !std::equal(back->begin(), back->end(), records.begin()))
        return Failure(Compression::Mismatch);
    return deflated;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The core data of Mesen-S, RetroArch's older core of Mesen (format 8): "MSS", its version,
// the format, the ROM's SHA-1 as text, the Game Boy flag, the ROM's name, then the raw and
// the compressed size and the zlib stream, padded with zeros to the size the core keeps for
// every state. Inflated, the CPU's block comes first, then the memory manager's, whose 14
// bytes of registers precede the work RAM's length and the work RAM.
Located LocateMesenS(std::vector<std::uint8_t> packed) {
    const auto refused = [](FormatProblem problem, std::optional<CodecFailure> damage = {}) {
        return Refusal(problem, StateKind::RetroArchCompressed, std::move(damage));
    };
    const std::span<const std::uint8_t> file(packed);
    if (file.size() < 56) return refused(FormatProblem::DamagedContainer);
    if (file[51] != 0) return refused(FormatProblem::OtherConsole);  // a Game Boy game
    const std::uint64_t sizes = 56 + U32(file, 52);
    if (sizes + 8 > file.size()) return refused(FormatProblem::DamagedContainer);
    const std::uint64_t raw = U32(file, sizes), compressed = U32(file, sizes + 4);
    const std::uint64_t stream = sizes + 8;
    if (raw >= kMaxRecords || compressed > file.size() - stream)
        return refused(FormatProblem::DamagedContainer);
    Coded inflated = Inflate(file.subspan(stream, compressed), raw);
    if (!inflated) return refused(FormatProblem::DamagedCompression, std::move(inflated).error());
    std::vector<std::uint8_t> content = std::move(*inflated);
    const std::span<const std::uint8_t> data(content);
    const std::uint64_t cpu = data.size() >= 4 ? U32(data, 0) : 0;
    const std::uint64_t workRam = cpu + 30;
    if (data.size() < 4 || cpu > data.size() || data.size() - cpu < 30 + kWorkRamSize ||
        U32(data, cpu + 8) != 14 || U32(data, cpu + 26) != kWorkRamSize) {
        return refused(FormatProblem::WorkRamNotFound);
    }
    std::vector<std::uint8_t> before(packed.begin(),
                                     packed.begin() + static_cast<std::ptrdiff_t>(sizes + 4));
    const std::size_t room = packed.size();
    StateLayout layout;
    layout.kind = StateKind::RetroArchCompressed;
    layout.inPlace = false;
    layout.workRam = workRam;
    layout.workRamEnd = workRam + kWorkRamSize;
    layout.content = std::move(content);
    layout.packed = std::move(packed);
    layout.encode = [before = std::move(before),
                     room](std::span<const std::uint8_t> records) -> Coded {
        Coded deflated = Deflate(records, Z_DEFAULT_COMPRESSION);
        if (!deflated) return deflated;
        std::vector<std::uint8_t> file(before);
        PutU32(file, deflated->size());
        file.insert(file.end(), deflated->begin(), deflated->end());
        // The core's fixed size, as it was.
        if (file.size() > room) return Unexpected(CodecFailure{Compression::NoRoom, {}});
        file.resize(room, 0);
        return file;
    };
    return layout;
}

// Why a Mesen 2 state cannot be patched; by default, as one with compressed records.
Unpatchable Refused(FormatProblem problem, StateKind kind = StateKind::MesenCompressed,
                    std::optional<CodecFailure> damage = {}) {
    return Refusal(problem, kind, std::move(damage));
}

// Records stored raw, from `records` to the end: a work-RAM address maps to a file offset.
Located LocateRaw(std::span<const std::uint8_t> file, std::uint64_t records) {
    const std::optional<Found> found = FindWorkRam(file.subspan(records));
    if (!found) return Refused(FormatProblem::WorkRamNotFound, StateKind::Mesen);
    if (found->length != kWorkRamSize) {
        Unpatchable refusal = Refused(FormatProblem::WorkRamSize, StateKind::Mesen);
        refusal.workRamSize = found->length;
        return refusal;
    }
    StateLayout layout;
    layout.kind = StateKind::Mesen;
    layout.inPlace = true;
    layout.workRam = records + found->at;
    layout.workRamEnd = layout.workRam + kWorkRamSize;
    return layout;
}

// Records compressed with zlib after the flag at `flag`: their sizes, then the stream.
Located LocateDeflated(std::vector<std::uint8_t> packed, std::uint64_t flag) {
    const std::span<const std::uint8_t> file(packed);
    if (file[flag] != 1 || flag + 9 > file.size()) return Refused(FormatProblem::DamagedContainer);
    const std::uint64_t raw = U32(file, flag + 1), compressed = U32(file, flag + 5);
    const std::uint64_t stream = flag + 9;
    if (raw >= kMaxRecords || compressed >= kMaxRecords || compressed > file.size() - stream)
        return Refused(FormatProblem::DamagedContainer);
    Coded inflated = Inflate(file.subspan(stream, compressed), raw);
    if (!inflated) {
        return Refused(FormatProblem::DamagedCompression, StateKind::MesenCompressed,
                       std::move(inflated).error());
    }
    std::vector<std::uint8_t> content = std::move(*inflated);
    const std::optional<Found> found = FindWorkRam(content);
    if (!found) return Refused(FormatProblem::WorkRamNotFound);
    if (found->length != kWorkRamSize) {
        Unpatchable refusal = Refused(FormatProblem::WorkRamSize);
        refusal.workRamSize = found->length;
        return refusal;
    }
    // Written again: what comes before the compressed size as it was, the new size, the new
    // stream, and whatever followed the old one.
    std::vector<std::uint8_t> before(packed.begin(),
                                     packed.begin() + static_cast<std::ptrdiff_t>(flag + 5));
    std::vector<std::uint8_t> after(
        packed.begin() + static_cast<std::ptrdiff_t>(stream + compressed), packed.end());
    StateLayout layout;
    layout.kind = StateKind::MesenCompressed;
    layout.inPlace = false;
    layout.workRam = found->at;
    layout.workRamEnd = found->at + kWorkRamSize;
    layout.content = std::move(content);
    layout.packed = std::move(packed);
    layout.encode = [before = std::move(before),
                     after = std::move(after)](std::span<const std::uint8_t> records) -> Coded {
        Coded deflated = Deflate(records, kMesenLevel);
        if (!deflated) return deflated;
        std::vector<std::uint8_t> file(before);
        PutU32(file, deflated->size());
        file.insert(file.end(), deflated->begin(), deflated->end());
        file.insert(file.end(), after.begin(), after.end());
        return file;
    };
    return layout;
}

Located Locate(ByteSource& source) {
    if (source.size() > kMaxState)
        return Refused(FormatProblem::DamagedCompression, StateKind::MesenCompressed,
                       CodecFailure{Compression::TooLarge, {}});
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    const std::span<const std::uint8_t> file(packed);
    // The format's version: 4, or 3 with the ROM's SHA-1 (40 characters) after it.
    if (file.size() < 15) return Refused(FormatProblem::DamagedContainer);
    const std::uint64_t format = U32(file, 7);
    if (format == 8) return LocateMesenS(std::move(packed));
    if (format != 3 && format != 4) return Refused(FormatProblem::UnknownVersion);
    const std::uint64_t shift = format == 3 ? 40 : 0;
    const std::uint64_t console = 11 + shift, picture = 31 + shift;
    if (file.size() < picture + 4) return Refused(FormatProblem::DamagedContainer);
    if (U32(file, console) != 0) return Refused(FormatProblem::OtherConsole);
    const std::uint64_t pictureSize = U32(file, picture);
    const std::uint64_t name = picture + 4 + pictureSize;
    if (pictureSize > kMaxPicture || name + 4 > file.size())
        return Refused(FormatProblem::DamagedContainer);
    const std::uint64_t flag = name + 4 + U32(file, name);
    if (flag >= file.size()) return Refused(FormatProblem::DamagedContainer);
    if (file[flag] == 0) return LocateRaw(file, flag + 1);
    return LocateDeflated(std::move(packed), flag);
}

}  // namespace

const Unit kMesen{Recognises, Locate, std::span(&kMagic, 1)};

}  // namespace formats
}  // namespace kelvane
