// The window's values as the load and the save see them.
#pragma once

#include <array>
#include <string>

#include "fields/FieldMap.h"

namespace kelvane {

struct EditorModel {
    std::array<std::string, kFieldCount> texts;  // UTF-8 box texts, in field map order
    std::array<bool, kCheckCount> checks{};      // indexed by Check
    StatueChoice statue = StatueChoice::None;

    bool IsChecked(Check check) const { return checks[static_cast<std::size_t>(check)]; }
    void SetChecked(Check check, bool on) { checks[static_cast<std::size_t>(check)] = on; }
    bool IsOn(const PatchSet& set) const {
        return set.byCheck ? IsChecked(set.check) : statue == set.statue;
    }
};

}  // namespace kelvane
