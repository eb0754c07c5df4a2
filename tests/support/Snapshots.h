// Snes9x snapshots made by the tests: realistic blocks around the work RAM, plain or
// gzip-compressed as Snes9x writes them.
#pragma once

#include "StateFixtures.h"

namespace kelvane::fixtures {

struct SnapshotShape {
    bool compressed = true;
    bool withRam = true;
    std::size_t ramSize = 131072;
    bool bigBlockBeforeRam = false;  // a block over 999,999 bytes, its length in four bytes
    std::string header = "#!s9xsnp:0011\n";
};

// A snapshot whose "RAM" block holds `ram` (resized to the shape's RAM size).
Bytes MakeSnapshot(Bytes ram, const SnapshotShape& shape = {});

// A RetroArch state around `core` (a snapshot, or another core's data): in the RASTATE
// container (with a replay block before "MEM " and an achievements block after it, as while
// a replay records), or bare; in RZIP of `rzipVersion` (0: none) with `chunkSize` chunks.
struct RetroArchShape {
    bool container = true;
    bool replay = true;
    int rzipVersion = 1;
    std::uint32_t chunkSize = 131072;
};
Bytes MakeRetroArchState(const Bytes& core, const RetroArchShape& shape = {});

// gzip made by the test's own code, as Snes9x writes it.
Bytes GzipOf(const Bytes& plain);

// RZIP made by the test's own code, version 1 (zlib) or 2 (Zstandard).
Bytes RzipOf(const Bytes& plain, int version, std::uint32_t chunkSize);
Bytes UnrzipOf(const Bytes& file);

// The snapshot inside a compressed file (or the file itself, when it is plain); of a
// RetroArch state, the snapshot in its "MEM " block.
Bytes PlainSnapshot(const Bytes& file);

// Where the work RAM starts in a plain snapshot, found by the test's own walk of its blocks.
std::size_t WorkRamIn(const Bytes& plain);

}  // namespace kelvane::fixtures
