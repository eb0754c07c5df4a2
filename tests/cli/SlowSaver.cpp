// For the crash test: loads FILE and saves it with every improvement on, as the editor does,
// but each write of the save takes 50 ms and is announced on standard output ("wrote N"),
// so that the test can kill the process in the middle of the save. With HOLD, the save
// stops after its HOLDth write instead, until a line comes on standard input. With
// "into-itself" after it, a compressed state is written into itself, as where the system will
// not let a new file take the name of an open one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "FaultyFileLayer.h"
#include "Results.h"
#include "save/Save.h"

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 4) return 2;
    const int hold = argc >= 3 ? std::atoi(argv[2]) : 0;
    const bool intoItself = argc == 4 && std::string(argv[3]) == "into-itself";
    using namespace kelvane;
    using namespace kelvane::results;
    const auto loaded = save::LoadStateFile(argv[1]);
    if (loaded.outcome() != save::Outcome::Loaded) return 1;
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    model.checks.fill(true);
    model.SetChecked(Check::Hyper, false);
    model.statue = StatueChoice::HaveAccess;
    fixtures::FaultyFileLayer slow;
    slow.replacesOpenNames = !intoItself;
    slow.afterWrite = [hold](int written) {
        std::printf("wrote %d\n", written);
        std::fflush(stdout);
        if (hold == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } else if (written == hold) {
            char line[8];
            if (!std::fgets(line, sizeof line, stdin)) std::_Exit(3);
        }
    };
    save::Context context;
    save::Context slowed{slow, ".", false, context.journalFolder};
    const auto saved =
        save::SaveStateFile(argv[1], model, save::Basis{argv[1], FieldBytesOf(loaded)}, slowed);
    return saved.outcome() == save::Outcome::Saved ? 0 : 1;
}
