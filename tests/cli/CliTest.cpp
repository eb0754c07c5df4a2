// kelvane-sse-cli as a user runs it: command lines against files the tests make, each
// checked for its exit status, what it printed and the exact bytes of every file afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <fstream>
#include <map>
#include <sstream>

#include "BsnesStates.h"
#include "Crash.h"
#include "FaultyFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "fields/FieldMap.h"
#include "save/Journal.h"
#include "save/Save.h"

// SetUp puts two save states and a plain text file into a temporary directory, RunCli starts the
// tool there as a child process and hands back its exit status and both output streams, and
// ExpectBytes compares the files with the copies kept in memory. Those copies, a, b and foreign,
// are the reference: a test states a change as offset and value, and a byte that differs anywhere
// else fails it. The tests about interrupted, concurrent and live saves start their own children
// with pipes or fork, because they must act while the other process is still in the middle of its
// work. The environment declared here is handed on to the children.
extern char** environ;

namespace kelvane {
namespace {

using namespace kelvane::fixtures;
using namespace kelvane::results;

// The status stays -1 when the program could not be started, a value that no exit code or signal
// gives, so a failed start is never taken for a result of the tool.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error, so a run that never started
// shows as empty output beside the status -1.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with `args`, in `dir`, with `env` added to the environment; `before`
// comes before the program on the command line (another program that runs it).
CliRun RunCli(const TempDir& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}, const std::vector<std::string>& before = {},
              const std::filesystem::path& output = {}) {
    const auto out = output.empty() ? dir / "stdout.txt" : output, err = dir / "stderr.txt";
    std::vector<std::string> words(before);
    words.push_back(KELVANE_CLI);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(env);
    // The system's words (strerror) in one language whatever the machine's locale is; a case
    // that names its own comes first and wins.
    environment.emplace_back("LC_ALL=C.UTF-8");
    environment.emplace_back("LANGUAGE=");  // which glibc's words would take before LC_ALL
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t child = 0;
    CliRun run;
    if (posix_spawnp(&child, words[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (output.empty()) run.out = Slurp(out);  // a device given (/dev/full) is not read back
    run.err = Slurp(err);
    return run;
}

// GoogleTest makes a new object for each test, so every test starts from a new directory and the
// same three files. The seeds are constant, so the bytes outside the known values are the same in
// every run as well.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two seeds give the two states different contents, so values of one file written into the
        // other would show up in ExpectBytes.
        a = SeededState(kStateSize, 41);
        b = SeededState(kStateSize, 42);
        // Known values in a: 300, 5, 999, 16, 99, 32768 and 12:75:30:7 (minutes above 59).
        const std::uint8_t counts[12] = {0x2C, 1, 5, 0, 0xE7, 3, 16, 0, 99, 0, 0, 0x80};
        // The counts are 16-bit with the low byte first, one every two bytes from offset 5593:
        // 0x2C, 0x01 is 0x012C = 300, 0xE7, 0x03 is 0x03E7 = 999, and 0x00, 0x80 is 0x8000 =
        // 32768, which would come out negative if it were read as signed.
        std::copy(std::begin(counts), std::end(counts), a.begin() + 5593);
        // Each time value here is one byte, and they run backwards at every second offset: hours
        // at 5619, minutes at 5617, seconds at 5615, Msec at 5613. This must come before a is
        // written to disk, so that the file and the copy in memory agree.
        a[5619] = 12;
        a[5617] = 75;
        a[5615] = 30;
        a[5613] = 7;
        WriteFile(dir / "a.zst", a);
        WriteFile(dir / "b.zs1", b);
        WriteFile(dir / "notes.txt", foreign);
    }

    // The bytes each file must hold now: its bytes before, with `changes` made.
    void ExpectBytes(const char* name, Bytes want,
                     const std::map<std::uint64_t, std::uint8_t>& changes = {}) {
        // The copy passed by value is patched, so the caller's reference bytes stay as they were
        // and later checks in the same test still start from the original. Offsets are not checked
        // against the size, so they must lie within the file.
        for (const auto& [offset, value] : changes) want[offset] = value;
        const Bytes now = ReadFile(dir / name);
        // A different length ends this helper at once, since comparing offset by offset makes
        // sense only for equal sizes. ASSERT leaves just the helper: the calling test goes on to
        // its next line.
        ASSERT_EQ(now.size(), want.size()) << name;
        // Comparing the list of differing offsets with an empty list makes a failure print the
        // offsets that are wrong, where comparing the two files directly would print their whole
        // contents.
        EXPECT_EQ(ChangedOffsets(want, now), std::vector<std::uint64_t>{}) << name;
    }
    void ExpectAllUnchanged() {
        ExpectBytes("a.zst", a);
        ExpectBytes("b.zs1", b);
        ExpectBytes("notes.txt", foreign);
    }

    TempDir dir;
    Bytes a, b;
    // Parentheses are needed here: with braces the two numbers would be taken as a list of two
    // bytes, not as 60000 times the letter x.
    Bytes foreign = Bytes(60000, 'x');
};

TEST_F(CliTest, ShowPrintsTheValuesAsTheWindowShowsThemInAnAlignedTable) {
    const CliRun run = RunCli(dir, {"show", "a.zst", "b.zs1"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    // Each column is as wide as its heading and two spaces part the columns. 300 stands
    // right-aligned under rockets_left, which has 12 letters, so the row has 2 + 9 = 11 spaces
    // between the name and the number.
    EXPECT_EQ(header,
              "file   rockets_left  rockets_right  super_r_left  super_r_right  s_bombs_left  "
              "s_bombs_right  hours  minutes  seconds  msec");
    // The minutes read 59 though the file holds 75. ExpectAllUnchanged at the end shows that the
    // limit applies to the display alone and is not written back.
    EXPECT_EQ(first,
              "a.zst           300              5           999             16            99  "
              "        32768     12       59       30     7");
    // The values of b are seeded bytes that the test does not know, so its row is checked only for
    // the name and for a length equal to the heading's.
    EXPECT_EQ(second.substr(0, 6), "b.zs1 ");
    EXPECT_EQ(header.size(), first.size());
    EXPECT_EQ(header.size(), second.size());
    ExpectAllUnchanged();
}

TEST_F(CliTest, ShowJsonGivesOneObjectPerFileAndTheReasonForOneThatCannotBeLoaded) {
    const CliRun run = RunCli(dir, {"show", "--json", "a.zst", "notes.txt"});
    EXPECT_EQ(run.status, 1);
    std::istringstream lines(run.out);
    std::string line;
    std::vector<QJsonObject> objects;
    while (std::getline(lines, line)) {
        QJsonParseError error;
        const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        objects.push_back(document.object());
    }
    ASSERT_EQ(objects.size(), 2u);
    const QJsonObject& state = objects[0];
    EXPECT_EQ(state.value("file").toString(), "a.zst");
    const std::pair<const char*, int> values[] = {{"rockets_left", 300}, {"rockets_right", 5},
                                                  {"super_r_left", 999}, {"super_r_right", 16},
                                                  {"s_bombs_left", 99},  {"s_bombs_right", 32768},
                                                  {"hours", 12},         {"minutes", 59},
                                                  {"seconds", 30},       {"msec", 7}};
    // The file, the ten values, and (as three of them are more than this game keeps: the
    // minutes' byte holds 75, shown as 59) which they are, and the warning.
    EXPECT_EQ(state.size(), 13);
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(state.value(key).isDouble()) << key << " is a number";
        EXPECT_EQ(state.value(key).toInt(), value) << key;
    }
    EXPECT_EQ(state.value("outside_the_game").toArray(),
              QJsonArray({"super_r_left", "s_bombs_right", "minutes"}));
    EXPECT_TRUE(state.value("warning").toString().contains("may be a save state of another game"));
    EXPECT_EQ(objects[1].value("file").toString(), "notes.txt");
    EXPECT_TRUE(
        objects[1].value("error").toString().contains("is not a save state this editor reads"));
}

// A state with a value this game never keeps is told on standard error, by `show` and by
// `set`, which go on: `show` shows it, `set` writes into it. A state of this game gets no
// word, and `set -q` and `show -q` say nothing but errors.
TEST_F(CliTest, AStateOfAnotherGameIsToldAndEditedAllTheSame) {
    struct Case {
        std::size_t field;
        std::uint32_t value;
        const char* named;  // in the warning; nullptr: none
    };
    for (const Case& c : {Case{0, 999, nullptr}, Case{0, 1000, "Rockets, left box: 1000"},
                          Case{5, 99, nullptr}, Case{5, 100, "S. Bombs, right box: 100"},
                          Case{9, 59, nullptr}, Case{9, 60, "Msec: 60"}}) {
        Bytes state = SeededState(kStateSize, 43);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            const std::size_t at = kZsnesWorkRam + kFieldMap[i].offset;
            state[at] = i == c.field ? static_cast<std::uint8_t>(c.value & 0xFF) : 1;
            if (kFieldMap[i].size() == 2)
                state[at + 1] = i == c.field ? static_cast<std::uint8_t>(c.value >> 8) : 0;
        }
        WriteFile(dir / "slot.zst", state);
        const std::string label =
            std::string(kFieldMap[c.field].key) + " " + std::to_string(c.value);
        const CliRun show = RunCli(dir, {"show", "slot.zst"});
        EXPECT_EQ(show.status, 0) << label;
        EXPECT_NE(show.out.find("slot.zst"), std::string::npos) << label;
        const CliRun set = RunCli(dir, {"set", "slot.zst", "--hours", "3"});
        EXPECT_EQ(set.status, 0) << label << set.err;
        EXPECT_EQ(ReadFile(dir / "slot.zst")[kZsnesWorkRam + kFieldMap[6].offset], 3) << label;
        if (!c.named) {
            EXPECT_EQ(show.err, "") << label;
            EXPECT_EQ(set.err, "") << label;
            continue;
        }
        for (const CliRun* run : {&show, &set}) {
            EXPECT_EQ(run->err.rfind("kelvane-sse-cli: The file: slot.zst may be a save state of "
                                     "another game",
                                     0),
                      0u)
                << label << run->err;
            EXPECT_NE(run->err.find(c.named), std::string::npos) << label << run->err;
        }
        const CliRun quiet = RunCli(dir, {"set", "slot.zst", "--hours", "4", "-q"});
        EXPECT_EQ(quiet.status, 0) << label;
        EXPECT_EQ(quiet.err, "") << label;
        const CliRun quietShow = RunCli(dir, {"show", "-q", "slot.zst"});
        EXPECT_EQ(quietShow.status, 0) << label;
        EXPECT_EQ(quietShow.err, "") << label;
        EXPECT_EQ(quietShow.out, RunCli(dir, {"show", "slot.zst"}).out)
            << "the values all the same";
    }
}

// set --from-json takes the values of a line of show --json: those it has go into the file,
// those it lacks keep what the file holds, an option of the command line goes first; what
// is no line of show --json is a usage error that touches no file.
TEST_F(CliTest, SetFromJsonTakesTheValuesOfAShowLine) {
    const CliRun shown = RunCli(dir, {"show", "--json", "a.zst"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    WriteFile(dir / "a.json", Bytes(shown.out.begin(), shown.out.end()));
    const CliRun copied = RunCli(dir, {"set", "--from-json", "a.json", "b.zs1", "--hours", "4"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    const CliRun diff = RunCli(dir, {"diff", "--json", "a.zst", "b.zs1"});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.out,
              "{\"a\": \"a.zst\", \"b\": \"b.zs1\", \"differences\": {\"hours\": [12, 4]}}\n");

    struct Case {
        const char* name;
        const char* json;
        int status;
        const char* says;  // on standard error
    };
    const Case cases[] = {
        {"some keys", R"({"rockets_left": 7, "minutes": 75})", 0, ""},
        {"passes over what else show writes",
         R"({"file": "x.zst", "entry": "Quick/Slot 1.bst", "rockets_left": 7,)"
         R"( "outside_the_game": ["minutes"], "warning": "w"})",
         0, ""},
        {"an unknown key", R"({"rockets_left": 7, "rockets": 8})", 2, "\"rockets\""},
        {"a key twice", R"({"rockets_left": 7, "rockets_left": 8})", 2, "twice"},
        {"a fraction", R"({"rockets_left": 7.5})", 2, "not a whole number"},
        {"a text", R"({"rockets_left": "7"})", 2, "not a whole number"},
        {"no object", R"([{"rockets_left": 7}])", 2, "one JSON object"},
        {"not JSON", R"({"rockets_left": 7)", 2, "one JSON object"},
        {"the line of a file not loaded", R"({"file": "x", "error": "e"})", 2, "could not load"},
        {"a count too large", R"({"rockets_left": 70000})", 1, "cannot be saved"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "a.zst", a);
        WriteFile(dir / "v.json", Bytes(c.json, c.json + std::strlen(c.json)));
        const CliRun run = RunCli(dir, {"set", "--from-json", "v.json", "a.zst"});
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        if (c.status != 0) {
            ExpectBytes("a.zst", a);
            continue;
        }
        // Rockets, left, 7; the minutes' 75 held at 59 as a typed value is; the rest kept.
        std::map<std::uint64_t, std::uint8_t> changes{{5593, 7}, {5594, 0}};
        if (std::strstr(c.json, "minutes\": 75")) changes[5617] = 59;
        ExpectBytes("a.zst", a, changes);
    }
}

// Whatever --from-json names, it reads no more than a line of show --json can be: an endless
// device and a large sparse file are refused at once as larger, the state untouched.
TEST_F(CliTest, FromJsonReadsNoMoreThanALine) {
    WriteFile(dir / "sparse.json", {});
    std::filesystem::resize_file(dir / "sparse.json", std::uintmax_t(1) << 30);  // 1 GiB
    for (const std::string& source : {std::string("/dev/zero"), (dir / "sparse.json").string()}) {
        const CliRun run = RunCli(dir, {"set", "--from-json", source, "a.zst"});
        EXPECT_EQ(run.status, 2) << source << ": " << run.err;
        EXPECT_NE(run.err.find("is larger than a line of show --json"), std::string::npos)
            << source << ": " << run.err;
        ExpectBytes("a.zst", a);
    }
}

// diff prints the values that differ, as show prints them: nothing and 0 when none do, the
// fields that do and 1 when some do, 2 when a file cannot be loaded.
TEST_F(CliTest, DiffSaysWhichValuesDiffer) {
    const CliRun same = RunCli(dir, {"diff", "a.zst", "a.zst"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    const CliRun sameJson = RunCli(dir, {"diff", "--json", "a.zst", "a.zst"});
    EXPECT_EQ(sameJson.out, "{\"a\": \"a.zst\", \"b\": \"a.zst\", \"differences\": {}}\n");

    Bytes other = a;
    other[5593] = 0xE6;  // rockets, left: 230
    other[5594] = 0;
    other[5617] = 61;  // minutes: 61, shown as 59 as the 75 of a.zst is: no difference shown
    other[5613] = 8;   // msec
    WriteFile(dir / "other.zst", other);
    const CliRun differ = RunCli(dir, {"diff", "a.zst", "other.zst"});
    EXPECT_EQ(differ.status, 1) << differ.err;
    EXPECT_EQ(differ.out,
              "field         a.zst  other.zst\n"
              "rockets_left    300        230\n"
              "msec              7          8\n");
    const CliRun broken = RunCli(dir, {"diff", "a.zst", "notes.txt"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("notes.txt is not a save state"), std::string::npos) << broken.err;
    ExpectAllUnchanged();
}

// Every set that writes is kept: history lists the saves newest first, marking the one undo
// takes back; undo takes them back one after another, then has none left; it never goes over
// a file written since.
TEST_F(CliTest, UndoTakesBackTheSavesOfSetAndHistoryListsThem) {
    ASSERT_EQ(RunCli(dir, {"set", "a.zst", "--rockets-left", "7", "-q"}).status, 0);
    const Bytes first = ReadFile(dir / "a.zst");
    ASSERT_EQ(RunCli(dir, {"set", "a.zst", "--hours", "3", "--max-energy", "-q"}).status, 0);
    const CliRun history = RunCli(dir, {"history", "a.zst"});
    EXPECT_EQ(history.status, 0) << history.err;
    std::istringstream lines(history.out);
    std::string newest, older, legend;
    std::getline(lines, newest);
    std::getline(lines, older);
    std::getline(lines, legend);
    EXPECT_EQ(newest.rfind("* ", 0), 0u) << history.out;
    EXPECT_NE(newest.find("kelvane-sse-cli  patched: hours 12 -> 3"), std::string::npos) << newest;
    EXPECT_EQ(older.rfind("  ", 0), 0u) << history.out;
    EXPECT_NE(older.find("patched: rockets_left 300 -> 7"), std::string::npos) << older;
    EXPECT_EQ(legend, "(* the save an undo would take back)");
    // The same as JSON, a line a save, newest first.
    const CliRun json = RunCli(dir, {"history", "--json", "a.zst"});
    EXPECT_EQ(json.status, 0) << json.err;
    const QStringList jsonLines = QString::fromStdString(json.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(jsonLines.size(), 2) << json.out;
    const QJsonObject newestSave = QJsonDocument::fromJson(jsonLines[0].toUtf8()).object();
    const QJsonObject olderSave = QJsonDocument::fromJson(jsonLines[1].toUtf8()).object();
    EXPECT_EQ(newestSave["file"].toString(), "a.zst");
    EXPECT_EQ(newestSave["program"].toString(), "kelvane-sse-cli");
    EXPECT_EQ(newestSave["how"].toString(), "patched");
    EXPECT_TRUE(newestSave["next_to_undo"].toBool());
    EXPECT_FALSE(olderSave["next_to_undo"].toBool());
    EXPECT_EQ(newestSave["changes"].toObject().keys(), QStringList{"hours"});
    EXPECT_EQ(newestSave["changes"]["hours"]["before"].toInt(), 12);
    EXPECT_EQ(newestSave["changes"]["hours"]["after"].toInt(), 3);
    EXPECT_EQ(olderSave["changes"]["rockets_left"]["after"].toInt(), 7);
    EXPECT_EQ(newestSave["saved"].toString().size(), 19) << "YYYY-MM-DD HH:MM:SS";

    const CliRun undone = RunCli(dir, {"undo", "a.zst"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_NE(undone.out.find("The save into the file: a.zst made "), std::string::npos)
        << undone.out;
    EXPECT_NE(undone.out.find("by kelvane-sse-cli has been undone"), std::string::npos)
        << undone.out;
    EXPECT_EQ(ReadFile(dir / "a.zst"), first);
    EXPECT_EQ(RunCli(dir, {"undo", "a.zst"}).status, 0);
    ExpectBytes("a.zst", a);
    const CliRun none = RunCli(dir, {"undo", "a.zst"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("No save into the file: a.zst is kept that could be undone"),
              std::string::npos)
        << none.err;
    ExpectBytes("a.zst", a);

    // The emulator saves the slot after the tool did: the undo would lose that.
    ASSERT_EQ(RunCli(dir, {"set", "a.zst", "--rockets-left", "8", "-q"}).status, 0);
    Bytes emulators = ReadFile(dir / "a.zst");
    emulators[kZsnesWorkRam + 70000] ^= 0x10;  // the game ran on
    WriteFile(dir / "a.zst", emulators);
    const CliRun refused = RunCli(dir, {"undo", "a.zst"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("has been written since the save made"), std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadFile(dir / "a.zst"), emulators);
    const CliRun nothing = RunCli(dir, {"history", "b.zs1"});
    EXPECT_EQ(nothing.out, "No save of b.zs1 is kept.\n");
    EXPECT_EQ(RunCli(dir, {"history", "--json", "b.zs1"}).out, "") << "no line: none kept";
}

// "-" names standard input to many tools; this one reads files only, and says so, as a usage
// error, before any file is touched.
TEST_F(CliTest, AMinusIsNoFileAndSaidToBe) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"show", "-"},
                                                 {"set", "a.zst", "-", "--rockets-left", "1"},
                                                 {"diff", "a.zst", "-"},
                                                 {"undo", "-"},
                                                 {"history", "-"}}) {
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find("-: it reads no standard input: name a file"), std::string::npos)
            << run.err;
    }
    ExpectAllUnchanged();
}

// Output that does not reach its file is a failure: on a full disk every command says so and
// exits non-zero (diff with its status for trouble), whatever it would have said.
TEST_F(CliTest, OutputLostOnAFullDiskIsAFailure) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c :
         {Case{{"show", "a.zst"}, 1}, Case{{"show", "--json", "a.zst"}, 1},
          Case{{"set", "a.zst", "--hours", "3"}, 1}, Case{{"diff", "a.zst", "b.zs1"}, 2},
          Case{{"history", "a.zst"}, 1}, Case{{"--help"}, 1}}) {
        const CliRun run = RunCli(dir, c.args, {}, {}, "/dev/full");
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
        if (c.args[0] != "--help") {
            EXPECT_NE(run.err.find("the output could not be written: No space left on device"),
                      std::string::npos)
                << c.args[0] << ": " << run.err;
        }
    }
}

// The shells' completion comes from the option table: bash completes a partial option, a
// command, the choices of --statues and file names (a name with spaces whole, as bsnes names
// its slots); zsh and fish name every field's option.
TEST_F(CliTest, ShellsCompleteFromTheOptionTable) {
    const CliRun bash = RunCli(dir, {"--completion", "bash"});
    ASSERT_EQ(bash.status, 0) << bash.err;
    WriteFile(dir / "completion.bash", Bytes(bash.out.begin(), bash.out.end()));
    const auto complete = [&](const std::string& words, int at) {
        const std::string command =
            "cd '" + dir.path().string() + "' && bash -c 'source completion.bash; COMP_WORDS=(" +
            words + "); COMP_CWORD=" + std::to_string(at) +
            "; _kelvane_sse_cli; IFS=\"|\"; echo -n \"${COMPREPLY[*]}\"' 2>&1";
        std::string said;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                said.append(buffer, n);
            ::pclose(pipe);
        }
        // The names as bash offers them, in its own order: sorted.
        std::vector<std::string> names;
        std::istringstream items(said);
        for (std::string item; std::getline(items, item, '|');) names.push_back(item);
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : "|") + name;
        return joined;
    };
    WriteFile(dir / "Slot 1.bst", Bytes(16));
    WriteFile(dir / "Slot 2.bst", Bytes(16));
    EXPECT_EQ(complete("kelvane-sse-cli set --rock", 2), "--rockets-left|--rockets-right");
    EXPECT_EQ(complete("kelvane-sse-cli show Slot", 2), "Slot 1.bst|Slot 2.bst");
    EXPECT_EQ(complete("kelvane-sse-cli show --json Slot\\ 2", 3), "Slot 2.bst");
    EXPECT_EQ(complete("kelvane-sse-cli sh", 1), "show");
    EXPECT_EQ(complete("kelvane-sse-cli set a.zst --statues n", 4), "no-access");
    EXPECT_EQ(complete("kelvane-sse-cli set --hours \"\"", 3), "") << "a number, no file";
    EXPECT_EQ(complete("kelvane-sse-cli set a.z", 2), "a.zst");
    EXPECT_EQ(complete("kelvane-sse-cli diff --j", 2), "--json");
    for (const char* shell : {"zsh", "fish"}) {
        const CliRun made = RunCli(dir, {"--completion", shell});
        EXPECT_EQ(made.status, 0) << shell;
        for (const Field& field : kFieldMap) {
            std::string option(field.key);
            std::replace(option.begin(), option.end(), '_', '-');
            EXPECT_NE(made.out.find(option), std::string::npos) << shell << ": " << option;
        }
    }
    EXPECT_EQ(RunCli(dir, {"--completion", "tcsh"}).status, 2);
}

// Of a bsnes archive, the entry read and written is the one --entry names, or the first
// quick-save slot; the output says which.
TEST_F(CliTest, AnArchivesEntryIsTheOneNamed) {
    const Bytes ram = SeededBytes(131072, 150);
    WriteFile(dir / "game.bsz", MakeBsz(ram));
    // Without --entry the tool has to choose, and must name its choice in the output. The status
    // alone would not show which slot the values came from.
    const CliRun first = RunCli(dir, {"show", "--json", "game.bsz"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("\"entry\": \"Quick/Slot 1.bst\""), std::string::npos) << first.out;
    const CliRun set =
        RunCli(dir, {"set", "game.bsz", "--entry", "Quick/Slot 2.bst", "--rockets-left", "77"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("The state in the archive: \"Quick/Slot 2.bst\"."), std::string::npos)
        << set.out;
    const CliRun shown = RunCli(dir, {"show", "game.bsz", "--entry", "Quick/Slot 2.bst"});
    EXPECT_NE(shown.out.find("game.bsz [Quick/Slot 2.bst]"), std::string::npos) << shown.out;
    std::istringstream lines(shown.out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    // The name column is "game.bsz [Quick/Slot 2.bst]" and holds spaces itself, so reading words
    // from the start of the row would give parts of the name. Reading on after the closing bracket
    // makes the first word the value of rockets_left.
    std::istringstream cells(row.substr(row.find(']') + 1));
    std::string rockets;
    cells >> rockets;
    EXPECT_EQ(rockets, "77");
    const CliRun missing = RunCli(dir, {"show", "game.bsz", "--entry", "Quick/Slot 9.bst"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("without the state \"Quick/Slot 9.bst\""), std::string::npos)
        << missing.err;
}

// One row of the table below. The maps hold the bytes that must differ from what SetUp wrote, so
// an empty map demands that the file is untouched. An offset may be listed with the value it had
// already, which demands nothing more.
struct SetCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::map<std::uint64_t, std::uint8_t> inA, inB;  // bytes that must have changed
    const char* words;                               // in what it printed; "" for none
    // GoogleTest finds this by the argument's type and prints the case's name in failures instead
    // of a dump of the object's bytes.
    friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
};

class CliSetTest : public CliTest, public ::testing::WithParamInterface<SetCase> {};

// Each case runs on files made anew by SetUp, so no case sees the changes of another. The words
// are sought in both streams joined together, so a case does not pin down which stream carries
// them, and notes.txt must stay as it was whatever the options were.
TEST_P(CliSetTest, ChangesExactlyWhatTheOptionsNameOrNothing) {
    const SetCase& c = GetParam();
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.words), std::string::npos) << run.out << run.err;
    ExpectBytes("a.zst", a, c.inA);
    ExpectBytes("b.zs1", b, c.inB);
    ExpectBytes("notes.txt", foreign);
}

const std::map<std::uint64_t, std::uint8_t> kAccess{{58419, 0}, {58420, 0}, {58428, 3},
                                                    {58429, 7}, {58430, 1}, {58431, 3}};

// The expected bytes follow from the typed text: -5 is stored as 5, &H1F as 31, 2.5 as 2, and
// --max-t writes 0x90, 1, which is 0x0190 = 400. Going from 300 to 301 alters the low byte only,
// 0x2C to 0x2D, hence "1 byte". Status 2 means that the command line was wrong and no file was
// touched; status 1 means that a file or a value was refused, and files that could be saved may
// have been. The function at the end turns the names into test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSetTest,
    ::testing::Values(
        SetCase{"NinetyNineRocketsInEverySlot",
                {"set", "a.zst", "b.zs1", "--rockets-left", "99", "--rockets-right", "99"},
                0,
                {{5593, 99}, {5594, 0}, {5595, 99}, {5596, 0}},
                {{5593, 99}, {5594, 0}, {5595, 99}, {5596, 0}},
                "The file: b.zs1 was saved successfully"},
        // Minutes typed as 75 hold at 59, as in the window; the file's own 75 is kept where
        // no option names it.
        SetCase{"MinutesHoldAt59", {"set", "b.zs1", "--minutes", "75"}, 0, {}, {{5617, 59}}, ""},
        SetCase{"ValuesNotNamedKeepWhatTheFileHolds",
                {"set", "a.zst", "--hours", "3"},
                0,
                {{5619, 3}},
                {},
                ""},
        SetCase{"NegativeCountAndHex",
                {"set", "a.zst", "--s-bombs-left", "-5", "--seconds", "&H1F"},
                0,
                {{5601, 5}, {5602, 0}, {5615, 31}},
                {},
                ""},
        SetCase{"Improvements",
                {"set", "a.zst", "--max-energy", "--statues", "have-access"},
                0,
                {{5589, 0xDB},
                 {5590, 5},
                 {5591, 0xDB},
                 {5592, 5},
                 {58419, 0},
                 {58420, 0},
                 {58428, 3},
                 {58429, 7},
                 {58430, 1},
                 {58431, 3}},
                {},
                ""},
        SetCase{"AllAndHbTogetherIsAUsageError",
                {"set", "a.zst", "b.zs1", "--all", "--hb", "--rockets-left", "1"},
                2,
                {},
                {},
                "excludes"},
        SetCase{"UnknownStatueChoice", {"set", "a.zst", "--statues", "maybe"}, 2, {}, {}, ""},
        // A count option must be a number as a whole: a typo is a usage error, no file is
        // touched, and the option is named.
        SetCase{"CountThatIsNoNumber",
                {"set", "a.zst", "--rockets-left", "abc"},
                2,
                {},
                {},
                "kelvane-sse-cli: --rockets-left: \"abc\" is not a number"},
        SetCase{"CountWithATrailingLetter",
                {"set", "a.zst", "--rockets-left", "99x"},
                2,
                {},
                {},
                "--rockets-left"},
        SetCase{"EmptyCount", {"set", "a.zst", "b.zs1", "--super-r-left", ""}, 2, {}, {}, ""},
        SetCase{"CountWithWords", {"set", "a.zst", "--s-bombs-right", "12 apples"}, 2, {}, {}, ""},
        SetCase{"HalfIsStillANumber",
                {"set", "a.zst", "--rockets-right", "2.5"},
                0,
                {{5595, 2}, {5596, 0}},
                {},
                ""},
        SetCase{"QuietPrintsOnlyErrors",
                {"set", "a.zst", "notes.txt", "--rockets-left", "5", "--quiet"},
                1,
                {{5593, 5}, {5594, 0}},
                {},
                "kelvane-sse-cli: The file: notes.txt"},
        SetCase{"UnknownOption", {"set", "a.zst", "--rockets", "1"}, 2, {}, {}, ""},
        SetCase{"NoFile", {"set", "--all"}, 2, {}, {}, ""},
        SetCase{"BoxThatCannotBeWritten",
                {"set", "a.zst", "b.zs1", "--hours", "300"},
                1,
                {},
                {},
                "The box \"Hours (Hrs)\" holds \"300\", which cannot be saved"},
        SetCase{"ForeignFileIsRefusedAndTheOthersAreSaved",
                {"set", "a.zst", "notes.txt", "b.zs1", "--max-t"},
                1,
                {{5607, 0x90}, {5608, 1}, {5609, 0x90}, {5610, 1}},
                {{5607, 0x90}, {5608, 1}, {5609, 0x90}, {5610, 1}},
                "The file: notes.txt is not a save state this editor reads"},
        SetCase{"DryRunWritesNothing",
                {"set", "a.zst", "--rockets-left", "301", "--dry-run"},
                0,
                {},
                {},
                "a.zst: 1 byte would change\n  offset 5593 (0x15D9): 2C -> 2D\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value no box can hold is refused once, with the box's rule, before any file is opened:
// not once per file, and not after some files were saved with the other values.
TEST_F(CliTest, AValueNoBoxHoldsIsRefusedOnceBeforeAnyFile) {
    const Bytes b = ReadFile(dir / "b.zs1");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "a.zst", "b.zs1", "gone.zst", "--rockets-left", "1",
                                   "--hours", "300"},
          std::vector<std::string>{"set", "a.zst", "b.zs1", "--s-bombs-left", "-256",
                                   "--dry-run"}}) {
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("which cannot be saved: it takes a number from"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("No file was opened"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "no file was saved or checked";
        ExpectBytes("a.zst", a);
        ExpectBytes("b.zs1", b);
    }
}

TEST_F(CliTest, SnapshotsOfSnes9xToo) {
    const Bytes ram(a.begin() + kZsnesWorkRam, a.begin() + kZsnesWorkRam + 131072);  // a's work RAM
    WriteFile(dir / "game.000", MakeSnapshot(ram));
    const CliRun show = RunCli(dir, {"show", "--json", "game.000"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("\"rockets_left\": 300, \"rockets_right\": 5"), std::string::npos)
        << show.out;
    EXPECT_EQ(RunCli(dir, {"set", "game.000", "--rockets-left", "99"}).status, 0);
    const Bytes plain = PlainSnapshot(ReadFile(dir / "game.000"));
    EXPECT_EQ(plain[WorkRamIn(plain) + 0x09C6], 99);
}

TEST_F(CliTest, TimeValuesTakeTheLocalesDecimalSeparator) {
    const auto locales = dir / "locales";
    std::filesystem::create_directory(locales);
    // The output path contains a slash, so localedef writes into that directory and leaves the
    // system's own locales alone. The test therefore needs no German locale installed, only the
    // sources that localedef reads.
    const std::string make = "localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string();
    ASSERT_EQ(std::system(make.c_str()), 0) << "needs Debian's locales package";
    // LOCPATH makes glibc look for locales in the test's directory, and the name in LC_ALL must
    // match the directory made there. If it did not, the program would stay in the C locale and
    // the comma would not be its separator.
    const std::vector<std::string> german{"LOCPATH=" + locales.string(), "LC_ALL=de_DE.UTF-8"};
    EXPECT_EQ(RunCli(dir, {"set", "a.zst", "--hours", "2,5"}, german).status, 0);
    ExpectBytes("a.zst", a, {{5619, 2}});
    // The same number with a point is refused under this locale, with status 1 as for a value that
    // cannot be saved, and not with 2 as for a usage error.
    const CliRun point = RunCli(dir, {"set", "a.zst", "--hours", "2.5"}, german);
    EXPECT_EQ(point.status, 1);
    EXPECT_NE(point.err.find("with \",\" as the decimal separator"), std::string::npos)
        << point.err;
}

TEST_F(CliTest, HelpAndVersion) {
    const CliRun help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("show"), std::string::npos);
    EXPECT_NE(help.out.find("ZSNES, Snes9x, RetroArch, bsnes, ares and Mesen 2"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 when every file was saved"), std::string::npos);
    EXPECT_NE(help.out.find("kelvane-sse"), std::string::npos) << "the journal folder";
    const CliRun setHelp = RunCli(dir, {"set", "--help"});
    EXPECT_EQ(setHelp.status, 0);
    EXPECT_NE(setHelp.out.find("--have-all-maps"), std::string::npos);
    const CliRun version = RunCli(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so one more line or word would fail. KELVANE_VERSION has to be
    // a string literal, since it is joined to its neighbours at compile time.
    EXPECT_EQ(version.out, "kelvane-sse-cli " KELVANE_VERSION "\n");
}

// The real thing: a process of the editor's core killed with SIGKILL in the middle of a save,
// then the file opened again by kelvane-sse-cli, a fresh process: byte for byte as before.
TEST_F(CliTest, ASaveKilledHalfWayIsUndoneWhenTheFileIsOpenedAgain) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The saver's standard output becomes the pipe, so its "wrote N" lines tell this process how
    // far the save has come. No timing is involved: the kill follows the fifth line.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::string program = KELVANE_SLOW_SAVER, file = (dir / "a.zst").string();
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, KELVANE_SLOW_SAVER, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // This process has closed its own writing end by now. Were it still open, fgets would wait
    // forever if the saver ended early, because a pipe reports its end only once no writer is
    // left. The FILE takes over the reading end, and fclose closes it.
    FILE* out = fdopen(pipe[0], "r");
    char line[64] = {};
    int written = 0;
    while (written < 5 && std::fgets(line, sizeof line, out))
        std::sscanf(line, "wrote %d", &written);
    ::kill(child, SIGKILL);
    int status = 0;
    // SIGKILL takes effect at some point after the call, so the child must be waited for before
    // the file is read or opened again. Until then it could still be writing.
    waitpid(child, &status, 0);
    std::fclose(out);
    // A saver that had finished before the signal would have exited normally, and the test would
    // then prove nothing about an interrupted save. The checks that five writes were reported and
    // that the file differs from a serve the same end.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it was killed";
    ASSERT_EQ(written, 5);
    ASSERT_NE(ReadFile(dir / "a.zst"), a) << "killed with five writes done";

    const CliRun reopened = RunCli(dir, {"show", "a.zst"});
    // Undoing the old save counts as success: the status is 0, the notice goes to standard error,
    // and the values printed are those from before the killed save, 300 among them.
    EXPECT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_NE(reopened.err.find("was interrupted before it was complete, and has been undone"),
              std::string::npos)
        << reopened.err;
    ExpectBytes("a.zst", a);
    EXPECT_NE(reopened.out.find("a.zst           300"), std::string::npos) << reopened.out;
}

// A save of another process, stopped after its first write, holds the file: the terminal
// tool neither takes its journal for a crashed one nor writes in between; it waits, then
// says that the file is being saved, and writes nothing.
TEST_F(CliTest, AShowOrSetBesideALiveSaveLeavesItAlone) {
    // Two pipes are needed here: one to read the saver's progress, one to hold it back until this
    // test lets it go on.
    int toSaver[2], fromSaver[2];
    ASSERT_EQ(::pipe(toSaver), 0);
    ASSERT_EQ(::pipe(fromSaver), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toSaver[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromSaver[1], 1);
    // The child gives up the far ends of both pipes. If it kept the writing end of its own input,
    // it could never see that input end.
    posix_spawn_file_actions_addclose(&actions, toSaver[1]);
    posix_spawn_file_actions_addclose(&actions, fromSaver[0]);
    std::string program = KELVANE_SLOW_SAVER, file = (dir / "a.zst").string(), hold = "1";
    char* argv[] = {program.data(), file.data(), hold.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, KELVANE_SLOW_SAVER, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toSaver[0]);
    ::close(fromSaver[1]);
    FILE* out = fdopen(fromSaver[0], "r");
    char line[64] = {};
    // Waiting for this line makes sure that the save is under way, with one write done, before the
    // tool is started beside it. Without the wait the tool might find the file not yet locked.
    ASSERT_TRUE(std::fgets(line, sizeof line, out));
    ASSERT_STREQ(line, "wrote 1\n");
    // The file is neither the old state nor the new one at this moment. These bytes are kept to
    // show that neither run of the tool touched it, whether by undoing the save or by writing its
    // own value.
    const Bytes halfSaved = ReadFile(dir / "a.zst");

    const CliRun show = RunCli(dir, {"show", "a.zst"});
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find("is locked by another program"), std::string::npos) << show.err;
    EXPECT_EQ(show.err.find("undone"), std::string::npos) << show.err;
    const CliRun set = RunCli(dir, {"set", "a.zst", "--rockets-left", "7"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("is locked by another program"), std::string::npos) << set.err;
    EXPECT_EQ(ReadFile(dir / "a.zst"), halfSaved);

    // The line on its standard input releases the saver. Its normal exit with 0, checked below,
    // shows that the two refused runs did not disturb it.
    ASSERT_EQ(::write(toSaver[1], "go\n", 3), 3);
    ::close(toSaver[1]);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save went through";
    const CliRun after = RunCli(dir, {"show", "--json", "a.zst"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(after.err.empty()) << after.err;
    // The first two values are as in a, while super_r_left no longer is 999 but begins with 10:
    // the saver's own change arrived. Standard error is empty, so this load found no interrupted
    // save to undo.
    EXPECT_NE(after.out.find("\"rockets_left\": 300, \"rockets_right\": 5, \"super_r_left\": 10"),
              std::string::npos)
        << after.out;
}

// A dry run only reads: a file its user may only read is predicted, not refused, and an
// interrupted save it finds is told, not undone.
TEST_F(CliTest, ADryRunOfAReadOnlyFileByAnOrdinaryUserOnlyReads) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "a.zst").c_str(), 0444), 0);
    // Root writes through mode bits: as root the tool runs as nobody; an ordinary user is one.
    std::vector<std::string> asUser;
    if (geteuid() == 0) asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const CliRun run =
        RunCli(dir, {"set", "a.zst", "--rockets-left", "301", "--dry-run"}, {}, asUser);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("a.zst: 1 byte would change"), 0u) << run.out;
    ExpectAllUnchanged();
}

TEST_F(CliTest, ADryRunTellsOfAnInterruptedSaveAndLeavesIt) {
    // A save killed after its third write, as the next start finds it.
    const pid_t child = fork();
    if (child == 0) {
        const std::string file = (dir / "a.zst").string();
        const auto loaded = save::LoadStateFile(file);
        EditorModel model;
        model.texts = TextsOf(loaded);
        model.texts[0] = "1";
        model.SetChecked(Check::Regions, true);
        FaultyFileLayer files;
        files.afterWrite = [](int written) {
            if (written == 3) _exit(0);
        };
        save::Context dying{files};
        (void)save::SaveStateFile(file, model, save::Basis{file, FieldBytesOf(loaded)}, dying);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Bytes torn = ReadFile(dir / "a.zst");
    ASSERT_NE(torn, a);

    const CliRun run = RunCli(dir, {"set", "a.zst", "--hours", "1", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("was interrupted before it was complete. The next load or save will "
                           "undo it"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(dir / "a.zst"), torn);
    const CliRun show = RunCli(dir, {"show", "a.zst"});
    EXPECT_NE(show.err.find("has been undone"), std::string::npos) << show.err;
    ExpectBytes("a.zst", a);
}

// Two set runs on one file at once: each saves its edit over what the other saved, or is
// refused and says so; no edit that was reported saved is lost.
TEST_F(CliTest, TwoSetsAtOnceKeepBothEdits) {
    const std::string file = (dir / "a.zst").string();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round starts from the same bytes, so an edit left from the round before cannot make
        // this one pass.
        WriteFile(file, a);
        const std::vector<std::vector<std::string>> edits{
            {KELVANE_CLI, "set", file, "--rockets-left", "11"},
            {KELVANE_CLI, "set", file, "--hours", "22"}};
        std::vector<pid_t> children;
        // Both runs are started before either is waited for; only so can they overlap. How they
        // overlap is up to the scheduler, which is why there are twenty rounds.
        for (const auto& edit : edits) {
            std::vector<std::string> words = edit;
            std::vector<char*> argv;
            for (auto& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t child = 0;
            ASSERT_EQ(posix_spawn(&child, KELVANE_CLI, &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            children.push_back(child);
        }
        std::vector<int> statuses;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        const Bytes now = ReadFile(file);
        // A run that wrote back everything it had loaded would undo its neighbour's edit, for
        // instance putting the hours back from 22 to 12. Only edits reported as saved are checked
        // here, and the last check then asks that both were.
        if (statuses[0] == 0) {
            EXPECT_EQ(now[5593], 11);
        }
        if (statuses[1] == 0) {
            EXPECT_EQ(now[5619], 22);
        }
        EXPECT_EQ(statuses, (std::vector<int>{0, 0})) << "the lock is held for moments only";
    }
}

// A start of the tool that loads or saves removes the journals of files gone for a month,
// and only those; one that asks for its version or help, or a dry run, removes nothing.
TEST_F(CliTest, OnlyALoadOrSaveRemovesTheJournalsOfFilesGoneForAMonth) {
    // The test writes its journals into the default folder, the one the tool itself uses, since a
    // child started by RunCli inherits this process's environment.
    const Journal journal(SystemFiles(), DefaultJournalFolder());
    std::vector<std::string> names;
    WriteFile(dir / "c.zs2",
              a);  // before any file goes, so that it cannot take a gone one's number
    for (const char* name : {"gone.zst", "recently-gone.zst", "b.zs1"}) {
        const std::string file = (dir / name).string();
        if (!std::filesystem::exists(file)) WriteFile(file, a);
        JournalRecord record = JournalFor(file, {{5593, {1}, {2}}});
        // The list is empty only on the first pass, so only gone.zst gets a start time moved back
        // by the whole keeping time. That leaves one journal old with its file gone, one new with
        // its file gone, and one whose file is still there.
        if (names.empty()) record.started -= kKeepUnseen;  // the first went a month ago
        const Expected<std::string> journalName = journal.Write(record);
        ASSERT_TRUE(journalName);
        names.push_back(*journalName);
    }
    // The files go only after all three journals are written, since JournalFor is given files that
    // exist.
    std::filesystem::remove(dir / "gone.zst");
    std::filesystem::remove(dir / "recently-gone.zst");
    struct Start {
        std::vector<std::string> args;
        int status;
    };
    // All the starts that must leave the journals alone run before the one that clears up. In the
    // other order the old journal would be gone already and these checks could not tell who
    // removed it.
    for (const Start& start :
         {Start{{"--version"}, 0}, Start{{"--help"}, 0}, Start{{"show"}, 2},  // a usage error
          Start{{"set", "c.zs2", "--rockets-left", "1", "--dry-run"}, 0}}) {
        const CliRun run = RunCli(dir, start.args);
        EXPECT_EQ(run.status, start.status) << start.args[0] << run.err;
        for (const std::string& name : names)
            EXPECT_TRUE(std::filesystem::exists(name)) << start.args[0];
    }
    const CliRun run = RunCli(dir, {"show", "c.zs2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(names[0])) << "the journal of the file gone a month ago";
    EXPECT_TRUE(std::filesystem::exists(names[1])) << "the journal of the file gone just now";
    EXPECT_TRUE(std::filesystem::exists(names[2])) << "the journal of the file that is there";
    // The tool rightly keeps these two, so the test has to remove them itself or they would stay
    // in the folder for later runs.
    for (const std::string& name : {names[1], names[2]}) std::filesystem::remove(name);
}

// A compressed file has no file offset for a work-RAM byte: a dry run says that the file
// would be written anew and names work-RAM addresses. A set that changes nothing writes
// nothing, and says so.
TEST_F(CliTest, ADryRunOfACompressedStateNamesWorkRamAddresses) {
    Bytes ram(a.begin() + kZsnesWorkRam, a.begin() + kZsnesWorkRam + 131072);
    WriteFile(dir / "game.state", MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 2}));
    const Bytes before = ReadFile(dir / "game.state");
    const CliRun run = RunCli(dir, {"set", "game.state", "--rockets-left", "301", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "game.state: 1 byte would change\n"
              "  the file would be written anew; work-RAM addresses:\n"
              "  work RAM 2502 (0x9C6): 2C -> 2D\n");
    const CliRun same = RunCli(dir, {"set", "game.state", "--rockets-left", "300"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "The file: game.state already holds these values; nothing was written\n");
    EXPECT_EQ(ReadFile(dir / "game.state"), before);
}

// show holds minutes, seconds and Msec at 59, as the window does, but never the hours.
TEST_F(CliTest, ShowHoldsOnlyMinutesSecondsAndMsecAt59) {
    Bytes late = a;
    // Hours and minutes both hold 75 now, so one line of output shows the difference: the hours
    // are printed as 75, the minutes as 59.
    late[5619] = 75;  // hours
    WriteFile(dir / "late.zst", late);
    const CliRun run = RunCli(dir, {"show", "--json", "late.zst"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"hours\": 75, \"minutes\": 59, \"seconds\": 30"), std::string::npos)
        << run.out;
}

// Several files end with a count; --quiet leaves only what went wrong.
TEST_F(CliTest, SeveralFilesEndWithACountAndQuietPrintsOnlyErrors) {
    const CliRun run = RunCli(dir, {"set", "a.zst", "b.zs1", "notes.txt", "--hours", "4"});
    EXPECT_EQ(run.status, 1);
    // This picks out the last line: the output ends with a newline, so the search starts one
    // character before it and finds the newline that ends the line above. With a single line
    // nothing is found, and npos + 1 is 0, which takes the whole text.
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), "2 saved, 1 refused\n")
        << run.out;
    const CliRun quiet =
        RunCli(dir, {"set", "a.zst", "b.zs1", "notes.txt", "--hours", "5", "--quiet"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err.find("kelvane-sse-cli: The file: notes.txt"), 0u) << quiet.err;
}

// A save that wrote the values but ends with a warning is counted as such, not as saved nor
// as refused, and the run exits 1 so that a script looks.
TEST_F(CliTest, ASaveWithAWarningIsCountedAndExitsOne) {
    Bytes ram(a.begin() + kZsnesWorkRam, a.begin() + kZsnesWorkRam + 131072);
    WriteFile(dir / "game.000", MakeSnapshot(ram));
    ASSERT_EQ(link((dir / "game.000").c_str(), (dir / "copy.000").c_str()), 0);
    const CliRun run = RunCli(dir, {"set", "b.zs1", "game.000", "--rockets-left", "7"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
              "1 saved, 1 saved with a warning, 0 refused\n")
        << run.out;
    EXPECT_NE(run.err.find("1 other name(s)"), std::string::npos) << run.err;
}

// A name that is not UTF-8 still gives a line of valid JSON, and its exact bytes.
TEST_F(CliTest, JsonStaysJsonForANameThatIsNotUtf8) {
    // A hex escape goes on as long as hex digits follow, and the full stop ends the second one
    // here. Neither byte can occur in UTF-8, so each becomes one U+FFFD in "file", and only
    // "file_hex" can lead a script back to the file.
    const std::string name = "slot\xff\xfe.zst";
    WriteFile(dir / name, a);
    const CliRun run = RunCli(dir, {"show", "--json", name});
    EXPECT_EQ(run.status, 0) << run.err;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    EXPECT_EQ(json.object().value("file").toString(), QString::fromUtf8("slot\uFFFD\uFFFD.zst"));
    EXPECT_EQ(QByteArray::fromHex(json.object().value("file_hex").toString().toLatin1()),
              QByteArray::fromStdString(name));
    EXPECT_FALSE(RunCli(dir, {"show", "--json", "a.zst"}).out.find("file_hex") != std::string::npos)
        << "a UTF-8 name needs no more";
}

// Bytes that look like UTF-8 but are none (an overlong form, a surrogate, past U+10FFFF, a
// sequence cut short) are not passed into the JSON as they are: its line stays UTF-8 as Qt's
// strict decoder reads it, and "file_hex" keeps the exact name.
TEST_F(CliTest, JsonNamesAreUtf8EvenForBytesThatLookLikeIt) {
    // In order: "/" in two bytes and in three, both overlong; the surrogate U+D800; U+110000, one
    // past the last code point; U+FFFF in four bytes, where three are enough; and the first two
    // bytes of a three-byte sequence.
    for (const char* bytes : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                              "\xF0\x8F\xBF\xBF", "\xE2\x82"}) {
        const std::string name = std::string("slot") + bytes + ".zst";
        SCOPED_TRACE(QByteArray::fromStdString(name).toHex().toStdString());
        WriteFile(dir / name, a);
        const CliRun run = RunCli(dir, {"show", "--json", name});
        EXPECT_EQ(run.status, 0) << run.err;
        // The decoder works only when its result is turned into a QString, so that conversion has
        // to stand before hasError even though the text itself is thrown away.
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(QByteArray::fromStdString(run.out)));
        EXPECT_FALSE(decoder.hasError()) << "the line is UTF-8";
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
        EXPECT_EQ(QByteArray::fromHex(json.object().value("file_hex").toString().toLatin1()),
                  QByteArray::fromStdString(name));
        std::filesystem::remove(dir / name);
    }
}

// The table is padded by what the terminal shows, not by bytes.
TEST_F(CliTest, TheTableIsAlignedForNamesBeyondAscii) {
    WriteFile(dir / "über.zst", a);
    const CliRun run = RunCli(dir, {"show", "über.zst", "a.zst"}, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    // Both names are padded to the 8 columns of "über.zst", which takes 9 bytes, while the padded
    // "a.zst" takes 8. Padding by bytes would make the rows equally long in bytes and leave them
    // one column apart on the screen.
    EXPECT_EQ(first.size(), second.size() + 1) << "ü takes two bytes and one column\n" << run.out;
}

// Every field is offered under the option and the JSON key a script writes, spelled out here
// as the manual page gives them.
TEST_F(CliTest, EveryFieldOfTheFieldMapHasAnOptionAndAKey) {
    const CliRun help = RunCli(dir, {"set", "--help"});
    const CliRun json = RunCli(dir, {"show", "--json", "a.zst"});
    const std::pair<const char*, const char*> names[] = {
        {"--rockets-left", "rockets_left"},
        {"--rockets-right", "rockets_right"},
        {"--super-r-left", "super_r_left"},
        {"--super-r-right", "super_r_right"},
        {"--s-bombs-left", "s_bombs_left"},
        {"--s-bombs-right", "s_bombs_right"},
        {"--hours", "hours"},
        {"--minutes", "minutes"},
        {"--seconds", "seconds"},
        {"--msec", "msec"},
    };
    // A field added to the field map stops the build here until its option and key are written
    // into the table, so the loop below cannot pass over it.
    static_assert(std::size(names) == kFieldCount, "a row for every field");
    for (const auto& [option, key] : names) {
        // The space after the option keeps a longer option that merely begins with the same
        // letters from counting as a match. The quotes and the colon do the same for the key.
        EXPECT_NE(help.out.find(std::string(option) + " "), std::string::npos) << option;
        EXPECT_NE(json.out.find("\"" + std::string(key) + "\": "), std::string::npos) << key;
    }
}

}  // namespace
}  // namespace kelvane
