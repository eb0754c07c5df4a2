// A save cut short: the program dies after any write of a save, and the next load or save of
// the file puts it back byte for byte as it was before that save.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "Crash.h"
#include "FaultyFileLayer.h"
#include "Results.h"
#include "StateFixtures.h"
#include "save/Journal.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;
using save::Recovery;

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(path, before);
        const auto loaded = save::LoadStateFile(path, context);
        ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
        basis = save::Basis{path, FieldBytesOf(loaded)};
        model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
        for (Check check :
             {Check::Guns, Check::Tanks, Check::Misc, Check::Energy, Check::Ceres, Check::Regions})
            model.SetChecked(check, true);
        model.statue = StatueChoice::HaveAccess;
    }

    void SaveAndDieAfterWrite(int n) {
        ASSERT_TRUE(fixtures::SaveAndDieAfterWrite(path, model, basis, context.journalFolder, n))
            << "the child did not die";
    }

    int WritesOfTheSave() {
        FaultyFileLayer probe;
        save::Context counted{probe, ".", false, context.journalFolder};
        EXPECT_EQ(save::SaveStateFile(path, model, basis, counted).outcome(), Outcome::Saved);
        WriteFile(path, before);
        return probe.Count(Call::WriteAt);
    }

    TempDir dir;
    std::string path = (dir / "game.zst").string();
    save::Context context{SystemFiles(), ".", false, (dir / "state" / "kelvane-sse").string()};
    Bytes before = SeededState(kStateSize, 51);
    save::Basis basis;
    EditorModel model;
};

TEST_F(JournalTest, ALoadUndoesASaveCutShortAfterAnyWrite) {
    const int writes = WritesOfTheSave();
    ASSERT_GT(writes, 2) << "deaths in the middle of a save, not only at its ends";
    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("died after write " + std::to_string(n));
        SaveAndDieAfterWrite(n);
        ASSERT_NE(ReadFile(path), before) << "the save was cut short with bytes written";
        ASSERT_EQ(Names(context.journalFolder).size(), 1u);

        const auto loaded = save::LoadStateFile(path, context);
        EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
        EXPECT_EQ(loaded.recovery, Recovery::Undone);
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(FieldBytesOf(loaded), basis.fieldBytes) << "the values from before the save";
        EXPECT_TRUE(Names(context.journalFolder).empty()) << "the journal is gone";
    }
    std::printf("journal: %d deaths, one after each write of a save, each undone\n", writes);
}

TEST_F(JournalTest, ASaveUndoesASaveCutShortAndWritesNothingElse) {
    SaveAndDieAfterWrite(7);
    const auto result = save::SaveStateFile(path, model, basis, context);
    EXPECT_EQ(result.outcome(), Outcome::Recovered);
    EXPECT_EQ(result.recovery, Recovery::Undone);
    EXPECT_EQ(ReadFile(path), before);
    // And the save after it goes through.
    EXPECT_EQ(save::SaveStateFile(path, model, basis, context).outcome(), Outcome::Saved);
    EXPECT_TRUE(Names(context.journalFolder).empty());
}

// The emulator wrote the file again after the crash: the journal no longer fits it.
TEST_F(JournalTest, AJournalOfAFileRewrittenSinceIsRemovedAndTheFileLeftAlone) {
    SaveAndDieAfterWrite(5);
    Bytes rewritten = ReadFile(path);
    rewritten[5128] = static_cast<std::uint8_t>(~rewritten[5128] ^ 0x55);  // neither old nor new
    rewritten[5593] = 0x11;
    rewritten[5594] = 0x22;
    WriteFile(path, rewritten);  // in place, the same file

    const auto loaded = save::LoadStateFile(path, context);
    EXPECT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.recovery, Recovery::Stale);
    EXPECT_EQ(ReadFile(path), rewritten);
    EXPECT_TRUE(Names(context.journalFolder).empty());
}

TEST_F(JournalTest, ASaveThatCannotWriteItsJournalWritesNothing) {
    WriteFile(dir / "not-a-folder", {1, 2, 3});
    FaultyFileLayer files;
    const save::Context nowhere{files, ".", false, (dir / "not-a-folder" / "kelvane-sse").string()};
    const auto result = save::SaveStateFile(path, model, basis, nowhere);
    EXPECT_EQ(result.outcome(), Outcome::JournalFailed);
#ifdef _WIN32
    EXPECT_FALSE(FailureOf(result).reason.empty()) << "the system's words";
#else
    EXPECT_EQ(FailureOf(result).reason, "Not a directory");
#endif
    EXPECT_EQ(files.Count(Call::WriteAt), 0);
    EXPECT_EQ(ReadFile(path), before);
}

// The journal's name comes from a hash of the state's resolved path: no name of a state can
// steer where anything is written, and nothing is written beside the state.
TEST_F(JournalTest, TheJournalIsNamedByAHashOfThePathOnly) {
    const std::string odd = (dir / "..;$(rm -rf ~)`.zst").string();
    WriteFile(odd, before);
    std::vector<std::string> seen;
    FaultyFileLayer files;
    files.beforeFirstWrite = [&] { seen = Names(context.journalFolder); };
    const save::Context watched{files, ".", false, context.journalFolder};
    const auto basisOdd = save::Basis{odd, FieldBytesOf(save::LoadStateFile(odd, context))};
    ASSERT_EQ(save::SaveStateFile(odd, model, basisOdd, watched).outcome(), Outcome::Saved);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(std::regex_match(seen[0], std::regex("journal-[0-9a-f]{16}"))) << seen[0];
    EXPECT_EQ(
        seen[0],
        NameOf(Journal(SystemFiles(), context.journalFolder).PathFor(SystemFiles().Resolve(odd))));
    EXPECT_TRUE(Names(context.journalFolder).empty());
    EXPECT_EQ(Names(dir.path()).size(), 3u) << "nothing was written beside the state";
}

TEST_F(JournalTest, ATornJournalIsRemovedWithoutAWord) {
    const Journal journal(SystemFiles(), context.journalFolder);
    const Expected<std::string> written = journal.Write(JournalFor(path, {{5593, {1, 2}, {3, 4}}}));
    ASSERT_TRUE(written);
    const std::string& file = *written;
    EXPECT_EQ(file, journal.PathFor(SystemFiles().Resolve(path)));
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
    const auto loaded = save::LoadStateFile(path, context);
    EXPECT_EQ(loaded.recovery, Recovery::None);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(path), before);
}

// A journal whose file is gone may belong to a file that only took another name, or lies on
// a disk that is away: the sweep keeps it for a month, then removes it.
TEST_F(JournalTest, JournalsOfFilesGoneForAMonthAreRemovedAtStartUp) {
    SaveAndDieAfterWrite(3);
    const std::string other = (dir / "other.zst").string();
    WriteFile(other, before);
    const auto otherBasis = save::Basis{other, FieldBytesOf(save::LoadStateFile(other, context))};
    ASSERT_TRUE(fixtures::SaveAndDieAfterWrite(other, model, otherBasis, context.journalFolder, 2));
    ASSERT_EQ(Names(context.journalFolder).size(), 2u);

    std::filesystem::remove(other);
    save::RemoveOrphanJournals(context);
    EXPECT_EQ(Names(context.journalFolder).size(), 2u) << "gone for a moment: kept";

    const std::string otherJournal =
        Journal(SystemFiles(), context.journalFolder).PathFor(SystemFiles().Resolve(other));
    auto record = DecodeJournal(ReadFile(otherJournal));
    ASSERT_TRUE(record);
    record->started -= kKeepUnseen;
    WriteFile(otherJournal, EncodeJournal(*record));
    save::RemoveOrphanJournals(context);
    EXPECT_EQ(Names(context.journalFolder).size(), 1u) << "the journal of the living file stays";
    EXPECT_FALSE(std::filesystem::exists(otherJournal));
    EXPECT_EQ(save::LoadStateFile(path, context).recovery, Recovery::Undone);
}

// A journal damaged on disk is never played back: one byte of it changed, and the file would
// get a value it never held.
TEST_F(JournalTest, ADamagedJournalIsNeverPlayedBack) {
    SaveAndDieAfterWrite(5);
    const Bytes torn = ReadFile(path);
    const auto names = Names(context.journalFolder);
    ASSERT_EQ(names.size(), 1u);
    const std::string file = context.journalFolder + "/" + names[0];
    const Bytes journal = ReadFile(file);
    // A byte of the old values in the middle of it, and the last byte before its checksum.
    for (std::size_t at : {journal.size() / 2, journal.size() - 9}) {
        SCOPED_TRACE("byte " + std::to_string(at));
        Bytes damaged = journal;
        damaged[at] ^= 0x01;
        WriteFile(file, damaged);
        const auto loaded = save::LoadStateFile(path, context);
        EXPECT_EQ(loaded.recovery, Recovery::None);
        EXPECT_EQ(ReadFile(path), torn);
        EXPECT_TRUE(Names(context.journalFolder).empty());
    }
}

// The numbered call of a save's own files (the journal's), in a probe run of the save.
std::vector<int> OwnCalls(const FaultyFileLayer& probe, Call call) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < probe.calls().size(); ++i) {
        if (probe.calls()[i].call == call && probe.calls()[i].own)
            numbers.push_back(static_cast<int>(i) + 1);
    }
    return numbers;
}

// After the flush: a journal whose removal is not on disk, or that could be neither removed
// nor emptied, is said to be so.
TEST_F(JournalTest, AJournalThatIsNotSurelyGoneIsSaidToBe) {
    FaultyFileLayer probe;
    ASSERT_EQ(save::SaveStateFile(path, model, basis, {probe, ".", false, context.journalFolder})
                  .outcome(),
              Outcome::Saved);
    const int removal = OwnCalls(probe, Call::Remove).back();
    const int lastSync = OwnCalls(probe, Call::SyncFolder).back();
    ASSERT_GT(lastSync, removal);
    struct Case {
        std::set<int> failing;
        Outcome outcome;
    };
    // The removal, then the open that would empty it instead: nothing is left to try.
    for (const Case& c : {Case{{lastSync}, Outcome::JournalUnsynced},
                          Case{{removal, removal + 1}, Outcome::JournalKept}}) {
        WriteFile(path, before);
        std::filesystem::remove_all(context.journalFolder);
        FaultyFileLayer files(c.failing);
        const auto result =
            save::SaveStateFile(path, model, basis, {files, ".", false, context.journalFolder});
        EXPECT_EQ(result.outcome(), c.outcome);
        EXPECT_EQ(FailureOf(result).reason, kInjectedFault);
        EXPECT_EQ(result.As<save::JournalLeft>().folder, context.journalFolder);
    }
}

// An undo is on disk before its journal goes, and one whose journal stays says so.
TEST_F(JournalTest, AnUndoIsFlushedBeforeItsJournalIsRemoved) {
    SaveAndDieAfterWrite(5);
    const Bytes torn = ReadFile(path);
    FaultyFileLayer files;
    const save::Context watched{files, ".", false, context.journalFolder};
    ASSERT_EQ(save::LoadStateFile(path, watched).recovery, Recovery::Undone);
    const auto& calls = files.calls();
    const auto lastWrite = std::find_if(calls.rbegin(), calls.rend(), [](const CallRecord& c) {
        return c.call == Call::WriteAt && !c.own;
    });
    const auto removal = std::find_if(calls.begin(), calls.end(), [](const CallRecord& c) {
        return c.call == Call::Remove && c.own;
    });
    ASSERT_NE(lastWrite, calls.rend());
    ASSERT_NE(removal, calls.end());
    EXPECT_TRUE(std::any_of(lastWrite.base(), removal, [](const CallRecord& c) {
        return c.call == Call::Flush && !c.own;
    })) << "a flush of the state between the undo's last write and the journal's removal";

    // An undo whose flush fails is not on disk for sure: its journal stays for the next open.
    SaveAndDieAfterWrite(5);
    FaultyFileLayer unflushed;
    unflushed.FailEvery(Call::Flush);
    const auto notOnDisk =
        save::LoadStateFile(path, {unflushed, ".", false, context.journalFolder});
    EXPECT_EQ(notOnDisk.outcome(), Outcome::RecoveryFailed);
    EXPECT_EQ(FailureOf(notOnDisk).reason, kInjectedFault);
    EXPECT_EQ(Names(context.journalFolder).size(), 1u) << "the journal is kept";
    ASSERT_EQ(save::LoadStateFile(path, context).recovery, Recovery::Undone);

    SaveAndDieAfterWrite(5);
    const int remove = static_cast<int>(removal - calls.begin()) + 1;
    FaultyFileLayer failing(std::set<int>{remove, remove + 1});
    const auto loaded = save::LoadStateFile(path, {failing, ".", false, context.journalFolder});
    EXPECT_EQ(loaded.outcome(), Outcome::RecoveryFailed);
    EXPECT_EQ(FailureOf(loaded).reason, kInjectedFault);
}

// Every field of a record comes back as it went in, each with a value no other field has;
// any byte of it changed, and it is no journal.
TEST(JournalRecordTest, EveryFieldRoundTrips) {
    const JournalRecord record{"/home/player/games/slot1.zst",
                               {0x1111222233334444ull, 0x5555666677778888ull},
                               275000,
                               {{0, 4096}, {6000, 131072}},
                               0x0123456789abcdefull,
                               -0x0fedcba987654321ll,
                               {{5593, {1, 2}, {3, 4}}, {58419, {5}, {6}}}};
    const std::vector<std::uint8_t> bytes = EncodeJournal(record);
    const auto decoded = DecodeJournal(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(DecodeJournal(damaged)) << "byte " << at;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeJournal(longer));
}

// The journal's own checksum (FNV-1a) put over `bytes` again, as a journal made by hand, or
// by another version of the program, would carry it: what is refused then is refused for its
// shape, not for a checksum that does not fit.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() - 8);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
    return bytes;
}

// A patch's record as a save writes one: two ranges, two extents fingerprinted.
JournalRecord APatch() {
    return {"/home/player/games/slot1.zst",
            {7, 8},
            275000,
            {{0, 4096}, {6000, 131072}},
            0x0123456789abcdefull,
            1700000000,
            {{5593, {1, 2}, {3, 4}}, {58419, {5}, {6}}}};
}

// Records no save writes: played back, each would put bytes where the save wrote none, or
// hash what it did not read. Each is refused however well it is sealed.
TEST(JournalRecordTest, ARecordOutOfShapeIsNoJournal) {
    const JournalRecord whole = APatch();
    ASSERT_TRUE(DecodeJournal(Resealed(EncodeJournal(whole))))
        << "the test's seal is the journal's";
    struct Case {
        const char* name;
        std::function<void(JournalRecord&)> change;
    };
    const Case cases[] = {
        {"ranges out of order", [](JournalRecord& r) { std::swap(r.ranges[0], r.ranges[1]); }},
        {"ranges that overlap", [](JournalRecord& r) { r.ranges[1].offset = 5594; }},
        {"an empty range", [](JournalRecord& r) { r.ranges[1].before = r.ranges[1].after = {}; }},
        {"extents out of order",
         [](JournalRecord& r) { std::swap(r.fingerprinted[0], r.fingerprinted[1]); }},
        {"extents that overlap", [](JournalRecord& r) { r.fingerprinted[1].offset = 4000; }},
        {"an empty extent", [](JournalRecord& r) { r.fingerprinted[0].length = 0; }},
    };
    for (const Case& c : cases) {
        JournalRecord record = whole;
        c.change(record);
        EXPECT_FALSE(DecodeJournal(Resealed(EncodeJournal(record)))) << c.name;
    }
    // Bytes after the last range: the count says one range, two follow.
    std::vector<std::uint8_t> bytes = EncodeJournal(whole);
    const std::size_t count = bytes.size() - 8 - (8 + 4 + 2 + 2) - (8 + 4 + 1 + 1) - 4;
    ASSERT_EQ(bytes[count], 2);
    bytes[count] = 1;
    EXPECT_FALSE(DecodeJournal(Resealed(bytes))) << "bytes after the last range";
}

// A record cut short anywhere is no journal, even sealed again as if it ended there: every
// length and count is read against what is left, of both kinds of record.
TEST(JournalRecordTest, ARecordCutShortIsNoJournalHoweverSealed) {
    const JournalRecord patched = APatch();
    const JournalRecord whole = WholeFileRecord("/home/player/games/game.000", {7, 8}, 1700000000,
                                                SeededBytes(30, 1), SeededBytes(20, 2));
    for (const JournalRecord& record : {patched, whole}) {
        const std::vector<std::uint8_t> bytes = EncodeJournal(record);
        ASSERT_TRUE(DecodeJournal(Resealed(bytes))) << "the test's seal is the journal's";
        for (std::size_t cut = 0; cut + 8 < bytes.size(); ++cut) {
            std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
            shorter.resize(cut + 8);  // room for the seal
            EXPECT_FALSE(DecodeJournal(Resealed(shorter)))
                << (record.whole ? "whole" : "patched") << ", cut at " << cut;
        }
    }
}

// A journal of a whole file keeps both the old and the new file as they were given; any byte of
// it changed, and it is no journal, even sealed again: each file has a fingerprint of its own.
TEST(JournalRecordTest, AWholeFileRecordRoundTrips) {
    const JournalRecord record = WholeFileRecord(
        "/home/player/games/game.000", {0x1111222233334444ull, 0x5555666677778888ull},
        -0x0fedcba987654321ll, SeededBytes(300, 1), SeededBytes(290, 2));
    const std::vector<std::uint8_t> bytes = EncodeJournal(record);
    const auto decoded = DecodeJournal(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);
    EXPECT_TRUE(decoded->whole);
    EXPECT_EQ(decoded->size, 300u) << "the old file's length";
    // The two files, with their lengths and fingerprints, follow the path, the ids and the time.
    const std::size_t files = 8 + 4 + record.path.size() + 3 * 8;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(DecodeJournal(damaged)) << "byte " << at;
        if (at >= files && at < bytes.size() - 8) {
            EXPECT_FALSE(DecodeJournal(Resealed(damaged))) << "byte " << at << ", sealed";
        }
    }
}

// Of a file written anew into itself, only this program's own write cut short is played back
// over: each byte the old file's or the new one's, a length between theirs, and where the file
// grew, zeros not yet written. Anything else is a newer save.
TEST(CutShortRewriteTest, TellsTheProgramsOwnTornWriteFromAnyOther) {
    const Bytes old{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes anew{1, 9, 9, 4, 9, 9, 9, 9, 9, 9};
    struct Case {
        const char* name;
        Bytes before, after, file;
        bool own;
    };
    const Case cases[] = {
        {"the old file", old, anew, old, true},
        {"the new file", old, anew, anew, true},
        {"the new head over the old tail", old, anew, {1, 9, 9, 4, 5, 6, 7, 8}, true},
        {"grown, its tail not yet written", old, anew, {1, 9, 9, 4, 9, 9, 9, 9, 0, 0}, true},
        {"grown part-way", old, anew, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {"put back over a shorter file, cut short",
         anew,
         old,
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0},
         true},
        {"a byte of neither", old, anew, {1, 9, 9, 4, 5, 6, 0x77, 8}, false},
        {"a zero within both", old, anew, {1, 9, 9, 0, 9, 9, 9, 9, 9, 9}, false},
        {"longer than either", old, anew, {1, 9, 9, 4, 9, 9, 9, 9, 9, 9, 9}, false},
        {"shorter than either", old, anew, {1, 9, 9, 4, 9, 9, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "state", c.file);
        Expected<std::unique_ptr<OpenFile>> file =
            SystemFiles().Open((dir / "state").string(), OpenMode::Read);
        ASSERT_TRUE(file);
        const JournalRecord record = WholeFileRecord("/state", {}, 0, c.before, c.after);
        const Expected<bool> own = CutShortRewrite(**file, record);
        ASSERT_TRUE(own);
        EXPECT_EQ(*own, c.own);
    }
}

// A journal whose writing failed at any step is at neither its name nor its partial one:
// whole at its name, it would be taken for the journal of a save that never ran.
TEST(WriteWholeTest, AFailedWriteLeavesNothingBehind) {
    for (Call failing : {Call::WriteAt, Call::Flush, Call::Rename, Call::Close, Call::SyncFolder}) {
        SCOPED_TRACE(static_cast<int>(failing));
        TempDir dir;
        FaultyFileLayer files;
        files.FailEvery(failing);
        const IoStatus status =
            WriteWhole(files, dir.path().string(), "journal-x.partial-",
                       (dir / "journal-x").string(), std::vector<std::uint8_t>(100, 7));
        EXPECT_FALSE(status);
        EXPECT_EQ(status.reason, kInjectedFault);
        EXPECT_TRUE(Names(dir.path()).empty());
    }
}

// A journal that cannot be removed is emptied of its mark instead, and that is flushed: a
// mark still in the cache would come back after a power cut, and the journal with it.
TEST(JournalRemoveTest, AJournalEmptiedForWantOfRemovalIsFlushed) {
    TempDir dir;
    const std::string name = (dir / "journal-x").string();
    const JournalRecord record{"/s.zst", {1, 2}, 10, {{0, 10}}, 3, 4, {{1, {1}, {2}}}};
    WriteFile(name, EncodeJournal(record));
    FaultyFileLayer files;
    files.FailEvery(Call::Remove);
    EXPECT_EQ(Journal(files, dir.path().string()).Remove(name).state, RemoveResult::State::Removed);
    EXPECT_FALSE(DecodeJournal(ReadFile(name))) << "emptied";
    const auto& calls = files.calls();
    const auto emptied = std::find_if(calls.begin(), calls.end(), [](const CallRecord& c) {
        return c.call == Call::WriteAt && c.own;
    });
    ASSERT_NE(emptied, calls.end());
    EXPECT_TRUE(std::any_of(emptied, calls.end(), [](const CallRecord& c) {
        return c.call == Call::Flush && c.own;
    })) << "a flush after the journal was emptied";
}

TEST(FingerprintTest, CoversTheHeadAndTheWorkRamOnly) {
    struct Case {
        const char* name;
        std::uint64_t size, workRam, workRamEnd;
        std::vector<Extent> want;
    };
    for (const Case& c : {
             // A ZSNES state: its work RAM begins inside the head, and ends before the file.
             Case{"Zsnes", 275000, kZsnesWorkRam, 275000, {{0, kZsnesWorkRam + 131072}}},
             Case{"Snapshot", 400000, 9000, 9000 + 131072, {{0, 4096}, {9000, 131072}}},
             Case{"ShortFile", 3000, kZsnesWorkRam, 3000, {{0, 3000}}},
             Case{"WorkRamCutShort", 50000, 9000, 50000, {{0, 4096}, {9000, 41000}}},
         }) {
        EXPECT_EQ(FingerprintExtents(c.size, c.workRam, c.workRamEnd), c.want) << c.name;
    }
}

// A fingerprint tells any change of a byte it covers outside the ranges, and none elsewhere.
TEST(FingerprintTest, SeesEveryCoveredByteButTheRanges) {
    TempDir dir;
    const std::string path = (dir / "state").string();
    const Bytes base = SeededBytes(300000, 52);
    const std::vector<Extent> over{{0, 4096}, {9000, 131072}};
    const std::vector<JournalRange> skip{{9100, {0}, {1}}, {70000, {0, 0}, {1, 1}}};
    const auto fingerprint = [&](const Bytes& bytes) {
        WriteFile(path, bytes);
        Expected<std::unique_ptr<OpenFile>> file = SystemFiles().Open(path, OpenMode::Read);
        if (!file) {
            ADD_FAILURE() << "the state cannot be opened";
            return std::uint64_t{0};
        }
        const Expected<std::uint64_t> value = Fingerprint(**file, over, skip);
        EXPECT_TRUE(value);
        return value ? *value : 0;
    };
    const std::uint64_t original = fingerprint(base);
    for (std::size_t at : {0ul, 4095ul, 9000ul, 9099ul, 9101ul, 69999ul, 70002ul, 140071ul}) {
        Bytes changed = base;
        changed[at] ^= 1;
        EXPECT_NE(fingerprint(changed), original) << "a covered byte at " << at;
    }
    for (std::size_t at : {4096ul, 8999ul, 9100ul, 70000ul, 70001ul, 140072ul, 299999ul}) {
        Bytes changed = base;
        changed[at] ^= 1;
        EXPECT_EQ(fingerprint(changed), original) << "a byte it leaves out at " << at;
    }
}

#ifndef _WIN32
// (Windows' folder is %LOCALAPPDATA%'s, which the terminal tool's tests check.)
TEST(JournalFolder, FollowsTheXdgRules) {
    const std::string saved = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_STATE_HOME", "/xdg/state", 1);
    EXPECT_EQ(DefaultJournalFolder(), "/xdg/state/kelvane-sse");
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(DefaultJournalFolder(), "/home/player/.local/state/kelvane-sse")
        << "a relative XDG_STATE_HOME is ignored";
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultJournalFolder(), "/home/player/.local/state/kelvane-sse");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
}
#endif

}  // namespace
}  // namespace kelvane
