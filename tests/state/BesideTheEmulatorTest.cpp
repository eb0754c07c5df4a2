// The editor beside a running emulator, on the in-memory disk: the emulator saves the slot at
// any moment of a save; clocks that are ahead, behind or slow; the same file under other
// names; journal folders and journals that are not the program's own. A save never puts a
// newer save's values back and calls that "Saved"; a journal is played back only onto the
// file and the bytes it was written for; nothing of anybody else's is written or removed.
#include <gtest/gtest.h>

#include <functional>

#include "Crash.h"
#include "ForwardingFileLayer.h"
#include "MemoryFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;
using save::Recovery;

constexpr char kJournals[] = "/home/player/.local/state/kelvane-sse";
constexpr char kGames[] = "/home/player/games";
constexpr char kState[] = "/home/player/games/slot1";
constexpr std::int64_t kHour = 3600ll * 1'000'000'000;

save::Context On(FileLayer& files, const char* journals = kJournals) {
    return save::Context{files, ".", false, journals};
}

Bytes Zsnes(const Bytes& ram) { return ZsnesStateAround(ram, 81); }

// The disk after a save of `model` into the state at `path` on `disk`, cut once `writes` of
// its writes into the state reached the disk, every change before them kept.
MemoryFileLayer::World CutAfterWrites(MemoryFileLayer& disk, const std::string& path,
                                      const EditorModel& model, std::size_t writes) {
    const auto loaded = save::LoadStateFile(path, On(disk));
    const Expected<FileStatus> state = disk.Identify(path);
    EXPECT_TRUE(state);
    const std::uint64_t object = state ? state->id.object : 0;
    const MemoryFileLayer::World start = disk.world();
    disk.ClearLog();
    EXPECT_EQ(save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}}, On(disk)).outcome(),
              Outcome::Saved);
    std::size_t at = 0, seen = 0;
    for (std::size_t i = 0; i < disk.log().size() && seen < writes; ++i) {
        const auto& op = disk.log()[i];
        if (op.type == MemoryFileLayer::Op::Write && op.file == object) at = i + 1, ++seen;
    }
    EXPECT_EQ(seen, writes) << "the save writes as often";
    return CrashState(start, disk.log(), at, Kept::All);
}

EditorModel SomeValues() {
    EditorModel model;
    model.texts = {"301", "6", "11", "21", "1", "8", "13", "35", "57", "8"};
    return model;
}

// The work RAM of the emulator's newer save: the same rockets on the left, others changed
// (rockets on the right, the play time), and bytes of its own all over.
Bytes NewerRam(Bytes ram) {
    ram[0x09C8] += 3;                                                 // rockets, right
    ram[0x09E0] += 1;                                                 // hours
    ram[0x09DC] = static_cast<std::uint8_t>((ram[0x09DC] + 1) % 60);  // seconds
    for (std::size_t i = 0x100; i < ram.size(); i += 997) ram[i] ^= 0x5A;
    return ram;
}

struct EmulatorCase {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    bool byRename;     // the emulator puts a new file at the name, rather than writing in place
    bool canExchange;  // the file system can exchange two names in one step
    // The emulator writes through the handle it holds open on the file it loaded, not by
    // its name (which may lead to the editor's new file by then).
    bool heldOpen = false;
    // The file's time of last write does not move (a FAT card keeps it to 2 s): only the
    // bytes tell the emulator's save.
    bool sameTime = false;
    // No new file may take the name of one that is open (Windows, Wine): a compressed state
    // is written anew into itself.
    bool replacesOpenNames = true;
};

class EmulatorTest : public ::testing::TestWithParam<EmulatorCase> {
  protected:
    void SetUp() override {
        disk.canExchange = GetParam().canExchange;
        disk.replacesOpenNames = GetParam().replacesOpenNames;
        disk.AddFolder(kJournals, 0700);
        disk.AddFolder(kGames, 0755);
        const Bytes ram = SeededBytes(131072, 82);
        before = GetParam().make(ram);
        newer = GetParam().make(NewerRam(ram));
        disk.AddFile(kState, before);
        const auto loaded = save::LoadStateFile(kState, On(disk));
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        basis = save::Basis{kState, FieldBytesOf(loaded)};
        model.texts = TextsOf(loaded);
        model.texts[0] = "99";  // the user changes the rockets on the left, nothing else
        MemoryFileLayer other;
        other.AddFile("/newer", newer);
        newerTexts = TextsOf(save::LoadStateFile("/newer", On(other, "")));
    }

    MemoryFileLayer disk;
    Bytes before, newer;
    save::Basis basis;
    EditorModel model;
    std::array<std::string, kFieldCount> newerTexts;
};

// The emulator saves the slot at each call of the editor's save on the state: before the
// re-read, between it and the first write, between writes, around the flush and the checks.
TEST_P(EmulatorTest, ANewerSaveIsNeverPutBackAndCalledSaved) {
    int calls = 0, firstWrite = 0;
    disk.onStateCall = [&](const char* call) {
        ++calls;
        if (firstWrite == 0 && std::string(call) == "WriteAt") firstWrite = calls;
    };
    const MemoryFileLayer::World start = disk.world();
    const Expected<FileStatus> loaded = disk.Identify(kState);  // the emulator holds it open
    ASSERT_TRUE(loaded);
    const FileId loadedFile = loaded->id;
    ASSERT_EQ(save::SaveStateFile(kState, model, basis, On(disk)).outcome(), Outcome::Saved);
    ASSERT_GT(calls, 3);
    const Expected<FileStatus> saved = disk.Identify(kState);
    ASSERT_TRUE(saved);
    const bool rewritten = saved->id != loadedFile;  // a new file took the name
    std::map<Outcome, int> seen;
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("the emulator saves at call " + std::to_string(n));
        MemoryFileLayer run(start);
        run.canExchange = GetParam().canExchange;
        run.replacesOpenNames = GetParam().replacesOpenNames;
        int call = 0;
        bool beforeTheRename = false;  // the name still led to the file the editor loaded
        run.onStateCall = [&](const char*) {
            if (++call != n) return;
            const Expected<FileStatus> old = run.Identify(kState);
            beforeTheRename = old && old->id == loadedFile;
            if (GetParam().heldOpen) {
                run.WriteThrough(loadedFile, newer, GetParam().sameTime);
            } else if (GetParam().byRename) {
                run.ReplaceByRename(kState, newer);
            } else {
                run.WriteInPlace(kState, newer);
                if (GetParam().sameTime && old) run.SetModified(kState, old->modified);
            }
        };
        const auto result = save::SaveStateFile(kState, model, basis, On(run));
        ++seen[result.outcome()];
        run.onStateCall = nullptr;
        const auto now = save::LoadStateFile(kState, On(run));
        ASSERT_EQ(now.outcome(), Outcome::Loaded);
        const auto texts = TextsOf(now);
        // No value the user left alone goes back to the older save's; but for a write into
        // the old file of a rewrite after the new one took its name, which is lost with it,
        // and which the save says it lost.
        for (std::size_t i = 1; i < kFieldCount && result.outcome() != Outcome::OverwroteChange;
             ++i) {
            EXPECT_EQ(texts[i], newerTexts[i]) << "value " << i << " put back";
        }
        if (n < firstWrite) {
            // Seen before the first write: nothing of the save is written at all.
            EXPECT_EQ(run.Contents(kState), newer);
            EXPECT_TRUE(result.outcome() == Outcome::Changed ||
                        result.outcome() == Outcome::WrittenMeanwhile)
                << static_cast<int>(result.outcome());
        }
        if (rewritten && beforeTheRename) {
            // A rewrite checks the old file right before its new file takes the name: a save
            // the emulator made until then is never lost, even where names cannot be
            // exchanged (and a save in the same second is told by its bytes).
            EXPECT_EQ(run.Contents(kState), newer) << "the emulator's save, lost";
        }
        if (result.outcome() == Outcome::Saved) {
            EXPECT_EQ(run.Contents(kState), newer) << "Saved, over a newer save";
        } else {
            // Asked before writing (Changed), refused (WrittenMeanwhile), or uncertain.
            const std::set<Outcome> told{Outcome::Changed, Outcome::WrittenAlongside,
                                         Outcome::WrittenMeanwhile, Outcome::Unlinked,
                                         Outcome::OverwroteChange};
            EXPECT_TRUE(told.count(result.outcome())) << static_cast<int>(result.outcome());
        }
    }
    for (const auto& [outcome, count] : seen)
        std::printf("%s: %d saves ended %d\n", GetParam().name, count, static_cast<int>(outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, EmulatorTest,
    ::testing::Values(
        EmulatorCase{"ZsnesInPlace", Zsnes, false, true},
        EmulatorCase{"ZsnesByRename", Zsnes, true, true},
        EmulatorCase{"PlainSnapshotInPlace",
                     [](const Bytes& ram) { return MakeSnapshot(ram, {false}); }, false, true},
        EmulatorCase{"CompressedInPlace", [](const Bytes& ram) { return MakeSnapshot(ram); }, false,
                     true},
        EmulatorCase{"CompressedInPlaceWithoutExchange",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, false, false},
        EmulatorCase{"CompressedByRenameWithoutExchange",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, true, false},
        EmulatorCase{"ZsnesInPlaceInTheSameSecond", Zsnes, false, true, false, true},
        EmulatorCase{"CompressedHeldOpenInTheSameSecondWithoutExchange",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, false, false, true, true},
        EmulatorCase{"CompressedInPlaceWhereTheNameStaysHeld",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, false, false, false, false,
                     false},
        EmulatorCase{"CompressedByRenameWhereTheNameStaysHeld",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, true, false, false, false,
                     false},
        EmulatorCase{"CompressedHeldOpenInTheSameSecondWhereTheNameStaysHeld",
                     [](const Bytes& ram) { return MakeSnapshot(ram); }, false, false, true, true,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// A save cut short, then the clock and the file's times as a real machine may have them.
enum class Since {
    Nothing,
    NewerValues,  // the emulator saved the slot again, in place, with other values
    SameValues,   // the same, with the values the cut save left and other bytes of its own
};

struct ClockCase {
    const char* name;
    std::int64_t clockAfter;  // how far the clock moves between the crash and the next open
    std::int64_t fileTime;    // the state's time of last write then, from the crash (0: as left)
    Since since;
    Recovery expected;
};

class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, AJournalIsJudgedByTheFileNotByTheClock) {
    const ClockCase& c = GetParam();
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    const Bytes ram = SeededBytes(131072, 83);
    const Bytes before = Zsnes(ram);
    disk.AddFile(kState, before);
    disk.SetModified(kState, disk.Now() + 400 * 24 * kHour);  // copied from a clock ahead
    EditorModel model = SomeValues();
    model.SetChecked(Check::Tanks, true);
    // Cut after the third of its writes reached the disk, the journal's flush an hour late.
    MemoryFileLayer after(CutAfterWrites(disk, kState, model, 3));
    after.SetClock(disk.Now() + c.clockAfter);
    Bytes newer = Zsnes(NewerRam(ram));
    if (c.since == Since::SameValues) {
        newer = after.Contents(kState);
        for (std::size_t i = 40000; i < 40102; ++i) newer[i] ^= 0x5A;  // far from every range
    }
    if (c.since != Since::Nothing) after.WriteInPlace(kState, newer);
    if (c.fileTime != 0) after.SetModified(kState, disk.Now() + c.fileTime);

    const auto opened = save::LoadStateFile(kState, On(after));
    EXPECT_EQ(opened.outcome(), Outcome::Loaded);
    EXPECT_EQ(opened.recovery, c.expected);
    EXPECT_EQ(after.Contents(kState), c.since == Since::Nothing ? before : newer);
    EXPECT_TRUE(after.NamesIn(kJournals).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockTest,
    ::testing::Values(
        ClockCase{"FileTimeInTheFuture", 0, 0, Since::Nothing, Recovery::Undone},
        ClockCase{"OpenedADayLater", 24 * kHour, 0, Since::Nothing, Recovery::Undone},
        ClockCase{"ClockSetBack", -48 * kHour, 0, Since::Nothing, Recovery::Undone},
        // The journal's flush took an hour (a slow card): the save's writes came after it.
        ClockCase{"FileTimeAnHourAfterTheJournal", kHour, kHour, Since::Nothing, Recovery::Undone},
        ClockCase{"EmulatorSavedAtOnce", 0, 1, Since::NewerValues, Recovery::Stale},
        ClockCase{"EmulatorSavedWithTheSameTime", 0, 0, Since::NewerValues, Recovery::Stale},
        ClockCase{"EmulatorSavedWithAClockBehind", 0, -kHour, Since::NewerValues, Recovery::Stale},
        ClockCase{"EmulatorSavedTheSameValuesAtOnce", 0, 1, Since::SameValues, Recovery::Stale},
        ClockCase{"EmulatorSavedTheSameValuesWithAClockBehind", 0, -kHour, Since::SameValues,
                  Recovery::Stale}),
    [](const auto& info) { return std::string(info.param.name); });

// A save cut short through one name; the next open comes through another.
struct NameCase {
    const char* name;
    std::function<void(MemoryFileLayer&)> rename;  // what happened to the names since
    const char* openedAs;
    bool otherName;  // the undo says which name the save was made through
};

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, AJournalIsFoundByTheFile) {
    const NameCase& c = GetParam();
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    const Bytes before = Zsnes(SeededBytes(131072, 84));
    disk.AddFile(kState, before);
    disk.AddFolder("/media/card/games", 0755);
    MemoryFileLayer after(CutAfterWrites(disk, kState, SomeValues(), 3));  // three writes in
    ASSERT_NE(after.Contents(kState), before);
    c.rename(after);

    save::RemoveOrphanJournals(On(after));  // the program starts
    const auto opened = save::LoadStateFile(c.openedAs, On(after));
    EXPECT_EQ(opened.recovery, Recovery::Undone);
    EXPECT_EQ(after.Contents(c.openedAs), before);
    EXPECT_EQ(opened.recoveredAs, c.otherName ? kState : "");
    EXPECT_TRUE(after.NamesIn(kJournals).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(
        NameCase{"HardLink",
                 [](MemoryFileLayer& d) { d.AddHardLink(kState, "/home/player/games/copy"); },
                 "/home/player/games/copy", true},
        NameCase{"Renamed",
                 [](MemoryFileLayer& d) { d.MoveName(kState, "/home/player/games/slot2"); },
                 "/home/player/games/slot2", true},
        NameCase{"RenamedAndTheNameTakenAgain",
                 [](MemoryFileLayer& d) {
                     d.MoveName(kState, "/home/player/games/slot2");
                     d.AddFile(kState, SeededState(kStateSize, 85));
                 },
                 "/home/player/games/slot2", true},
        // The same folder under another path, as a bind mount shows it.
        NameCase{"BindPath",
                 [](MemoryFileLayer& d) { d.AddHardLink(kState, "/media/card/games/slot1"); },
                 "/media/card/games/slot1", true},
        NameCase{"SymbolicLink",
                 [](MemoryFileLayer& d) { d.AddLink("/home/player/slot-link", kState); },
                 "/home/player/slot-link", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A save cut short, the state renamed, a new state at its name whose save is cut short too:
// the second journal does not take the first's name, and each file gets its own back.
TEST(TwoJournalsTest, ANewFileAtTheNameKeepsTheRenamedOnesJournal) {
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    const Bytes first = Zsnes(SeededBytes(131072, 91)), second = Zsnes(SeededBytes(131072, 92));
    disk.AddFile(kState, first);
    MemoryFileLayer cut(CutAfterWrites(disk, kState, SomeValues(), 1));
    const std::string moved = std::string(kGames) + "/slot2";
    cut.MoveName(kState, moved);
    cut.AddFile(kState, second);
    MemoryFileLayer twice(CutAfterWrites(cut, kState, SomeValues(), 1));
    EXPECT_EQ(twice.NamesIn(kJournals).size(), 2u) << "two journals, one for each file";
    EXPECT_NE(twice.Contents(kState), second);
    EXPECT_NE(twice.Contents(moved), first);

    const auto now = save::LoadStateFile(kState, On(twice));
    EXPECT_EQ(now.recovery, Recovery::Undone);
    EXPECT_EQ(twice.Contents(kState), second);
    const auto before = save::LoadStateFile(moved, On(twice));
    EXPECT_EQ(before.recovery, Recovery::Undone);
    EXPECT_EQ(before.recoveredAs, kState);
    EXPECT_EQ(twice.Contents(moved), first);
    EXPECT_TRUE(twice.NamesIn(kJournals).empty());
}

// A file far larger than any journal at a journal's name does not block its state.
TEST(TwoJournalsTest, AnOversizedFileAtAJournalsNameBlocksNothing) {
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    disk.AddFile(kState, Zsnes(SeededBytes(131072, 93)));
    disk.AddFile(Journal(disk, kJournals).PathFor(kState), Bytes((16u << 20) + 1, 0), 0600);
    EXPECT_EQ(save::LoadStateFile(kState, On(disk)).outcome(), Outcome::Loaded);
    MemoryFileLayer cut(CutAfterWrites(disk, kState, SomeValues(), 1));
    EXPECT_EQ(save::LoadStateFile(kState, On(cut)).recovery, Recovery::Undone);
}

// Journal folders and journals that are not the program's own, as another user (or a
// mistake) may leave them.
struct HostileCase {
    const char* name;
    std::function<void(MemoryFileLayer&, const Bytes& state)> setUp;
    bool refused;       // every load and save refuses, naming the folder
    Recovery recovery;  // else: what the load says of what it found
    bool plantedStays;  // the planted journal is still there afterwards
};

constexpr char kPlanted[] = "/home/player/.local/state/kelvane-sse/journal-0000000000000bad";

// A whole journal for the state that writes "HACKED" at `offset`.
void Plant(MemoryFileLayer& disk, std::uint64_t offset, const std::string& journal = kPlanted) {
    const std::string word = "HACKED";
    const Bytes now = disk.Contents(kState);
    JournalRange range{offset, Bytes(word.begin(), word.end()),
                       Bytes(now.begin() + static_cast<std::ptrdiff_t>(offset),
                             now.begin() + static_cast<std::ptrdiff_t>(offset) + 6)};
    disk.AddFile(journal, EncodeJournal(JournalFor(kState, {range}, disk)), 0600);
}

class HostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTest, NothingOfAnybodyElsesIsWrittenOrRemoved) {
    const HostileCase& c = GetParam();
    MemoryFileLayer disk;
    disk.AddFolder(kGames, 0755);
    disk.AddFolder("/shared/theirs", 0700, MemoryFileLayer::kOther);
    disk.AddFile("/shared/theirs/journal-0123456789abcdef", {1, 2, 3});
    const Bytes state = Zsnes(SeededBytes(131072, 86));
    disk.AddFile(kState, state);
    c.setUp(disk, state);
    const Bytes planted = disk.Contents(kPlanted);

    save::RemoveOrphanJournals(On(disk));
    const auto loaded = save::LoadStateFile(kState, On(disk));
    EditorModel model;
    model.texts = {"301", "6", "11", "21", "1", "8", "13", "35", "57", "8"};
    // The values the file holds, as they are (read with no journal folder at all).
    const save::Basis basis{kState, FieldBytesOf(save::LoadStateFile(kState, On(disk, "")))};
    const auto saved = save::SaveStateFile(kState, model, basis, On(disk));
    if (c.refused) {
        EXPECT_EQ(loaded.outcome(), Outcome::JournalFolderUnsafe);
        EXPECT_EQ(saved.outcome(), Outcome::JournalFolderUnsafe);
        EXPECT_EQ(saved.As<save::FolderFailure>().folder, kJournals);
        EXPECT_EQ(disk.Contents(kState), state) << "nothing of the state written";
    } else {
        EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
        EXPECT_EQ(loaded.recovery, c.recovery);
        EXPECT_EQ(saved.outcome(), Outcome::Saved);
        const auto changed = ChangedOffsets(state, disk.Contents(kState));
        for (std::uint64_t offset : changed)
            EXPECT_TRUE(offset >= 5593 && offset <= 5619)
                << "written outside the values: " << offset;
    }
    EXPECT_EQ(disk.Contents("/shared/theirs/journal-0123456789abcdef"), (Bytes{1, 2, 3}));
    EXPECT_EQ(disk.Exists(kPlanted), c.plantedStays);
    if (c.plantedStays) {
        EXPECT_EQ(disk.Contents(kPlanted), planted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, HostileTest,
    ::testing::Values(HostileCase{"AnotherOwner",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0700, MemoryFileLayer::kOther);
                                      Plant(d, 5593);
                                  },
                                  true, Recovery::None, true},
                      HostileCase{"OpenToAll",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0777);
                                      Plant(d, 5593);
                                  },
                                  true, Recovery::None, true},
                      HostileCase{"LinkedFolder",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder("/home/player/.local/state", 0700);
                                      d.AddLink(kJournals, "/shared/theirs");
                                  },
                                  true, Recovery::None, false},
                      HostileCase{"LinkAtTheJournalsName",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0700);
                                      d.AddLink(Journal(d, kJournals).PathFor(kState),
                                                "/shared/theirs/journal-0123456789abcdef");
                                  },
                                  false, Recovery::None, false},
                      HostileCase{"FifoAtTheJournalsName",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0700);
                                      d.AddFifo(Journal(d, kJournals).PathFor(kState));
                                  },
                                  false, Recovery::None, false},
                      HostileCase{"IntoTheHeader",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0700);
                                      Plant(d, 0);
                                  },
                                  false, Recovery::Misfit, false},
                      HostileCase{"PastTheWorkRam",
                                  [](MemoryFileLayer& d, const Bytes&) {
                                      d.AddFolder(kJournals, 0700);
                                      Plant(d, kZsnesWorkRam + 131072 - 2);
                                  },
                                  false, Recovery::Misfit, false},
                      HostileCase{
                          "NoJournalOfOurs",
                          [](MemoryFileLayer& d, const Bytes&) {
                              d.AddFolder(kJournals, 0700);
                              d.AddFile(kPlanted, {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}, 0600);
                          },
                          false, Recovery::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal that names a compressed state is never played into its compressed bytes.
TEST(CompressedTest, AJournalForACompressedStateIsRemovedUnplayed) {
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    const Bytes state = MakeSnapshot(SeededBytes(131072, 87));
    disk.AddFile(kState, state);
    Plant(disk, 100);
    const auto loaded = save::LoadStateFile(kState, On(disk));
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.recovery, Recovery::Misfit);
    EXPECT_EQ(disk.Contents(kState), state);
    EXPECT_FALSE(disk.Exists(kPlanted));
}

// A journal of a newer save that can be neither removed nor emptied is not passed over: the
// next open would judge it again and again, and the user is told.
TEST(StaleJournalTest, OneThatCannotBeRemovedIsTold) {
    // The journal folder's files cannot be removed or opened for writing.
    class StuckJournals final : public ForwardingFileLayer {
      public:
        using ForwardingFileLayer::ForwardingFileLayer;
        IoStatus Remove(const std::string& path) override {
            if (path.rfind(kJournals, 0) == 0) return IoStatus::System("Read-only file system");
            return ForwardingFileLayer::Remove(path);
        }
        Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override {
            if (path.rfind(kJournals, 0) == 0)
                return Unexpected(IoStatus::System("Read-only file system"));
            return ForwardingFileLayer::Open(path, mode);
        }
    };
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    const Bytes state = Zsnes(SeededBytes(131072, 89));
    disk.AddFile(kState, state);
    Plant(disk, kZsnesWorkRam + 0x09C6);
    const Bytes newer = Zsnes(NewerRam(SeededBytes(131072, 89)));
    disk.WriteInPlace(kState, newer);  // the emulator saved since: the journal is stale
    StuckJournals files(disk);
    const auto loaded = save::LoadStateFile(kState, On(files));
    EXPECT_EQ(loaded.outcome(), Outcome::RecoveryFailed);
    EXPECT_EQ(FailureOf(loaded).reason, "Read-only file system");
    EXPECT_EQ(disk.Contents(kState), newer);
    EXPECT_TRUE(disk.Exists(kPlanted));
}

// A dry run only reads: a leftover of a rewrite that was killed stays for the next real open.
TEST(LeftoverTest, ADryRunLeavesALeftoverAndTheNextLoadRemovesIt) {
    MemoryFileLayer disk;
    disk.AddFolder(kJournals, 0700);
    disk.AddFile(kState, MakeSnapshot(SeededBytes(131072, 90)));
    const std::string leftover =
        std::string(kGames) + "/.kelvane-sse-rewrite-" + NameTag(disk.Resolve(kState)) + "-killed";
    disk.AddFile(leftover, {1, 2, 3});
    save::Context dry = On(disk);
    dry.dryRun = true;
    EXPECT_EQ(save::LoadStateFile(kState, dry).outcome(), Outcome::Loaded);
    EXPECT_TRUE(disk.Exists(leftover)) << "a dry run removes nothing";
    EXPECT_EQ(save::LoadStateFile(kState, On(disk)).outcome(), Outcome::Loaded);
    EXPECT_FALSE(disk.Exists(leftover));
}

// Without a folder for journals, a save says why instead of naming an empty folder.
TEST(NoFolderTest, ASaveWithoutAJournalFolderSaysWhy) {
    MemoryFileLayer disk;
    const Bytes state = Zsnes(SeededBytes(131072, 88));
    disk.AddFile(kState, state);
    const auto loaded = save::LoadStateFile(kState, On(disk, ""));
    EditorModel model;
    model.texts = {"301", "6", "11", "21", "1", "8", "13", "35", "57", "8"};
    const auto saved =
        save::SaveStateFile(kState, model, {{kState, FieldBytesOf(loaded)}}, On(disk, ""));
    EXPECT_EQ(saved.outcome(), Outcome::JournalFailed);
    EXPECT_EQ(saved.As<save::FolderFailure>().failure.problem, IoProblem::Unnamed);
    EXPECT_EQ(disk.Contents(kState), state);
}

}  // namespace
}  // namespace kelvane
