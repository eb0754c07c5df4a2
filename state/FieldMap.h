// Where the editor reads and writes inside a save state. Nothing else of the file is
// ever interpreted or touched: the editor works on single bytes at these offsets.
#pragma once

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
    std::string_view control;      // the box that shows it, e.g. "txtMissiles(0)"
    std::string_view description;  // how the user knows the box, e.g. "Rockets, left box"
    std::uint32_t offset;
    Encoding encoding;

    constexpr std::uint32_t size() const { return encoding == Encoding::Count ? 2 : 1; }
};

inline constexpr std::size_t kFieldCount = 10;
inline constexpr std::size_t kCountFields = 6;  // the first six rows are counts, then time

// The editable fields, in the order the load reads and the save writes them.
inline constexpr std::array<Field, kFieldCount> kFieldMap{{
    {"txtMissiles(0)", "Rockets, left box", 5593, Encoding::Count},
    {"txtMissiles(1)", "Rockets, right box", 5595, Encoding::Count},
    {"txtSMissiles(0)", "Super R., left box", 5597, Encoding::Count},
    {"txtSMissiles(1)", "Super R., right box", 5599, Encoding::Count},
    {"txtSBombs(0)", "S. Bombs, left box", 5601, Encoding::Count},
    {"txtSBombs(1)", "S. Bombs, right box", 5603, Encoding::Count},
    {"txtHours", "Hours (Hrs)", 5619, Encoding::Byte},
    {"txtMinutes", "Minutes (Mts)", 5617, Encoding::Byte},
    {"txtSeconds", "Seconds (Sec)", 5615, Encoding::Byte},
    {"txtMSeconds", "Msec", 5613, Encoding::Byte},
}};

// A file must reach past the highest field byte to be loaded or saved.
inline constexpr std::uint32_t kMinimumStateSize = 5620;

// The check boxes of the window, in the order the editor model keeps them.
enum class Check { Guns, Hyper, Regions, Misc, Energy, Tanks, Ceres };
inline constexpr std::size_t kCheckCount = 7;

// The statue choice: none until the user picks one of the three options.
enum class StatueChoice { None, HaveAccess, NoAccess, DontChange };

struct PatchByte {
    std::uint32_t offset;
    std::uint8_t value;
    friend bool operator==(const PatchByte&, const PatchByte&) = default;
};

// A fixed run of bytes that a save writes when its control is on.
struct PatchSet {
    std::string_view control;  // e.g. "chkGuns", "optStatues(1)"
    std::string_view caption;  // e.g. "All", "No Access"
    // The control that switches the set on: a check box, or one statue option.
    bool byCheck;
    Check check;
    StatueChoice statue;
    std::vector<PatchByte> bytes;  // written in this order
};

// The patch sets in the order a save applies them.
const std::vector<PatchSet>& PatchSets();

}  // namespace kelvane
