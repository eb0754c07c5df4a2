// Snes9x snapshots: the same ten values and nine patch sets, in the work RAM of a snapshot,
// plain (patched in place) or compressed (written anew and renamed over the old file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <map>
#include <set>

#include "ExpectedWrites.h"
#include "FailedSave.h"
#include "FaultyFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

// Where a ZSNES state keeps its work RAM: the test's file offsets less that.
constexpr std::uint64_t kZsnes = kZsnesWorkRam;

class SnapshotTest : public ::testing::Test {
  protected:
    std::string Make(const std::string& name, const Bytes& bytes) {
        const auto path = dir / name;
        WriteFile(path, bytes);
        return path.string();
    }
    save::Basis Loaded(const std::string& path) {
        const auto result = save::LoadStateFile(path);
        EXPECT_EQ(result.outcome(), Outcome::Loaded);
        return {path, FieldBytesOf(result)};
    }
    std::vector<std::string> Folder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    Bytes ram = SeededBytes(131072, 61);
};

TEST_F(SnapshotTest, LoadShowsWhatTheSameWorkRamShowsInAZsnesState) {
    Bytes zsnes = SeededState(kStateSize, 62);
    std::copy(ram.begin(), ram.end(), zsnes.begin() + kZsnes);
    const auto fromZsnes = save::LoadStateFile(Make("game.zst", zsnes));
    ASSERT_EQ(fromZsnes.outcome(), Outcome::Loaded);
    for (bool compressed : {false, true}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "plain") +
                         (big ? ", big block" : ""));
            const auto result = save::LoadStateFile(
                Make("game.000", MakeSnapshot(ram, {compressed, true, 131072, big})));
            ASSERT_EQ(result.outcome(), Outcome::Loaded);
            EXPECT_EQ(TextsOf(result), TextsOf(fromZsnes));
            EXPECT_EQ(FieldBytesOf(result), FieldBytesOf(fromZsnes));
            EXPECT_EQ(result.As<save::Values>().kind,
                      compressed ? StateKind::Snes9xCompressed : StateKind::Snes9x);
        }
    }
}

struct EditCase {
    const char* name;
    std::vector<Check> checks;
    StatueChoice statue;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

// Each edit is combined with both values of the bool, true for compressed, so the four edits make
// eight tests.
class SnapshotEditTest : public SnapshotTest,
                         public ::testing::WithParamInterface<std::tuple<EditCase, bool>> {};

TEST_P(SnapshotEditTest, ChangesExactlyTheWorkRamBytesAndNothingElse) {
    const auto& [edit, compressed] = GetParam();
    const Bytes before = MakeSnapshot(ram, {compressed});
    const std::string path = Make("game.frz", before);
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    for (Check check : edit.checks) model.SetChecked(check, true);
    model.statue = edit.statue;

    ASSERT_EQ(save::SaveStateFile(path, model, Loaded(path)).outcome(), Outcome::Saved);

    // What the same save leaves in a ZSNES state, kZsnesWorkRam bytes earlier in the work RAM.
    std::map<std::uint64_t, std::uint8_t> expected = ExpectedPatchBytes(model);
    const std::uint8_t fields[16] = {0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};
    for (std::size_t i = 0; i < 16; ++i) expected[kFieldByteOffsets[i]] = fields[i];
    Bytes want = PlainSnapshot(before);
    const std::size_t workRam = WorkRamIn(want);
    for (const auto& [offset, value] : expected) want[workRam + offset - kZsnes] = value;
    const Bytes after = ReadFile(path);
    EXPECT_EQ(after[0] == 0x1F && after[1] == 0x8B, compressed) << "stays as it was stored";
    const Bytes got = PlainSnapshot(after);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(ChangedOffsets(want, got), std::vector<std::uint64_t>{});
    if (!compressed) {
        EXPECT_EQ(after.size(), before.size());
    }
    EXPECT_EQ(Folder(), std::vector<std::string>{"game.frz"}) << "no file left beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotEditTest,
    ::testing::Combine(
        ::testing::Values(EditCase{"NoControlOn", {}, StatueChoice::None},
                          EditCase{"OnlyAllMaps", {Check::Regions}, StatueChoice::None},
                          EditCase{"HyperBeamNoAccess", {Check::Hyper}, StatueChoice::NoAccess},
                          EditCase{"EverythingWithAccess",
                                   {Check::Guns, Check::Tanks, Check::Misc, Check::Energy,
                                    Check::Ceres, Check::Regions},
                                   StatueChoice::HaveAccess}),
        ::testing::Bool()),
    [](const auto& info) {
        // GoogleTest needs distinct names within a suite, and each edit occurs twice, so the
        // storage form is appended: "OnlyAllMapsPlain" and "OnlyAllMapsCompressed".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Compressed" : "Plain");
    });

// The name does more than label the test: Prepare picks the file contents by it, so a case must be
// renamed in both places.
struct RefusalCase {
    const char* name;
    Outcome outcome;
    FormatProblem format;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class SnapshotRefusalTest : public SnapshotTest, public ::testing::WithParamInterface<RefusalCase> {
  protected:
    Bytes Prepare() {
        const std::string name = GetParam().name;
        if (name == "NoRamBlock") return MakeSnapshot(ram, {true, false});
        if (name == "ShortRamBlock") return MakeSnapshot(ram, {true, true, 65536});
        if (name == "PlainShortRamBlock") return MakeSnapshot(ram, {false, true, 65536});
        if (name == "NotASnapshot")
            return MakeSnapshot(ram, {false, true, 131072, false, "#!s9xmov:0001\n"});
        if (name == "CompressedNotASnapshot")
            return MakeSnapshot(ram, {true, true, 131072, false, "PK\x03\x04 archive\n"});
        if (name == "ThreeDigitVersion")
            return MakeSnapshot(ram, {false, true, 131072, false, "#!s9xsnp:001a\n"});
        if (name == "BlockHeaderWithoutItsSecondColon") {
            Bytes plain = MakeSnapshot(ram, {false});
            plain[14 + 10] = '-';  // the first block's "NAM:000123:"
            return plain;
        }
        if (name == "BlockHeaderWithoutItsFirstColon") {
            Bytes plain = MakeSnapshot(ram, {false});
            plain[14 + 3] = 'X';  // "NAMX000123:"
            return plain;
        }
        if (name == "BlockLengthWithOneDash") {
            // "NAM:-0" and the block's true length in four bytes: a binary length has two
            // dashes, and a decimal one no dash at all.
            Bytes plain = MakeSnapshot(ram, {false});
            std::uint32_t length = 0;
            for (int i = 4; i < 10; ++i) length = length * 10 + (plain[14 + i] - '0');
            plain[14 + 4] = '-';
            plain[14 + 5] = '0';
            for (int i = 0; i < 4; ++i)
                plain[14 + 6 + i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
            return plain;
        }
        if (name == "NoLineFeedAfterVersion")
            return MakeSnapshot(ram, {false, true, 131072, false, "#!s9xsnp:0011X"});
        if (name == "CompressedNoLineFeed")
            return MakeSnapshot(ram, {true, true, 131072, false, "#!s9xsnp:0011\r"});
        if (name == "SecondGzipMember") {
            Bytes twice = MakeSnapshot(ram, {true});
            const Bytes more = MakeSnapshot(SeededBytes(100, 1), {true, false});
            twice.insert(twice.end(), more.begin(), more.end());
            return twice;
        }
        if (name == "PlainCutShort") {
            Bytes plain = MakeSnapshot(ram, {false});
            plain.resize(WorkRamIn(plain) + 1000);
            return plain;
        }
        Bytes compressed = MakeSnapshot(ram, {true});
        if (name == "TruncatedGzip") compressed.resize(compressed.size() / 2);
        // Too little of it left to show any snapshot's signature: still a damaged gzip file.
        if (name == "GzipCutToTwoBytes") compressed.resize(2);
        if (name == "GzipCutToTwentyBytes") compressed.resize(20);
        if (name == "GzipCutToFiftyEightBytes") compressed.resize(58);
        if (name == "GzipOfMoreThanAnyState") {
            compressed = GzipOf(Bytes((64u << 20) + 1, 0));  // what it is cannot be told
        }
        if (name == "DamagedGzip") {
            for (std::size_t i = 200; i < 260; ++i) compressed[i] ^= 0x5A;
        }
        return compressed;
    }
};

TEST_P(SnapshotRefusalTest, IsRefusedAndLeftByteForByteAsItWas) {
    const Bytes before = Prepare();
    const std::string path = Make("game.003", before);
    const auto load = save::LoadStateFile(path);
    EXPECT_EQ(load.outcome(), GetParam().outcome);
    const auto* bad = load.If<Unpatchable>();
    EXPECT_EQ(bad ? bad->problem : FormatProblem::None, GetParam().format);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    model.SetChecked(Check::Regions, true);
    const auto save = save::SaveStateFile(path, model, save::Basis{path, {}});
    EXPECT_EQ(save.outcome(), GetParam().outcome);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Folder(), std::vector<std::string>{"game.003"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRefusalTest,
    ::testing::Values(
        RefusalCase{"NoRamBlock", Outcome::BadSnapshot, FormatProblem::NoWorkRam},
        RefusalCase{"ShortRamBlock", Outcome::BadSnapshot, FormatProblem::WorkRamSize},
        RefusalCase{"PlainShortRamBlock", Outcome::BadSnapshot, FormatProblem::WorkRamSize},
        RefusalCase{"PlainCutShort", Outcome::BadSnapshot, FormatProblem::NoWorkRam},
        RefusalCase{"TruncatedGzip", Outcome::BadSnapshot, FormatProblem::DamagedCompression},
        RefusalCase{"DamagedGzip", Outcome::BadSnapshot, FormatProblem::DamagedCompression},
        RefusalCase{"NotASnapshot", Outcome::NotAState, FormatProblem::None},
        RefusalCase{"CompressedNotASnapshot", Outcome::NotAState, FormatProblem::None},
        RefusalCase{"NoLineFeedAfterVersion", Outcome::BadSnapshot, FormatProblem::BadHeader},
        RefusalCase{"ThreeDigitVersion", Outcome::BadSnapshot, FormatProblem::BadHeader},
        RefusalCase{"BlockHeaderWithoutItsSecondColon", Outcome::BadSnapshot,
                    FormatProblem::NoWorkRam},
        RefusalCase{"BlockHeaderWithoutItsFirstColon", Outcome::BadSnapshot,
                    FormatProblem::NoWorkRam},
        RefusalCase{"BlockLengthWithOneDash", Outcome::BadSnapshot, FormatProblem::NoWorkRam},
        RefusalCase{"CompressedNoLineFeed", Outcome::BadSnapshot, FormatProblem::BadHeader},
        RefusalCase{"SecondGzipMember", Outcome::BadSnapshot, FormatProblem::DamagedCompression},
        RefusalCase{"GzipCutToTwoBytes", Outcome::BadSnapshot, FormatProblem::DamagedCompression},
        RefusalCase{"GzipCutToTwentyBytes", Outcome::BadSnapshot,
                    FormatProblem::DamagedCompression},
        RefusalCase{"GzipCutToFiftyEightBytes", Outcome::BadSnapshot,
                    FormatProblem::DamagedCompression},
        RefusalCase{"GzipOfMoreThanAnyState", Outcome::BadSnapshot,
                    FormatProblem::DamagedCompression}),
    [](const auto& info) { return std::string(info.param.name); });

// A block's length in four bytes uses all four: a block of more than 16 MiB before the work
// RAM is passed over to the byte.
TEST_F(SnapshotTest, AFourByteBlockLengthReachesPast16MiB) {
    const std::string header = "#!s9xsnp:0011\nBIG:--";
    Bytes plain(header.begin(), header.end());
    const std::uint32_t big = (16u << 20) + 8;
    for (int i = 0; i < 4; ++i) plain.push_back(static_cast<std::uint8_t>(big >> (8 * (3 - i))));
    plain.push_back(':');
    plain.resize(plain.size() + big, 0x11);
    const std::string ramHeader = "RAM:131072:";
    plain.insert(plain.end(), ramHeader.begin(), ramHeader.end());
    plain.insert(plain.end(), ram.begin(), ram.end());
    const auto loaded = save::LoadStateFile(Make("big.000", plain));
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    const auto alone = save::LoadStateFile(Make("alone.000", MakeSnapshot(ram, {false})));
    EXPECT_EQ(TextsOf(loaded), TextsOf(alone));
}

TEST_F(SnapshotTest, ShortRamBlockSaysHowLongItIs) {
    const auto result = save::LoadStateFile(Make("s.001", MakeSnapshot(ram, {true, true, 65536})));
    EXPECT_EQ(result.As<Unpatchable>().workRamSize, 65536u);
}

TEST_F(SnapshotTest, ACompressedSaveThatFailsBeforeTheRenameLeavesTheOriginal) {
    const Bytes before = MakeSnapshot(ram);
    const std::string path = Make("game.000", before);
    const auto basis = Loaded(path);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    FaultyFileLayer probe;
    ASSERT_EQ(save::SaveStateFile(path, model, basis, {probe}).outcome(), Outcome::Saved);
    WriteFile(path, before);
    FaultyFileLayer files;  // by kind: a probe that wrote a journal numbers the calls anew
    files.FailEvery(Call::Replace);
    const auto result = save::SaveStateFile(path, model, basis, {files});
    EXPECT_EQ(result.outcome(), Outcome::NotRewritten) << "nothing was written into the old file";
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Folder(), std::vector<std::string>{"game.000"});
}

// The gzip header's time and the system it names are the emulator's (Snes9x on Windows writes
// 10, on Linux 3): a save keeps them, whichever system the editor runs on.
TEST_F(SnapshotTest, ACompressedSaveKeepsTheTimeAndTheSystemOfItsGzipHeader) {
    for (std::uint8_t system : {std::uint8_t{3}, std::uint8_t{10}}) {
        SCOPED_TRACE(static_cast<int>(system));
        Bytes before = MakeSnapshot(ram);
        const Bytes time{0x78, 0x56, 0x34, 0x12};
        std::copy(time.begin(), time.end(), before.begin() + 4);
        before[9] = system;
        const std::string path = Make("game.000", before);
        EditorModel model;
        model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        ASSERT_EQ(save::SaveStateFile(path, model, Loaded(path)).outcome(), Outcome::Saved);
        const Bytes after = ReadFile(path);
        ASSERT_GE(after.size(), 10u);
        EXPECT_EQ(Bytes(after.begin() + 4, after.begin() + 8), time);
        EXPECT_EQ(after[9], system);
        EXPECT_EQ(TextsOf(save::LoadStateFile(path))[0], "1");
    }
}

// Where the snapshot is written into itself (no new file may take the name of an open one),
// each single call of a save fails in turn: the file comes out as it was or, for a failure
// after the flush, saved; never "Saved" after a failure, and nothing is left beside it.
TEST_F(SnapshotTest, FailureOfAnyCallOfARewriteIntoItselfLeavesTheFileWhole) {
    const Bytes before = MakeSnapshot(ram);
    const std::string path = Make("game.000", before);
    const auto basis = Loaded(path);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    model.SetChecked(Check::Energy, true);
    // Every round starts as the probe does, with no journal folder: the calls are numbered alike
    // whichever test ran before in the same process.
    std::filesystem::remove_all(DefaultJournalFolder());
    FaultyFileLayer probe;
    probe.replacesOpenNames = false;
    ASSERT_EQ(save::SaveStateFile(path, model, basis, {probe}).outcome(), Outcome::Saved);
    const Bytes saved = ReadFile(path);
    const auto calls = probe.calls();
    ASSERT_GT(probe.Count(Call::WriteAt), 2) << "written in pieces";
    const std::size_t flush = static_cast<std::size_t>(probe.First(Call::Flush));
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        WriteFile(path, before);
        std::filesystem::remove_all(DefaultJournalFolder());  // what an earlier round left
        FaultyFileLayer files(static_cast<int>(n));
        files.replacesOpenNames = false;
        const auto result = save::SaveStateFile(path, model, basis, {files});
        ASSERT_TRUE(files.failed());
        EXPECT_EQ(Folder(), std::vector<std::string>{"game.000"}) << "nothing beside it";
        const CallRecord& failing = calls[n - 1];
        // The journal emptied of its mark, as good as removed; the folder not read for what
        // earlier rewrites left beside the state, which only waits for the next save.
        if ((failing.call == Call::Remove && failing.own) || failing.call == Call::List) {
            EXPECT_EQ(result.outcome(), Outcome::Saved);
            EXPECT_EQ(ReadFile(path), saved);
            continue;
        }
        EXPECT_NE(result.outcome(), Outcome::Saved);
        EXPECT_EQ(FailureOf(result).reason, kInjectedFault) << static_cast<int>(result.outcome());
        ExpectOldOrSaved(result, n > flush, ReadFile(path), before, saved);
    }
}

#ifndef _WIN32  // modes and owners are POSIX's; Windows keeps an access list
TEST_F(SnapshotTest, ACompressedSaveKeepsTheFilesModeAndItsLinkGoes) {
    const std::string path = Make("game.000", MakeSnapshot(ram));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const auto basis = Loaded(path);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    struct stat old {};
    stat(path.c_str(), &old);
    ASSERT_EQ(save::SaveStateFile(path, model, basis).outcome(), Outcome::Saved);
    struct stat now {};
    stat(path.c_str(), &now);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_NE(now.st_ino, old.st_ino) << "a new file took the name";
    EXPECT_EQ(TextsOf(save::LoadStateFile(path))[0], "1");
}
#endif

// A compressed snapshot is written anew under its name: a second hard link keeps the old
// state, and the save says so instead of "saved successfully". Where the system will not put
// a new file at an open one's name (Wine), it is written into itself: both names have it.
TEST_F(SnapshotTest, ACompressedSaveSaysThatOtherNamesKeepTheOldState) {
    const Bytes before = MakeSnapshot(ram);
    const std::string path = Make("game.000", before);
    const std::string other = (dir / "copy.000").string();
    std::filesystem::create_hard_link(path, other);
    const auto basis = Loaded(path);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const auto result = save::SaveStateFile(path, model, basis);
    EXPECT_EQ(TextsOf(save::LoadStateFile(path))[0], "1");
    if (!SystemReplacesOpenFiles()) {
        EXPECT_EQ(result.outcome(), Outcome::Saved);
        EXPECT_EQ(ReadFile(other), ReadFile(path)) << "one file, written into itself";
        return;
    }
    ASSERT_EQ(result.outcome(), Outcome::OtherNamesKept);
    EXPECT_EQ(result.As<save::LinksLeft>().otherNames, 1u);
    EXPECT_NE(save::WrittenFieldBytes(result), nullptr) << "the values are in the file";
    EXPECT_EQ(ReadFile(other), before) << "the other name keeps the old state";
}

// The emulator saved into the slot between the load and the save: the stale-save check
// compares the work-RAM bytes of the fields, in a compressed snapshot as anywhere.
TEST_F(SnapshotTest, ACompressedSnapshotRewrittenSinceTheLoadIsNotWrittenOver) {
    const std::string path = Make("game.000", MakeSnapshot(ram));
    const auto basis = Loaded(path);
    Bytes changed = ram;
    changed[0x09C6] ^= 0x01;  // the rockets
    const Bytes rewritten = MakeSnapshot(changed);
    WriteFile(path, rewritten);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const auto result = save::SaveStateFile(path, model, basis);
    EXPECT_EQ(result.outcome(), Outcome::Changed);
    EXPECT_EQ(ReadFile(path), rewritten);
}

// A plain snapshot is patched in place, so a save cut short is undone by its journal.
TEST_F(SnapshotTest, APlainSnapshotIsPatchedInPlace) {
    const Bytes before = MakeSnapshot(ram, {false});
    const std::string path = Make("game.005", before);
    const Identity old = IdentityOf(path);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    FaultyFileLayer files;
    ASSERT_EQ(save::SaveStateFile(path, model, Loaded(path), {files}).outcome(), Outcome::Saved);
    EXPECT_EQ(files.Count(Call::Replace), 0);
    // Only the field bytes that change, in place: a byte that holds its value is not written.
    const std::vector<std::uint64_t> changed = ChangedOffsets(before, ReadFile(path));
    EXPECT_EQ(files.Bytes(Call::WriteAt), changed.size());
    EXPECT_GE(changed.size(), 12u) << "the ten values were written";
    for (std::uint64_t offset : changed) {
        EXPECT_NE(std::find(kFieldByteOffsets.begin(), kFieldByteOffsets.end(),
                            offset - WorkRamIn(before) + kZsnesWorkRam),
                  kFieldByteOffsets.end())
            << offset;
    }
    EXPECT_EQ(IdentityOf(path), old);
}

// A "RAM" block may end the snapshot; and a compressed snapshot is shorter than its work RAM,
// which is no reason to call it too short.
TEST_F(SnapshotTest, ARamBlockThatEndsTheSnapshotAndAShortCompressedFileLoad) {
    Bytes plain = MakeSnapshot(ram, {false});
    plain.resize(WorkRamIn(plain) + 131072);
    EXPECT_EQ(save::LoadStateFile(Make("last.000", plain)).outcome(), Outcome::Loaded);
    // A megabyte of zeros before a work RAM of zeros: a few kilobytes once compressed.
    const std::string head = "#!s9xsnp:0011\nPAD:--";
    Bytes snapshot(head.begin(), head.end());
    snapshot.insert(snapshot.end(), {0x00, 0x10, 0x00, 0x00, ':'});
    snapshot.resize(snapshot.size() + (1u << 20), 0);
    const std::string ramHeader = "RAM:131072:";
    snapshot.insert(snapshot.end(), ramHeader.begin(), ramHeader.end());
    snapshot.resize(snapshot.size() + 131072, 0);
    const Coded zeros = Gzip(snapshot);
    ASSERT_TRUE(zeros);
    ASSERT_LT(zeros->size(), 131072u);
    const auto loaded = save::LoadStateFile(Make("zeros.000", *zeros));
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(TextsOf(loaded)[0], "0");
}

// A file that begins as gzip does in its first byte only is no gzip file: it is not read
// beyond its signature.
TEST_F(SnapshotTest, AForeignFileIsReadNoFurtherThanItsSignature) {
    Bytes foreign(60000, 'x');
    foreign[0] = 0x1F;
    const std::string path = Make("foreign.000", foreign);
    FaultyFileLayer files;
    EXPECT_EQ(save::LoadStateFile(path, {files}).outcome(), Outcome::NotAState);
    EXPECT_EQ(files.Bytes(Call::ReadAt), 21u);
}

}  // namespace
}  // namespace kelvane
