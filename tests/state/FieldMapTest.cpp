#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fields/FieldMap.h"
#include "fields/SavePlan.h"

namespace kelvane {
namespace {

// Expands each field into the offsets of its bytes. A set drops duplicates, so two overlapping
// fields would show as a total below 16.
std::set<std::uint32_t> FieldOffsets() {
    std::set<std::uint32_t> bytes;
    for (const Field& field : kFieldMap) {
        for (std::uint32_t i = 0; i < field.size(); ++i) bytes.insert(field.offset + i);
    }
    return bytes;
}

TEST(FieldMap, FieldsDoNotOverlapAndFitTheMinimumSize) {
    const auto bytes = FieldOffsets();
    EXPECT_EQ(bytes.size(), 16u);  // 6 counts of two bytes, 4 time bytes
    // The set is sorted, so rbegin() is the highest field byte; one past it is the shortest file
    // that holds all the fields.
    EXPECT_EQ(kZsnesWorkRam + *bytes.rbegin() + 1, kMinimumStateSize);  // file offset 5620
}

TEST(FieldMap, NoPatchSetTouchesAnEditableField) {
    const auto fields = FieldOffsets();
    for (const PatchSet& set : PatchSets()) {
        for (const PatchByte& byte : set.bytes) {
            EXPECT_FALSE(fields.count(byte.offset)) << set.key << " at " << byte.offset;
        }
    }
}

// Two sets share a byte only when the window keeps them from being on together.
TEST(FieldMap, OnlyExclusiveSetsShareBytes) {
    // Each pair is ordered: the set that comes first in PatchSets() stands first, as the lookup
    // below builds it.
    const std::set<std::pair<std::string_view, std::string_view>> exclusive{
        {"all", "hb"}, {"no_access", "have_access"}};
    std::map<std::uint32_t, std::string_view> owner;
    for (const PatchSet& set : PatchSets()) {
        std::set<std::uint32_t> own;
        for (const PatchByte& byte : set.bytes) {
            EXPECT_TRUE(own.insert(byte.offset).second) << set.key << " repeats " << byte.offset;
            // emplace keeps the first owner of a byte, so a later set is compared with that one
            // only.
            const auto [it, fresh] = owner.emplace(byte.offset, set.key);
            if (!fresh) {
                EXPECT_TRUE(exclusive.count({it->second, set.key}))
                    << it->second << " and " << set.key << " share " << byte.offset;
            }
        }
    }
}

TEST(FieldMap, AllMapsWritesNinetyNineBytes) {
    const auto& sets = PatchSets();
    const auto regions = std::find_if(sets.begin(), sets.end(),
                                      [](const PatchSet& s) { return s.key == "have_all_maps"; });
    ASSERT_NE(regions, sets.end());
    EXPECT_EQ(regions->bytes.size(), 99u);
    const auto ranges = Coalesce(regions->bytes);
    ASSERT_EQ(ranges.size(), 2u);
    // Work-RAM addresses; in a ZSNES state, file offsets 5128 and 58651.
    EXPECT_EQ(ranges[0], (ByteRange{5128 - kZsnesWorkRam, std::vector<std::uint8_t>(93, 0xFF)}));
    EXPECT_EQ(ranges[1], (ByteRange{58651 - kZsnesWorkRam, std::vector<std::uint8_t>(6, 0xFF)}));
}

TEST(Coalesce, MergesNeighboursAndLetsTheLastWriteWin) {
    // Offsets 10, 11 and 12 join although given out of order, the second write to 10 replaces 1
    // with 7, and the gap before 20 starts a new range.
    const auto ranges = Coalesce({{10, 1}, {12, 3}, {11, 2}, {20, 9}, {10, 7}});
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (ByteRange{10, {7, 2, 3}}));
    EXPECT_EQ(ranges[1], (ByteRange{20, {9}}));
}

TEST(FieldRanges, ReadTheSixteenFieldBytesInFiveRuns) {
    const auto& ranges = FieldRanges();
    ASSERT_EQ(ranges.size(), 5u);
    EXPECT_EQ(ranges[0].offset + kZsnesWorkRam, 5593u);
    EXPECT_EQ(ranges[0].bytes.size(), 12u);
    for (std::size_t i = 1; i < 5; ++i) {
        // The time bytes lie at file offsets 5613, 5615, 5617 and 5619, with a byte between them
        // that is not read, so they cannot merge.
        EXPECT_EQ(ranges[i].offset + kZsnesWorkRam, 5613u + 2 * (i - 1));
        EXPECT_EQ(ranges[i].bytes.size(), 1u);
    }
}

// The load shows, and the stale-save check compares, the bytes in field order.
TEST(FieldTexts, ShowCountsUnsignedAndTimeBytesAsTheyAre) {
    // Counts are stored low byte first: 0x2C, 1 is 44 + 256 = 300, and 0, 0x80 is 32768, not a
    // negative number.
    const FieldBytes bytes{0x2C, 1, 0, 0x80, 0xFF, 0xFF, 0, 0, 7, 0, 0, 1, 200, 75, 30, 255};
    const std::array<std::string, kFieldCount> texts{"300", "32768", "65535", "0",  "7",
                                                     "256", "200",   "75",    "30", "255"};
    EXPECT_EQ(FieldTexts(bytes), texts);
    std::vector<ByteRange> ranges = Shifted(FieldRanges(), 100);
    std::size_t next = 0;
    for (ByteRange& range : ranges) {
        // Numbers the bytes 1 to 16 in address order, so the result shows where each was taken
        // from; the time bytes come back as 16 to 13 because their field order runs against their
        // addresses.
        for (auto& byte : range.bytes) byte = static_cast<std::uint8_t>(++next);
    }
    // The counts, then Msec, Sec, Mts and Hrs one byte apart, 100 bytes into the ranges.
    const FieldBytes inOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 15, 14, 13};
    EXPECT_EQ(FieldBytesIn(ranges, 100), inOrder);
}

// A state of this game keeps rockets to three digits, the other counts to two, and its clock's
// minutes, seconds and fourth value to 59: each field at its most is the game's, one more
// is not, and only that field is named.
TEST(ValuesOutsideTheGame, NameEachFieldPastTheMostTheGameKeeps) {
    const std::uint32_t most[kFieldCount] = {999, 999, 99, 99, 99, 99, 255, 59, 59, 59};
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        const auto holding = [field](std::uint32_t value) {
            FieldBytes bytes{};
            std::size_t at = 0;
            for (std::size_t i = 0; i < field; ++i) at += kFieldMap[i].size();
            bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
            if (kFieldMap[field].size() == 2) bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
            return bytes;
        };
        EXPECT_EQ(ValuesOutsideTheGame(holding(most[field])), std::vector<OutsideTheGame>{})
            << kFieldMap[field].key;
        if (most[field] == 255) continue;  // a byte of hours: every value is the game's
        EXPECT_EQ(ValuesOutsideTheGame(holding(most[field] + 1)),
                  (std::vector<OutsideTheGame>{{field, most[field] + 1}}))
            << kFieldMap[field].key;
    }
    // Several at once, in field order; the counts by both their bytes.
    const FieldBytes bytes{0x00, 0xDD, 0, 0, 100, 0, 0, 0, 0, 0, 0, 1, 255, 60, 0, 59};
    EXPECT_EQ(ValuesOutsideTheGame(bytes),
              (std::vector<OutsideTheGame>{{0, 0xDD00}, {2, 100}, {5, 256}, {7, 60}}));
}

}  // namespace
}  // namespace kelvane
