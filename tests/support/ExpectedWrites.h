// What a save may write, written out here by hand, apart from the program's own tables, so
// that tests check those tables instead of repeating them.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "fields/EditorModel.h"

namespace kelvane::fixtures {

// The sixteen bytes of the ten fields, in field order: six counts (low, high), then hours,
// minutes, seconds and "Msec".
inline constexpr std::array<std::uint64_t, 16> kFieldByteOffsets{
    5593, 5594, 5595, 5596, 5597, 5598, 5599, 5600, 5601, 5602, 5603, 5604, 5619, 5617, 5615, 5613};

// The bytes the switched-on improvements and the statue choice leave in the file.
std::map<std::uint64_t, std::uint8_t> ExpectedPatchBytes(const EditorModel& model);

}  // namespace kelvane::fixtures
