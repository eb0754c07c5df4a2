// The states of bsnes, its RetroArch cores and ares, beyond what every format must do: each
// found by its own layout whatever the cartridge's save RAM, refused when its layout or its
// coding does not hold (at every length it may be cut to), and a ".bst" written again with
// its header and preview as they were.
#include <gtest/gtest.h>

#include "BsnesStates.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "fields/FieldMap.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

EditorModel SomeValues() {
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    return model;
}

class BsnesTest : public ::testing::Test {
  protected:
    std::string Write(const Bytes& bytes) {
        WriteFile(path, bytes);
        return path;
    }
    TempDir dir;
    std::string path = (dir / "Slot 1.bst").string();
    Bytes ram = SeededBytes(131072, 120);
};

// The work RAM is found behind a save RAM of any size a cartridge has, and shows the same
// values as the same work RAM in a ZSNES state.
TEST_F(BsnesTest, FindsTheWorkRamBehindAnySaveRam) {
    const auto zsnes = save::LoadStateFile(Write(ZsnesStateAround(ram, 121)));
    ASSERT_EQ(zsnes.outcome(), Outcome::Loaded);
    for (Lineage lineage : {Lineage::Bsnes, Lineage::Mercury, Lineage::Ares}) {
        for (std::size_t saveRam : {0u, 2048u, 65536u, 524288u}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(lineage)) + ", save RAM " +
                         std::to_string(saveRam));
            const auto loaded =
                save::LoadStateFile(Write(MakeBsnesStream(ram, {lineage, saveRam, "v146"})));
            ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
            EXPECT_EQ(TextsOf(loaded), TextsOf(zsnes));
            EXPECT_EQ(loaded.As<save::Values>().kind,
                      lineage == Lineage::Ares ? StateKind::Ares : StateKind::RetroArch);
        }
    }
}

struct Unreadable {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    FormatProblem problem;
    StateKind kind;
};

class BsnesRefusalTest : public BsnesTest, public ::testing::WithParamInterface<Unreadable> {};

// A stream whose layout does not hold is refused with what it is, and left byte for byte.
TEST_P(BsnesRefusalTest, IsRefusedAndLeftByteForByte) {
    const Bytes bytes = GetParam().make(ram);
    const auto loaded = save::LoadStateFile(Write(bytes));
    ASSERT_EQ(loaded.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(loaded.As<Unpatchable>().problem, GetParam().problem);
    EXPECT_EQ(loaded.As<Unpatchable>().kind, GetParam().kind);
    if (GetParam().problem == FormatProblem::UnknownVersion) {
        EXPECT_EQ(loaded.As<Unpatchable>().version, "108") << "the version it names";
    }
    EXPECT_EQ(save::SaveStateFile(path, SomeValues(), {{path, {}}}).outcome(),
              Outcome::BadSnapshot);
    EXPECT_EQ(ReadFile(path), bytes);
}

// Overwrites the bytes at `at` of a stream.
Bytes With(Bytes bytes, std::size_t at, const std::string& what) {
    std::copy(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BsnesRefusalTest,
    ::testing::Values(
        // v108 keeps a 64-bit frequency and no video periods: its own layout, not read.
        Unreadable{"Bsnes108",
                   [](const Bytes& ram) {
                       return MakeBsnesStream(ram, {Lineage::Bsnes109, 8192, "108"});
                   },
                   FormatProblem::UnknownVersion, StateKind::RetroArch},
        // A clock frequency that no console has: no anchor, nothing guessed.
        Unreadable{"NoAnchor",
                   [](const Bytes& ram) {
                       return With(MakeBsnesStream(ram, {Lineage::Bsnes, 8192}), 606 + 8192,
                                   std::string("\x01\x02\x03\x04", 4));
                   },
                   FormatProblem::WorkRamNotFound, StateKind::RetroArch},
        // A save RAM of a size no cartridge has moves the anchor where none is looked for.
        Unreadable{"OddSaveRam",
                   [](const Bytes& ram) {
                       return MakeBsnesStream(ram, {Lineage::Bsnes, 3000});
                   },
                   FormatProblem::WorkRamNotFound, StateKind::RetroArch},
        // ares without its threads' sync keeps their stacks before the work RAM.
        Unreadable{"AresUnsynchronized",
                   [](const Bytes& ram) {
                       return With(MakeBsnesStream(ram, {Lineage::Ares, 8192, "v146"}), 4,
                                   std::string(1, '\0'));
                   },
                   FormatProblem::WorkRamNotFound, StateKind::Ares},
        Unreadable{"MercuryOfAnotherProfile",
                   [](const Bytes& ram) {
                       return With(MakeBsnesStream(ram, {Lineage::Mercury, 0}), 584, "Fastest");
                   },
                   FormatProblem::WorkRamNotFound, StateKind::RetroArch},
        Unreadable{"BstOfAnUnknownVersion",
                   [](const Bytes& ram) {
                       return MakeBst(MakeBsnesStream(ram, {Lineage::Bsnes109, 8192, "108"}));
                   },
                   FormatProblem::UnknownVersion, StateKind::Bsnes},
        // The coding claims more bytes than it holds.
        Unreadable{"BstCodingCutShort",
                   [](const Bytes& ram) {
                       Bytes file = MakeBst(MakeBsnesStream(ram, {Lineage::Bsnes, 8192}), 0);
                       file[12 + 2] += 1;  // the decoded size, 64 KiB larger
                       return file;
                   },
                   FormatProblem::DamagedCompression, StateKind::Bsnes},
        Unreadable{"BstHeaderPastItsEnd",
                   [](const Bytes& ram) {
                       Bytes file = MakeBst(MakeBsnesStream(ram, {Lineage::Bsnes, 8192}), 100);
                       file[8 + 2] = 0x7F;  // a preview far longer than the file
                       return file;
                   },
                   FormatProblem::DamagedContainer, StateKind::Bsnes},
        // A RetroArch state of a Mednafen-family core, named by its data.
        Unreadable{"RetroArchStateOfAnotherCore",
                   [](const Bytes&) {
                       Bytes core = SeededBytes(300000, 122);
                       const std::string magic = "MDFNSVST";
                       std::copy(magic.begin(), magic.end(), core.begin());
                       return MakeRetroArchState(core, {true, true, 0});
                   },
                   FormatProblem::UnknownCore, StateKind::RetroArch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BsnesTest, ACoreIsNamedOnlyWhereItsDataNamesIt) {
    Bytes core = SeededBytes(300000, 123);
    const std::string magic = "MDFNSVST";
    std::copy(magic.begin(), magic.end(), core.begin());
    for (int rzip : {0, 2}) {
        const auto named = save::LoadStateFile(Write(MakeRetroArchState(core, {true, true, rzip})));
        ASSERT_EQ(named.outcome(), Outcome::BadSnapshot);
        EXPECT_EQ(named.As<Unpatchable>().core, std::optional<std::string>("Mednafen"));
    }
    const auto unnamed =
        save::LoadStateFile(Write(MakeRetroArchState(SeededBytes(300000, 124), {true, true, 1})));
    ASSERT_EQ(unnamed.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(unnamed.As<Unpatchable>().problem, FormatProblem::UnknownCore);
    EXPECT_EQ(unnamed.As<Unpatchable>().core, std::nullopt);
}

// Cut anywhere before the end of its work RAM, a state is refused and left as it is.
TEST_F(BsnesTest, AStateCutShortAtAnyLengthIsRefusedAndLeftAsItIs) {
    const BsnesShape shapes[] = {{Lineage::Bsnes, 2048}, {Lineage::Ares, 0, "v146"}};
    for (const BsnesShape& shape : shapes) {
        const Bytes whole = MakeBsnesStream(ram, shape);
        const std::size_t end = BsnesWorkRamAt(shape) + 131072;
        for (const bool coded : {false, true}) {
            if (coded && shape.lineage == Lineage::Ares) continue;  // ares codes nothing
            const Bytes file = coded ? MakeBst(whole, 0) : whole;
            const std::size_t last = coded ? file.size() : end;
            for (std::size_t size = 0; size < last; size += size < 1024 ? 1 : 997) {
                SCOPED_TRACE(std::to_string(size) + (coded ? " of a .bst" : ""));
                const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
                WriteFile(path, cut);
                const auto loaded = save::LoadStateFile(path);
                ASSERT_NE(loaded.outcome(), Outcome::Loaded);
                ASSERT_EQ(ReadFile(path), cut);
            }
        }
    }
}

// A ".bst" is written anew: its header names the new coded length and keeps the preview's,
// the preview follows byte for byte, and the stream keeps its size and version.
TEST_F(BsnesTest, ABstIsCodedAgainWithItsHeaderAndPreview) {
    const BsnesShape shape{Lineage::Bsnes, 8192, "115.1"};
    const Bytes before = MakeBst(MakeBsnesStream(ram, shape), 5000);
    const auto loaded = save::LoadStateFile(Write(before));
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.As<save::Values>().kind, StateKind::Bsnes);
    ASSERT_EQ(save::SaveStateFile(path, SomeValues(), {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    const Bytes after = ReadFile(path);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 4, before.begin())) << "the magic";
    EXPECT_TRUE(std::equal(after.begin() + 8, after.begin() + 12, before.begin() + 8));
    EXPECT_EQ(PreviewOfBst(after), PreviewOfBst(before));
    const Bytes stream = StreamOfBst(after), old = StreamOfBst(before);
    ASSERT_EQ(stream.size(), old.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + 24, old.begin()))
        << "the signature, the size and the version";
    EXPECT_EQ(TextsOf(save::LoadStateFile(path)), SomeValues().texts);
}

// An archive edits the slot the user names, or its first quick-save slot: the values are that
// slot's, a save changes that entry alone, and every checksum and offset of the archive holds.
TEST_F(BsnesTest, AnArchiveEditsTheSlotAskedFor) {
    const std::string archive = (dir / "Game (USA).bsz").string();
    const Bytes before = MakeBsz(ram);
    const auto zsnes = [](const Bytes& work) {
        TempDir other;
        WriteFile(other / "x.zst", ZsnesStateAround(work, 126));
        return TextsOf(save::LoadStateFile((other / "x.zst").string()));
    };
    for (const auto& [entry, work] : {std::pair<std::string, Bytes>{"", ram},
                                      {"Quick/Slot 2.bst", SeededBytes(131072, 77)},
                                      {"Managed/Boss.bst", SeededBytes(131072, 78)}}) {
        SCOPED_TRACE(entry);
        WriteFile(archive, before);
        save::Context context;
        context.entry = entry;
        const auto loaded = save::LoadStateFile(archive, context);
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        const std::string edited = entry.empty() ? "Quick/Slot 1.bst" : entry;
        EXPECT_EQ(loaded.entry, edited);
        EXPECT_EQ(loaded.As<save::Values>().kind, StateKind::BsnesArchive);
        EXPECT_EQ(TextsOf(loaded), zsnes(work));
        const auto saved =
            save::SaveStateFile(archive, SomeValues(), {{archive, FieldBytesOf(loaded)}}, context);
        ASSERT_EQ(saved.outcome(), Outcome::Saved);
        EXPECT_EQ(saved.entry, edited);
        bool crcsHold = false;
        const auto after = ZipEntriesOf(ReadFile(archive), &crcsHold);
        EXPECT_TRUE(crcsHold);
        const auto old = ZipEntriesOf(before);
        ASSERT_EQ(after.size(), old.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].name, old[i].name);
            EXPECT_EQ(after[i].dosTime, old[i].dosTime);
            if (after[i].name != edited) {
                EXPECT_EQ(after[i].bytes, old[i].bytes) << after[i].name;
            }
        }
        EXPECT_EQ(TextsOf(save::LoadStateFile(archive, context)), SomeValues().texts);
    }
}

TEST_F(BsnesTest, AnArchiveWithoutTheSlotAskedForIsRefused) {
    const std::string archive = (dir / "Game (USA).bsz").string();
    const Bytes slot = MakeBst(MakeBsnesStream(ram));
    const Bytes noSlots = MakeZip({{"Quick/Undo.bst", slot}, {"Managed/Boss.bst", slot}});
    for (const auto& [bytes, entry] :
         {std::pair<Bytes, std::string>{noSlots, ""}, {MakeBsz(ram), "Quick/Slot 9.bst"}}) {
        WriteFile(archive, bytes);
        save::Context context;
        context.entry = entry;
        const auto loaded = save::LoadStateFile(archive, context);
        ASSERT_EQ(loaded.outcome(), Outcome::BadSnapshot);
        EXPECT_EQ(loaded.As<Unpatchable>().problem, FormatProblem::NoSuchEntry);
        EXPECT_EQ(loaded.As<Unpatchable>().entry, entry);
        EXPECT_EQ(save::SaveStateFile(archive, SomeValues(), {{archive, {}}}, context).outcome(),
                  Outcome::BadSnapshot);
        EXPECT_EQ(ReadFile(archive), bytes);
    }
    // Damaged: an end record that points past the directory.
    Bytes damaged = MakeBsz(ram);
    damaged[damaged.size() - 6] ^= 0x40;
    WriteFile(archive, damaged);
    const auto loaded = save::LoadStateFile(archive);
    ASSERT_EQ(loaded.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(loaded.As<Unpatchable>().problem, FormatProblem::DamagedContainer);
}

// The program's coding is read back by the test's own decoder, and codes as bsnes does: a run
// of four or more equal bytes as one packet, shorter ones among the literals.
TEST(BsnesRle, CodesAsBsnesDoesAndReadsAnyPacketsOfIt) {
    Bytes plain = SeededBytes(5000, 125);
    plain.insert(plain.end(), 300, 0);  // runs longer than one packet holds
    plain.insert(plain.end(), {7, 7, 7, 1, 7, 7, 7, 7});
    const Coded coded = Rle(plain);
    ASSERT_TRUE(coded);
    EXPECT_EQ(UnrleOf(*coded), plain);
    const Coded run = Rle(Bytes(10, 9));
    ASSERT_TRUE(run);
    EXPECT_EQ(Bytes(run->begin() + 8, run->end()), (Bytes{0x80 | 6, 9}));
    const Coded literals = Rle(Bytes{1, 2, 2, 2, 3});
    ASSERT_TRUE(literals);
    EXPECT_EQ(Bytes(literals->begin() + 8, literals->end()), (Bytes{4, 1, 2, 2, 2, 3}));
    // The test's own coder packs otherwise; the program reads it all the same.
    const Coded back = Unrle(RleOf(plain));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
}

}  // namespace
}  // namespace kelvane
