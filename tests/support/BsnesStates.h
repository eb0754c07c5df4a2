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

}  // namespace kelvane::fixtures
