// States of Mesen 2 made by the tests from the layout it writes: a header with a picture and
// the ROM's name, then records around the work RAM's, compressed or raw.
#pragma once

#include "StateFixtures.h"

namespace kelvane::fixtures {

struct MesenShape {
    bool compressed = true;
    std::uint32_t format = 4;  // 3: the ROM's SHA-1 after the version
    std::uint32_t console = 0;
    std::size_t workRamLength = 131072;
};

Bytes MakeMesenState(const Bytes& ram, const MesenShape& shape = {});

// The records of a state (inflated where they are compressed), where the work RAM's value
// lies in them, and the bytes before them (the header, the picture, the name and the flag).
struct MesenParts {
    Bytes header;
    Bytes records;
    std::size_t workRam;
};
MesenParts MesenPartsOf(const Bytes& file);

}  // namespace kelvane::fixtures
