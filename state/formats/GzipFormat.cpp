// gzip around a Snes9x snapshot, as Snes9x writes its snapshots by default (and the snes9x
// core in some front ends): decompressed to find the work RAM, compressed again to save.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

#include "formats/FormatUnits.h"

namespace kelvane {
namespace formats {
namespace {

// What inflating gave, as far as it went: all of it, or what came before the fault.
struct Inflated {
    std::vector<std::uint8_t> bytes;
    std::optional<CodecFailure> failure;
};

Inflated Inflate(std::span<const std::uint8_t> compressed) {
    Inflated out;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        out.failure = CodecFailure{Compression::CouldNotStart, {}};
        return out;
    }
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::array<std::uint8_t, 65536> chunk{};
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        out.bytes.insert(out.bytes.end(), chunk.begin(),
                         chunk.begin() + (chunk.size() - stream.avail_out));
        if (out.bytes.size() > kMaxState) {
            tooLarge = true;
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream was cut short
    }
    if (tooLarge) {
        out.failure = CodecFailure{Compression::TooLarge, {}};
    } else if (status == Z_STREAM_END) {
        if (stream.avail_in != 0) out.failure = CodecFailure{Compression::TrailingBytes, {}};
    } else if (status == Z_MEM_ERROR) {
        out.failure = CodecFailure{Compression::CouldNotStart, {}};
    } else if (status == Z_BUF_ERROR) {
        out.failure = CodecFailure{Compression::CutShort, {}};
    } else {
        out.failure = CodecFailure{Compression::Damaged, stream.msg ? stream.msg : ""};
    }
    (void)inflateEnd(&stream);  // frees what it holds; nothing of the result depends on it
    return out;
}

bool Recognises(Head head) { return head.size() >= 2 && head[0] == 0x1F && head[1] == 0x8B; }

// The fields of a gzip file's header that its writer chose: the time (bytes 4 to 7) and the
// system it was written on (byte 9).
GzipHeader HeaderOf(std::span<const std::uint8_t> packed) {
    GzipHeader header;
    if (packed.size() < 10) return header;
    header.time = static_cast<std::uint32_t>(LittleEndian(packed.subspan(4, 4)));
    header.system = packed[9];
    return header;
}

Located Locate(ByteSource& source) {
    // gzip's signature: a snapshot or not, it is told as what it is.
    if (source.size() > kMaxState) {
        return Refusal(FormatProblem::DamagedCompression, StateKind::Snes9xCompressed,
                       CodecFailure{Compression::TooLarge, {}});
    }
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    Inflated content = Inflate(packed);
    const std::size_t unpacked = content.bytes.size();
    const std::array<const Unit*, 1> inner{&kSnapshot};
    // Written again with the header's time and system as the emulator wrote them, whichever
    // system the editor runs on.
    const GzipHeader header = HeaderOf(packed);
    Located located = LocateCompressed(
        std::move(content.bytes), std::move(packed), inner, StateKind::Snes9xCompressed,
        [header](std::span<const std::uint8_t> plain) { return Gzip(plain, header); });
    if (!content.failure || std::holds_alternative<IoStatus>(located)) return located;
    // Damaged, or cut short: no snapshot if what it gives so far says so; too little of it
    // to tell, or more than any state holds, is a damaged gzip file.
    if (const auto* refusal = std::get_if<Unpatchable>(&located);
        refusal && refusal->problem == FormatProblem::NotAState &&
        content.failure->how != Compression::TooLarge && unpacked >= kHeadSize) {
        return located;
    }
    return Refusal(FormatProblem::DamagedCompression, StateKind::Snes9xCompressed,
                   std::move(content.failure));
}

}  // namespace

const Unit kGzip{Recognises, Locate, {}};  // its signature is binary

}  // namespace formats

Coded Gunzip(std::span<const std::uint8_t> compressed) {
    formats::Inflated inflated = formats::Inflate(compressed);
    if (inflated.failure) return Unexpected(std::move(*inflated.failure));
    return std::move(inflated.bytes);
}

Coded Gzip(std::span<const std::uint8_t> plain, std::optional<GzipHeader> keep) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return Unexpected(CodecFailure{Compression::CouldNotStart, {}});
    }
    gz_header header{};
    if (keep) {
        header.time = keep->time;
        header.os = keep->system;
        if (deflateSetHeader(&stream, &header) != Z_OK) {
            (void)deflateEnd(&stream);
            return Unexpected(CodecFailure{Compression::CouldNotStart, {}});
        }
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(plain.size())) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::string why = status != Z_STREAM_END && stream.msg ? stream.msg : "";
    out.resize(stream.total_out);
    const int ended = deflateEnd(&stream);
    if (status != Z_STREAM_END || ended != Z_OK)
        return Unexpected(CodecFailure{Compression::Damaged, why});
    // What goes to the disk must give back exactly what was planned.
    const Coded back = Gunzip(out);
    if (!back || !std::equal(back->begin(), back->end(), plain.begin(), plain.end()))
        return Unexpected(CodecFailure{Compression::Mismatch, {}});
    return out;
}

}  // namespace kelvane
