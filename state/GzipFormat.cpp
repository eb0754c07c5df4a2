// gzip around a Snes9x snapshot, as Snes9x writes its snapshots by default (and the snes9x
// core in some front ends): decompressed to find the work RAM, compressed again to save.
#include <zlib.h>

#include <array>

#include "FormatUnits.h"

namespace kelvane {
namespace formats {
namespace {

bool Recognises(Head head) { return head.size() >= 2 && head[0] == 0x1F && head[1] == 0x8B; }

Located Locate(ByteSource& source) {
    // gzip's signature: a snapshot or not, it is told as what it is.
    if (source.size() > kMaxState) {
        return Refusal(FormatProblem::DamagedCompression, StateKind::Snes9xCompressed,
                       Compression::TooLarge);
    }
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(source.size()));
    if (IoStatus io = source.ReadAt(0, packed); !io) return io;
    std::vector<std::uint8_t> content;
    std::string why;
    const Compression compression = Gunzip(packed, content, why);
    const std::size_t unpacked = content.size();
    const std::array<const Unit*, 1> inner{&kSnapshot};
    Located located = LocateCompressed(std::move(content), std::move(packed), inner,
                                       StateKind::Snes9xCompressed, Gzip);
    if (compression == Compression::Whole || std::holds_alternative<IoStatus>(located))
        return located;
    // Damaged, or cut short: no snapshot if what it gives so far says so; too little of it
    // to tell, or more than any state holds, is a damaged gzip file.
    if (const auto* refusal = std::get_if<Unpatchable>(&located);
        refusal && refusal->problem == FormatProblem::NotAState &&
        compression != Compression::TooLarge && unpacked >= kHeadSize) {
        return located;
    }
    return Refusal(FormatProblem::DamagedCompression, StateKind::Snes9xCompressed, compression,
                   std::move(why));
}

}  // namespace

const Unit kGzip{Recognises, Locate};

}  // namespace formats

Compression Gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
                   std::string& why) {
    z_stream stream{};
    out.clear();
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Compression::CouldNotStart;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::array<std::uint8_t, 65536> chunk{};
    int status = Z_OK;
    bool tooLarge = false;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk.begin(), chunk.begin() + (chunk.size() - stream.avail_out));
        if (out.size() > formats::kMaxState) {
            tooLarge = true;
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream was cut short
    }
    Compression result = Compression::Whole;
    if (tooLarge) {
        result = Compression::TooLarge;
    } else if (status == Z_STREAM_END) {
        if (stream.avail_in != 0) result = Compression::TrailingBytes;
    } else if (status == Z_MEM_ERROR) {
        result = Compression::CouldNotStart;
    } else if (status == Z_BUF_ERROR) {
        result = Compression::CutShort;
    } else {
        result = Compression::Damaged;
        if (stream.msg) why = stream.msg;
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
    if (Gunzip(out, back, ignored) != Compression::Whole ||
        !std::equal(back.begin(), back.end(), plain.begin(), plain.end())) {
        out.clear();
        return Compression::Mismatch;
    }
    return Compression::Whole;
}

}  // namespace kelvane
