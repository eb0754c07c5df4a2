// RetroArch's states: the RASTATE container around the core's data, and RetroArch's RZIP
// compression around either the container or bare core data. The snes9x cores' data is a
// Snes9x snapshot, the bsnes cores' a bsnes stream; other cores' is refused.
#include <zlib.h>
#include <zstd.h>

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

constexpr std::string_view kRastateMagic = "RASTATE";
constexpr std::string_view kRzipMagic = "#RZIPv";
constexpr std::size_t kRzipHeader = 20;  // "#RZIPv", version, "#", chunk size, total size
constexpr std::uint32_t kMaxChunk = 64u << 20;

bool StartsWith(Head head, std::string_view text) {
    return head.size() >= text.size() && std::equal(text.begin(), text.end(), head.begin());
}

bool IsRastate(Head head) { return StartsWith(head, kRastateMagic); }

// The cores whose data the editor reads: the snes9x cores' snapshots, the streams of the
// bsnes cores, Mesen-S's data, and snes9x2005's raw memory, known by its size alone.
constexpr std::array<const Unit*, 4> kCores{&kSnapshot, &kBst1, &kMesen, &kSnes9x2005};

// What RZIP may hold: a RASTATE container, or the data of one of those cores bare.
constexpr std::array<const Unit*, kCores.size() + 1> kInRzip = [] {
    std::array<const Unit*, kCores.size() + 1> units{&kRastate};
    for (std::size_t i = 0; i < kCores.size(); ++i) units[i + 1] = kCores[i];
    return units;
}();

// The emulator whose name the data of a core the editor does not read begins with, where it
// is one of these; else none, as no core is guessed.
std::optional<std::string> CoreNamedBy(ByteSource& core) {
    constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"MDFNSVST", "Mednafen"},  // the Mednafen family: Beetle cores
        {"DeSmuME ", "DeSmuME"},
    };
    std::array<std::uint8_t, 8> head{};
    if (core.size() < head.size() || !core.ReadAt(0, head)) return std::nullopt;
    for (const auto& [magic, name] : kNamed) {
        if (std::equal(magic.begin(), magic.end(), head.begin())) return std::string(name);
    }
    return std::nullopt;
}

// The layout of the core's data, or why it cannot be edited, as the RetroArch state's own.
Located LocateCore(ByteSource& core, StateKind kind) {
    Located located = LocateInner(core, kCores);
    if (auto* refusal = std::get_if<Unpatchable>(&located)) {
        refusal->kind = kind;
        if (refusal->problem == FormatProblem::NotAState) {
            refusal->problem = FormatProblem::UnknownCore;
            refusal->core = CoreNamedBy(core);
        }
    }
    return located;
}

// Blocks of a four-letter id, a 32-bit little-endian length and the data, padded with zeros
// to a multiple of 8; "MEM " holds the core's data, "END " ends them, and ids the editor does
// not know (achievements, a replay) are passed over.
Located LocateRastate(ByteSource& source) {
    const auto refused = [](FormatProblem problem) {
        return Refusal(problem, StateKind::RetroArch);
    };
    std::array<std::uint8_t, 8> header{};
    if (source.size() < header.size()) return refused(FormatProblem::DamagedContainer);
    if (IoStatus io = source.ReadAt(0, header); !io) return io;
    if (header[7] != 1) return refused(FormatProblem::UnknownVersion);
    std::uint64_t at = header.size();
    while (at + header.size() <= source.size()) {
        if (IoStatus io = source.ReadAt(at, header); !io) return io;
        const std::string_view id(reinterpret_cast<const char*>(header.data()), 4);
        const std::uint64_t length = LittleEndian(std::span(header).subspan(4));
        const std::uint64_t data = at + header.size();
        if (id == "END ") break;
        if (length > source.size() - data) return refused(FormatProblem::DamagedContainer);
        if (id == "MEM ") {
            PartSource core(source, data, length);
            Located located = LocateCore(core, StateKind::RetroArch);
            auto* layout = std::get_if<StateLayout>(&located);
            if (layout && layout->inPlace) {
                layout->kind = StateKind::RetroArch;
                layout->workRam += data;
                layout->workRamEnd += data;
            } else if (layout) {
                // Core data coded by the core itself (Mesen-S): written anew into a copy of
                // the container, as long as the block was, every other block as it is.
                std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
                if (IoStatus io = source.ReadAt(0, packed); !io) return io;
                layout->kind = StateKind::RetroArchCompressed;
                layout->encode = [coded = std::move(layout->encode), container = packed, data,
                                  length](std::span<const std::uint8_t> bytes) -> Coded {
                    Coded core = coded(bytes);
                    if (!core) return core;
                    if (core->size() != length)
                        return Unexpected(CodecFailure{Compression::Mismatch, {}});
                    std::vector<std::uint8_t> file = container;
                    std::copy(core->begin(), core->end(),
                              file.begin() + static_cast<std::ptrdiff_t>(data));
                    return file;
                };
                layout->packed = std::move(packed);
            }
            return located;
        }
        at = (data + length + 7) / 8 * 8;
    }
    return refused(FormatProblem::NoSnapshot);
}

bool IsRzip(Head head) { return StartsWith(head, kRzipMagic); }

struct RzipHeader {
    int version = 0;
    std::uint32_t chunkSize = 0;
    std::uint64_t total = 0;
};

Expected<RzipHeader, FormatProblem> ReadRzipHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kRzipHeader || file[7] != '#')
        return Unexpected(FormatProblem::DamagedContainer);
    RzipHeader header;
    header.version = file[6];
    if (header.version != 1 && header.version != 2)
        return Unexpected(FormatProblem::UnknownVersion);
    header.chunkSize = static_cast<std::uint32_t>(LittleEndian(file.subspan(8, 4)));
    header.total = LittleEndian(file.subspan(12, 8));
    if (header.chunkSize == 0 || header.chunkSize > kMaxChunk || header.total > kMaxState)
        return Unexpected(FormatProblem::WrongSize);
    return header;
}

Unexpected<CodecFailure> Failure(Compression how, std::string why = {}) {
    return Unexpected(CodecFailure{how, std::move(why)});
}

// One chunk, which must fill `out` exactly.
Expected<Done, CodecFailure> Inflate(int version, std::span<const std::uint8_t> chunk,
                                     std::span<std::uint8_t> out) {
    if (version == 2) {
        const std::size_t done =
            ZSTD_decompress(out.data(), out.size(), chunk.data(), chunk.size());
        if (ZSTD_isError(done)) return Failure(Compression::Damaged, ZSTD_getErrorName(done));
        if (done != out.size()) return Failure(Compression::CutShort);
        return Done{};
    }
    uLongf done = static_cast<uLongf>(out.size());
    const int status =
        uncompress(out.data(), &done, chunk.data(), static_cast<uLong>(chunk.size()));
    if (status == Z_MEM_ERROR) return Failure(Compression::CouldNotStart);
    if (status == Z_BUF_ERROR)
        return Failure(done == out.size() ? Compression::TrailingBytes : Compression::CutShort);
    if (status != Z_OK) return Failure(Compression::Damaged);
    if (done != out.size()) return Failure(Compression::CutShort);
    return Done{};
}

Coded Deflate(int version, std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out;
    if (version == 2) {
        out.resize(ZSTD_compressBound(plain.size()));
        const std::size_t done =
            ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), ZSTD_CLEVEL_DEFAULT);
        if (ZSTD_isError(done)) return Failure(Compression::Damaged);
        out.resize(done);
        return out;
    }
    uLongf done = compressBound(static_cast<uLong>(plain.size()));
    out.resize(done);
    const int status = compress2(out.data(), &done, plain.data(), static_cast<uLong>(plain.size()),
                                 Z_DEFAULT_COMPRESSION);
    if (status == Z_MEM_ERROR) return Failure(Compression::CouldNotStart);
    if (status != Z_OK) return Failure(Compression::Damaged);
    out.resize(done);
    return out;
}

Located LocateRzip(ByteSource& source) {
    const auto refused = [](FormatProblem problem) {
        return Refusal(problem, StateKind::RetroArchCompressed);
    };
    if (source.size() > kMaxState) return refused(FormatProblem::NotAState);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    if (const auto header = ReadRzipHeader(packed); !header) return refused(header.error());
    Expected<Unrzipped, CodecFailure> content = Unrzip(packed);
    if (!content) {
        const bool sized = content.error().how == Compression::Mismatch;
        return Refusal(sized ? FormatProblem::WrongSize : FormatProblem::DamagedCompression,
                       StateKind::RetroArchCompressed, std::move(content).error());
    }
    const int version = content->version;
    const std::uint32_t chunkSize = content->chunkSize;
    MemorySource plain(content->bytes);
    std::optional<std::string> core = CoreNamedBy(plain);
    Located located = LocateCompressed(std::move(content->bytes), std::move(packed), kInRzip,
                                       StateKind::RetroArchCompressed,
                                       [version, chunkSize](std::span<const std::uint8_t> bytes) {
                                           return Rzip(bytes, version, chunkSize);
                                       });
    if (auto* refusal = std::get_if<Unpatchable>(&located);
        refusal && refusal->problem == FormatProblem::NotAState) {
        refusal->problem = FormatProblem::UnknownCore;  // bare core data of another core
        refusal->core = std::move(core);
    }
    return located;
}

// snes9x2005 saves raw copies of its structures with no tags, the work RAM first among them:
// where it lies is a fact of the build, told by the state's exact size (the core refuses
// any size but its own). The 64-bit builds for Linux and for Windows, and of the "Plus"
// variant, which differs only after the work RAM.
struct Build {
    std::uint64_t size, workRam;
};
constexpr std::array<Build, 4> kSnes9x2005Builds{Build{562192, 68684}, Build{562168, 68660},
                                                 Build{564544, 68684}, Build{564520, 68660}};

bool AnySize(Head) { return true; }

Located LocateSnes9x2005(ByteSource& source) {
    for (const Build& build : kSnes9x2005Builds) {
        if (build.size != source.size()) continue;
        StateLayout layout;
        layout.kind = StateKind::RetroArch;
        layout.inPlace = true;
        layout.workRam = build.workRam;
        layout.workRamEnd = build.workRam + kWorkRamSize;
        return layout;
    }
    return Refusal(FormatProblem::NotAState, StateKind::Unknown);
}

}  // namespace

const Unit kSnes9x2005{AnySize, LocateSnes9x2005, {}};

const Unit kRastate{IsRastate, LocateRastate, std::span(&kRastateMagic, 1)};
const Unit kRzip{IsRzip, LocateRzip, std::span(&kRzipMagic, 1)};

}  // namespace formats

Expected<Unrzipped, CodecFailure> Unrzip(std::span<const std::uint8_t> file) {
    using formats::Failure;
    const auto read = formats::ReadRzipHeader(file);
    if (!read) return Failure(Compression::Damaged);
    const formats::RzipHeader& header = *read;
    Unrzipped out{std::vector<std::uint8_t>(static_cast<std::size_t>(header.total)), header.version,
                  header.chunkSize};
    std::uint64_t at = formats::kRzipHeader, done = 0;
    while (at < file.size()) {
        if (file.size() - at < 4) return Failure(Compression::CutShort);
        const std::uint64_t length = formats::LittleEndian(file.subspan(at, 4));
        at += 4;
        if (length > file.size() - at) return Failure(Compression::CutShort);
        const std::uint64_t size = std::min<std::uint64_t>(header.chunkSize, header.total - done);
        if (size == 0)  // chunks beyond the stated size
            return Failure(Compression::Mismatch);
        const std::span<std::uint8_t> into(out.bytes.data() + done, static_cast<std::size_t>(size));
        if (auto failed = formats::Inflate(header.version, file.subspan(at, length), into);
            !failed) {
            // The last chunk longer or shorter than the stated size leaves it: the size is
            // wrong, not the chunk.
            const bool last = at + length == file.size();
            const bool sized = failed.error().how == Compression::CutShort ||
                               failed.error().how == Compression::TrailingBytes;
            if (last && sized) return Failure(Compression::Mismatch);
            return Unexpected(std::move(failed).error());
        }
        done += size;
        at += length;
    }
    if (done != header.total) return Failure(Compression::CutShort);
    return out;
}

Coded Rzip(std::span<const std::uint8_t> plain, int version, std::uint32_t chunkSize) {
    std::vector<std::uint8_t> out(formats::kRzipMagic.begin(), formats::kRzipMagic.end());
    out.push_back(static_cast<std::uint8_t>(version));
    out.push_back('#');
    const auto put = [&out](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(chunkSize, 4);
    put(plain.size(), 8);
    for (std::size_t at = 0; at < plain.size(); at += chunkSize) {
        const std::size_t size = std::min<std::size_t>(chunkSize, plain.size() - at);
        Coded chunk = formats::Deflate(version, plain.subspan(at, size));
        if (!chunk) return chunk;
        put(chunk->size(), 4);
        out.insert(out.end(), chunk->begin(), chunk->end());
    }
    // What goes to the disk must give back exactly what was planned.
    const Expected<Unrzipped, CodecFailure> back = Unrzip(out);
    if (!back || !std::equal(back->bytes.begin(), back->bytes.end(), plain.begin(), plain.end()))
        return formats::Failure(Compression::Mismatch);
    return out;
}

}  // namespace kelvane
