// Random models against random files, each checked against what the test itself knows the
// save must do: the texts are made from numbers the test chose, so the bytes they must
// write (or the refusal they must cause) are known without the program's own rules. The
// files are on the in-memory disk: the rules are the core's, and a round costs the same on
// every machine (the system's layer is held to its contract elsewhere).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "ExpectedWrites.h"
#include "MemoryFileLayer.h"
#include "Results.h"
#include "StateFixtures.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;

struct Entry {
    std::string text;
    std::optional<long> value;  // what the box writes; nullopt: the save must refuse it
};

long HalfEven(long whole) { return whole % 2 == 0 ? whole : whole + 1; }  // whole + 0.5

std::string Hex(long n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&H%lX", n);
    return buffer;
}

Entry CountEntry(std::mt19937& rng) {
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    const long n = pick(0, 999);
    switch (pick(0, 8)) {
        case 0:
            return {std::to_string(n), n};
        case 1:
            return {" " + std::to_string(n / 10) + " " + std::to_string(n % 10),
                    n / 10 * 10 + n % 10};
        case 2:
            return {std::to_string(n) + "x", n};
        case 3:
            return {pick(0, 1) ? "" : "abc", 0};
        case 4: {
            const long k = pick(1, 99);
            return {"-" + std::to_string(k), -k};
        }
        case 5:
            return {std::to_string(n) + ".5", HalfEven(n)};
        case 6: {
            const long big = pick(0, 65535);
            return {Hex(big), big};
        }
        case 7: {
            const long k = pick(0, 999);
            return {std::to_string(k) + "e2",
                    k * 100 <= 65535 ? std::optional<long>(k * 100) : std::nullopt};
        }
        default: {
            const long big = pick(1000, 65535);
            return {std::to_string(big), big};
        }
    }
}

Entry TimeEntry(std::mt19937& rng) {
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    const long n = pick(0, 255);
    switch (pick(0, 5)) {
        case 0:
            return {std::to_string(n), n};
        case 1:
            return {"  " + std::to_string(n) + "\t", n};
        case 2: {
            const long k = pick(0, 254);
            return {std::to_string(k) + ".5", HalfEven(k)};
        }
        case 3:
            return {Hex(n), n};
        case 4:
            return {"1e2", 100};
        default:
            return {std::to_string(n) + ".25", n};
    }
}

// A text that no box can save: counts and time bytes each have their own.
Entry RefusedEntry(std::mt19937& rng, bool count) {
    static const char* const counts[] = {"9e9", "65536", "-256", "1e999", "&H10000"};
    static const char* const times[] = {"", "ab", "-1", "256", "1 2", "5x", "&H", "9e9", "."};
    return {count ? counts[rng() % 5] : times[rng() % 9], std::nullopt};
}

TEST(Differential, RandomModelsAgainstRandomFiles) {
    // The same seed gives the same rounds under every compiler: each draw is a statement of
    // its own, never two in one expression, whose order of evaluation is unspecified.
    constexpr std::uint32_t kSeed = 20261222;
    std::printf("differential: seed %u\n", kSeed);
    std::mt19937 rng(kSeed);
    MemoryFileLayer disk;
    disk.AddFolder("/home/player/.local/state/kelvane-sse", 0700);
    const save::Context context{disk, ".", false, "/home/player/.local/state/kelvane-sse"};
    const std::string path = "/home/player/games/state.zst";
    int saved = 0, refusedEntries = 0, tooShort = 0;
    constexpr int kRounds = 2000;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t sizes[] = {kStateSize, 58432, 58657, 6000,
                                     std::uniform_int_distribution<std::size_t>(5620, 60000)(rng)};
        const std::size_t size = sizes[rng() % 5];
        const std::uint32_t seed = rng();
        const Bytes before = SeededState(size, seed);
        disk.AddFile(path, before);

        // The load shows each count as low + 256 * high and each time byte as it is.
        const auto loaded = save::LoadStateFile(path, context);
        ASSERT_EQ(loaded.outcome(), save::Outcome::Loaded);
        for (std::size_t i = 0; i < kCountFields; ++i) {
            const long value =
                before[kFieldByteOffsets[2 * i]] + 256L * before[kFieldByteOffsets[2 * i + 1]];
            ASSERT_EQ(TextsOf(loaded)[i], std::to_string(value));
        }
        for (std::size_t i = kCountFields; i < kFieldCount; ++i) {
            ASSERT_EQ(TextsOf(loaded)[i], std::to_string(before[kFieldByteOffsets[i + 6]]));
        }

        EditorModel model;
        std::map<std::uint64_t, std::uint8_t> expected;
        bool refuse = false;
        // One model in four has a box that cannot be saved.
        const bool refuseOne = rng() % 4 == 0;
        const std::size_t refusedBox = refuseOne ? rng() % kFieldCount : kFieldCount;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            const Entry entry = i == refusedBox    ? RefusedEntry(rng, i < kCountFields)
                                : i < kCountFields ? CountEntry(rng)
                                                   : TimeEntry(rng);
            model.texts[i] = entry.text;
            if (!entry.value) {
                refuse = true;
                continue;
            }
            const long v = *entry.value;
            if (i < kCountFields) {
                expected[kFieldByteOffsets[2 * i]] =
                    static_cast<std::uint8_t>(v >= 0 ? v % 256 : -v);
                expected[kFieldByteOffsets[2 * i + 1]] =
                    static_cast<std::uint8_t>(v >= 0 ? v / 256 : 0);
            } else {
                expected[kFieldByteOffsets[i + 6]] = static_cast<std::uint8_t>(v);
            }
        }
        for (std::size_t c = 0; c < kCheckCount; ++c) model.checks[c] = rng() % 2;
        model.statue = static_cast<StatueChoice>(rng() % 4);
        expected.merge(ExpectedPatchBytes(model));

        const auto result =
            save::SaveStateFile(path, model, save::Basis{path, FieldBytesOf(loaded)}, context);
        const Bytes after = disk.Contents(path);
        ASSERT_EQ(after.size(), before.size());
        if (refuse) {
            ASSERT_EQ(result.outcome(), save::Outcome::InvalidEntry);
            ASSERT_EQ(after, before);
            ++refusedEntries;
        } else if (expected.rbegin()->first >= before.size()) {
            ASSERT_EQ(result.outcome(), save::Outcome::TooShort);
            ASSERT_EQ(after, before);
            ++tooShort;
        } else {
            ASSERT_EQ(result.outcome(), save::Outcome::Saved);
            Bytes want = before;
            for (auto [offset, value] : expected) want[offset] = value;
            ASSERT_EQ(ChangedOffsets(want, after), std::vector<std::uint64_t>{});
            ++saved;
        }
    }
    std::printf("differential: %d files checked: %d saved, %d refused for an entry, %d too short\n",
                kRounds, saved, refusedEntries, tooShort);
    // Every kind of outcome was reached.
    EXPECT_GT(saved, 100);
    EXPECT_GT(refusedEntries, 100);
    EXPECT_GT(tooShort, 10);
}

}  // namespace
}  // namespace kelvane
