// States of bsnes and its kin made by the tests, from the layouts those emulators write:
// the work RAM after a cartridge save RAM of the shape's size, every other byte seeded.
#pragma once

#include <string>

#include "StateFixtures.h"

namespace kelvane::fixtures {

enum class Lineage {
    Bsnes,     // bsnes from v112, and its RetroArch cores bsnes and bsnes-hd
    Bsnes109,  // bsnes v109 to v111: no size field in the header
    Mercury,   // the RetroArch core bsnes-mercury
    Ares,
};

struct BsnesShape {
    Lineage lineage = Lineage::Bsnes;
    std::size_t saveRam = 8192;  // the cartridge's save RAM before the work RAM
    std::string version = "115";
    bool pal = false;
};

// The decoded stream ("BST1" ...) around `ram`.
Bytes MakeBsnesStream(const Bytes& ram, const BsnesShape& shape = {});
// Where the work RAM of such a stream lies.
std::size_t BsnesWorkRamAt(const BsnesShape& shape);

// A ".bst" file as bsnes writes it: the 12-byte header, the stream run-length coded by the
// test's own coder, then `previewBytes` bytes of a coded preview (0: none).
Bytes MakeBst(const Bytes& stream, std::size_t previewBytes = 9000);

// The test's own run-length coding of bsnes, and its decoding.
Bytes RleOf(const Bytes& plain);
Bytes UnrleOf(const Bytes& coded);
// The stream inside a ".bst" file, and the bytes after the coded stream (the preview).
Bytes StreamOfBst(const Bytes& file);
Bytes PreviewOfBst(const Bytes& file);

// bsnes's archive of slots: a ZIP of stored entries, made by the test's own writer (each
// entry with its DOS time and CRC-32, a central directory and an end record).
struct ZipEntryBytes {
    std::string name;
    Bytes bytes;
    std::uint32_t dosTime = 0;  // time and date, as ZIP keeps them
};
Bytes MakeZip(const std::vector<ZipEntryBytes>& entries);
// The entries of such an archive, read by the test's own reader through its central
// directory; `crcsHold` says whether every entry's CRC-32 matches its bytes, in the local
// header and the central directory alike.
std::vector<ZipEntryBytes> ZipEntriesOf(const Bytes& file, bool* crcsHold = nullptr);

// An archive as bsnes keeps one: "Quick/Undo.bst" first, then "Quick/Slot 1.bst" around
// `ram`, "Quick/Slot 2.bst" and "Managed/Boss.bst" around other work RAMs.
Bytes MakeBsz(const Bytes& ram, const BsnesShape& shape = {});
// The bytes of the entry of that name.
Bytes EntryOf(const Bytes& archive, const std::string& name);

}  // namespace kelvane::fixtures
