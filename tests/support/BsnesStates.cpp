#include "BsnesStates.h"

#include <algorithm>

namespace kelvane::fixtures {
namespace {

void Put(Bytes& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(Bytes& bytes, const std::string& text, std::size_t size) {
    Bytes field(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), field.begin());
    bytes.insert(bytes.end(), field.begin(), field.end());
}

void PutSeeded(Bytes& bytes, std::size_t size, std::uint32_t seed) {
    const Bytes seeded = SeededBytes(size, seed);
    bytes.insert(bytes.end(), seeded.begin(), seeded.end());
}

std::uint64_t Read(const Bytes& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size; i-- > 0;) value = value << 8 | bytes.at(at + i);
    return value;
}

}  // namespace

std::size_t BsnesWorkRamAt(const BsnesShape& shape) {
    switch (shape.lineage) {
        case Lineage::Bsnes:
            return 644 + shape.saveRam;
        case Lineage::Bsnes109:
            return 639 + shape.saveRam;
        case Lineage::Mercury:
            return 653 + shape.saveRam + 10262;
        case Lineage::Ares:
            return 652 + shape.saveRam;
    }
    return 0;
}

Bytes MakeBsnesStream(const Bytes& ram, const BsnesShape& shape) {
    Bytes s{'B', 'S', 'T', '1'};
    const std::uint32_t frequency = shape.pal ? 21281370 : 21477272;
    const std::uint32_t lines = shape.pal ? 312 : 262;
    switch (shape.lineage) {
        case Lineage::Bsnes:
            Put(s, 0, 4);  // the total size, set at the end
            PutText(s, shape.version, 16);
            PutText(s, "Quick save of the test", 512);
            s.push_back(1);  // synchronize
            s.push_back(0);  // fast PPU
            PutSeeded(s, 20, 70);
            break;
        case Lineage::Bsnes109:
            PutText(s, shape.version, 16);
            PutText(s, "Quick save of the test", 513);
            PutSeeded(s, 20, 70);
            break;
        case Lineage::Mercury:
            Put(s, 27, 4);
            PutText(s, std::string(64, 'a'), 64);  // the cartridge's SHA-256 in hex
            PutText(s, "", 512);
            PutText(s, "Accuracy", 16);
            break;
        case Lineage::Ares:
            s.push_back(1);  // synchronize
            PutText(s, shape.version, 16);
            PutText(s, "", 512);
            s.push_back(1);  // accurate PPU
            PutSeeded(s, 20, 70);
            break;
    }
    PutSeeded(s, shape.saveRam, 71);
    switch (shape.lineage) {
        case Lineage::Bsnes:
        case Lineage::Bsnes109:
            PutSeeded(s, 48, 72);  // the CPU's registers
            Put(s, frequency, 4);
            PutSeeded(s, 8, 73);  // the clock
            s.push_back(1);
            s.push_back(0);
            for (std::uint64_t field : {lines, 1364u, 100u, 200u, lines, 1364u}) Put(s, field, 4);
            break;
        case Lineage::Mercury:
            PutSeeded(s, 53, 72);  // system, random and the CPU's registers
            Put(s, frequency, 4);
            PutSeeded(s, 10262 - 4, 73);  // the clock and the counter with its history
            break;
        case Lineage::Ares:
            PutSeeded(s, 48, 72);
            Put(s, shape.pal ? 21281370 : 21477273, 8);
            PutSeeded(s, 16, 73);  // the scalar and the clock
            s.push_back(1);
            s.push_back(0);
            for (std::uint64_t field : {lines, 1364u, 100u, 200u, lines, 1364u}) Put(s, field, 4);
            break;
    }
    s.insert(s.end(), ram.begin(), ram.end());
    PutSeeded(s, 180000, 74);  // the rest of the CPU, the SMP, PPU, DSP and controllers
    if (shape.lineage == Lineage::Bsnes) {
        const std::uint64_t size = s.size();
        for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return s;
}

// Runs of eight or more equal bytes as runs, everything else in literals of up to 100: not
// as bsnes codes, but as its decoder reads.
Bytes RleOf(const Bytes& plain) {
    Bytes out;
    Put(out, plain.size(), 8);
    std::size_t at = 0;
    Bytes literal;
    const auto flush = [&] {
        if (literal.empty()) return;
        out.push_back(static_cast<std::uint8_t>(literal.size() - 1));
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    while (at < plain.size()) {
        std::size_t run = 1;
        while (at + run < plain.size() && run < 131 && plain[at + run] == plain[at]) ++run;
        if (run >= 8) {
            flush();
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 4)));
            out.push_back(plain[at]);
            at += run;
            continue;
        }
        literal.push_back(plain[at++]);
        if (literal.size() == 100) flush();
    }
    flush();
    return out;
}

Bytes UnrleOf(const Bytes& coded) {
    const std::uint64_t size = Read(coded, 0, 8);
    Bytes out;
    std::size_t at = 8;
    while (out.size() < size) {
        const std::uint8_t control = coded.at(at++);
        if (control < 128) {
            for (int i = 0; i <= control && out.size() < size; ++i) out.push_back(coded.at(at++));
        } else {
            const std::uint8_t byte = coded.at(at++);
            for (int i = 0; i < (control & 127) + 4 && out.size() < size; ++i) out.push_back(byte);
        }
    }
    return out;
}

Bytes MakeBst(const Bytes& stream, std::size_t previewBytes) {
    const Bytes coded = RleOf(stream);
    Bytes file{0x00, 0x00, 0x22, 0x5A};
    Put(file, coded.size(), 4);
    Put(file, previewBytes, 4);
    file.insert(file.end(), coded.begin(), coded.end());
    PutSeeded(file, previewBytes, 75);
    return file;
}

Bytes StreamOfBst(const Bytes& file) {
    const std::size_t coded = Read(file, 4, 4);
    return UnrleOf(Bytes(file.begin() + 12, file.begin() + 12 + coded));
}

Bytes PreviewOfBst(const Bytes& file) {
    const std::size_t coded = Read(file, 4, 4);
    return Bytes(file.begin() + 12 + coded, file.end());
}

}  // namespace kelvane::fixtures
