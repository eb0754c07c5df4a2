#include "StateFormat.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "FieldMap.h"

namespace kelvane {
namespace {

constexpr std::string_view kSnapshotMagic = "#!s9xsnp:";
constexpr std::size_t kSnapshotHeader = 14;        // "#!s9xsnp:0011\n"
constexpr std::size_t kBlockHeader = 11;           // "RAM:131072:"
constexpr std::uint64_t kMaxSnapshot = 64u << 20;  // far above any real one

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool IsSnapshotHeader(std::span<const std::uint8_t> head) {
    if (head.size() < kSnapshotHeader) return false;
    if (!std::equal(kSnapshotMagic.begin(), kSnapshotMagic.end(), head.begin())) return false;
    return std::all_of(head.begin() + 9, head.begin() + 13, IsDigit) && head[13] == '\n';
}

using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Walks the blocks of a snapshot of length `size` to its "RAM" block.
FormatProblem FindWorkRam(const ReadAt& read, std::uint64_t size, StateLayout& layout) {
    std::uint64_t at = kSnapshotHeader;
    std::array<std::uint8_t, kBlockHeader> header{};
    while (at + kBlockHeader <= size) {
        if (!read(at, header)) return FormatProblem::None;  // the caller reports the read
        if (header[3] != ':' || header[10] != ':') return FormatProblem::NoWorkRam;
        std::uint64_t length = 0;
        if (header[4] == '-' && header[5] == '-') {
            for (int i = 6; i < 10; ++i) length = length << 8 | header[i];
        } else if (std::all_of(header.begin() + 4, header.begin() + 10, IsDigit)) {
            for (int i = 4; i < 10; ++i) length = length * 10 + (header[i] - '0');
        } else {
            return FormatProblem::NoWorkRam;
        }
        const std::uint64_t data = at + kBlockHeader;
        if (std::string_view(reinterpret_cast<const char*>(header.data()), 3) == "RAM") {
            layout.workRam = data;
            layout.workRamSize = length;
            if (length != kWorkRamSize) return FormatProblem::WorkRamSize;
            return data + length <= size ? FormatProblem::None : FormatProblem::NoWorkRam;
        }
        at = data + length;
    }
    return FormatProblem::NoWorkRam;
}

}  // namespace

FormatProblem LocateWorkRam(OpenFile& file, std::uint64_t size, StateLayout& layout, IoStatus& io) {
    std::array<std::uint8_t, 21> head{};
    const std::size_t headSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, head.size()));
    const std::span<std::uint8_t> start(head.data(), headSize);
    if (io = file.ReadAt(0, start); !io) return FormatProblem::None;

    if (std::equal(kStateSignature.begin(), kStateSignature.end(), start.begin(), start.end())) {
        layout.kind = StateKind::Zsnes;
        layout.workRam = kZsnesWorkRam;
        return FormatProblem::None;
    }
    const auto readFile = [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        io = file.ReadAt(offset, into);
        return io.ok();
    };
    if (IsSnapshotHeader(start)) {
        layout.kind = StateKind::Snes9x;
        const FormatProblem problem = FindWorkRam(readFile, size, layout);
        return io ? problem : FormatProblem::None;
    }
    if (headSize >= 2 && head[0] == 0x1F && head[1] == 0x8B) {
        if (size > kMaxSnapshot) return FormatProblem::NotAState;
        std::vector<std::uint8_t> compressed(static_cast<std::size_t>(size));
        if (io = file.ReadAt(0, compressed); !io) return FormatProblem::None;
        layout.kind = StateKind::Snes9xCompressed;
        layout.compression = Gunzip(compressed, layout.content, layout.why);
        layout.packed = std::move(compressed);
        if (layout.compression != Compression::Whole) {
            // Damaged, or cut short: a snapshot only if what it gives so far says so.
            return IsSnapshotHeader(layout.content) ? FormatProblem::DamagedCompression
                                                    : FormatProblem::NotAState;
        }
        if (!IsSnapshotHeader(layout.content)) return FormatProblem::NotAState;
        const auto readMemory = [&](std::uint64_t offset, std::span<std::uint8_t> into) {
            std::copy_n(layout.content.begin() + static_cast<std::ptrdiff_t>(offset), into.size(),
                        into.begin());
            return true;
        };
        return FindWorkRam(readMemory, layout.content.size(), layout);
    }
    return FormatProblem::NotAState;
}

Compression Gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
                   std::string& why) {
    z_stream stream{};
    out.clear();
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Compression::CouldNotStart;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::array<std::uint8_t, 65536> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk.begin(), chunk.begin() + (chunk.size() - stream.avail_out));
        if (out.size() > kMaxSnapshot) status = Z_MEM_ERROR;
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream was cut short
    }
    Compression result = Compression::Whole;
    if (status == Z_STREAM_END) {
        if (stream.avail_in != 0) result = Compression::TrailingBytes;
    } else if (stream.msg) {
        result = Compression::Damaged;
        why = stream.msg;
    } else {
        result = status == Z_MEM_ERROR ? Compression::CouldNotStart : Compression::CutShort;
    }
    (void)inflateEnd(&stream);  // frees what it holds; nothing of the result depends on it
    return result;
}

Compression Gzip(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out,
                 std::string& why) {
    out.clear();
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return Compression::CouldNotStart;
    }
    out.resize(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END && stream.msg) why = stream.msg;
    out.resize(stream.total_out);
    const int ended = deflateEnd(&stream);
    if (status != Z_STREAM_END || ended != Z_OK) {
        out.clear();
        return Compression::Damaged;
    }
    // What goes to the disk must give back exactly what was planned.
    std::vector<std::uint8_t> back;
    std::string ignored;
    if (Gunzip(out, back, ignored) != Compression::Whole || back.size() != plain.size() ||
        !std::equal(back.begin(), back.end(), plain.begin())) {
        out.clear();
        return Compression::Mismatch;
    }
    return Compression::Whole;
}

}  // namespace kelvane
