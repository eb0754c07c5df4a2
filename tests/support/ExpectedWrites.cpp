/*
 * Builds the map from file offset to final byte that a model's checks and statue choice should
 * leave. All groups of writes go into one map, so at a shared offset the later group wins, and the
 * order of the tests in this function is part of the result.
 */
#include "ExpectedWrites.h"

#include <initializer_list>
#include <utility>

namespace kelvane::fixtures {

std::map<std::uint64_t, std::uint8_t> ExpectedPatchBytes(const EditorModel& m) {
    std::map<std::uint64_t, std::uint8_t> bytes;
    auto put = [&](std::initializer_list<std::pair<std::uint64_t, std::uint8_t>> writes) {
        for (auto [offset, value] : writes) bytes[offset] = value;
    };
    // "All" and "HB." share two bytes; where both are on, "HB." comes later and wins.
    if (m.IsChecked(Check::Guns)) put({{5563, 0xFF}, {5564, 0x10}, {5561, 0x0B}, {5770, 0x00}});
    // With Guns and Hyper both on, 5770 is first 0x00 and ends as 0x3C.
    if (m.IsChecked(Check::Hyper)) put({{5770, 0x3C}, {5561, 0x0B}});
    if (m.IsChecked(Check::Regions)) {
        // Both ends are included: 6 bytes here, 93 in the next loop.
        for (std::uint64_t o = 58651; o <= 58656; ++o) bytes[o] = 0xFF;
        for (std::uint64_t o = 5128; o <= 5220; ++o) bytes[o] = 0xFF;
    }
    if (m.IsChecked(Check::Misc)) put({{5558, 0xFF}, {5559, 0xFF}, {5560, 0xFF}});
    if (m.IsChecked(Check::Energy)) put({{5589, 0xDB}, {5590, 0x05}, {5591, 0xDB}, {5592, 0x05}});
    if (m.IsChecked(Check::Tanks)) put({{5607, 0x90}, {5608, 0x01}, {5609, 0x90}, {5610, 0x01}});
    if (m.IsChecked(Check::Ceres)) put({{5464, 0x99}, {5465, 0x59}, {5466, 0x99}});
    if (m.statue == StatueChoice::NoAccess) {
        put({{58419, 0}, {58420, 0}, {58428, 0}, {58429, 0}, {58430, 0}, {58431, 0}});
    }
    if (m.statue == StatueChoice::HaveAccess) {
        put({{58419, 0}, {58420, 0}, {58428, 3}, {58429, 7}, {58430, 1}, {58431, 3}});
    }
    return bytes;
}

}  // namespace kelvane::fixtures
