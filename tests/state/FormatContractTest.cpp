// What every save-state format must do, through the same load and save: show the values of
// its work RAM, change exactly the work-RAM bytes a save names and nothing else of the state,
// write nothing when nothing changes, and refuse a file cut short without touching it. A new
// format passes by adding one line to the list at the bottom: how the tests make such a file
// around a work RAM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ExpectedWrites.h"
#include "Process.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = Process::Outcome;

constexpr std::size_t kZsnes = 3091;

struct FormatMaker {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
};

// The work RAM a file holds, read by the test's own decoders.
Bytes WorkRamOf(const Bytes& file) {
    if (file.size() > 21 && std::equal(file.begin(), file.begin() + 21, "ZSNES Save State File"))
        return Bytes(file.begin() + kZsnes, file.begin() + kZsnes + 131072);
    const Bytes plain = PlainSnapshot(file);
    const std::size_t at = WorkRamIn(plain);
    return Bytes(plain.begin() + at, plain.begin() + at + 131072);
}

// Everything of the state but its work RAM.
Bytes AllButTheWorkRam(const Bytes& file) {
    Bytes rest =
        file.size() > 21 && std::equal(file.begin(), file.begin() + 21, "ZSNES Save State File")
            ? file
            : PlainSnapshot(file);
    const std::size_t at = rest == file ? kZsnes : WorkRamIn(rest);
    rest.erase(rest.begin() + at, rest.begin() + at + 131072);
    return rest;
}

class FormatContract : public ::testing::TestWithParam<FormatMaker> {
  protected:
    std::string Write(const Bytes& bytes) {
        WriteFile(path, bytes);
        return path;
    }
    TempDir dir;
    std::string path = (dir / "state").string();
    Bytes ram = SeededBytes(131072, 95);
};

TEST_P(FormatContract, ShowsTheValuesOfItsWorkRam) {
    const auto loaded = Process::LoadStateFile(Write(GetParam().make(ram)));
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    const StateKind kind = loaded.As<Process::Values>().kind;
    EXPECT_NE(kind, StateKind::Unknown) << "its format says what it is";
    // Whether it is written anew is a fact of its kind: a dry run says the same.
    EditorModel model;
    model.texts = {"301", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    Process::Context dry;
    dry.dryRun = true;
    const auto planned =
        Process::SaveStateFile(path, model, Process::Basis{path, FieldBytesOf(loaded)}, dry);
    ASSERT_EQ(planned.outcome(), Outcome::DryRun);
    EXPECT_EQ(planned.As<Process::Changes>().inPlace, !WrittenAnew(kind));
    const auto at = [&](std::uint64_t zsnesOffset) { return ram[zsnesOffset - kZsnes]; };
    for (std::size_t i = 0; i < 6; ++i) {
        const unsigned value =
            at(kFieldByteOffsets[2 * i]) + 256u * at(kFieldByteOffsets[2 * i + 1]);
        EXPECT_EQ(TextsOf(loaded)[i], std::to_string(value)) << i;
    }
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(TextsOf(loaded)[i], std::to_string(at(kFieldByteOffsets[i + 6]))) << i;
}

TEST_P(FormatContract, ASaveChangesExactlyTheWorkRamBytesItNames) {
    const Bytes before = GetParam().make(ram);
    const auto loaded = Process::LoadStateFile(Write(before));
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    model.SetChecked(Check::Regions, true);
    model.SetChecked(Check::Ceres, true);
    model.statue = StatueChoice::NoAccess;
    ASSERT_EQ(Process::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    const Bytes after = ReadFile(path);

    Bytes want = ram;
    for (const auto& [offset, value] : ExpectedPatchBytes(model)) want[offset - kZsnes] = value;
    const std::uint8_t fields[16] = {0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};
    for (std::size_t i = 0; i < 16; ++i) want[kFieldByteOffsets[i] - kZsnes] = fields[i];
    EXPECT_EQ(ChangedOffsets(want, WorkRamOf(after)), std::vector<std::uint64_t>{});
    EXPECT_EQ(AllButTheWorkRam(after), AllButTheWorkRam(before)) << "the rest of the state";
}

TEST_P(FormatContract, ASaveThatChangesNothingWritesNothing) {
    const Bytes before = GetParam().make(ram);
    const auto loaded = Process::LoadStateFile(Write(before));
    struct stat old {};
    ASSERT_EQ(stat(path.c_str(), &old), 0);
    EditorModel model;
    model.texts = TextsOf(loaded);
    EXPECT_EQ(Process::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(ReadFile(path), before);
}

// Cut short after its first bytes, before any work RAM.
TEST_P(FormatContract, AFileCutShortIsRefusedAndLeftAsItIs) {
    Bytes cut = GetParam().make(ram);
    cut.resize(200);
    const auto loaded = Process::LoadStateFile(Write(cut));
    EXPECT_NE(loaded.outcome(), Outcome::Loaded);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_NE(Process::SaveStateFile(path, model, {{path, {}}}).outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(path), cut);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatContract,
    ::testing::Values(
        FormatMaker{"Zsnes",
                    [](const Bytes& ram) {
                        Bytes state = SeededState(kStateSize, 96);
                        std::copy(ram.begin(), ram.end(), state.begin() + kZsnes);
                        return state;
                    }},
        FormatMaker{"Snes9xPlain", [](const Bytes& ram) { return MakeSnapshot(ram, {false}); }},
        FormatMaker{"Snes9xGzip", [](const Bytes& ram) { return MakeSnapshot(ram); }},
        FormatMaker{"RetroArchRastate",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 0});
                    }},
        FormatMaker{"RetroArchRzip1Rastate",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 1});
                    }},
        FormatMaker{"RetroArchRzip2Snapshot",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {false, true, 2});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
