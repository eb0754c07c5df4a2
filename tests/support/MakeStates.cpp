// For the test of the unzipped Windows folder: writes into DIR one state of each kind that is
// written anew in its coding, as the emulators keep them, each around a work RAM of its own:
// a Snes9x gzip slot, RetroArch states in RZIP version 1 and 2, a bsnes ".bst" and ".bsz",
// and a Mesen 2 ".mss". With --as-players-keep-them, DIR is a home folder instead, and the
// states go where each emulator keeps them by default, as the terminal tool's examples name
// them (bsnes's beside a game in DIR/games).
#include <cstdio>
#include <filesystem>
#include <string>

#include "BsnesStates.h"
#include "MesenStates.h"
#include "Snapshots.h"
#include "StateFixtures.h"

namespace {

using namespace kelvane::fixtures;

Bytes Ram(unsigned seed) { return SeededBytes(131072, seed); }

void WriteInto(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, bytes);
}

void WriteAsPlayersKeepThem(const std::filesystem::path& home) {
    for (const char* config : {".config", ".var/app/org.libretro.RetroArch/config"}) {
        const auto retroarch = home / config / "retroarch/states";
        WriteInto(retroarch / "game.state", MakeRetroArchState(MakeSnapshot(Ram(210), {false})));
        WriteInto(retroarch / "Snes9x/game.state1",
                  MakeRetroArchState(MakeSnapshot(Ram(211), {false}), {true, true, 1}));
    }
    for (const char* slot : {"zst", "zs1", "zs2", "zs3", "z10"}) {
        WriteInto(home / ".zsnes" / (std::string("game.") + slot), ZsnesStateAround(Ram(212), 213));
    }
    WriteInto(home / ".config/Mesen2/SaveStates/game_1.mss", MakeMesenState(Ram(214)));
    WriteInto(home / "games/bsnes/states/Quick/Slot 1.bst",
              MakeBst(MakeBsnesStream(Ram(215), {Lineage::Bsnes, 32768, "115"}), 30000));
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool home = argc == 3 && std::string(argv[2]) == "--as-players-keep-them";
    if (argc != 2 && !home) {
        std::fprintf(stderr, "usage: make_states DIR [--as-players-keep-them]\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    if (home) {
        WriteAsPlayersKeepThem(dir);
        return 0;
    }
    std::filesystem::create_directories(dir);
    const auto ram = Ram;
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
