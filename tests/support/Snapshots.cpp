/*
 * Makes snapshots out of named blocks and wraps them as gzip, as an RZIP file or in a RASTATE
 * container, and undoes each wrapping. PlainSnapshot peels the layers from the outside in, and
 * WorkRamIn then walks the blocks of the plain bytes to the RAM. Writers and readers share their
 * offsets only as literal numbers, so a change to a layout has to be made on both sides.
 */
#include "Snapshots.h"

#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kelvane::fixtures {
namespace {

// A block's header is 11 bytes, such as "CPU:000048:", and the twelfth holds snprintf's closing
// zero, which is not copied out.
void Block(Bytes& out, const char* name, const Bytes& data) {
    char header[12];
    if (data.size() <= 999999) {
        std::snprintf(header, sizeof header, "%.3s:%06zu:", name, data.size());
    } else {
        std::snprintf(header, sizeof header, "%.3s:------:", name);
        // A length over six digits goes in as four bytes, highest first, over the last four
        // dashes. 1048576 gives "BIG:--", 00 10 00 00, then ":"; the dash left at offset 4 tells
        // WorkRamIn which form it has.
        for (int i = 0; i < 4; ++i) header[6 + i] = char(data.size() >> (8 * (3 - i)));
    }
    out.insert(out.end(), header, header + 11);
    out.insert(out.end(), data.begin(), data.end());
}

Bytes Compress(const Bytes& plain) {
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip wrapper in place of its own.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole output, so the single deflate call with Z_FINISH can
    // end the stream.
    Bytes out(deflateBound(&stream, plain.size()) + 64);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

Bytes GzipOf(const Bytes& plain) { return Compress(plain); }

Bytes MakeSnapshot(Bytes ram, const SnapshotShape& shape) {
    ram.resize(shape.ramSize);
    // WorkRamIn looks for the first block at offset 14, so a header of another length would put
    // its walk out of step.
    Bytes out(shape.header.begin(), shape.header.end());
    const std::string name = "KELVANE TEST ROM    ";
    Block(out, "NAM", Bytes(name.begin(), name.end()));
    Block(out, "CPU", SeededBytes(48, 1));
    Block(out, "REG", SeededBytes(31, 2));
    Block(out, "PPU", SeededBytes(3512, 3));
    Block(out, "DMA", SeededBytes(184, 4));
    Block(out, "VRA", SeededBytes(65536, 5));
    // Placed before the RAM, so that a reader must understand the long form of a length to get
    // there.
    if (shape.bigBlockBeforeRam) Block(out, "BIG", SeededBytes(1'048'576, 6));
    if (shape.withRam) Block(out, "RAM", ram);
    Block(out, "SRA", SeededBytes(131072, 7));
    Block(out, "FIL", SeededBytes(130, 8));
    Block(out, "SND", SeededBytes(66560, 9));
    Block(out, "CTL", SeededBytes(64, 10));
    Block(out, "TIM", SeededBytes(42, 11));
    return shape.compressed ? Compress(out) : out;
}

namespace {

void Put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t Get(const Bytes& in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes; i-- > 0;) value = value << 8 | in.at(at + i);
    return value;
}

// The stored length leaves out the zeros that pad to a multiple of 8. The padding goes by the size
// of all of `out`, which works because the container's own header is 8 bytes.
void RaBlock(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    Put(out, data.size(), 4);
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 8 != 0) out.push_back(0);
}

}  // namespace

// The header takes 8 + 4 + 8 = 20 bytes, then each chunk follows its compressed length. With a
// chunk size of 4, ten bytes are cut into 4, 4 and 2; empty input gives the header alone.
// `chunkSize` must not be 0, or the loop would not move on.
Bytes RzipOf(const Bytes& plain, int version, std::uint32_t chunkSize) {
    Bytes out{'#', 'R', 'Z', 'I', 'P', 'v', static_cast<std::uint8_t>(version), '#'};
    Put(out, chunkSize, 4);
    Put(out, plain.size(), 8);
    for (std::size_t at = 0; at < plain.size(); at += chunkSize) {
        const std::size_t size = std::min<std::size_t>(chunkSize, plain.size() - at);
        Bytes chunk;
        if (version == 2) {
            chunk.resize(ZSTD_compressBound(size));
            chunk.resize(ZSTD_compress(chunk.data(), chunk.size(), plain.data() + at, size, 3));
        } else {
            uLongf length = compressBound(size);
            chunk.resize(length);
            compress2(chunk.data(), &length, plain.data() + at, size, 6);
            chunk.resize(length);
        }
        Put(out, chunk.size(), 4);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

Bytes UnrzipOf(const Bytes& file) {
    const int version = file.at(6);
    const std::uint64_t chunkSize = Get(file, 8, 4), total = Get(file, 12, 8);
    Bytes out;
    for (std::size_t at = 20; at < file.size();) {
        const std::size_t length = Get(file, at, 4);
        at += 4;
        // A chunk's plain size is not stored: it is the chunk size, or what is left of the total
        // for the last one. For 10 bytes in chunks of 4, the third gets 10 - 8 = 2.
        Bytes chunk(std::min<std::uint64_t>(chunkSize, total - out.size()));
        if (version == 2) {
            ZSTD_decompress(chunk.data(), chunk.size(), file.data() + at, length);
        } else {
            uLongf size = chunk.size();
            uncompress(chunk.data(), &size, file.data() + at, length);
        }
        out.insert(out.end(), chunk.begin(), chunk.end());
        at += length;
    }
    return out;
}

Bytes MakeRetroArchState(const Bytes& core, const RetroArchShape& shape) {
    Bytes state = core;
    if (shape.container) {
        state = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
        if (shape.replay) RaBlock(state, "RPLY", SeededBytes(12345, 21));
        RaBlock(state, "MEM ", core);
        RaBlock(state, "ACHV", SeededBytes(333, 22));
        RaBlock(state, "END ", {});
    }
    // An rzipVersion of 0 leaves the state unwrapped.
    return shape.rzipVersion ? RzipOf(state, shape.rzipVersion, shape.chunkSize) : state;
}

Bytes PlainSnapshot(const Bytes& given) {
    Bytes file = given;
    // RZIP goes first, since the container's tag shows only once the chunks are unpacked.
    if (file.size() > 8 && std::memcmp(file.data(), "#RZIPv", 6) == 0) file = UnrzipOf(file);
    if (file.size() > 8 && std::memcmp(file.data(), "RASTATE", 7) == 0) {
        for (std::size_t at = 8; at + 8 <= file.size();) {
            const std::size_t length = Get(file, at + 4, 4);
            // The block's bytes are returned as they are, without the padding and without a look
            // for gzip inside them.
            if (std::memcmp(file.data() + at, "MEM ", 4) == 0)
                return Bytes(file.begin() + at + 8, file.begin() + at + 8 + length);
            // Rounds up to the next multiple of 8, as RaBlock pads: a first block of 12345 bytes
            // puts the next at 12368.
            at = (at + 8 + length + 7) / 8 * 8;
        }
        throw std::runtime_error("no MEM block");
    }
    // Anything without the gzip mark counts as plain already.
    if (file.size() < 2 || file[0] != 0x1F || file[1] != 0x8B) return file;
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(file.data());
    stream.avail_in = static_cast<uInt>(file.size());
    Bytes out;
    unsigned char chunk[65536];
    int status = Z_OK;
    // A stream cut short ends the loop too, with a status other than Z_STREAM_END, and so throws
    // below.
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("not a whole gzip stream");
    return out;
}

// Returns the offset of the RAM's first byte, past its 11-byte header. From 14, a NAM block of 20
// bytes leads to 14 + 11 + 20 = 45. Takes plain bytes only, so a wrapped state goes through
// PlainSnapshot first.
std::size_t WorkRamIn(const Bytes& plain) {
    std::size_t at = 14;
    while (at + 11 <= plain.size()) {
        std::size_t length = 0;
        if (plain[at + 4] == '-') {
            for (int i = 6; i < 10; ++i) length = length << 8 | plain[at + i];
        } else {
            length = std::stoul(std::string(plain.begin() + at + 4, plain.begin() + at + 10));
        }
        if (std::memcmp(plain.data() + at, "RAM", 3) == 0) return at + 11;
        at += 11 + length;
    }
    throw std::runtime_error("no RAM block");
}

}  // namespace kelvane::fixtures
