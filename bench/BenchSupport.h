// Shared by the benchmarks: a user side that shows nothing, and the model with every
// improvement on.
#pragma once

#include "EditorModel.h"
#include "UserInterface.h"

namespace kelvane::bench {

class QuietUi final : public UserInterface {
  public:
    void SetBusy(bool) override {}
    void ShowMessage(const Message&) override {}
};

// Every improvement on, as the window allows it: "HB." stays off beside "All", and the
// statue choice is "Have Access".
inline void SwitchEverythingOn(EditorModel& model) {
    model.checks.fill(true);
    model.SetChecked(Check::Hyper, false);
    model.statue = StatueChoice::HaveAccess;
}

}  // namespace kelvane::bench
