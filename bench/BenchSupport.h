// Shared by the benchmarks: the model with every improvement on.
#pragma once

#include "fields/EditorModel.h"

namespace kelvane::bench {

// Every improvement on, as the window allows it: "HB." stays off beside "All", and the
// statue choice is "Have Access".
inline void SwitchEverythingOn(EditorModel& model) {
    model.checks.fill(true);
    model.SetChecked(Check::Hyper, false);
    model.statue = StatueChoice::HaveAccess;
}

}  // namespace kelvane::bench
