// One load and one save, with every improvement on, of the file named on the command line:
// run it under `strace -c` to count the system calls they make.
#include <cstdio>

#include "BenchSupport.h"
#include "save/Process.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: syscall_probe FILE\n");
        return 2;
    }
    namespace Process = kelvane::Process;
    const auto loaded = Process::LoadStateFile(argv[1]);
    if (loaded.outcome() != Process::Outcome::Loaded) return 1;
    kelvane::EditorModel model;
    model.texts = loaded.As<Process::Values>().texts;
    kelvane::bench::SwitchEverythingOn(model);
    const auto saved = Process::SaveStateFile(
        argv[1], model, Process::Basis{argv[1], loaded.As<Process::Values>().fieldBytes});
    return saved.outcome() == Process::Outcome::Saved ? 0 : 1;
}
