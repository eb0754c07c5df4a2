// The machine loses power in the middle of a save, or in the middle of the undo of one: at
// every point, the disk may hold any of the changes not yet flushed or synced, or not. The
// next open of the state must then find it whole, as it was before the save or as the save
// left it, never a mix, and say so truly. Run on the in-memory disk, which logs every change
// and builds each such disk from the log.
#include <gtest/gtest.h>

#include <functional>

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

constexpr char kHome[] = "/home/player";
constexpr char kJournals[] = "/home/player/.local/state/kelvane-sse";
constexpr char kState[] = "/home/player/games/slot";

struct PowerCase {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    bool journalFolderThere;  // else the save is the first, and makes it
    bool inPlace = true;      // patched under a journal, not written anew
    // Whether a new file may take the name of the open state; where not, a compressed state is
    // written anew into itself, under a journal of the whole file.
    bool replacesOpenNames = true;
};

EditorModel EverythingOn() {
    EditorModel model;
    model.texts = {"301", "6", "11", "21", "1", "8", "13", "35", "57", "8"};
    for (Check check :
         {Check::Guns, Check::Tanks, Check::Misc, Check::Energy, Check::Ceres, Check::Regions})
        model.SetChecked(check, true);
    model.statue = StatueChoice::HaveAccess;
    return model;
}

// Every disk a power cut may leave after the changes in `log` (made on `start`): before each
// change and after the last, keeping all, none, all but one or only one of those not yet
// promised to be on disk.
void ForEveryCrash(const MemoryFileLayer::World& start, const std::vector<MemoryFileLayer::Op>& log,
                   const std::function<void(MemoryFileLayer&, const std::string&)>& check) {
    for (std::size_t at = 0; at <= log.size(); ++at) {
        const std::size_t unpromised = Unpromised(log, at);
        std::vector<std::pair<Kept, std::size_t>> variants{{Kept::All, 0}, {Kept::None, 0}};
        for (std::size_t i = 0; i < unpromised; ++i) {
            variants.push_back({Kept::AllButOne, i});
            variants.push_back({Kept::OnlyOne, i});
        }
        for (const auto& [kept, which] : variants) {
            MemoryFileLayer disk(CrashState(start, log, at, kept, which));
            check(disk, "power cut before change " + std::to_string(at) + " of " +
                            std::to_string(log.size()) + ", kept " +
                            std::to_string(static_cast<int>(kept)) + "/" + std::to_string(which));
        }
    }
}

class PowerLossTest : public ::testing::TestWithParam<PowerCase> {
  protected:
    void SetUp() override {
        disk.replacesOpenNames = GetParam().replacesOpenNames;
        disk.AddFolder(kHome, 0700);
        if (GetParam().journalFolderThere) disk.AddFolder(kJournals, 0700);
        before = GetParam().make(SeededBytes(131072, 61));
        disk.AddFile(kState, before);
        const auto loaded = save::LoadStateFile(kState, context(disk));
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        basis = save::Basis{kState, FieldBytesOf(loaded)};
    }
    save::Context context(FileLayer& files) const {
        return save::Context{files, ".", false, kJournals};
    }
    // What the next open finds on a disk the power cut left: the state whole, as `old` or as
    // `saved`; an undo only of what was not `old`, and no journal left behind.
    void ExpectWhole(MemoryFileLayer& after, const std::string& where, const Bytes& old,
                     const Bytes& saved) {
        SCOPED_TRACE(where);
        save::RemoveOrphanJournals(context(after));  // the program starts
        const auto loaded = save::LoadStateFile(kState, context(after));
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        const Bytes now = after.Contents(kState);
        EXPECT_TRUE(now == old || now == saved) << "a mix of the two";
        EXPECT_TRUE(loaded.recovery == Recovery::None || loaded.recovery == Recovery::Undone)
            << "nobody else wrote the file";
        if (loaded.recovery == Recovery::Undone) {
            EXPECT_EQ(now, old);
        }
        for (const std::string& name : after.NamesIn(kJournals))
            EXPECT_NE(name.rfind("journal-", 0), 0u) << "left behind: " << name;
        for (const std::string& name : after.NamesIn(FolderOf(kState)))
            EXPECT_NE(name.rfind(".kelvane-sse-", 0), 0u) << "left behind: " << name;
        ++opened;
    }

    MemoryFileLayer disk;
    Bytes before;
    save::Basis basis;
    int opened = 0;
};

TEST_P(PowerLossTest, ASaveCutAnywhereLeavesTheStateOldOrNew) {
    const MemoryFileLayer::World start = disk.world();
    disk.ClearLog();
    ASSERT_EQ(save::SaveStateFile(kState, EverythingOn(), basis, context(disk)).outcome(),
              Outcome::Saved);
    const Bytes saved = disk.Contents(kState);
    ASSERT_NE(saved, before);
    ForEveryCrash(start, disk.log(), [&](MemoryFileLayer& after, const std::string& where) {
        ExpectWhole(after, where, before, saved);
    });
    std::printf("%s: %d disks a power cut may leave, each opened whole\n", GetParam().name, opened);
}

// The undo of a save cut short is cut short itself: the open after that undoes it again. Of
// the states with a journal: patched in place, or written anew into themselves (one whose new
// file takes its name does so in one step, with no journal).
class UndoPowerLossTest : public PowerLossTest {};

TEST_P(UndoPowerLossTest, AnUndoCutAnywhereIsUndoneAgain) {
    const MemoryFileLayer::World start = disk.world();
    disk.ClearLog();
    ASSERT_EQ(save::SaveStateFile(kState, EverythingOn(), basis, context(disk)).outcome(),
              Outcome::Saved);
    const Bytes saved = disk.Contents(kState);
    // The save cut after every change reached the disk but the journal's removal: the state
    // is new, its journal there.
    std::size_t removal = 0;
    for (std::size_t i = 0; i < disk.log().size(); ++i) {
        if (disk.log()[i].type == MemoryFileLayer::Op::Remove &&
            disk.log()[i].path.rfind(kJournals, 0) == 0) {
            removal = i;
        }
    }
    ASSERT_GT(removal, 0u);
    MemoryFileLayer cut(CrashState(start, disk.log(), removal, Kept::All));
    ASSERT_EQ(cut.Contents(kState), saved);
    const MemoryFileLayer::World torn = cut.world();
    cut.ClearLog();
    ASSERT_EQ(save::LoadStateFile(kState, context(cut)).recovery, Recovery::Undone);
    ASSERT_EQ(cut.Contents(kState), before);
    ForEveryCrash(torn, cut.log(), [&](MemoryFileLayer& after, const std::string& where) {
        SCOPED_TRACE(where);
        save::RemoveOrphanJournals(context(after));  // the program starts
        const auto loaded = save::LoadStateFile(kState, context(after));
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        EXPECT_EQ(after.Contents(kState), before) << "the undo finished";
        EXPECT_TRUE(loaded.recovery == Recovery::Undone || loaded.recovery == Recovery::None);
        ++opened;
    });
    std::printf("%s: %d disks an undo cut short may leave, each undone\n", GetParam().name, opened);
}

// The undo of a finished save is a save itself: cut anywhere, the next open finds the state as
// that save left it or as it was before it, never a mix; in place or written anew.
class UndoOfASavePowerLossTest : public PowerLossTest {};

TEST_P(UndoOfASavePowerLossTest, AnUndoOfASaveCutAnywhereLeavesTheSaveOrTheUndo) {
    save::Context keeping = context(disk);
    keeping.keepHistory = true;
    ASSERT_EQ(save::SaveStateFile(kState, EverythingOn(), basis, keeping).outcome(),
              Outcome::Saved);
    const Bytes saved = disk.Contents(kState);
    const MemoryFileLayer::World start = disk.world();
    disk.ClearLog();
    ASSERT_EQ(save::UndoLastSave(kState, keeping).outcome(), Outcome::Saved);
    ASSERT_EQ(disk.Contents(kState), before);
    ForEveryCrash(start, disk.log(), [&](MemoryFileLayer& after, const std::string& where) {
        ExpectWhole(after, where, saved, before);
    });
    std::printf("%s: %d disks an undo of a save may leave, each opened whole\n", GetParam().name,
                opened);
}

Bytes Zsnes(const Bytes& ram) { return ZsnesStateAround(ram, 62); }

const PowerCase kInPlace[] = {
    {"Zsnes", Zsnes, true},
    {"ZsnesFirstSave", Zsnes, false},
    {"PlainSnapshot", [](const Bytes& ram) { return MakeSnapshot(ram, {false}); }, true},
    {"Rastate",
     [](const Bytes& ram) {
         return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 0});
     },
     false},
};
Bytes Compressed(const Bytes& ram) { return MakeSnapshot(ram); }
Bytes Rzip(const Bytes& ram) {
    return MakeRetroArchState(MakeSnapshot(ram, {false}), {true, true, 1});
}

const PowerCase kWrittenAnew[] = {
    {"CompressedSnapshot", Compressed, true, false},
};
// Written anew into itself, where the system will not put a new file at an open one's name.
const PowerCase kWrittenIntoItself[] = {
    {"CompressedSnapshotWhereTheNameStaysHeld", Compressed, true, false, false},
    {"FirstSaveOfAnRzipStateWhereTheNameStaysHeld", Rzip, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(InPlace, PowerLossTest, ::testing::ValuesIn(kInPlace),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WrittenAnew, PowerLossTest, ::testing::ValuesIn(kWrittenAnew),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WrittenIntoItself, PowerLossTest, ::testing::ValuesIn(kWrittenIntoItself),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(InPlace, UndoPowerLossTest, ::testing::ValuesIn(kInPlace),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WrittenIntoItself, UndoPowerLossTest,
                         ::testing::ValuesIn(kWrittenIntoItself),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(InPlace, UndoOfASavePowerLossTest, ::testing::ValuesIn(kInPlace),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WrittenAnew, UndoOfASavePowerLossTest, ::testing::ValuesIn(kWrittenAnew),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(WrittenIntoItself, UndoOfASavePowerLossTest,
                         ::testing::ValuesIn(kWrittenIntoItself),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane
