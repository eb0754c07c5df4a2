/*
 * Builds emulator save states byte by byte and takes them apart again, so that tests have known
 * input and a reader of their own. A stream is laid out by MakeBsnesStream, run-length coded and
 * given a header by MakeBst, and several such files are packed into a ZIP by MakeBsz; EntryOf,
 * StreamOfBst and PreviewOfBst go the other way. Numbers are little-endian throughout. Filler
 * comes from fixed seeds, so the same arguments give the same bytes. The field sizes in
 * MakeBsnesStream and the offsets in BsnesWorkRamAt describe one layout and have to change
 * together.
 */
#include "BsnesStates.h"

#include <zlib.h>

#include <algorithm>

namespace kelvane::fixtures {
namespace {

// Appends the low `size` bytes of the value, lowest first: 262 in 4 bytes becomes 06 01 00 00.
// Higher bytes are dropped without notice.
void Put(Bytes& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The field takes exactly `size` bytes whatever the text: shorter text is padded with zeros,
// longer text is cut, and text that fills the field has no terminator.
void PutText(Bytes& bytes, const std::string& text, std::size_t size) {
    Bytes field(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), field.begin());
    bytes.insert(bytes.end(), field.begin(), field.end());
}

void PutSeeded(Bytes& bytes, std::size_t size, std::uint32_t seed) {
    const Bytes seeded = SeededBytes(size, seed);
    bytes.insert(bytes.end(), seeded.begin(), seeded.end());
}

// The inverse of Put: it starts at the highest byte and shifts down to the lowest. Reading past
// the end throws, because at() checks the index.
std::uint64_t Read(const Bytes& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size; i-- > 0;) value = value << 8 | bytes.at(at + i);
    return value;
}

}  // namespace

// Each constant is the sum of the fields MakeBsnesStream writes besides the save RAM. For Bsnes,
// 558 bytes come before the save RAM and 86 after it, which makes 644; with the default 8192 bytes
// of save RAM the work RAM starts at 8836.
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

// Writes a lineage's header, the save RAM, that lineage's CPU fields, the work RAM and a seeded
// tail, in that order. The two switches differ in field widths as well as content, so a change to
// either moves the work RAM.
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
            // The 4 bytes of frequency just written count towards the 10262 that BsnesWorkRamAt
            // adds for this lineage.
            PutSeeded(s, 10262 - 4, 73);  // the clock and the counter with its history
            break;
        case Lineage::Ares:
            PutSeeded(s, 48, 72);
            // This lineage stores the frequency in 8 bytes, and its NTSC value is one higher than
            // the shared one above.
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
        // Overwrites the four zero bytes after "BST1" with the length of the whole stream,
        // signature included, which isn't known until everything has been appended.
        for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return s;
}

// Runs of eight or more equal bytes as runs, everything else in literals of up to 100: not
// as bsnes codes, but as its decoder reads.
Bytes RleOf(const Bytes& plain) {
    // The output starts with the plain length in 8 bytes, which tells UnrleOf when to stop. A
    // control byte below 128 announces that many plus one literal bytes; one from 128 up announces
    // a repeated byte. Empty input gives just the eight length bytes.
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
        // Capped at 131 because a run is stored as its length less 4 in seven bits, and 127 is the
        // most they hold. A run of 200 becomes one of 131 and one of 69.
        std::size_t run = 1;
        while (at + run < plain.size() && run < 131 && plain[at + run] == plain[at]) ++run;
        if (run >= 8) {
            // Pending literals come before the run in the plain data, so they have to be written
            // out first.
            flush();
            // Twelve equal bytes give 0x80 | 8, that is 0x88, and the decoder adds the 4 back.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 4)));
            out.push_back(plain[at]);
            at += run;
            continue;
        }
        literal.push_back(plain[at++]);
        // A hundred literals give control byte 99, well below the 128 that would mark a run.
        if (literal.size() == 100) flush();
    }
    // Writes the literals left over when the input ends without a run.
    flush();
    return out;
}

// Decodes until the announced length is reached. The length is checked inside the copying loops
// too, so a last block that is too long is cut off, while coded data that ends early throws from
// at().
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

// The header's two sizes are those of the coded stream and of the preview, not of the plain
// stream, so a reader can find the preview without decoding.
Bytes MakeBst(const Bytes& stream, std::size_t previewBytes) {
    const Bytes coded = RleOf(stream);
    Bytes file{0x00, 0x00, 0x22, 0x5A};
    Put(file, coded.size(), 4);
    Put(file, previewBytes, 4);
    file.insert(file.end(), coded.begin(), coded.end());
    PutSeeded(file, previewBytes, 75);
    return file;
}

// The coded stream starts at 12, after the signature and two 4-byte sizes. The file has to be as
// long as its header says, since the iterators aren't checked.
Bytes StreamOfBst(const Bytes& file) {
    const std::size_t coded = Read(file, 4, 4);
    return UnrleOf(Bytes(file.begin() + 12, file.begin() + 12 + coded));
}

Bytes PreviewOfBst(const Bytes& file) {
    const std::size_t coded = Read(file, 4, 4);
    return Bytes(file.begin() + 12 + coded, file.end());
}

// Local headers with their data go into one buffer and directory records into another, because the
// directory has to follow the last entry. An entry called "a" with 5 bytes takes 30 + 1 + 5 = 36
// bytes, so its directory would start at 36.
Bytes MakeZip(const std::vector<ZipEntryBytes>& entries) {
    Bytes file, directory;
    for (const ZipEntryBytes& entry : entries) {
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, entry.bytes.data(), static_cast<uInt>(entry.bytes.size())));
        // Taken before the local header is appended, as the directory record has to point to the
        // header's first byte.
        const std::size_t local = file.size();
        Put(file, 0x04034B50, 4);
        Put(file, 20, 2);  // version needed
        Put(file, 0, 2);   // flags
        Put(file, 0, 2);   // stored
        Put(file, entry.dosTime, 4);
        Put(file, crc, 4);
        // Compressed and plain size are equal because entries are stored as they are.
        Put(file, entry.bytes.size(), 4);
        Put(file, entry.bytes.size(), 4);
        Put(file, entry.name.size(), 2);
        Put(file, 0, 2);
        file.insert(file.end(), entry.name.begin(), entry.name.end());
        file.insert(file.end(), entry.bytes.begin(), entry.bytes.end());
        Put(directory, 0x02014B50, 4);
        Put(directory, 20, 2);  // made by
        Put(directory, 20, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, entry.dosTime, 4);
        Put(directory, crc, 4);
        Put(directory, entry.bytes.size(), 4);
        Put(directory, entry.bytes.size(), 4);
        Put(directory, entry.name.size(), 2);
        Put(directory, 0, 2);  // extra
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        Put(directory, 0, 4);  // external attributes
        Put(directory, local, 4);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    }
    // The directory's offset has to be noted before the directory itself is appended.
    const std::size_t at = file.size();
    file.insert(file.end(), directory.begin(), directory.end());
    Put(file, 0x06054B50, 4);
    Put(file, 0, 4);  // disks
    Put(file, entries.size(), 2);
    Put(file, entries.size(), 2);
    Put(file, directory.size(), 4);
    Put(file, at, 4);
    Put(file, 0, 2);  // no comment
    return file;
}

Bytes MakeBsz(const Bytes& ram, const BsnesShape& shape) {
    // The slots share one shape but hold different work RAMs and preview sizes, one of them zero,
    // so reading the wrong slot shows in the result.
    const auto slot = [&](const Bytes& work, std::size_t preview) {
        return MakeBst(MakeBsnesStream(work, shape), preview);
    };
    return MakeZip({{"Quick/Undo.bst", slot(SeededBytes(131072, 76), 4000), 0x5A2B7C01},
                    {"Quick/Slot 1.bst", slot(ram, 9000), 0x5A2B7C02},
                    {"Quick/Slot 2.bst", slot(SeededBytes(131072, 77), 0), 0x5A2B7C03},
                    {"Managed/Boss.bst", slot(SeededBytes(131072, 78), 100), 0x5A2B7C04}});
}

// Gives the first entry of that name, or empty bytes if there is none, which looks the same as an
// empty entry. Moving the bytes out is fine because the list is a temporary that lasts as long as
// the loop.
Bytes EntryOf(const Bytes& archive, const std::string& name) {
    for (ZipEntryBytes& entry : ZipEntriesOf(archive))
        if (entry.name == name) return std::move(entry.bytes);
    return {};
}

std::vector<ZipEntryBytes> ZipEntriesOf(const Bytes& file, bool* crcsHold) {
    std::vector<ZipEntryBytes> entries;
    // The end record has 22 bytes when it carries no comment, as MakeZip writes it; an archive
    // with a comment would be misread here.
    const std::size_t end = file.size() - 22;
    const std::size_t count = Read(file, end + 10, 2);
    std::size_t at = Read(file, end + 16, 4);
    bool hold = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t nameLength = Read(file, at + 28, 2);
        const std::size_t local = Read(file, at + 42, 4);
        const std::size_t size = Read(file, at + 20, 4);
        ZipEntryBytes entry;
        entry.name.assign(file.begin() + at + 46, file.begin() + at + 46 + nameLength);
        entry.dosTime = static_cast<std::uint32_t>(Read(file, at + 12, 4));
        // The data follows the 30-byte local header, its name and its extra field. Those lengths
        // are read from the local header, as its extra field may differ from the directory's.
        const std::size_t data = local + 30 + Read(file, local + 26, 2) + Read(file, local + 28, 2);
        entry.bytes.assign(file.begin() + data, file.begin() + data + size);
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, entry.bytes.data(), static_cast<uInt>(entry.bytes.size())));
        // Once false it stays false, so one bad entry decides the result. The local header's two
        // sizes are checked along with the checksums.
        hold = hold && Read(file, at + 16, 4) == crc && Read(file, local + 14, 4) == crc &&
               Read(file, local + 18, 4) == size && Read(file, local + 22, 4) == size;
        entries.push_back(std::move(entry));
        // A directory record is 46 bytes plus name, extra field and comment, so the latter two are
        // skipped even though MakeZip leaves them empty.
        at += 46 + nameLength + Read(file, at + 30, 2) + Read(file, at + 32, 2);
    }
    if (crcsHold) *crcsHold = hold;
    return entries;
}

}  // namespace kelvane::fixtures
