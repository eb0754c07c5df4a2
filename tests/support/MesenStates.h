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

// The core data of RetroArch's Mesen-S core around `ram`, padded with zeros to `room` bytes
// (none where it is longer); the work RAM's offset in its inflated data; its inflated data.
Bytes MakeMesenS(const Bytes& ram, std::size_t room = 400000);
inline constexpr std::size_t kMesenSWorkRam = 300 + 30;  // after a 300-byte CPU block
Bytes InflatedMesenS(const Bytes& core);

}  // namespace kelvane::fixtures
