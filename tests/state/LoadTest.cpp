#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "FaultyFileLayer.h"
#include "Process.h"
#include "StateFixtures.h"

namespace kelvane {
namespace {

using namespace kelvane::testing;

class LoadTest : public ::testing::Test {
  protected:
    std::string MakeState(const Bytes& bytes, const std::string& name = "game.zst") {
        const auto path = dir / name;
        WriteFile(path, bytes);
        return path.string();
    }

    TempDir dir;
    RecordingUi ui;
    Bytes state = SeededBytes(kStateSize, 7);
};

struct CountCase {
    const char* name;
    std::uint8_t low, high;
    const char* text;
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class LoadCountTest : public LoadTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LoadCountTest, ShowsTheUnsignedLittleEndianValue) {
    state[5593] = GetParam().low;
    state[5594] = GetParam().high;
    EditorModel model;
    const auto result = Process::LoadStateFile(MakeState(state), model, {ui});
    ASSERT_EQ(result.outcome, Process::Outcome::Loaded);
    EXPECT_EQ(model.texts[0], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadCountTest,
                         ::testing::Values(CountCase{"ThreeHundred", 0x2C, 0x01, "300"},
                                           CountCase{"LowByteOnly", 0xFF, 0x00, "255"},
                                           CountCase{"Zero", 0x00, 0x00, "0"},
                                           CountCase{"HighBitSet", 0x00, 0x80, "32768"},
                                           CountCase{"Largest", 0xFF, 0xFF, "65535"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, FillsAllTenTextsInFieldOrder) {
    const std::uint8_t counts[12] = {1, 0, 2, 1, 3, 0, 4, 0, 0x63, 0, 0x10, 0x27};
    std::copy(std::begin(counts), std::end(counts), state.begin() + 5593);
    state[5619] = 200;  // hours
    state[5617] = 75;   // minutes: shown as stored; the window holds it to 59
    state[5615] = 30;   // seconds
    state[5613] = 255;  // msec
    EditorModel model;
    model.SetChecked(Check::Energy, true);
    model.statue = StatueChoice::NoAccess;

    ASSERT_EQ(Process::LoadStateFile(MakeState(state), model, {ui}).outcome,
              Process::Outcome::Loaded);
    const std::array<std::string, kFieldCount> expected{"1",     "258", "3",  "4",  "99",
                                                        "10000", "200", "75", "30", "255"};
    EXPECT_EQ(model.texts, expected);
    EXPECT_TRUE(model.IsChecked(Check::Energy)) << "check boxes are not read from the file";
    EXPECT_EQ(model.statue, StatueChoice::NoAccess);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));

    EditorModel again;
    Process::LoadStateFile(MakeState(state), again, {ui});
    EXPECT_EQ(again.texts, model.texts);
}

TEST_F(LoadTest, ReadsOnlyTheSixteenFieldBytesInFiveCalls) {
    FaultyFileLayer files;
    EditorModel model;
    Process::LoadStateFile(MakeState(state), model, {ui, files});
    EXPECT_EQ(files.Count(Call::ReadAt), 5);
    EXPECT_EQ(files.Bytes(Call::ReadAt), 16u);
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
}

TEST_F(LoadTest, EmptyPathDoesNothing) {
    EditorModel model;
    model.texts[0] = "12";
    EXPECT_EQ(Process::LoadStateFile("", model, {ui}).outcome, Process::Outcome::NoFile);
    EXPECT_EQ(model.texts[0], "12");
    EXPECT_TRUE(ui.busyChanges.empty());
    EXPECT_TRUE(ui.messages.empty());
}

struct RefusalCase {
    const char* name;
    Process::Outcome outcome;
    const char* words;  // part of the message the user reads
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class LoadRefusalTest : public LoadTest, public ::testing::WithParamInterface<RefusalCase> {
  protected:
    // Makes the path the case names; returns it.
    std::string Prepare() {
        const std::string name = GetParam().name;
        if (name == "Missing") return (dir / "missing.zst").string();
        if (name == "Directory") {
            std::filesystem::create_directory(dir / "folder.zst");
            return (dir / "folder.zst").string();
        }
        if (name == "Fifo") {
            const auto path = (dir / "pipe.zst").string();
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
            return path;
        }
        if (name == "LinkToMissing") {
            std::filesystem::create_symlink(dir / "gone.zst", dir / "link.zst");
            return (dir / "link.zst").string();
        }
        state.resize(name == "OneByteShort" ? kMinimumStateSize - 1 : 0);
        return MakeState(state);
    }
};

TEST_P(LoadRefusalTest, LeavesTheBoxesAndTheFileAsTheyWere) {
    const std::string path = Prepare();
    const bool isFile = std::filesystem::is_regular_file(path);
    const Bytes before = isFile ? ReadFile(path) : Bytes{};
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const EditorModel untouched = model;

    const auto result = Process::LoadStateFile(path, model, {ui});

    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(model.texts, untouched.texts);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Not Loaded");
    EXPECT_NE(ui.messages[0].text.find(path), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(GetParam().words), std::string::npos) << ui.messages[0].text;
    EXPECT_FALSE(ui.messageWhileBusy);
    EXPECT_EQ(std::filesystem::is_regular_file(path), isFile) << "no file may be created";
    if (isFile) {
        EXPECT_EQ(ReadFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusalTest,
    ::testing::Values(
        RefusalCase{"Missing", Process::Outcome::OpenFailed, "No such file or directory"},
        RefusalCase{"LinkToMissing", Process::Outcome::OpenFailed, "No such file or directory"},
        RefusalCase{"Directory", Process::Outcome::OpenFailed, "Is a directory"},
        RefusalCase{"Fifo", Process::Outcome::OpenFailed, "not a regular file"},
        RefusalCase{"Empty", Process::Outcome::TooShort, "it has 0 bytes, and at least 5620"},
        RefusalCase{"OneByteShort", Process::Outcome::TooShort, "it has 5619 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, FileOfExactlyTheMinimumSizeLoads) {
    state.resize(kMinimumStateSize);
    EditorModel model;
    EXPECT_EQ(Process::LoadStateFile(MakeState(state), model, {ui}).outcome,
              Process::Outcome::Loaded);
}

// A failure of any single file call leaves the boxes as they were and is told to the user.
TEST_F(LoadTest, FailureOfAnyCallChangesNothing) {
    const std::string path = MakeState(state);
    FaultyFileLayer probe;
    EditorModel scratch;
    Process::LoadStateFile(path, scratch, {ui, probe});
    const int calls = static_cast<int>(probe.calls().size());
    ASSERT_EQ(calls, 8);  // open, size, five reads, close
    std::printf("fault injection: %d faults, one at each call of a load\n", calls);

    for (int n = 1; n < calls; ++n) {  // a failing close after every read loses nothing
        SCOPED_TRACE("failing call " + std::to_string(n));
        FaultyFileLayer files(n);
        RecordingUi seen;
        EditorModel model;
        model.texts[0] = "untouched";
        const auto result = Process::LoadStateFile(path, model, {seen, files});
        EXPECT_TRUE(files.failed());
        EXPECT_NE(result.outcome, Process::Outcome::Loaded);
        EXPECT_EQ(model.texts[0], "untouched");
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_NE(seen.messages[0].text.find(kInjectedFault), std::string::npos);
    }
    FaultyFileLayer closeFails(calls);
    EditorModel model;
    EXPECT_EQ(Process::LoadStateFile(path, model, {ui, closeFails}).outcome,
              Process::Outcome::Loaded);
    EXPECT_EQ(ReadFile(path), state);
}

}  // namespace
}  // namespace kelvane
