/*
 * Builds the fixed table of byte writes that a save picks from, one set per check box or statue
 * option. Small helpers spell out runs of offsets and tag each set with the control that switches
 * it on. The table is built on the first call and shared by reference afterwards.
 */
#include "FieldMap.h"

namespace kelvane {
namespace {

// Both ends are included: 58651 to 58656 gives six bytes. A `last` below `first` gives an empty
// run.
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

// `Check::Guns` only fills the slot here; read `byCheck` before `check`, or this set passes for
// one of that box.
PatchSet ByStatue(std::string_view key, StatueChoice choice, std::vector<PatchByte> bytes) {
    return {key, false, Check::Guns, choice, std::move(bytes)};
}

}  // namespace

const std::vector<PatchSet>& PatchSets() {
    // Order matters where sets overlap: "all" puts 0x00 at 5770 and "hb" after it 0x3C, so with
    // both applied in turn 0x3C stays. `DontChange` has no set.
    static const std::vector<PatchSet> sets{
        ByCheck("all", Check::Guns, {{5563, 0xFF}, {5564, 0x10}, {5561, 0x0B}, {5770, 0x00}}),
        ByCheck("hb", Check::Hyper, {{5770, 0x3C}, {5561, 0x0B}}),
        ByCheck("have_all_maps", Check::Regions,
                Join(Fill(58651, 58656, 0xFF), Fill(5128, 5220, 0xFF))),
        ByCheck("max_it", Check::Misc, {{5558, 0xFF}, {5559, 0xFF}, {5560, 0xFF}}),
        ByCheck("max_energy", Check::Energy,
                {{5589, 0xDB}, {5590, 0x05}, {5591, 0xDB}, {5592, 0x05}}),
        ByCheck("max_t", Check::Tanks, {{5607, 0x90}, {5608, 0x01}, {5609, 0x90}, {5610, 0x01}}),
        ByCheck("max_tmr_ceres", Check::Ceres, {{5464, 0x99}, {5465, 0x59}, {5466, 0x99}}),
        ByStatue("no_access", StatueChoice::NoAccess,
                 {{58419, 0x00},
                  {58420, 0x00},
                  {58428, 0x00},
                  {58429, 0x00},
                  {58430, 0x00},
                  {58431, 0x00}}),
        ByStatue("have_access", StatueChoice::HaveAccess,
                 {{58419, 0x00},
                  {58420, 0x00},
                  {58428, 0x03},
                  {58429, 0x07},
                  {58430, 0x01},
                  {58431, 0x03}}),
    };
    return sets;
}

}  // namespace kelvane
