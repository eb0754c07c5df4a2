/*
 * Builds Mesen and Mesen-S states byte by byte around a given work RAM, and takes such states
 * apart again. Put writes each number as four little-endian bytes and Read gets it back. The two
 * reading functions start from fixed offsets and step over the picture and the ROM's name by their
 * stored lengths, so a field added or moved in a maker must be matched in its reader.
 */
#include "MesenStates.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace kelvane::fixtures {
namespace {

// Only the low 32 bits are kept, lowest byte first: 0x00020101 becomes 01 01 02 00.
void Put(Bytes& bytes, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Goes from the highest byte down, undoing Put; at() throws when the four bytes run past the end.
std::uint32_t Read(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 4; i-- > 0;) value = value << 8 | bytes.at(at + i);
    return value;
}

// compress2 is given the room in `size` and leaves the real length there, to which the buffer is
// then cut.
Bytes Deflate(const Bytes& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 6);
    out.resize(size);
    return out;
}

// A zero byte ends the key and four bytes of length follow, so the value starts key.size() + 5
// bytes into the record; MesenPartsOf counts on that.
void Record(Bytes& records, const std::string& key, const Bytes& value) {
    records.insert(records.end(), key.begin(), key.end());
    records.push_back(0);
    Put(records, value.size());
    records.insert(records.end(), value.begin(), value.end());
}

}  // namespace

Bytes MakeMesenState(const Bytes& ram, const MesenShape& shape) {
    Bytes file{'M', 'S', 'S'};
    Put(file, 0x00020101);  // Mesen 2.1.1
    Put(file, shape.format);
    if (shape.format == 3) {
        const std::string sha1(40, 'c');
        file.insert(file.end(), sha1.begin(), sha1.end());
    }
    Put(file, shape.console);
    for (std::uint32_t field : {256u * 239 * 4, 256u, 239u, 100u}) Put(file, field);
    const Bytes picture = Deflate(SeededBytes(256 * 239 * 4 / 8, 130));
    Put(file, picture.size());
    file.insert(file.end(), picture.begin(), picture.end());
    const std::string name = "Game (USA).sfc";
    Put(file, name.size());
    file.insert(file.end(), name.begin(), name.end());

    Bytes records;
    Record(records, "cpu.state", SeededBytes(48, 131));
    Record(records, "ppu.vram", SeededBytes(65536, 132));
    Bytes work = ram;
    // Cuts the RAM, or pads it with zeros, to the length the shape asks for.
    work.resize(shape.workRamLength);
    Record(records, "memoryManager.workRam", work);
    Record(records, "spc.ram", SeededBytes(65536, 133));
    Record(records, "controlManager.port1", SeededBytes(12, 134));
    file.push_back(shape.compressed ? 1 : 0);
    if (shape.compressed) {
        const Bytes deflated = Deflate(records);
        Put(file, records.size());
        Put(file, deflated.size());
        file.insert(file.end(), deflated.begin(), deflated.end());
    } else {
        file.insert(file.end(), records.begin(), records.end());
    }
    return file;
}

Bytes MakeMesenS(const Bytes& ram, std::size_t room) {
    Bytes data;
    Put(data, 300);  // the CPU's block
    const Bytes cpu = SeededBytes(300, 135);
    data.insert(data.end(), cpu.begin(), cpu.end());
    // The block's length covers its two inner length fields as well. The RAM's bytes then start at
    // 4 + 300 + 4 + 4 + 14 + 4 = 330, which kMesenSWorkRam must equal.
    Put(data, 4 + 14 + 4 + ram.size());  // the memory manager's block
    Put(data, 14);
    const Bytes registers = SeededBytes(14, 136);
    data.insert(data.end(), registers.begin(), registers.end());
    Put(data, ram.size());
    data.insert(data.end(), ram.begin(), ram.end());
    const Bytes rest = SeededBytes(150000, 137);  // the PPU, the SPC, the controllers
    data.insert(data.end(), rest.begin(), rest.end());

    Bytes file{'M', 'S', 'S'};
    Put(file, 0x400);
    Put(file, 8);
    const std::string sha1(40, 'd');
    file.insert(file.end(), sha1.begin(), sha1.end());
    file.push_back(0);  // no Game Boy game
    const std::string name = "Game (USA).sfc";
    Put(file, name.size());
    file.insert(file.end(), name.begin(), name.end());
    const Bytes deflated = Deflate(data);
    Put(file, data.size());
    Put(file, deflated.size());
    file.insert(file.end(), deflated.begin(), deflated.end());
    // The deflated length is stored, so InflatedMesenS never reads into this padding.
    if (file.size() < room) file.resize(room, 0);
    return file;
}

Bytes InflatedMesenS(const Bytes& core) {
    // The name's length is at 3 + 4 + 4 + 40 + 1 = 52 and its text at 56; a name of 14 letters
    // puts the two sizes at 70 and the stream at 78.
    const std::size_t sizes = 56 + Read(core, 52);
    uLongf size = Read(core, sizes);
    Bytes data(size);
    uncompress(data.data(), &size, core.data() + sizes + 8, Read(core, sizes + 4));
    return data;
}

MesenParts MesenPartsOf(const Bytes& file) {
    const std::size_t shift = Read(file, 7) == 3 ? 40 : 0;
    // The picture's length follows the tag, three numbers and four fields: 3 + 12 + 16 = 31, or 71
    // with the SHA-1 of format 3.
    const std::size_t name = 35 + shift + Read(file, 31 + shift);
    const std::size_t flag = name + 4 + Read(file, name);
    MesenParts parts;
    // The header ends with the flag; the two sizes of a compressed state go into neither part.
    parts.header.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(flag + 1));
    if (file.at(flag) == 1) {
        uLongf size = Read(file, flag + 1);
        parts.records.resize(size);
        uncompress(parts.records.data(), &size, file.data() + flag + 9, Read(file, flag + 5));
    } else {
        parts.records.assign(file.begin() + static_cast<std::ptrdiff_t>(flag + 1), file.end());
    }
    const std::string key = "memoryManager.workRam";
    const auto at = std::search(parts.records.begin(), parts.records.end(), key.begin(), key.end());
    parts.workRam = static_cast<std::size_t>(at - parts.records.begin()) + key.size() + 5;
    return parts;
}

}  // namespace kelvane::fixtures
