#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

#include "ExpectedWrites.h"
#include "FaultyFileLayer.h"
#include "Process.h"
#include "StateFixtures.h"

namespace kelvane {
namespace {

using namespace kelvane::testing;
using Outcome = Process::Outcome;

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

    // Saves and asserts that exactly the expected bytes hold exactly their values.
    void SaveAndCheck(const EditorModel& model, const Bytes& fieldValues) {
        const auto result = Process::SaveStateFile(path, model, {ui});
        ASSERT_EQ(result.outcome, Outcome::Saved);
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
    RecordingUi ui;
    Bytes before = SeededBytes(kStateSize, 11);
    std::string path;
};

const Bytes kPlainValues{0x2C, 1, 5, 0, 10, 0, 20, 0, 0, 0, 7, 0, 12, 34, 56, 7};

TEST_F(SaveTest, ConfirmsWithTheFileName) {
    ASSERT_EQ(Process::SaveStateFile(path, PlainModel(), {ui}).outcome, Outcome::Saved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Saved");
    EXPECT_EQ(ui.messages[0].text, "The file:\r\n" + path + " was saved successfully");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(ui.messageWhileBusy) << "the busy pointer goes before the message";
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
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

TEST_F(SaveTest, NoControlOnWritesOnlySixteenBytesInFiveCalls) {
    FaultyFileLayer files;
    ASSERT_EQ(Process::SaveStateFile(path, PlainModel(), {ui, files}).outcome, Outcome::Saved);
    EXPECT_EQ(files.Count(Call::WriteAt), 5);
    EXPECT_EQ(files.Bytes(Call::WriteAt), 16u);
    EXPECT_EQ(files.Bytes(Call::ReadAt), 16u) << "only the bytes about to change are read";
    EXPECT_EQ(files.Count(Call::Flush), 1);
}

TEST_F(SaveTest, OnlyAllMapsWritesNinetyNineMoreBytes) {
    EditorModel model = PlainModel();
    model.SetChecked(Check::Regions, true);
    const Bytes fresh = before;
    ASSERT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::Saved);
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
        before = SeededBytes(kStateSize, seed);
        before[5594] = 0xFF;  // a count of at least 65280
        WriteFile(path, before);
        EditorModel model;
        ASSERT_EQ(Process::LoadStateFile(path, model, {ui}).outcome, Outcome::Loaded);
        ASSERT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::Saved);
        ExpectUnchanged();
    }
}

struct EntryCase {
    const char* name;
    std::size_t field;
    const char* text;
    const char* words;
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class SaveEntryRefusalTest : public SaveTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SaveEntryRefusalTest, RefusesTheWholeSaveBeforeAnyWrite) {
    EditorModel model = PlainModel();
    model.SetChecked(Check::Regions, true);
    model.texts[GetParam().field] = GetParam().text;
    FaultyFileLayer files;
    const auto result = Process::SaveStateFile(path, model, {ui, files});
    EXPECT_EQ(result.outcome, Outcome::InvalidEntry);
    EXPECT_EQ(result.field, GetParam().field);
    EXPECT_TRUE(files.calls().empty()) << "the file is not even opened";
    ExpectUnchanged();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Not Saved");
    EXPECT_NE(ui.messages[0].text.find(GetParam().words), std::string::npos) << ui.messages[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveEntryRefusalTest,
    ::testing::Values(EntryCase{"EmptyMinutes", 7, "", "\"Minutes (Mts)\" holds \"\""},
                      EntryCase{"LettersInMsec", 9, "ab", "\"Msec\" holds \"ab\""},
                      EntryCase{"NegativeHours", 6, "-1", "from 0 to 255"},
                      EntryCase{"HoursOver255", 6, "256", "\"Hours (Hrs)\""},
                      EntryCase{"HugeCount", 0, "9e9", "\"Rockets, left box\" holds \"9e9\""},
                      EntryCase{"CountJustOver", 5, "65536", "from 0 to 65535"},
                      EntryCase{"CountTooNegative", 3, "-256", "\"Super R., right box\""},
                      EntryCase{"InfiniteCount", 1, "1e999",
                                "Nothing was saved; the file is as it was."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, TimeBoxesTakeTheGivenDecimalSeparator) {
    EditorModel model = PlainModel();
    model.texts[8] = "2,5";
    ASSERT_EQ(Process::SaveStateFile(path, model, {ui, SystemFiles(), ","}).outcome,
              Outcome::Saved);
    EXPECT_EQ(ReadFile(path)[5615], 2);
    EXPECT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::InvalidEntry);
}

TEST_F(SaveTest, EmptyPathDoesNothing) {
    EXPECT_EQ(Process::SaveStateFile("", PlainModel(), {ui}).outcome, Outcome::NoFile);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.busyChanges.empty());
    ExpectUnchanged();
}

// A save that would reach past the end of the file refuses; its length never changes.
TEST_F(SaveTest, RefusesToWritePastTheEnd) {
    before.resize(58000);  // holds the fields, not the statue or map bytes
    WriteFile(path, before);
    EditorModel model = PlainModel();
    model.statue = StatueChoice::HaveAccess;
    const auto result = Process::SaveStateFile(path, model, {ui});
    EXPECT_EQ(result.outcome, Outcome::TooShort);
    EXPECT_EQ(result.neededSize, 58432u);
    ExpectUnchanged();
    EXPECT_NE(ui.messages.at(0).text.find("it has 58000 bytes, and at least 58432"),
              std::string::npos);

    model.statue = StatueChoice::DontChange;
    EXPECT_EQ(Process::SaveStateFile(path, model, {ui}).outcome, Outcome::Saved);
    EXPECT_EQ(ReadFile(path).size(), 58000u);
}

TEST_F(SaveTest, RefusesFilesItCannotOpenAndCreatesNone) {
    const auto missing = dir / "missing.zst";
    std::filesystem::create_directory(dir / "folder.zst");
    const auto fifo = dir / "pipe.zst";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& target : {missing, dir / "folder.zst", fifo}) {
        SCOPED_TRACE(target.string());
        RecordingUi seen;
        EXPECT_EQ(Process::SaveStateFile(target.string(), PlainModel(), {seen}).outcome,
                  Outcome::OpenFailed);
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_EQ(seen.messages[0].title, "Not Saved");
        EXPECT_NE(seen.messages[0].text.find("could not be opened: "), std::string::npos);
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

    FaultyFileLayer probe;
    ASSERT_EQ(Process::SaveStateFile(path, model, {ui, probe}).outcome, Outcome::Saved);
    const Bytes saved = ReadFile(path);
    const auto calls = probe.calls();
    ASSERT_GT(probe.Count(Call::WriteAt), 5);

    std::printf("fault injection: %zu faults, one at each call of a save\n", calls.size());
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        WriteFile(path, before);
        FaultyFileLayer files(static_cast<int>(n));
        RecordingUi seen;
        const auto result = Process::SaveStateFile(path, model, {seen, files});
        ASSERT_TRUE(files.failed());
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_NE(seen.messages[0].title, "Saved");
        EXPECT_NE(seen.messages[0].text.find(kInjectedFault), std::string::npos);
        if (calls[n - 1].call == Call::Close) {
            EXPECT_EQ(result.outcome, Outcome::CloseFailed);
            EXPECT_EQ(ReadFile(path), saved);
        } else {
            EXPECT_TRUE(result.restored);
            EXPECT_EQ(ReadFile(path), before);
        }
    }
}

// When the disk fails for good after the first write, putting the bytes back fails too,
// and the user is told that the file may be damaged rather than that it is as it was.
TEST_F(SaveTest, FailedRestoreIsReportedAsPossibleDamage) {
    FaultyFileLayer probe;
    Process::SaveStateFile(path, PlainModel(), {ui, probe});
    const auto& calls = probe.calls();
    const auto firstWrite = std::find_if(
        calls.begin(), calls.end(), [](const CallRecord& r) { return r.call == Call::WriteAt; });
    FaultyFileLayer files(static_cast<int>(firstWrite - calls.begin()) + 2, true);
    RecordingUi seen;
    const auto result = Process::SaveStateFile(path, PlainModel(), {seen, files});
    EXPECT_EQ(result.outcome, Outcome::WriteFailed);
    EXPECT_FALSE(result.restored);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].title, "Not Saved");
    EXPECT_NE(seen.messages[0].text.find("may be damaged"), std::string::npos);
}

}  // namespace
}  // namespace kelvane
