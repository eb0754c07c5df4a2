// One load and one save, with every improvement on, of the file named on the command line:
// run it under `strace -c` to count the system calls they make.
#include <cstdio>

#include "Process.h"

namespace {
class QuietUi final : public kelvane::UserInterface {
  public:
    void SetBusy(bool) override {}
    void ShowMessage(const kelvane::Message&) override {}
};
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: syscall_probe FILE\n");
        return 2;
    }
    QuietUi ui;
    kelvane::EditorModel model;
    if (kelvane::Process::LoadStateFile(argv[1], model, {ui}).outcome !=
        kelvane::Process::Outcome::Loaded)
        return 1;
    model.checks.fill(true);
    model.SetChecked(kelvane::Check::Hyper, false);
    model.statue = kelvane::StatueChoice::HaveAccess;
    return kelvane::Process::SaveStateFile(argv[1], model, {ui}).outcome ==
                   kelvane::Process::Outcome::Saved
               ? 0
               : 1;
}
