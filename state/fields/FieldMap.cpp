/*
 * Builds the table of fixed byte runs that a save adds after the field values when a check box or
 * a statue option is on. Small helpers assemble the sets, and PatchSets() hands out one shared
 * constant table made on its first call. The order of the sets matters: PlanSave appends their
 * bytes in turn, and the last write to an address wins.
 */
#include "fields/FieldMap.h"

namespace kelvane {
namespace {

// Both ends are included: Fill(0xD908, 0xD90D, 0xFF) gives six bytes.
std::vector<PatchByte> Fill(std::uint32_t first, std::uint32_t last, std::uint8_t value) {
    std::vector<PatchByte> run;
    for (std::uint32_t offset = first; offset <= last; ++offset) run.push_back({offset, value});
    return run;
}

std::vector<PatchByte> Join(std::vector<PatchByte> a, const std::vector<PatchByte>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

PatchSet ByCheck(std::string_view key, Check check, std::vector<PatchByte> bytes) {
    return {key, true, check, StatueChoice::None, std::move(bytes)};
}

// EditorModel::IsOn reads either the check box or the statue, depending on the bool, so
// Check::Guns is a mere filler here, as StatueChoice::None is in ByCheck.
PatchSet ByStatue(std::string_view key, StatueChoice choice, std::vector<PatchByte> bytes) {
    return {key, false, Check::Guns, choice, std::move(bytes)};
}

}  // namespace

// Work-RAM addresses; a ZSNES state keeps them 3091 bytes further into the file (0x09C6 is
// file offset 5593 there).
const std::vector<PatchSet>& PatchSets() {
    // "all" must stay before "hb": both write 0x0A77, and with both on 0x3C has to replace 0x00.
    // StatueChoice::DontChange has no set, so it adds no writes.
    static const std::vector<PatchSet> sets{
        ByCheck("all", Check::Guns,
                {{0x09A8, 0xFF}, {0x09A9, 0x10}, {0x09A6, 0x0B}, {0x0A77, 0x00}}),
        ByCheck("hb", Check::Hyper, {{0x0A77, 0x3C}, {0x09A6, 0x0B}}),
        ByCheck("have_all_maps", Check::Regions,
                Join(Fill(0xD908, 0xD90D, 0xFF), Fill(0x07F5, 0x0851, 0xFF))),
        ByCheck("max_it", Check::Misc, {{0x09A3, 0xFF}, {0x09A4, 0xFF}, {0x09A5, 0xFF}}),
        ByCheck("max_energy", Check::Energy,
                {{0x09C2, 0xDB}, {0x09C3, 0x05}, {0x09C4, 0xDB}, {0x09C5, 0x05}}),
        ByCheck("max_t", Check::Tanks,
                {{0x09D4, 0x90}, {0x09D5, 0x01}, {0x09D6, 0x90}, {0x09D7, 0x01}}),
        ByCheck("max_tmr_ceres", Check::Ceres, {{0x0945, 0x99}, {0x0946, 0x59}, {0x0947, 0x99}}),
        ByStatue("no_access", StatueChoice::NoAccess,
                 {{0xD820, 0x00},
                  {0xD821, 0x00},
                  {0xD829, 0x00},
                  {0xD82A, 0x00},
                  {0xD82B, 0x00},
                  {0xD82C, 0x00}}),
        ByStatue("have_access", StatueChoice::HaveAccess,
                 {{0xD820, 0x00},
                  {0xD821, 0x00},
                  {0xD829, 0x03},
                  {0xD82A, 0x07},
                  {0xD82B, 0x01},
                  {0xD82C, 0x03}}),
    };
    return sets;
}

}  // namespace kelvane
