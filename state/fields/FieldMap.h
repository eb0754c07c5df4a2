// Where the editor reads and writes: single bytes of the console's 128 KiB work RAM, which
// every save state holds whole (where, the state's format says: see StateFormat.h). Nothing
// else of a state is ever changed.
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
    // A neutral name, e.g. "rockets_left": the key of `show --json`, and, with "-" for "_",
    // the option of `set` (--rockets-left).
    std::string_view key;
    std::uint32_t offset;  // in the work RAM
    Encoding encoding;
    bool heldAt59 = false;  // the box shows a value above 59 as 59
    // The largest value the game itself ever keeps there: a state holding more is likely
    // another game's, whose bytes at these places mean something else.
    std::uint32_t gameMost = 255;

    constexpr std::uint32_t size() const { return encoding == Encoding::Count ? 2 : 1; }
};

// The editable fields, in the order the load reads and the save writes them: six counts,
// then hours, minutes, seconds and "Msec". The one statement of the fields: the load, the
// save, the terminal tool's options and keys and the window's boxes follow it (their names
// are in words/FieldWords.h, which must have a row for each field). The game's counters have
// three digits for rockets and two for the rest, as the window's boxes; its clock runs its
// minutes, seconds and fourth value from 0 to 59.
inline constexpr std::array kFieldMap{
    Field{"rockets_left", 0x09C6, Encoding::Count, false, 999},
    Field{"rockets_right", 0x09C8, Encoding::Count, false, 999},
    Field{"super_r_left", 0x09CA, Encoding::Count, false, 99},
    Field{"super_r_right", 0x09CC, Encoding::Count, false, 99},
    Field{"s_bombs_left", 0x09CE, Encoding::Count, false, 99},
    Field{"s_bombs_right", 0x09D0, Encoding::Count, false, 99},
    Field{"hours", 0x09E0, Encoding::Byte, false, 255},
    Field{"minutes", 0x09DE, Encoding::Byte, true, 59},
    Field{"seconds", 0x09DC, Encoding::Byte, true, 59},
    Field{"msec", 0x09DA, Encoding::Byte, true, 59},
};

// The size of the work RAM, and where a ZSNES state keeps it.
inline constexpr std::uint32_t kWorkRamSize = 131072;
inline constexpr std::uint32_t kZsnesWorkRam = 3091;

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

// The work RAM must reach past the highest field byte; so must a ZSNES state's file.
inline constexpr std::uint32_t kFieldsEnd = [] {
    std::uint32_t end = 0;
    for (const Field& field : kFieldMap) end = std::max(end, field.offset + field.size());
    return end;
}();
inline constexpr std::uint32_t kMinimumStateSize = kZsnesWorkRam + kFieldsEnd;

// Every save state of ZSNES begins with this text (then its version and 0x1A).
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
