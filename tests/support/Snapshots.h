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

// The snapshot inside a compressed file (or the file itself, when it is plain).
Bytes PlainSnapshot(const Bytes& file);

// Where the work RAM starts in a plain snapshot, found by the test's own walk of its blocks.
std::size_t WorkRamIn(const Bytes& plain);

}  // namespace kelvane::fixtures
