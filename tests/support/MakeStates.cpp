// For the test of the unzipped Windows folder: writes into DIR one state of each kind that is
// written anew in its coding, as the emulators keep them, each around a work RAM of its own:
// a Snes9x gzip slot, RetroArch states in RZIP version 1 and 2, a bsnes ".bst" and ".bsz",
// and a Mesen 2 ".mss".
#include <cstdio>
#include <filesystem>

#include "BsnesStates.h"
#include "MesenStates.h"
#include "Snapshots.h"
#include "StateFixtures.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_states DIR\n");
        return 2;
    }
    using namespace kelvane::fixtures;
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    const auto ram = [](unsigned seed) { return SeededBytes(131072, seed); };
    WriteFile(dir / "game.000", MakeSnapshot(ram(201)));
    WriteFile(dir / "game.state",
              MakeRetroArchState(MakeSnapshot(ram(202), {false}), {true, true, 1}));
    WriteFile(dir / "game.state1",
              MakeRetroArchState(MakeSnapshot(ram(203), {false}), {false, true, 2}));
    WriteFile(dir / "Slot 1.bst",
              MakeBst(MakeBsnesStream(ram(204), {Lineage::Bsnes, 32768, "115"}), 30000));
    WriteFile(dir / "game.bsz", MakeBsz(ram(205)));
    WriteFile(dir / "game_1.mss", MakeMesenState(ram(206)));
    return 0;
}
