// How the program names the fields of the field map to the user: one row per field, in the
// field map's order. The window translates these names; the terminal tool uses them as they
// are. Plain C++, so that both can use it; the core itself holds no words.
#pragma once

#include <array>
#include <string_view>

#include "fields/FieldMap.h"

// Marks a text for translation where it stands: the window translates it in `context`
// (lupdate reads this macro as QT_TRANSLATE_NOOP), the terminal tool uses it as it is.
#define KELVANE_TRANSLATE_NOOP(context, text) text

namespace kelvane {

struct FieldWords {
    std::string_view key;      // the field's key, as in kFieldMap
    std::string_view boxName;  // how the window names the field's box, in English
};

inline constexpr std::array kFieldWords{
    FieldWords{"rockets_left", KELVANE_TRANSLATE_NOOP("frmEditor", "Rockets, left box")},
    FieldWords{"rockets_right", KELVANE_TRANSLATE_NOOP("frmEditor", "Rockets, right box")},
    FieldWords{"super_r_left", KELVANE_TRANSLATE_NOOP("frmEditor", "Super R., left box")},
    FieldWords{"super_r_right", KELVANE_TRANSLATE_NOOP("frmEditor", "Super R., right box")},
    FieldWords{"s_bombs_left", KELVANE_TRANSLATE_NOOP("frmEditor", "S. Bombs, left box")},
    FieldWords{"s_bombs_right", KELVANE_TRANSLATE_NOOP("frmEditor", "S. Bombs, right box")},
    FieldWords{"hours", KELVANE_TRANSLATE_NOOP("frmEditor", "Hours (Hrs)")},
    FieldWords{"minutes", KELVANE_TRANSLATE_NOOP("frmEditor", "Minutes (Mts)")},
    FieldWords{"seconds", KELVANE_TRANSLATE_NOOP("frmEditor", "Seconds (Sec)")},
    FieldWords{"msec", KELVANE_TRANSLATE_NOOP("frmEditor", "Msec")},
};

static_assert(kFieldWords.size() == kFieldCount,
              "every field of kFieldMap needs its row in kFieldWords: the name of its box");
static_assert(
    [] {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (kFieldWords[i].key != kFieldMap[i].key) return false;
        }
        return true;
    }(),
    "kFieldWords names the fields of kFieldMap in its order, by their keys");

// The terminal tool's switch of each improvement that a check box switches on, by the key of
// its patch set, in the order its help lists them; the switch is the key with "-" for "_"
// (--max-tmr-ceres). In English: the terminal tool is not translated.
struct SwitchWords {
    std::string_view key;   // the patch set's key, as in PatchSets()
    std::string_view help;  // what --help says of the switch
};

inline constexpr std::array kSwitchWords{
    SwitchWords{"all", "\"All\": every beam"},
    SwitchWords{"hb", "\"HB.\": the hyper beam"},
    SwitchWords{"max_t", "\"Max T.\""},
    SwitchWords{"max_it", "\"Max it!\""},
    SwitchWords{"max_energy", "\"Max Energy\""},
    SwitchWords{"max_tmr_ceres", "\"Max Tmr Ceres\""},
    SwitchWords{"have_all_maps", "\"Have All Maps\""},
};
static_assert(kSwitchWords.size() == kCheckCount, "a switch for every check box's patch set");

}  // namespace kelvane
