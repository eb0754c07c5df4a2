// One load and one save, with every improvement on, of the file named on the command line:
// run it under `strace -c` to count the system calls they make.
#include <cstdio>

#include "BenchSupport.h"
#include "Process.h"

using kelvane::bench::QuietUi;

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
    kelvane::bench::SwitchEverythingOn(model);
    return kelvane::Process::SaveStateFile(argv[1], model, {ui}).outcome ==
                   kelvane::Process::Outcome::Saved
               ? 0
               : 1;
}
