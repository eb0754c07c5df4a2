// What every save-state format must do, through the same load and save: show the values of
// its work RAM, change exactly the work-RAM bytes a save names and nothing else of the state,
// write nothing when nothing changes, and refuse a file cut short without touching it. A new
// format passes by adding one line to the list at the bottom: how the tests make such a file
// around a work RAM.
#include <gtest/gtest.h>

#include <functional>

#include "BsnesStates.h"
#include "Crash.h"
#include "ExpectedWrites.h"
#include "FaultyFileLayer.h"
#include "MesenStates.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

constexpr std::size_t kZsnes = kZsnesWorkRam;

// A state as its format lays it out once its codings are undone: where its work RAM lies.
struct Opened {
    Bytes plain;
    std::size_t workRam;
};

// One format: how the tests make a file of it around a work RAM, and how they read it back
// with their own decoders; and what of its container a save must keep (nothing by default).
struct FormatMaker {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    std::function<Opened(const Bytes& file)> open;
    std::function<Bytes(const Bytes& file)> container = [](const Bytes&) { return Bytes{}; };
};

Bytes WorkRamOf(const FormatMaker& format, const Bytes& file) {
    const Opened opened = format.open(file);
    return Bytes(opened.plain.begin() + opened.workRam,
                 opened.plain.begin() + opened.workRam + 131072);
}

// Everything of the state but its work RAM.
Bytes AllButTheWorkRam(const FormatMaker& format, const Bytes& file) {
    Opened opened = format.open(file);
    opened.plain.erase(opened.plain.begin() + opened.workRam,
                       opened.plain.begin() + opened.workRam + 131072);
    return opened.plain;
}

Opened ZsnesOpened(const Bytes& file) { return {file, kZsnes}; }

Opened SnapshotOpened(const Bytes& file) {
    Bytes plain = PlainSnapshot(file);
    const std::size_t at = WorkRamIn(plain);
    return {std::move(plain), at};
}

// snes9x2005's raw memory of a build's size, the work RAM where that build keeps it: bare, or
// in a RetroArch state (`rzipVersion` -1: bare).
FormatMaker Snes9x2005(const char* name, std::size_t size, std::size_t workRam, int rzipVersion) {
    const auto core = [size, workRam](const Bytes& ram) {
        Bytes bytes = SeededBytes(size, 97);
        std::copy(ram.begin(), ram.end(), bytes.begin() + static_cast<std::ptrdiff_t>(workRam));
        return bytes;
    };
    if (rzipVersion < 0)
        return {name, core, [workRam](const Bytes& file) { return Opened{file, workRam}; }};
    return {name,
            [core, rzipVersion](const Bytes& ram) {
                return MakeRetroArchState(core(ram), {true, true, rzipVersion});
            },
            [workRam](const Bytes& file) {
                return Opened{PlainSnapshot(file), workRam};
            }};
}

Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// bsnes's archive of slots: its first slot's stream; every other entry, and every entry's
// name, time and order, kept.
FormatMaker InBsz(const char* name, BsnesShape shape) {
    return {
        name, [shape](const Bytes& ram) { return MakeBsz(ram, shape); },
        [shape](const Bytes& file) {
            return Opened{StreamOfBst(EntryOf(file, "Quick/Slot 1.bst")), BsnesWorkRamAt(shape)};
        },
        [](const Bytes& file) {
            Bytes kept;
            for (const ZipEntryBytes& entry : ZipEntriesOf(file)) {
                kept.insert(kept.end(), entry.name.begin(), entry.name.end());
                for (int i = 0; i < 4; ++i) kept.push_back(entry.dosTime >> (8 * i) & 0xFF);
                if (entry.name != "Quick/Slot 1.bst")
                    kept.insert(kept.end(), entry.bytes.begin(), entry.bytes.end());
                else  // the slot's preview
                    kept = Concat(kept, PreviewOfBst(entry.bytes));
            }
            return kept;
        }};
}

// The data of RetroArch's Mesen-S core in a RetroArch state: inflated, and the container's
// length (the core's fixed size) kept.
FormatMaker MesenS(const char* name, int rzipVersion) {
    return {name,
            [rzipVersion](const Bytes& ram) {
                return MakeRetroArchState(MakeMesenS(ram), {true, true, rzipVersion});
            },
            [](const Bytes& file) {
                return Opened{InflatedMesenS(PlainSnapshot(file)), kMesenSWorkRam};
            },
            [](const Bytes& file) {
                const Bytes core = PlainSnapshot(file);
                Bytes kept(core.begin(), core.begin() + 56);  // the header, the SHA-1, the flag
                for (int i = 0; i < 8; ++i) kept.push_back(core.size() >> (8 * i) & 0xFF);
                return kept;
            }};
}

// A state of Mesen 2: its records, and its header with the records' raw size kept.
FormatMaker Mesen(const char* name, MesenShape shape) {
    return {name, [shape](const Bytes& ram) { return MakeMesenState(ram, shape); },
            [](const Bytes& file) {
                MesenParts parts = MesenPartsOf(file);
                return Opened{std::move(parts.records), parts.workRam};
            },
            [](const Bytes& file) {
                Bytes kept = MesenPartsOf(file).header;
                if (kept.back() == 1)  // the raw size follows the flag
                    kept.insert(kept.end(), file.begin() + kept.size(),
                                file.begin() + kept.size() + 4);
                return kept;
            }};
}

// A stream of the bsnes family: plain, in a RetroArch state, or in a ".bst" file.
FormatMaker Stream(const char* name, BsnesShape shape) {
    return {name, [shape](const Bytes& ram) { return MakeBsnesStream(ram, shape); },
            [shape](const Bytes& file) {
                return Opened{file, BsnesWorkRamAt(shape)};
            }};
}
FormatMaker InRetroArch(const char* name, BsnesShape shape, int rzipVersion) {
    return {name,
            [shape, rzipVersion](const Bytes& ram) {
                return MakeRetroArchState(MakeBsnesStream(ram, shape), {true, true, rzipVersion});
            },
            [shape](const Bytes& file) {
                return Opened{PlainSnapshot(file), BsnesWorkRamAt(shape)};
            }};
}
FormatMaker InBst(const char* name, BsnesShape shape, std::size_t preview) {
    return {name,
            [shape, preview](const Bytes& ram) {
                return MakeBst(MakeBsnesStream(ram, shape), preview);
            },
            [shape](const Bytes& file) {
                return Opened{StreamOfBst(file), BsnesWorkRamAt(shape)};
            },
            [](const Bytes& file) {
                Bytes kept(file.begin() + 8, file.begin() + 12);  // the preview's length
                const Bytes preview = PreviewOfBst(file);
                kept.insert(kept.end(), preview.begin(), preview.end());
                return kept;
            }};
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
    const auto loaded = save::LoadStateFile(Write(GetParam().make(ram)));
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    const StateKind kind = loaded.As<save::Values>().kind;
    EXPECT_NE(kind, StateKind::Unknown) << "its format says what it is";
    // Whether it is written anew is a fact of its kind: a dry run says the same.
    EditorModel model;
    model.texts = {"301", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    save::Context dry;
    dry.dryRun = true;
    const auto planned =
        save::SaveStateFile(path, model, save::Basis{path, FieldBytesOf(loaded)}, dry);
    ASSERT_EQ(planned.outcome(), Outcome::DryRun);
    EXPECT_EQ(planned.As<save::Changes>().inPlace, !WrittenAnew(kind));
    const auto at = [&](std::uint64_t zsnesOffset) { return ram[zsnesOffset - kZsnes]; };
    for (std::size_t i = 0; i < 6; ++i) {
        const unsigned value =
            at(kFieldByteOffsets[2 * i]) + 256u * at(kFieldByteOffsets[2 * i + 1]);
        EXPECT_EQ(TextsOf(loaded)[i], std::to_string(value)) << i;
    }
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(TextsOf(loaded)[i], std::to_string(at(kFieldByteOffsets[i + 6]))) << i;
}

// Where the format says the work RAM lies, all of it is, in the file (patched in place) or
// in what its coding unpacks to: its start and its end, for the journal's fingerprint and
// every check of a save's ranges.
TEST_P(FormatContract, LocatesTheWholeWorkRam) {
    const Bytes file = GetParam().make(ram);
    Expected<std::unique_ptr<OpenFile>> opened = SystemFiles().Open(Write(file), OpenMode::Read);
    ASSERT_TRUE(opened);
    const Located located = LocateWorkRam(**opened, file.size());
    const auto* layout = std::get_if<StateLayout>(&located);
    ASSERT_TRUE(layout);
    const Bytes& bytes = layout->inPlace ? file : layout->content;
    ASSERT_LE(layout->workRam + 131072, bytes.size());
    EXPECT_GE(layout->workRamEnd, layout->workRam + 131072) << "its end moves with its start";
    EXPECT_LE(layout->workRamEnd, bytes.size());
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(layout->workRam)));
}

TEST_P(FormatContract, ASaveChangesExactlyTheWorkRamBytesItNames) {
    const Bytes before = GetParam().make(ram);
    const auto loaded = save::LoadStateFile(Write(before));
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    model.SetChecked(Check::Regions, true);
    model.SetChecked(Check::Ceres, true);
    model.statue = StatueChoice::NoAccess;
    ASSERT_EQ(save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    const Bytes after = ReadFile(path);

    Bytes want = ram;
    for (const auto& [offset, value] : ExpectedPatchBytes(model)) want[offset - kZsnes] = value;
    const std::uint8_t fields[16] = {0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};
    for (std::size_t i = 0; i < 16; ++i) want[kFieldByteOffsets[i] - kZsnes] = fields[i];
    EXPECT_EQ(ChangedOffsets(want, WorkRamOf(GetParam(), after)), std::vector<std::uint64_t>{});
    EXPECT_EQ(AllButTheWorkRam(GetParam(), after), AllButTheWorkRam(GetParam(), before))
        << "the rest of the state";
    EXPECT_EQ(GetParam().container(after), GetParam().container(before)) << "its container";
}

TEST_P(FormatContract, ASaveThatChangesNothingWritesNothing) {
    const Bytes before = GetParam().make(ram);
    const auto loaded = save::LoadStateFile(Write(before));
    const Identity old = IdentityOf(path);
    EditorModel model;
    model.texts = TextsOf(loaded);
    EXPECT_EQ(save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    EXPECT_EQ(IdentityOf(path), old);
    EXPECT_EQ(ReadFile(path), before);
}

EditorModel SeveralEdits() {
    EditorModel model;
    model.texts = {"301", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    model.SetChecked(Check::Energy, true);
    model.SetChecked(Check::Regions, true);
    model.statue = StatueChoice::HaveAccess;
    return model;
}

// Where the system will not put a new file at the name of one that is open (Windows where a
// handle does not share deletion, Wine, some network shares), a state written anew is written
// into itself: the bytes a new file would have held, in the same file (its identity and its
// other names), from the first byte that changes, and nothing left beside it or of its
// journal.
TEST_P(FormatContract, WhereItsNameStaysHeldItIsWrittenIntoItself) {
    const Bytes before = GetParam().make(ram);
    TempDir elsewhere;  // the same save through the system's own files
    const std::string copy = (elsewhere / "state").string();
    WriteFile(copy, before);
    const auto copied = save::LoadStateFile(copy);
    ASSERT_EQ(save::SaveStateFile(copy, SeveralEdits(), {{copy, FieldBytesOf(copied)}}).outcome(),
              Outcome::Saved);

    const auto loaded = save::LoadStateFile(Write(before));
    const std::string link = (dir / "other name").string();
    std::filesystem::create_hard_link(path, link);
    const Identity old = IdentityOf(path);
    FaultyFileLayer files;
    files.replacesOpenNames = false;
    const auto saved =
        save::SaveStateFile(path, SeveralEdits(), {{path, FieldBytesOf(loaded)}}, {files});
    EXPECT_EQ(saved.outcome(), Outcome::Saved);
    const Bytes after = ReadFile(path);
    EXPECT_EQ(after, ReadFile(copy)) << "the bytes a new file would have held";
    EXPECT_EQ(IdentityOf(path), old) << "the same file";
    EXPECT_EQ(ReadFile(link), after) << "its other name too";
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"other name", "state"}));
    for (const std::string& name : Names(save::Context{}.journalFolder))
        EXPECT_NE(name.rfind("journal-", 0), 0u) << "left behind: " << name;
    const std::size_t shared = static_cast<std::size_t>(
        std::mismatch(after.begin(), after.end(), before.begin(), before.end()).first -
        after.begin());
    EXPECT_LE(files.Bytes(Call::WriteAt), after.size() - shared) << "its head is left alone";
    EXPECT_EQ(files.Count(Call::Resize), after.size() < before.size() ? 1 : 0);
}

// Killed half-way through a save, at its first and at its third write into the state (where
// it is written into itself, a torn file that no emulator reads): the next open puts the
// state back as it was, byte for byte, and says so; no journal is left.
#ifndef _WIN32  // killed half-way in a child process made with fork
TEST_P(FormatContract, ASaveKilledHalfWayIsUndoneAtTheNextOpen) {
    const Bytes before = GetParam().make(ram);
    for (int n : {1, 3}) {
        SCOPED_TRACE("killed after write " + std::to_string(n));
        const auto loaded = save::LoadStateFile(Write(before));
        ASSERT_TRUE(SaveAndDieAfterWrite(path, SeveralEdits(), {path, FieldBytesOf(loaded)},
                                         save::Context{}.journalFolder, n, nullptr, false));
        EXPECT_NE(ReadFile(path), before) << "the save had begun to write";
        const auto opened = save::LoadStateFile(path);
        ASSERT_EQ(opened.outcome(), Outcome::Loaded);
        EXPECT_EQ(opened.recovery, save::Recovery::Undone);
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(TextsOf(opened), TextsOf(loaded));
        for (const std::string& name : Names(save::Context{}.journalFolder))
            EXPECT_NE(name.rfind("journal-", 0), 0u) << "left behind: " << name;
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"state"});
    }
}
#endif

// Cut short after its first bytes, before any work RAM.
TEST_P(FormatContract, AFileCutShortIsRefusedAndLeftAsItIs) {
    Bytes cut = GetParam().make(ram);
    cut.resize(200);
    const auto loaded = save::LoadStateFile(Write(cut));
    EXPECT_NE(loaded.outcome(), Outcome::Loaded);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_NE(save::SaveStateFile(path, model, {{path, {}}}).outcome(), Outcome::Saved);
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
                    },
                    ZsnesOpened},
        FormatMaker{"Snes9xPlain", [](const Bytes& ram) { return MakeSnapshot(ram, {false}); },
                    SnapshotOpened},
        FormatMaker{"Snes9xGzip", [](const Bytes& ram) { return MakeSnapshot(ram); },
                    SnapshotOpened},
        FormatMaker{"RetroArchRastate",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 0});
                    },
                    SnapshotOpened},
        FormatMaker{"RetroArchRzip1Rastate",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 1});
                    },
                    SnapshotOpened},
        FormatMaker{"RetroArchRzip2Snapshot",
                    [](const Bytes& ram) {
                        return MakeRetroArchState(MakeSnapshot(ram, {false}), {false, true, 2});
                    },
                    SnapshotOpened},
        Stream("Ares", {Lineage::Ares, 8192, "v146"}),
        Stream("AresWithoutSaveRam", {Lineage::Ares, 0, "v146", true}),
        InRetroArch("RetroArchBsnesCore", {Lineage::Bsnes, 32768, "115"}, 0),
        InRetroArch("RetroArchBsnesHdCoreRzip", {Lineage::Bsnes, 0, "114.2", true}, 2),
        InRetroArch("RetroArchBsnes110Core", {Lineage::Bsnes109, 2048, "110"}, 1),
        InRetroArch("RetroArchMercuryCore", {Lineage::Mercury, 0, ""}, 0),
        InRetroArch("RetroArchMercuryCoreRzip", {Lineage::Mercury, 8192, ""}, 1),
        InBst("Bsnes", {Lineage::Bsnes, 8192, "115"}, 9000),
        InBst("BsnesWithoutPreview", {Lineage::Bsnes, 131072, "112", true}, 0), Mesen("Mesen", {}),
        Mesen("MesenRawRecords", {false}), Mesen("MesenOfFormat3", {true, 3}),
        Snes9x2005("Snes9x2005Bare", 562192, 68684, -1),
        Snes9x2005("Snes9x2005InRastate", 562168, 68660, 0),
        Snes9x2005("Snes9x2005PlusInRzip", 564544, 68684, 2),
        InBsz("BsnesArchive", {Lineage::Bsnes, 8192, "115"}), MesenS("RetroArchMesenSCore", 0),
        MesenS("RetroArchMesenSCoreRzip", 1)),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
