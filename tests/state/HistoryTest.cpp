// The way back after a save: each save that writes is kept, an undo takes the newest one back
// (then the one before), and never while the file holds anything but what that save left.
// On the in-memory disk, for every way of writing a state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MemoryFileLayer.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Journal.h"
#include "save/Save.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

constexpr char kJournals[] = "/home/player/.local/state/kelvane-sse";
constexpr char kState[] = "/home/player/games/slot";

struct Way {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    bool inPlace;
};

const Way kWays[] = {
    {"ZsnesInPlace", [](const Bytes& ram) { return ZsnesStateAround(ram, 80); }, true},
    {"RetroArchInPlace",
     [](const Bytes& ram) {
         return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 0});
     },
     true},
    {"CompressedSnapshotWrittenAnew", [](const Bytes& ram) { return MakeSnapshot(ram); }, false},
};

EditorModel Model(const std::string& rockets, const std::string& minutes, bool energy) {
    EditorModel model;
    model.texts = {rockets, "6", "11", "21", "1", "8", "13", minutes, "57", "8"};
    model.SetChecked(Check::Energy, energy);
    return model;
}

class HistoryTest : public ::testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        disk.AddFolder("/home/player", 0700);
        disk.AddFolder("/home/player/games", 0700);
        original = GetParam().make(SeededBytes(131072, 81));
        disk.AddFile(kState, original);
    }
    save::Context context() {
        save::Context context{disk, ".", false, kJournals};
        context.program = "kelvane-sse-cli";
        context.keepHistory = true;
        return context;
    }
    // Loads the file and saves the model over what it holds.
    void Save(const EditorModel& model) {
        const auto loaded = save::LoadStateFile(kState, context());
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        const auto saved = save::SaveStateFile(
            kState, model, save::Basis{kState, FieldBytesOf(loaded)}, context());
        ASSERT_EQ(saved.outcome(), Outcome::Saved);
        ASSERT_FALSE(saved.historyFailure) << saved.historyFailure->reason;
    }
    std::vector<HistoryEntry> Kept() {
        const auto saves = save::SavesOf(kState, context());
        EXPECT_TRUE(saves);
        return saves ? *saves : std::vector<HistoryEntry>{};
    }

    MemoryFileLayer disk;
    Bytes original;
};

// Two saves, then three undos: the first takes back the second save, the second the first,
// byte for byte; the third has nothing left to undo and writes nothing.
TEST_P(HistoryTest, UndoTakesBackTheSavesNewestFirst) {
    Save(Model("301", "35", true));
    const Bytes first = disk.Contents(kState);
    Save(Model("42", "12", false));
    const Bytes second = disk.Contents(kState);
    ASSERT_NE(first, second);
    std::vector<HistoryEntry> kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind,
              GetParam().inPlace ? HistoryEntry::Kind::InPlace : HistoryEntry::Kind::WrittenAnew);
    EXPECT_EQ(kept[0].program, "kelvane-sse-cli");
    EXPECT_EQ(FieldValues(kept[0].after)[0], 42u);
    EXPECT_EQ(FieldValues(kept[0].before)[0], 301u);

    const auto undone = save::UndoLastSave(kState, context());
    ASSERT_EQ(undone.outcome(), Outcome::Saved);
    EXPECT_EQ(undone.undid, kept[0].saved);
    EXPECT_EQ(undone.undidProgram, "kelvane-sse-cli");
    EXPECT_EQ(disk.Contents(kState), first);
    ASSERT_EQ(save::UndoLastSave(kState, context()).outcome(), Outcome::Saved);
    EXPECT_EQ(disk.Contents(kState), original) << "back to the file before any save";

    const auto nothing = save::UndoLastSave(kState, context());
    EXPECT_EQ(nothing.outcome(), Outcome::NothingToUndo);
    EXPECT_EQ(disk.Contents(kState), original);
    // The undos are kept too, each naming the save it took back.
    kept = Kept();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].undoes, kept[3].saved);
    EXPECT_EQ(kept[1].undoes, kept[2].saved);
    EXPECT_EQ(History::NextToUndo(kept), std::nullopt);
    for (const std::string& name : disk.NamesIn(kJournals))
        EXPECT_NE(name.rfind("journal-", 0), 0u) << "left behind: " << name;
}

// Names no save of this program gives, planted in the history folder with the file's own tag
// (a time past what 64 bits hold, a sign), and a clock set before 1970: every save is kept and
// named, the planted names are neither read nor counted nor removed, and the undos take the
// saves back newest first.
TEST_P(HistoryTest, PlantedNamesAndAClockBefore1970LeaveTheWayBackWhole) {
    const std::string folder = std::string(kJournals) + "/history";
    disk.AddFolder(kJournals, 0700);
    disk.AddFolder(folder, 0700);
    const std::string tag = NameTag(disk.Resolve(kState));
    const std::vector<std::string> planted{tag + "-99999999999999999999",
                                           tag + "--0000000000000000001",
                                           tag + "-+0000000000000000001"};
    for (const std::string& name : planted) disk.AddFile(folder + "/" + name, {1, 2, 3}, 0600);
    disk.SetClock(-86'400'000'000'000);  // a day before 1970
    Save(Model("301", "35", true));
    const Bytes first = disk.Contents(kState);
    Save(Model("42", "12", false));
    std::vector<HistoryEntry> kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_GE(kept[1].saved, 0) << "named without a sign";
    EXPECT_GT(kept[0].saved, kept[1].saved);
    ASSERT_EQ(save::UndoLastSave(kState, context()).outcome(), Outcome::Saved);
    EXPECT_EQ(disk.Contents(kState), first);
    ASSERT_EQ(save::UndoLastSave(kState, context()).outcome(), Outcome::Saved);
    EXPECT_EQ(disk.Contents(kState), original);
    for (const std::string& name : planted)
        EXPECT_TRUE(disk.Exists(folder + "/" + name)) << name << " is not this program's";
}

// After the save, another program writes the file: the undo would lose that, and is refused
// with nothing written; the save stays kept.
TEST_P(HistoryTest, AnUndoNeverGoesOverAFileWrittenSince) {
    struct Since {
        const char* name;
        std::function<Bytes(const Bytes& saved)> write;
        bool damagesACompressedState = false;  // which is then no state at all
    };
    const Since cases[] = {
        {"the emulator saved the slot again",
         [&](const Bytes&) { return GetParam().make(SeededBytes(131072, 82)); }},
        {"one byte of the work RAM",
         [&](const Bytes& saved) {
             if (!GetParam().inPlace) {  // an emulator writes a compressed state anew
                 Bytes ram = SeededBytes(131072, 81);
                 ram[100] ^= 1;
                 return GetParam().make(ram);
             }
             // Far from the ten values, in the work RAM, found by its first bytes.
             const Bytes ram = SeededBytes(131072, 81);
             const auto at = std::search(saved.begin(), saved.end(), ram.begin(), ram.begin() + 64);
             Bytes changed = saved;
             changed[static_cast<std::size_t>(at - saved.begin()) + 60000] ^= 1;
             return changed;
         }},
        {"one byte the save wrote",
         [&](const Bytes& saved) {
             Bytes changed = saved;
             // The save's first changed byte, found by comparing with the file before it.
             for (std::size_t i = 0; i < changed.size(); ++i) {
                 if (i < original.size() && changed[i] != original[i]) {
                     changed[i] ^= 0x40;
                     break;
                 }
             }
             return changed;
         },
         true},
        {"a byte more at its end",
         [&](const Bytes& saved) {
             Bytes longer = saved;
             longer.push_back(0);
             return longer;
         },
         true},
    };
    Save(Model("301", "35", true));
    const Bytes saved = disk.Contents(kState);
    for (const Since& since : cases) {
        SCOPED_TRACE(since.name);
        const Bytes written = since.write(saved);
        ASSERT_NE(written, saved);
        disk.AddFile(kState, written);
        const auto refused = save::UndoLastSave(kState, context());
        EXPECT_EQ(refused.outcome(), since.damagesACompressedState && !GetParam().inPlace
                                         ? Outcome::BadSnapshot
                                         : Outcome::SavedSince);
        EXPECT_EQ(disk.Contents(kState), written) << "nothing written";
        EXPECT_EQ(Kept().size(), 1u);
    }
    disk.AddFile(kState, saved);  // as the save left it: the undo goes through
    EXPECT_EQ(save::UndoLastSave(kState, context()).outcome(), Outcome::Saved);
    EXPECT_EQ(disk.Contents(kState), original);
}

// Where the way back cannot be kept (here a file stands at the history folder's name), the
// save is made all the same and says why it has no way back.
TEST_P(HistoryTest, ASaveWhoseWayBackCannotBeKeptIsMadeAndSaysSo) {
    disk.AddFolder(kJournals, 0700);
    disk.AddFile(std::string(kJournals) + "/history", Bytes{1, 2, 3});
    const auto loaded = save::LoadStateFile(kState, context());
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    const auto saved = save::SaveStateFile(kState, Model("301", "35", true),
                                           save::Basis{kState, FieldBytesOf(loaded)}, context());
    EXPECT_EQ(saved.outcome(), Outcome::Saved);
    ASSERT_TRUE(saved.historyFailure);
    EXPECT_NE(disk.Contents(kState), original);
    // An undo finds nothing it may trust there, names the folder, and writes nothing.
    const auto undo = save::UndoLastSave(kState, context());
    EXPECT_EQ(undo.outcome(), Outcome::JournalFolderUnsafe);
    EXPECT_EQ(undo.As<save::FolderFailure>().folder, JoinPath(kJournals, "history"));
    EXPECT_NE(disk.Contents(kState), original);
}

INSTANTIATE_TEST_SUITE_P(Ways, HistoryTest, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The history keeps the last saves of each file and a bounded size in all, the oldest going
// first; the entry just kept stays whatever its size.
TEST(HistoryLimits, TheOldestGoFirst) {
    struct Case {
        const char* name;
        int files;  // each saved `saves` times, one after another
        int saves;
        std::size_t previous;   // the bytes of each entry's previous file
        std::vector<int> kept;  // how many entries of each file are left
    };
    const std::size_t MiB = 1 << 20;
    const Case cases[] = {
        {"ten of a file", 1, 10, 1000, {10}},
        {"eleven of a file", 1, 11, 1000, {10}},
        {"twelve each of two files", 2, 12, 1000, {10, 10}},
        {"the size in all", 2, 4, 8 * MiB, {2, 4}},
        {"one larger than all", 1, 2, 60 * MiB, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileLayer disk;
        disk.AddFolder("/home/player", 0700);
        const History history(disk, kJournals);
        std::int64_t time = 1;
        for (int file = 0; file < c.files; ++file) {
            for (int save = 0; save < c.saves; ++save) {
                HistoryEntry entry;
                entry.kind = HistoryEntry::Kind::WrittenAnew;
                entry.saved = time++;
                entry.path = "/games/slot" + std::to_string(file);
                entry.previous = Bytes(c.previous, static_cast<std::uint8_t>(save));
                const IoStatus added = history.Add(entry);
                if (c.previous > kHistoryInAll) {
                    EXPECT_EQ(added.problem, IoProblem::TooLarge);  // never kept, and said so
                } else {
                    ASSERT_TRUE(added.ok()) << added.reason;
                }
            }
        }
        std::uint64_t total = 0;
        for (int file = 0; file < c.files; ++file) {
            const auto kept = history.Of("/games/slot" + std::to_string(file));
            ASSERT_TRUE(kept);
            ASSERT_EQ(static_cast<int>(kept->size()), c.kept[file]);
            // The newest, in order.
            for (std::size_t i = 0; i < kept->size(); ++i)
                EXPECT_EQ((*kept)[i].saved, (file + 1) * c.saves - static_cast<std::int64_t>(i));
            for (const HistoryEntry& entry : *kept) total += entry.previous.size();
        }
        EXPECT_LE(total, kHistoryInAll);
    }
}

// The entry of a save (or, with `undoes`, an undo) of "/games/slot" written anew.
HistoryEntry ARewriteOfSlot(std::int64_t saved, std::size_t previous, std::int64_t undoes = 0) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::WrittenAnew;
    entry.saved = saved;
    entry.undoes = undoes;
    entry.path = "/games/slot";
    entry.previous = Bytes(previous, 7);
    return entry;
}

// What others put at names of entries, newer than any save: a FIFO, a folder, a link to an
// entry, an empty file, a file larger than any entry (another file's). None counts toward
// the ten saves of the file or the size in all, and none is removed.
TEST(HistoryLimits, OnlyWhatCanBeAnEntryCountsOrIsRemoved) {
    MemoryFileLayer disk;
    disk.AddFolder("/home/player", 0700);
    const History history(disk, kJournals);
    const auto add = [&](std::int64_t saved, std::size_t previous) {
        ASSERT_TRUE(history.Add(ARewriteOfSlot(saved, previous)).ok());
    };
    add(1, 1000);  // makes the folders
    const std::string folder = history.folder();
    const std::string tag = NameTag("/games/slot");
    const auto at = [&](std::int64_t time) {
        const std::string digits = std::to_string(time);
        return folder + "/" + tag + "-" + std::string(20 - digits.size(), '0') + digits;
    };
    disk.AddFifo(at(900));
    disk.AddFolder(at(901), 0700);
    disk.AddLink(at(902), at(1));
    disk.AddFile(at(903), {}, 0600);
    const std::string large = folder + "/0123456789abcdef-00000000000000000904";
    disk.AddFile(large, Bytes(kHistoryInAll + (2u << 20), 1), 0600);
    for (std::int64_t time = 2; time <= 10; ++time) add(time, 1000);
    const auto kept = history.Of("/games/slot");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 10u) << "ten saves kept beside what is not an entry";
    for (const std::string& other : {at(900), at(901), at(902), at(903), large})
        EXPECT_TRUE(disk.Exists(other)) << other << " is not the program's to remove";
    const std::int64_t secondOldest = (*kept)[kept->size() - 2].saved;
    add(11, 1000);
    const auto after = history.Of("/games/slot");
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 10u);
    EXPECT_EQ(after->back().saved, secondOldest) << "the oldest save went, and only it";
}

// Undos are kept beside the saves: ten saves and five undos of a file all stay, and the
// eleventh save lets only the oldest save go, never an undo.
TEST(HistoryLimits, UndosPushNoSaveOut) {
    MemoryFileLayer disk;
    disk.AddFolder("/home/player", 0700);
    const History history(disk, kJournals);
    const auto add = [&](std::int64_t saved, std::int64_t undoes) {
        ASSERT_TRUE(history.Add(ARewriteOfSlot(saved, 100, undoes)).ok());
    };
    for (std::int64_t time = 1; time <= 10; ++time) add(time, 0);
    for (std::int64_t time = 11; time <= 15; ++time) add(time, 21 - time);  // undo 10, 9, ...
    add(16, 0);
    const auto kept = history.Of("/games/slot");
    ASSERT_TRUE(kept);
    std::vector<std::int64_t> saves, undos;
    for (const HistoryEntry& entry : *kept) (entry.undoes ? undos : saves).push_back(entry.saved);
    EXPECT_EQ(saves.size(), 10u);
    EXPECT_EQ(saves.back(), 2) << "the oldest save went";
    EXPECT_EQ(undos.size(), 5u) << "every undo stayed";
}

// A clock set back makes the entry just kept the oldest of all: it stays, and the oldest of
// the others go until all of them fit.
TEST(HistoryLimits, TheEntryJustKeptStaysThoughTheClockWentBack) {
    MemoryFileLayer disk;
    disk.AddFolder("/home/player", 0700);
    const History history(disk, kJournals);
    const auto add = [&](const std::string& path, std::int64_t saved) {
        HistoryEntry entry;
        entry.kind = HistoryEntry::Kind::WrittenAnew;
        entry.saved = saved;
        entry.path = path;
        entry.previous = Bytes(8u << 20, static_cast<std::uint8_t>(saved));
        ASSERT_TRUE(history.Add(entry).ok());
    };
    for (std::int64_t time = 1000; time < 1006; ++time) add("/games/slot0", time);  // 48 MiB
    add("/games/slot1", 5);
    const auto kept = history.Of("/games/slot1");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front().saved, 5);
    const auto others = history.Of("/games/slot0");
    ASSERT_TRUE(others);
    ASSERT_EQ(others->size(), 5u) << "the oldest of the others went";
    EXPECT_EQ(others->back().saved, 1001);
}

// An entry is a file's only if it says so: one at a name of this file's that holds another
// file's entry (put there by hand, or by a name's hash that two paths share) is not listed.
TEST(HistoryEntries, AnEntryOfAnotherFileAtAFilesNameIsNotItsOwn) {
    MemoryFileLayer disk;
    disk.AddFolder("/home/player", 0700);
    const History history(disk, kJournals);
    for (const std::string path : {"/games/a", "/games/b"}) {
        HistoryEntry entry;
        entry.kind = HistoryEntry::Kind::WrittenAnew;
        entry.saved = path == "/games/a" ? 1 : 2;
        entry.path = path;
        entry.previous = Bytes(100, 1);
        ASSERT_TRUE(history.Add(entry).ok());
    }
    const std::string folder = std::string(kJournals) + "/history";
    const auto names = disk.NamesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    const auto ofA = history.Of("/games/a");
    ASSERT_TRUE(ofA);
    ASSERT_EQ(ofA->size(), 1u);
    // The entry of a, at b's name.
    for (const std::string& name : names) {
        const Bytes bytes = disk.Contents(folder + "/" + name);
        if (DecodeHistory(bytes)->path == "/games/b")
            disk.AddFile(folder + "/" + name, EncodeHistory(ofA->front()), 0600);
    }
    const auto ofB = history.Of("/games/b");
    ASSERT_TRUE(ofB);
    EXPECT_TRUE(ofB->empty());
}

// The entry of a save written anew made from `entry`: its patch gone, the file before it kept.
HistoryEntry WrittenAnew(HistoryEntry entry) {
    entry.kind = HistoryEntry::Kind::WrittenAnew;
    entry.patch = {};
    entry.previous = {9, 8, 7};
    entry.writtenSize = 12;
    entry.writtenHash = 34;
    return entry;
}

// An entry that is torn or damaged, or another file's, is never taken for one.
TEST(HistoryEntries, OnlyWholeEntriesOfTheFileAreRead) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::InPlace;
    entry.saved = 7;
    entry.undoes = 3;
    entry.program = "kelvane-sse";
    entry.path = "/games/slot";
    entry.before[0] = 1;
    entry.after[0] = 2;
    entry.patch.path = "/games/slot";
    entry.patch.size = 300000;
    entry.patch.fingerprinted = {{0, 4096}};
    entry.patch.fingerprint = 99;
    entry.patch.ranges = {{5593, {1, 0}, {2, 0}}};
    const Bytes bytes = EncodeHistory(entry);
    EXPECT_EQ(DecodeHistory(bytes), entry);
    const HistoryEntry anew = WrittenAnew(entry);
    EXPECT_EQ(DecodeHistory(EncodeHistory(anew)), anew);
    for (std::size_t cut : {std::size_t(0), std::size_t(8), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_EQ(DecodeHistory(Bytes(bytes.begin(), bytes.begin() + cut)), std::nullopt) << cut;
    }
    for (std::size_t at : {std::size_t(9), std::size_t(30), bytes.size() - 20}) {
        Bytes damaged = bytes;
        damaged[at] ^= 1;
        EXPECT_EQ(DecodeHistory(damaged), std::nullopt) << at;
    }
}

// An entry cut short anywhere and sealed again as if it ended there, of either kind, is no
// entry: every length is read against what is left.
TEST(HistoryEntries, AnEntryCutShortIsNoneHoweverSealed) {
    HistoryEntry patched;
    patched.kind = HistoryEntry::Kind::InPlace;
    patched.saved = 7;
    patched.program = "kelvane-sse";
    patched.path = patched.patch.path = "/games/slot";
    patched.patch.size = 300000;
    patched.patch.fingerprinted = {{0, 4096}};
    patched.patch.ranges = {{5593, {1, 0}, {2, 0}}};
    const HistoryEntry anew = WrittenAnew(patched);
    const auto sealed = [](Bytes bytes) {
        const std::uint64_t hash = XXH3_64bits(bytes.data(), bytes.size());
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
        return bytes;
    };
    for (const HistoryEntry& entry : {patched, anew}) {
        const Bytes bytes = EncodeHistory(entry);
        ASSERT_EQ(DecodeHistory(sealed(Bytes(bytes.begin(), bytes.end() - 8))), entry)
            << "the test's seal is the history's";
        for (std::size_t cut = 0; cut + 8 < bytes.size(); ++cut) {
            EXPECT_EQ(DecodeHistory(sealed(Bytes(bytes.begin(), bytes.begin() + cut))),
                      std::nullopt)
                << static_cast<int>(entry.kind) << ", cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace kelvane
