// One load and one save, with every improvement on, of the file named on the command line:
// run it under `strace -c` to count the system calls they make.
#include <cstdio>

#include "BenchSupport.h"
#include "save/Save.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: syscall_probe FILE\n");
        return 2;
    }
    namespace save = kelvane::save;
    const auto loaded = save::LoadStateFile(argv[1]);
    if (loaded.outcome() != save::Outcome::Loaded) return 1;
    kelvane::EditorModel model;
    model.texts = loaded.As<save::Values>().texts;
    kelvane::bench::SwitchEverythingOn(model);
    const auto saved = save::SaveStateFile(
        argv[1], model, save::Basis{argv[1], loaded.As<save::Values>().fieldBytes});
    return saved.outcome() == save::Outcome::Saved ? 0 : 1;
}
