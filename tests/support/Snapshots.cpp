#include "Snapshots.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kelvane::fixtures {
namespace {

void Block(Bytes& out, const char* name, const Bytes& data) {
    char header[12];
    if (data.size() <= 999999) {
        std::snprintf(header, sizeof header, "%.3s:%06zu:", name, data.size());
    } else {
        std::snprintf(header, sizeof header, "%.3s:------:", name);
        for (int i = 0; i < 4; ++i) header[6 + i] = char(data.size() >> (8 * (3 - i)));
    }
    out.insert(out.end(), header, header + 11);
    out.insert(out.end(), data.begin(), data.end());
}

Bytes Compress(const Bytes& plain) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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

Bytes MakeSnapshot(Bytes ram, const SnapshotShape& shape) {
    ram.resize(shape.ramSize);
    Bytes out(shape.header.begin(), shape.header.end());
    const std::string name = "KELVANE TEST ROM    ";
    Block(out, "NAM", Bytes(name.begin(), name.end()));
    Block(out, "CPU", SeededBytes(48, 1));
    Block(out, "REG", SeededBytes(31, 2));
    Block(out, "PPU", SeededBytes(3512, 3));
    Block(out, "DMA", SeededBytes(184, 4));
    Block(out, "VRA", SeededBytes(65536, 5));
    if (shape.bigBlockBeforeRam) Block(out, "BIG", SeededBytes(1'048'576, 6));
    if (shape.withRam) Block(out, "RAM", ram);
    Block(out, "SRA", SeededBytes(131072, 7));
    Block(out, "FIL", SeededBytes(130, 8));
    Block(out, "SND", SeededBytes(66560, 9));
    Block(out, "CTL", SeededBytes(64, 10));
    Block(out, "TIM", SeededBytes(42, 11));
    return shape.compressed ? Compress(out) : out;
}

Bytes PlainSnapshot(const Bytes& file) {
    if (file.size() < 2 || file[0] != 0x1F || file[1] != 0x8B) return file;
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(file.data());
    stream.avail_in = static_cast<uInt>(file.size());
    Bytes out;
    unsigned char chunk[65536];
    int status = Z_OK;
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
