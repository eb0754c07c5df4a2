/*
 * Writes save states into a temporary folder, loads them through save::LoadStateFile and checks
 * what comes back: the values and their raw bytes, or the reason for a refusal. A test edits the
 * fixture's bytes in memory, MakeState puts them on disk and the path goes to the load, so edits
 * must come before MakeState. Where the file calls themselves matter, a FaultyFileLayer goes in
 * beside the path and records the calls or fails a chosen one. The two parameterised suites draw
 * their cases from tables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>

#include "FaultyFileLayer.h"
#include "Results.h"
#include "StateFixtures.h"
#include "fields/SavePlan.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

class LoadTest : public ::testing::Test {
  protected:
    // With the default name a second call in the same test overwrites the first file.
    std::string MakeState(const Bytes& bytes, const std::string& name = "game.zst") {
        const auto path = dir / name;
        WriteFile(path, bytes);
        return path.string();
    }

    TempDir dir;
    // GoogleTest builds a new fixture for each test, so edits to these bytes do not reach the next
    // one. Unedited they load, which the tests of refusals rely on: what they change is the cause.
    Bytes state = SeededState(kStateSize, 7);
};

struct CountCase {
    const char* name;
    std::uint8_t low, high;
    const char* text;
    // GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would
    // dump the struct's raw bytes, pointers included.
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class LoadCountTest : public LoadTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LoadCountTest, ShowsTheUnsignedLittleEndianValue) {
    // Low byte first: 0x2C at 5593 and 0x01 at 5594 give 44 + 1 * 256 = 300.
    state[5593] = GetParam().low;
    state[5594] = GetParam().high;
    const auto result = save::LoadStateFile(MakeState(state));
    ASSERT_EQ(result.outcome(), Outcome::Loaded);
    EXPECT_EQ(TextsOf(result)[0], GetParam().text);
}

// The last two cases catch a signed reading: 0x8000 would show as -32768 and 0xFFFF as -1.
// LowByteOnly catches a low byte that is sign-extended before the two are joined.
INSTANTIATE_TEST_SUITE_P(Cases, LoadCountTest,
                         ::testing::Values(CountCase{"ThreeHundred", 0x2C, 0x01, "300"},
                                           CountCase{"LowByteOnly", 0xFF, 0x00, "255"},
                                           CountCase{"Zero", 0x00, 0x00, "0"},
                                           CountCase{"HighBitSet", 0x00, 0x80, "32768"},
                                           CountCase{"Largest", 0xFF, 0xFF, "65535"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, ReturnsAllTenTextsInFieldOrderAndTheirBytes) {
    // Six counts of two bytes, low byte first, filling 5593 to 5604: {2, 1} is 2 + 256 = 258, and
    // {0x10, 0x27} is 0x2710 = 10000.
    const std::uint8_t counts[12] = {1, 0, 2, 1, 3, 0, 4, 0, 0x63, 0, 0x10, 0x27};
    std::copy(std::begin(counts), std::end(counts), state.begin() + 5593);
    // The four time fields are single bytes two apart, and lie in the file in the reverse of the
    // order in which their texts are returned.
    state[5619] = 200;  // hours
    state[5617] = 75;   // minutes: returned as stored; the window holds it to 59
    state[5615] = 30;   // seconds
    state[5613] = 255;  // msec

    const auto result = save::LoadStateFile(MakeState(state));
    ASSERT_EQ(result.outcome(), Outcome::Loaded);
    const std::array<std::string, kFieldCount> expected{"1",     "258", "3",  "4",  "99",
                                                        "10000", "200", "75", "30", "255"};
    EXPECT_EQ(TextsOf(result), expected);
    const FieldBytes bytes{1, 0, 2, 1, 3, 0, 4, 0, 0x63, 0, 0x10, 0x27, 200, 75, 30, 255};
    EXPECT_EQ(FieldBytesOf(result), bytes);
    EXPECT_EQ(TextsOf(save::LoadStateFile(MakeState(state))), expected) << "the same twice";
}

TEST_F(LoadTest, ReadsOnlyTheSignatureAndTheSixteenFieldBytes) {
    // Handed over in braces as the first member of a save::Context, so that the load makes its
    // file calls through this recorder.
    FaultyFileLayer files;
    ASSERT_EQ(save::LoadStateFile(MakeState(state), {files}).outcome(), Outcome::Loaded);
    // Each read lies in the signature or in a field.
    const std::vector<ByteRange> allowed = Shifted(FieldRanges(), kZsnesWorkRam);
    for (const CallRecord& call : files.calls()) {
        if (call.call != Call::ReadAt || call.own) continue;
        const bool inSignature = call.offset + call.length <= 21;
        // A read must fit inside one range. One read from minutes (5617) to hours (5619) would
        // fail, since it takes in 5618, which belongs to no field.
        const bool inField = std::any_of(allowed.begin(), allowed.end(), [&](const ByteRange& r) {
            return call.offset >= r.offset && call.offset + call.length <= r.end();
        });
        EXPECT_TRUE(inSignature || inField) << "a read at " << call.offset;
    }
    // The loop above would accept the same field read twice; the total of 37 bytes would not.
    EXPECT_EQ(files.Bytes(Call::ReadAt), 21u + 16u);
    // First counts calls from 1, the vector from 0.
    EXPECT_EQ(files.calls().at(files.First(Call::ReadAt) - 1).offset, 0u)
        << "the signature is read first";
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
}

// A compressed state is read whole to be unpacked: one larger than any state (64 MiB) is
// refused unread, however it begins, rather than taken into memory.
TEST_F(LoadTest, ACompressedFileLargerThanAnyStateIsRefusedUnread) {
    struct Case {
        const char* name;
        std::string signature;
        Outcome outcome;
    };
    // gzip's signature is a gzip file's, snapshot or not: a damaged one. No RZIP state is as
    // large: no state at all.
    for (const Case& c : {Case{"gzip", "\x1f\x8b\x08", Outcome::BadSnapshot},
                          Case{"RZIP", "#RZIPv\x01#", Outcome::NotAState}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "huge.state").string();
        // Only the signature is written; the resize below fills the rest with zeros up to
        // 67,108,865 bytes, one more than the limit.
        WriteFile(path, Bytes(c.signature.begin(), c.signature.end()));
        std::filesystem::resize_file(path, (64u << 20) + 1);  // sparse: nothing is stored
        FaultyFileLayer files;
        const auto loaded = save::LoadStateFile(path, {files});
        EXPECT_EQ(loaded.outcome(), c.outcome);
        if (c.outcome == Outcome::BadSnapshot) {
            EXPECT_EQ(loaded.As<Unpatchable>().problem, FormatProblem::DamagedCompression);
            // Zeros after the signature are not valid gzip data either, so DamagedCompression
            // alone would not show that the size was the reason.
            EXPECT_EQ(loaded.As<Unpatchable>().damage->how, Compression::TooLarge);
        }
        EXPECT_LT(files.Bytes(Call::ReadAt), 4096u) << "read into memory";
    }
}

// The name is also the key by which Prepare picks what to make. A name Prepare does not know falls
// through to an unchanged state, which loads, so its test fails.
struct RefusalCase {
    const char* name;
    Outcome outcome;
    IoProblem problem;
    const char* reason;  // the system's words, where it gives them
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class LoadRefusalTest : public LoadTest, public ::testing::WithParamInterface<RefusalCase> {
  protected:
    // Makes the path the case names; returns it. What the system cannot make goes into `skip`.
    std::string Prepare() {
        // A std::string, so that == below compares the text and not two pointers.
        const std::string name = GetParam().name;
        if (name == "Missing") return (dir / "missing.zst").string();
        if (name == "Directory") {
            std::filesystem::create_directory(dir / "folder.zst");
            return (dir / "folder.zst").string();
        }
        if (name == "Fifo") {
            const auto path = dir / "pipe.zst";
            skip = MakeFifo(path);
            return path.string();
        }
        if (name == "LinkToMissing") {
            // The target is never created, so the link dangles and opening it reports a missing
            // file.
            skip = MakeLink(dir / "gone.zst", dir / "link.zst");
            return (dir / "link.zst").string();
        }
        // From here the cases only edit the bytes, and the shared MakeState at the end writes
        // them. This one keeps the signature and so is refused for its length alone.
        if (name == "OneByteShort") state.resize(kMinimumStateSize - 1);
        if (name == "SignatureOnly") state.resize(kStateSignature.size());
        if (name == "Empty") state.clear();
        // One byte less than the 21 of the signature, so it cannot be recognised and is NotAState,
        // not TooShort.
        if (name == "TwentyBytes") state.resize(20);
        // Well over the minimum size, as are the cases below, so the length cannot be the reason
        // for the refusal.
        if (name == "Text") state = Bytes(60000, 'a');
        if (name == "Png") {
            state = SeededBytes(240'000, 5);
            const std::string_view png = "\x89PNG\r\n\x1a\n";
            std::copy(png.begin(), png.end(), state.begin());
        }
        if (name == "AllZero") state = Bytes(kStateSize, 0);
        if (name == "OnlyTheFirstWord") {
            // The first 15 characters match and the 16th is '3' for 'e': a comparison that stops
            // early would accept it.
            const std::string_view almost = "ZSNES Save Stat3 File V143";
            std::copy(almost.begin(), almost.end(), state.begin());
        }
        if (name == "LowerCase") {
            const std::string_view lower = "zsnes save state file V143";
            std::copy(lower.begin(), lower.end(), state.begin());
        }
        return MakeState(state);
    }
    // Empty when the path could be made. GTEST_SKIP returns from the function it stands in without
    // a value, so Prepare, which returns a string, leaves the reason here for the test body.
    std::optional<std::string> skip;
};

TEST_P(LoadRefusalTest, SaysWhyAndLeavesTheFileAsItWas) {
    const std::string path = Prepare();
    if (skip) GTEST_SKIP() << *skip;
    // False for a directory, a FIFO, a missing file and a dangling link. Those are not read below:
    // opening a FIFO for reading can block until a writer comes.
    const bool isFile = std::filesystem::is_regular_file(path);
    const Bytes before = isFile ? ReadFile(path) : Bytes{};

    const auto result = save::LoadStateFile(path);

    EXPECT_EQ(result.outcome(), GetParam().outcome);
    EXPECT_EQ(FailureOf(result).problem, GetParam().problem);
#ifdef _WIN32
    // The system's words are its own there: some where POSIX gives some.
    EXPECT_EQ(FailureOf(result).reason.empty(), std::string(GetParam().reason).empty())
        << FailureOf(result).reason;
#else
    EXPECT_EQ(FailureOf(result).reason, GetParam().reason);
#endif
    // is_regular_file follows links, so this also notices a file created at the target of the
    // dangling link.
    EXPECT_EQ(std::filesystem::is_regular_file(path), isFile) << "no file may be created";
    if (isFile) {
        EXPECT_EQ(ReadFile(path), before);
    }
}

// The first four cases fail at the opening and carry an IoProblem; the others open and are refused
// for their content. The signature is judged before the length: Empty is NotAState, while
// SignatureOnly is TooShort.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusalTest,
    ::testing::Values(
        // Missing, with the system's words: a refused save then says only that nothing was
        // saved, not that the file (which is not there) is as it was.
        RefusalCase{"Missing", Outcome::OpenFailed, IoProblem::Missing,
                    "No such file or directory"},
        RefusalCase{"LinkToMissing", Outcome::OpenFailed, IoProblem::Missing,
                    "No such file or directory"},
        RefusalCase{"Directory", Outcome::OpenFailed, IoProblem::System, "Is a directory"},
        RefusalCase{"Fifo", Outcome::OpenFailed, IoProblem::NotRegularFile, ""},
        RefusalCase{"Empty", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"TwentyBytes", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"SignatureOnly", Outcome::TooShort, IoProblem::None, ""},
        RefusalCase{"OneByteShort", Outcome::TooShort, IoProblem::None, ""},
        RefusalCase{"Text", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"Png", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"AllZero", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"OnlyTheFirstWord", Outcome::NotAState, IoProblem::None, ""},
        RefusalCase{"LowerCase", Outcome::NotAState, IoProblem::None, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, TooShortSaysHowLongTheFileIsAndHowLongItMustBe) {
    state.resize(kMinimumStateSize - 1);
    const auto result = save::LoadStateFile(MakeState(state));
    EXPECT_EQ(result.As<save::TooShort>().size, 5619u);
    // The last byte a field needs is hours at 5619, counted from 0, hence 5620 bytes.
    EXPECT_EQ(result.As<save::TooShort>().needed, 5620u);
}

// The other side of the boundary: 5619 bytes are refused, 5620 load.
TEST_F(LoadTest, FileOfExactlyTheMinimumSizeLoads) {
    state.resize(kMinimumStateSize);
    EXPECT_EQ(save::LoadStateFile(MakeState(state)).outcome(), Outcome::Loaded);
}

// A failure of any single file call gives no texts and says why.
TEST_F(LoadTest, FailureOfAnyCallIsReported) {
    const std::string path = MakeState(state);
    FaultyFileLayer probe;
    (void)save::LoadStateFile(path, {probe});  // for its calls
    // The same file loaded again makes the same calls, so a number from 1 to this count picks out
    // one call in the runs below.
    const int calls = static_cast<int>(probe.calls().size());
    // Guards the loop: with too few calls recorded it would pass while testing next to nothing.
    ASSERT_GT(probe.Count(Call::ReadAt), 1) << "the signature and the fields";
    std::printf("fault injection: %d faults, one at each call of a load\n", calls);

    for (int n = 1; n < calls; ++n) {  // a failing close after every read loses nothing
        SCOPED_TRACE("failing call " + std::to_string(n));
        // A new layer for each run, since it counts calls from its own start and fails the nth.
        FaultyFileLayer files(n);
        const auto result = save::LoadStateFile(path, {files});
        // Shows that the fault was really reached, so that the failure below comes from it.
        EXPECT_TRUE(files.failed());
        EXPECT_NE(result.outcome(), Outcome::Loaded);
        EXPECT_EQ(FailureOf(result).reason, kInjectedFault);
        EXPECT_EQ(result.If<save::Values>(), nullptr) << "a failed load shows no values";
    }
    // The last call is the close. If a load makes 6 calls, the loop fails 1 to 5 and this fails
    // the 6th, when the values have already been read.
    FaultyFileLayer closeFails(calls);
    EXPECT_EQ(save::LoadStateFile(path, {closeFails}).outcome(), Outcome::Loaded);
    EXPECT_EQ(ReadFile(path), state);
}

}  // namespace
}  // namespace kelvane
