#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "ExpectedWrites.h"
#include "FailedSave.h"
#include "FaultyFileLayer.h"
#include "Results.h"
#include "StateFixtures.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

EditorModel ModelWith(std::array<std::string, kFieldCount> texts) {
    EditorModel model;
    model.texts = std::move(texts);
    return model;
}

EditorModel PlainModel() {
    return ModelWith({"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"});
}

// What a save must leave in the file: the field bytes given in field order, then the
// bytes of the improvements that are on.
std::map<std::uint64_t, std::uint8_t> Expected(const EditorModel& m, const Bytes& values) {
    std::map<std::uint64_t, std::uint8_t> bytes;
    for (std::size_t i = 0; i < values.size(); ++i) bytes[kFieldByteOffsets[i]] = values[i];
    bytes.merge(ExpectedPatchBytes(m));
    return bytes;
}

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = (dir / "game.zst").string();
        WriteFile(path, before);
    }

    // What a load of the file gives the window to save against.
    std::optional<save::Basis> Loaded() const {
        const auto result = save::LoadStateFile(path);
        EXPECT_EQ(result.outcome(), Outcome::Loaded);
        return save::Basis{path, FieldBytesOf(result)};
    }

    save::Result Save(const EditorModel& model, const save::Context& context = {}) {
        return save::SaveStateFile(path, model, Loaded(), context);
    }

    // Saves and asserts that exactly the expected bytes hold exactly their values.
    void SaveAndCheck(const EditorModel& model, const Bytes& fieldValues) {
        const auto result = Save(model);
        ASSERT_EQ(result.outcome(), Outcome::Saved);
        const Bytes after = ReadFile(path);
        ASSERT_EQ(after.size(), before.size());
        Bytes want = before;
        for (auto [offset, value] : Expected(model, fieldValues)) want[offset] = value;
        for (std::uint64_t offset : ChangedOffsets(want, after)) {
            ADD_FAILURE() << "byte " << offset << " is " << int(after[offset]) << ", expected "
                          << int(want[offset]);
        }
    }

    void ExpectUnchanged() { EXPECT_EQ(ReadFile(path), before); }

    TempDir dir;
    Bytes before = SeededState(kStateSize, 11);
    std::string path;
};

const Bytes kPlainValues{0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};

TEST_F(SaveTest, ReturnsTheFieldBytesNowInTheFile) {
    const auto result = Save(PlainModel());
    ASSERT_EQ(result.outcome(), Outcome::Saved);
    EXPECT_EQ(FieldBytesOf(save::LoadStateFile(path)), FieldBytesOf(result));
    const FieldBytes plain{0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};
    EXPECT_EQ(FieldBytesOf(result), plain);
}

struct ModelCase {
    const char* name;
    std::vector<Check> checks;
    StatueChoice statue;
    friend void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }
};

class SaveModelTest : public SaveTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SaveModelTest, ChangesExactlyTheNamedBytes) {
    EditorModel model = PlainModel();
    for (Check check : GetParam().checks) model.SetChecked(check, true);
    model.statue = GetParam().statue;
    SaveAndCheck(model, kPlainValues);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SaveModelTest,
    ::testing::Values(
        ModelCase{"NoControlOn", {}, StatueChoice::None},
        ModelCase{"OnlyAllMaps", {Check::Regions}, StatueChoice::None},
        ModelCase{"AllBeams", {Check::Guns}, StatueChoice::DontChange},
        ModelCase{"HyperBeam", {Check::Hyper}, StatueChoice::None},
        ModelCase{"NoAccess", {Check::Misc}, StatueChoice::NoAccess},
        ModelCase{
            "EverythingWithAccess",
            {Check::Guns, Check::Tanks, Check::Misc, Check::Energy, Check::Ceres, Check::Regions},
            StatueChoice::HaveAccess},
        // The window keeps these two apart; the core still writes them in their order.
        ModelCase{"BothBeamsHyperWins", {Check::Guns, Check::Hyper}, StatueChoice::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, NoControlOnWritesOnlyTheSixteenFieldBytes) {
    FaultyFileLayer files;
    ASSERT_EQ(Save(PlainModel(), {files}).outcome(), Outcome::Saved);
    // Every write lies in a field, and a flush of the state follows the last one.
    const std::vector<ByteRange> fields = Shifted(FieldRanges(), kZsnesWorkRam);
    int lastWrite = 0, lastFlush = 0;
    for (std::size_t i = 0; i < files.calls().size(); ++i) {
        const CallRecord& call = files.calls()[i];
        if (call.own) continue;
        if (call.call == Call::Flush) lastFlush = static_cast<int>(i);
        if (call.call != Call::WriteAt) continue;
        lastWrite = static_cast<int>(i);
        EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                                [&](const ByteRange& r) {
                                    return call.offset >= r.offset &&
                                           call.offset + call.length <= r.end();
                                }))
            << "a write at " << call.offset;
    }
    EXPECT_EQ(files.Bytes(Call::WriteAt), 16u);
    EXPECT_GT(lastFlush, lastWrite);
    // The signature and the field bytes; the field bytes again right before the first write
    // and after the flush; and twice the file up to the end of its work RAM but for the bytes
    // written, for its fingerprint: once for the journal, once after the flush, to tell
    // whether another program wrote it meanwhile. Nothing past the work RAM.
    EXPECT_EQ(files.Bytes(Call::ReadAt), 21u + 3 * 16u + 2 * (kZsnesWorkRam + 131072u - 16u));
}

TEST_F(SaveTest, OnlyAllMapsWritesNinetyNineMoreBytes) {
    EditorModel model = PlainModel();
    model.SetChecked(Check::Regions, true);
    const Bytes fresh = before;
    ASSERT_EQ(Save(model).outcome(), Outcome::Saved);
    std::size_t written = 0;
    const Bytes after = ReadFile(path);
    for (std::size_t o = 0; o < after.size(); ++o)
        written += (o < 5593 || o > 5619) && after[o] != fresh[o];
    // Seeded bytes that already were FF do not show as changed.
    std::size_t alreadyFF = 0;
    for (std::size_t o = 5128; o <= 5220; ++o) alreadyFF += fresh[o] == 0xFF;
    for (std::size_t o = 58651; o <= 58656; ++o) alreadyFF += fresh[o] == 0xFF;
    EXPECT_EQ(written + alreadyFF, 99u);
}

struct CountCase {
    const char* name;
    const char* text;
    std::uint8_t low, high;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class SaveCountTest : public SaveTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SaveCountTest, WritesLowThenHighByte) {
    EditorModel model = PlainModel();
    model.texts[2] = GetParam().text;  // Super R., left box
    Bytes values = kPlainValues;
    values[4] = GetParam().low;
    values[5] = GetParam().high;
    SaveAndCheck(model, values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCountTest,
    ::testing::Values(
        CountCase{"Byte", "255", 0xFF, 0x00}, CountCase{"Carry", "256", 0x00, 0x01},
        CountCase{"ThreeHundred", "300", 0x2C, 0x01}, CountCase{"ThreeNines", "999", 0xE7, 0x03},
        CountCase{"Zero", "0", 0, 0}, CountCase{"Empty", "", 0, 0},
        CountCase{"Letters", "abc", 0, 0}, CountCase{"Negative", "-5", 0x05, 0x00},
        CountCase{"TieUp", "1.5", 0x02, 0x00}, CountCase{"TieDown", "2.5", 0x02, 0x00},
        CountCase{"TrailingLetter", "12x", 0x0C, 0x00},
        CountCase{"HighBitSet", "40000", 0x40, 0x9C}, CountCase{"Largest", "65535", 0xFF, 0xFF},
        CountCase{"LowestNegative", "-255", 0xFF, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

// A load followed by a save gives the file back byte for byte, whatever the counts hold.
TEST_F(SaveTest, LoadThenSaveGivesTheFileBack) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        before = SeededState(kStateSize, seed);
        before[5594] = 0xFF;  // a count of at least 65280
        WriteFile(path, before);
        const auto loaded = save::LoadStateFile(path);
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        EditorModel model;
        model.texts = TextsOf(loaded);
        ASSERT_EQ(
            save::SaveStateFile(path, model, save::Basis{path, FieldBytesOf(loaded)}).outcome(),
            Outcome::Saved);
        ExpectUnchanged();
    }
}

struct EntryCase {
    const char* name;
    std::size_t field;
    const char* text;
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class SaveEntryRefusalTest : public SaveTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SaveEntryRefusalTest, RefusesTheWholeSaveBeforeAnyWrite) {
    EditorModel model = PlainModel();
    model.SetChecked(Check::Regions, true);
    model.texts[GetParam().field] = GetParam().text;
    const auto basis = Loaded();
    FaultyFileLayer files;
    const auto result = save::SaveStateFile(path, model, basis, {files});
    EXPECT_EQ(result.outcome(), Outcome::InvalidEntry);
    EXPECT_EQ(result.As<save::Refused>().field, GetParam().field);
    EXPECT_TRUE(files.calls().empty()) << "the file is not even opened";
    ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveEntryRefusalTest,
    ::testing::Values(EntryCase{"EmptyMinutes", 7, ""}, EntryCase{"LettersInMsec", 9, "ab"},
                      EntryCase{"NegativeHours", 6, "-1"}, EntryCase{"HoursOver255", 6, "256"},
                      EntryCase{"HugeCount", 0, "9e9"}, EntryCase{"CountJustOver", 5, "65536"},
                      EntryCase{"CountTooNegative", 3, "-256"},
                      EntryCase{"InfiniteCount", 1, "1e999"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, TimeBoxesTakeTheGivenDecimalSeparator) {
    EditorModel model = PlainModel();
    model.texts[8] = "2,5";
    ASSERT_EQ(Save(model, {SystemFiles(), ","}).outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(path)[5615], 2);
    EXPECT_EQ(Save(model).outcome(), Outcome::InvalidEntry);
}

// An empty path, as the window has before any file is chosen: neither a load nor a save
// makes a single file call.
TEST_F(SaveTest, AnEmptyPathIsNeitherLoadedNorSaved) {
    const auto basis = Loaded();
    const std::pair<const char*, std::function<save::Result(FileLayer&)>> calls[] = {
        {"load", [](FileLayer& files) { return save::LoadStateFile("", {files}); }},
        {"save",
         [&](FileLayer& files) { return save::SaveStateFile("", PlainModel(), basis, {files}); }},
    };
    for (const auto& [name, call] : calls) {
        FaultyFileLayer files;
        EXPECT_EQ(call(files).outcome(), Outcome::NoFile) << name;
        EXPECT_TRUE(files.calls().empty()) << name;
    }
    ExpectUnchanged();
}

// A save that would reach past the end of the file refuses; its length never changes.
TEST_F(SaveTest, RefusesToWritePastTheEnd) {
    before.resize(58000);  // holds the fields, not the statue or map bytes
    WriteFile(path, before);
    EditorModel model = PlainModel();
    model.statue = StatueChoice::HaveAccess;
    const auto result = Save(model);
    EXPECT_EQ(result.outcome(), Outcome::TooShort);
    EXPECT_EQ(result.As<save::TooShort>().size, 58000u);
    EXPECT_EQ(result.As<save::TooShort>().needed, 58432u);
    ExpectUnchanged();

    model.statue = StatueChoice::DontChange;
    EXPECT_EQ(Save(model).outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(path).size(), 58000u);
}

TEST_F(SaveTest, RefusesFilesItCannotOpenAndCreatesNone) {
    const auto missing = dir / "missing.zst";
    std::filesystem::create_directory(dir / "folder.zst");
    std::vector<std::filesystem::path> targets{missing, dir / "folder.zst"};
    const auto fifo = dir / "pipe.zst";
    if (!MakeFifo(fifo)) targets.push_back(fifo);  // where the system has them
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        const auto result =
            save::SaveStateFile(target.string(), PlainModel(), save::Basis{target.string(), {}});
        EXPECT_EQ(result.outcome(), Outcome::OpenFailed);
        EXPECT_NE(FailureOf(result).problem, IoProblem::None);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// One after the other, each single call of a save fails. The file must come out either as
// it was or, when only the close after a durable flush failed, fully saved; "Saved" is
// never shown after a failure.
TEST_F(SaveTest, FailureOfAnyCallLeavesTheFileWholeAndIsReported) {
    EditorModel model = PlainModel();
    for (Check check :
         {Check::Guns, Check::Tanks, Check::Misc, Check::Energy, Check::Ceres, Check::Regions}) {
        model.SetChecked(check, true);
    }
    model.statue = StatueChoice::HaveAccess;

    const auto basis = Loaded();
    // Every round starts as the probe does, with no journal folder: the calls are numbered alike
    // whichever test ran before in the same process.
    std::filesystem::remove_all(DefaultJournalFolder());
    FaultyFileLayer probe;
    ASSERT_EQ(save::SaveStateFile(path, model, basis, {probe}).outcome(), Outcome::Saved);
    const Bytes saved = ReadFile(path);
    const auto calls = probe.calls();
    ASSERT_GT(probe.Count(Call::WriteAt), 5);

    // The state's flush is where the save becomes durable: a failure before it leaves the
    // file as it was, one after it leaves it saved.
    const std::size_t flush = static_cast<std::size_t>(probe.First(Call::Flush));
    std::printf("fault injection: %zu faults, one at each call of a save\n", calls.size());
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        WriteFile(path, before);
        std::filesystem::remove_all(DefaultJournalFolder());  // what an earlier round left
        FaultyFileLayer files(static_cast<int>(n));
        const auto result = save::SaveStateFile(path, model, basis, {files});
        ASSERT_TRUE(files.failed());
        const CallRecord& failing = calls[n - 1];
        if (failing.call == Call::Remove && failing.own) {
            // A journal that cannot be removed is emptied of its mark, durably, and can
            // never be played back: as good as removed.
            EXPECT_EQ(result.outcome(), Outcome::Saved);
            EXPECT_EQ(ReadFile(path), saved);
            continue;
        }
        EXPECT_NE(result.outcome(), Outcome::Saved);
        EXPECT_EQ(FailureOf(result).reason, kInjectedFault);
        ExpectOldOrSaved(result, n > flush, ReadFile(path), before, saved);
    }
}

EditorModel EverythingOn() {
    EditorModel model = PlainModel();
    for (Check check :
         {Check::Guns, Check::Tanks, Check::Misc, Check::Energy, Check::Ceres, Check::Regions}) {
        model.SetChecked(check, true);
    }
    model.statue = StatueChoice::HaveAccess;
    return model;
}

// A write that fails and the put-back that follows it, as a disk may fail them. The result
// says the file is as it was only when its bytes read back as they were: a failed put-back,
// one that is not flushed, or a disk gone for good leaves the file perhaps damaged, and the
// result says so; a write that wrote nothing leaves it whole, and the result says that.
struct PutBackCase {
    const char* name;
    bool everything;  // every improvement on, or only the ten values
    // The faulty layer, from the numbers of the calls of a probe save: its third write, and
    // the flush of the put-back that follows when that write fails.
    std::function<std::unique_ptr<FaultyFileLayer>(int thirdWrite, int putBackFlush)> layer;
    bool restored;
    bool damaged;  // the file is not as it was, and its journal undoes the save at the next open
};

class PutBackTest : public SaveTest, public ::testing::WithParamInterface<PutBackCase> {};

TEST_P(PutBackTest, SaysWhetherTheFileIsAsItWas) {
    const PutBackCase& c = GetParam();
    const EditorModel model = c.everything ? EverythingOn() : PlainModel();
    const auto basis = Loaded();
    const auto fresh = [&] {
        WriteFile(path, before);
        std::filesystem::remove_all(DefaultJournalFolder());  // as each probe finds it
    };
    fresh();
    FaultyFileLayer probe;
    ASSERT_EQ(save::SaveStateFile(path, model, basis, {probe}).outcome(), Outcome::Saved);
    const int thirdWrite = probe.First(Call::WriteAt) + 2;
    fresh();
    FaultyFileLayer failing(std::set<int>{thirdWrite});
    (void)save::SaveStateFile(path, model, basis, {failing});  // for the put-back's calls
    ASSERT_TRUE(failing.failed());
    ExpectUnchanged();
    const int putBackFlush = failing.First(Call::Flush);
    ASSERT_GT(putBackFlush, thirdWrite);

    fresh();
    const auto files = c.layer(thirdWrite, putBackFlush);
    const auto result = save::SaveStateFile(path, model, basis, {*files});
    EXPECT_EQ(result.outcome(), Outcome::WriteFailed);
    EXPECT_EQ(result.As<save::NotWritten>().restored, c.restored);
    if (c.restored) ExpectUnchanged();
    if (c.damaged) {
        EXPECT_NE(ReadFile(path), before) << "the file really is damaged";
        // Its journal was kept: the next open puts the old bytes back.
        EXPECT_EQ(save::LoadStateFile(path).recovery, save::Recovery::Undone);
        ExpectUnchanged();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PutBackTest,
    ::testing::Values(
        // The disk fails for good after the first write: nothing can be put back nor read back.
        PutBackCase{"DiskGoneAfterTheFirstWrite", false,
                    [](int thirdWrite, int) {
                        return std::make_unique<FaultyFileLayer>(thirdWrite - 1, true);
                    },
                    false, false},
        // Every write fails having written nothing (a full disk, the file-size limit): the
        // bytes are read back, not guessed.
        PutBackCase{"WritesThatWriteNothing", true,
                    [](int, int) {
                        auto files = std::make_unique<FaultyFileLayer>();
                        files->FailWritesWithoutWriting();
                        return files;
                    },
                    true, false},
        // The put-back starts with the first range, which was written in full.
        PutBackCase{
            "TheFirstPutBackFails", true,
            [](int thirdWrite, int) {
                return std::make_unique<FaultyFileLayer>(std::set<int>{thirdWrite, thirdWrite + 1});
            },
            false, true},
        PutBackCase{"TwoPutBacksFail", true,
                    [](int thirdWrite, int) {
                        return std::make_unique<FaultyFileLayer>(
                            std::set<int>{thirdWrite, thirdWrite + 1, thirdWrite + 2});
                    },
                    false, true},
        // Apart: a later put-back succeeds, and still the file is damaged.
        PutBackCase{
            "PutBacksFailApart", true,
            [](int thirdWrite, int) {
                return std::make_unique<FaultyFileLayer>(std::set<int>{thirdWrite, thirdWrite + 2});
            },
            false, true},
        // A put-back that is not flushed to disk is not one the user can rely on.
        PutBackCase{
            "PutBackNotFlushed", true,
            [](int thirdWrite, int putBackFlush) {
                return std::make_unique<FaultyFileLayer>(std::set<int>{thirdWrite, putBackFlush});
            },
            false, false}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Under a file-size limit below the statue bytes the writes there fail with EFBIG instead of
// the signal ending the program half-way; what was written is put back. (POSIX's: Windows has
// no such limit of a process.)
TEST_F(SaveTest, FileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    const auto basis = Loaded();
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{6144, 6144};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
        const auto result = save::SaveStateFile(path, EverythingOn(), basis);
        _exit(result.outcome() == Outcome::WriteFailed && result.As<save::NotWritten>().restored
                  ? 0
                  : 102);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectUnchanged();
}
#endif

TEST_F(SaveTest, RefusesAFileThatIsNotASaveState) {
    for (const char* start :
         {"", "ZSNES", "ZSNES Save State Fil", "zsnes save state file", "\x89PNG\r\n\x1a\n"}) {
        SCOPED_TRACE(start);
        Bytes foreign = SeededBytes(kStateSize, 3);
        std::copy(start, start + std::strlen(start), foreign.begin());
        WriteFile(path, foreign);
        FaultyFileLayer files;
        const auto result =
            save::SaveStateFile(path, EverythingOn(), save::Basis{path, {}}, {files});
        EXPECT_EQ(result.outcome(), Outcome::NotAState);
        EXPECT_EQ(files.Count(Call::WriteAt), 0);
        EXPECT_EQ(ReadFile(path), foreign);
    }
}

// Another program wrote the file between the load and the save: nothing is written, and the
// result holds what the file holds now.
TEST_F(SaveTest, RefusesToWriteOverValuesThatWereNotLoaded) {
    const auto basis = Loaded();
    Bytes rewritten = before;
    rewritten[5593] ^= 0x01;  // the emulator saved other rockets into the slot
    rewritten[5617] = 75;
    WriteFile(path, rewritten);

    const auto result = save::SaveStateFile(path, EverythingOn(), basis);
    EXPECT_EQ(result.outcome(), Outcome::Changed);
    EXPECT_FALSE(result.As<save::Changed>().otherFile);
    EXPECT_EQ(ReadFile(path), rewritten);
    EXPECT_EQ(TextsOf(result)[0], std::to_string(rewritten[5593] + 256 * rewritten[5594]));
    EXPECT_EQ(TextsOf(result)[7], "75");

    // Saving over what the user has now been shown goes ahead.
    const auto anyway =
        save::SaveStateFile(path, EverythingOn(), save::Basis{path, FieldBytesOf(result)});
    EXPECT_EQ(anyway.outcome(), Outcome::Saved);
    EXPECT_EQ(ReadFile(path)[5593], 0x2C);
}

TEST_F(SaveTest, RefusesAFileRenamedOverTheOneThatWasLoaded) {
    const auto basis = Loaded();
    Bytes other = SeededState(kStateSize, 99);
    WriteFile(dir / "new.zst", other);
    std::filesystem::rename(dir / "new.zst", path);
    EXPECT_EQ(save::SaveStateFile(path, PlainModel(), basis).outcome(), Outcome::Changed);
    EXPECT_EQ(ReadFile(path), other);
}

TEST_F(SaveTest, RefusesValuesThatCameFromAnotherFileOrFromNone) {
    WriteFile(dir / "other.zst", before);  // the same bytes, but not the file that was loaded
    const auto elsewhere = save::Basis{(dir / "other.zst").string(), Loaded()->fieldBytes};
    for (const auto& basis : {std::optional<save::Basis>{}, std::optional{elsewhere}}) {
        const auto result = save::SaveStateFile(path, PlainModel(), basis);
        EXPECT_EQ(result.outcome(), Outcome::Changed);
        EXPECT_TRUE(result.As<save::Changed>().otherFile);
        ExpectUnchanged();
    }
}

TEST_F(SaveTest, ChangesOutsideTheFieldsDoNotStopTheSave) {
    const auto basis = Loaded();
    before[100] ^= 0xFF;  // the emulator's own bytes; the editor never looks at them
    WriteFile(path, before);
    EXPECT_EQ(save::SaveStateFile(path, PlainModel(), basis).outcome(), Outcome::Saved);
}

TEST_F(SaveTest, DryRunSaysWhatWouldChangeAndWritesNothing) {
    EditorModel model = ModelWith(TextsOf(save::LoadStateFile(path)));
    model.texts[0] = "301";
    model.SetChecked(Check::Ceres, true);
    FaultyFileLayer files;
    const auto result = save::SaveStateFile(path, model, Loaded(), {files, ".", true});
    EXPECT_EQ(result.outcome(), Outcome::DryRun);
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
    ExpectUnchanged();
    std::vector<save::ByteChange> want;
    want.push_back({5464, before[5464], 0x99});
    want.push_back({5465, before[5465], 0x59});
    want.push_back({5466, before[5466], 0x99});
    if (before[5593] != 0x2D) want.push_back({5593, before[5593], 0x2D});
    if (before[5594] != 0x01) want.push_back({5594, before[5594], 0x01});
    std::erase_if(want, [](const save::ByteChange& c) { return c.before == c.after; });
    EXPECT_EQ(result.As<save::Changes>().changes, want);
    // The guards hold for a dry run too.
    const auto basis = Loaded();
    Bytes foreign = before;
    foreign[0] = 'z';
    WriteFile(path, foreign);
    EXPECT_EQ(save::SaveStateFile(path, model, basis, {files, ".", true}).outcome(),
              Outcome::NotAState);
}

// "Saved" means that the file at that name holds the bytes, at the length it had.
TEST_F(SaveTest, FileTruncatedDuringTheSaveIsNotReportedAsSaved) {
    const auto basis = Loaded();
    FaultyFileLayer files;
    files.beforeFirstWrite = [&] { std::filesystem::resize_file(path, 0); };
    const auto result = save::SaveStateFile(path, EverythingOn(), basis, {files});
    EXPECT_EQ(result.outcome(), Outcome::Resized);
    EXPECT_EQ(result.As<save::Resized>().sizeBefore, kStateSize);
    EXPECT_EQ(result.As<save::Resized>().sizeNow, std::filesystem::file_size(path));
}

TEST_F(SaveTest, FileReplacedDuringTheSaveIsNotReportedAsSaved) {
    if (!SystemReplacesOpenFiles())
        GTEST_SKIP() << "here no file takes the name of an open one (Wine): nothing can replace "
                        "the state while the save holds it";
    const auto basis = Loaded();
    const Bytes other = SeededState(kStateSize, 42);
    FaultyFileLayer files;
    files.beforeFirstWrite = [&] {
        WriteFile(dir / "new.zst", other);
        std::filesystem::rename(dir / "new.zst", path);
    };
    const auto result = save::SaveStateFile(path, EverythingOn(), basis, {files});
    EXPECT_EQ(result.outcome(), Outcome::Unlinked);
    EXPECT_EQ(ReadFile(path), other) << "the file now at the name is untouched";
}

}  // namespace
}  // namespace kelvane
