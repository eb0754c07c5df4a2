// Where the editor reads and writes inside a save state. Beyond the signature at its start,
// nothing else of the file is ever interpreted or touched: the editor works on single bytes
// at these offsets.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane {

enum class Encoding {
    Count,  // unsigned 16-bit little-endian: low byte at the offset, high byte after it
    Byte,   // one unsigned byte
};

struct Field {
    std::string_view key;  // a neutral name, e.g. "rockets_left"
    std::uint32_t offset;
    Encoding encoding;

    constexpr std::uint32_t size() const { return encoding == Encoding::Count ? 2 : 1; }
};

// The editable fields, in the order the load reads and the save writes them: six counts,
// then hours, minutes, seconds and "Msec".
inline constexpr std::array<Field, 10> kFieldMap{{
    {"rockets_left", 5593, Encoding::Count},
    {"rockets_right", 5595, Encoding::Count},
    {"super_r_left", 5597, Encoding::Count},
    {"super_r_right", 5599, Encoding::Count},
    {"s_bombs_left", 5601, Encoding::Count},
    {"s_bombs_right", 5603, Encoding::Count},
    {"hours", 5619, Encoding::Byte},
    {"minutes", 5617, Encoding::Byte},
    {"seconds", 5615, Encoding::Byte},
    {"msec", 5613, Encoding::Byte},
}};

inline constexpr std::size_t kFieldCount = kFieldMap.size();
inline constexpr std::size_t kCountFields =
    static_cast<std::size_t>(std::count_if(kFieldMap.begin(), kFieldMap.end(), [](const Field& f) {
        return f.encoding == Encoding::Count;
    }));

// Every byte of the ten fields, in field order (a count's low byte, then its high byte).
inline constexpr std::size_t kFieldByteCount = [] {
    std::size_t n = 0;
    for (const Field& field : kFieldMap) n += field.size();
    return n;
}();
using FieldBytes = std::array<std::uint8_t, kFieldByteCount>;

// A file must reach past the highest field byte to be loaded or saved.
inline constexpr std::uint32_t kMinimumStateSize = [] {
    std::uint32_t end = 0;
    for (const Field& field : kFieldMap) end = std::max(end, field.offset + field.size());
    return end;
}();

// Every save state of the emulator begins with this text (then its version and 0x1A).
inline constexpr std::string_view kStateSignature = "ZSNES Save State File";

// The check boxes of the window, in the order the editor model keeps them.
enum class Check { Guns, Hyper, Regions, Misc, Energy, Tanks, Ceres };
inline constexpr std::size_t kCheckCount = static_cast<std::size_t>(Check::Ceres) + 1;

// The statue choice: none until the user picks one of the three options.
enum class StatueChoice { None, HaveAccess, NoAccess, DontChange };

struct PatchByte {
    std::uint32_t offset;
    std::uint8_t value;
    friend bool operator==(const PatchByte&, const PatchByte&) = default;
};

// A fixed run of bytes that a save writes when its control is on.
struct PatchSet {
    std::string_view key;  // a neutral name, e.g. "all", "no_access"
    // What switches the set on: a check box, or one statue option.
    bool byCheck;
    Check check;
    StatueChoice statue;
    std::vector<PatchByte> bytes;  // written in this order
};

// The patch sets in the order a save applies them.
const std::vector<PatchSet>& PatchSets();

}  // namespace kelvane
