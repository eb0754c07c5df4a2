// RetroArch's states of the snes9x cores, and every generation of Snes9x snapshot, told by
// content: the same values as the same work RAM in a ZSNES state, edits that change exactly
// the work-RAM bytes and keep the container, its version and its chunks, and refusals that
// leave the file byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>

#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "fields/FieldMap.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

constexpr std::size_t kZsnes = kZsnesWorkRam;

struct Nesting {
    const char* name;
    std::string header;  // the snapshot's first line
    bool container;
    int rzip;  // 0, 1 or 2
    std::uint32_t chunkSize;
    StateKind kind;
};

const Nesting kNestings[] = {
    {"RzipV1Rastate", "#!s9xsnp:0010\n", true, 1, 131072, StateKind::RetroArchCompressed},
    {"RzipV2Rastate", "#!s9xsnp:0014\n", true, 2, 131072, StateKind::RetroArchCompressed},
    {"RzipV1Snapshot", "#!s9xsnp:0008\n", false, 1, 131072, StateKind::RetroArchCompressed},
    {"RzipV2SmallChunks", "#!snes9x:0001\n", true, 2, 65536, StateKind::RetroArchCompressed},
    {"Rastate", "#!s9xsnp:0006\n", true, 0, 0, StateKind::RetroArch},
    {"RastateOfSnes9x2002", "#!snes9x:0001\n", true, 0, 0, StateKind::RetroArch},
    {"BareSnapshot0012", "#!s9xsnp:0012\n", false, 0, 0, StateKind::Snes9x},
};

class RetroArchTest : public ::testing::TestWithParam<Nesting> {
  protected:
    Bytes Make(const Nesting& n) const {
        const Bytes snapshot = MakeSnapshot(ram, {false, true, 131072, false, n.header});
        return MakeRetroArchState(snapshot, {n.container, true, n.rzip, n.chunkSize});
    }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = (dir / name).string();
        WriteFile(path, bytes);
        return path;
    }

    TempDir dir;
    Bytes ram = SeededBytes(131072, 81);
};

TEST_P(RetroArchTest, ShowsWhatTheSameWorkRamShowsInAZsnesState) {
    Bytes zsnes = SeededState(kStateSize, 82);
    std::copy(ram.begin(), ram.end(), zsnes.begin() + kZsnes);
    const auto expected = save::LoadStateFile(Write("game.zst", zsnes));
    ASSERT_EQ(expected.outcome(), Outcome::Loaded);
    const auto result = save::LoadStateFile(Write("game.state", Make(GetParam())));
    ASSERT_EQ(result.outcome(), Outcome::Loaded);
    EXPECT_EQ(TextsOf(result), TextsOf(expected));
    EXPECT_EQ(result.As<save::Values>().kind, GetParam().kind);
}

TEST_P(RetroArchTest, ASaveChangesOnlyTheWorkRamAndKeepsTheRest) {
    const Nesting& n = GetParam();
    const Bytes before = Make(n);
    const std::string path = Write("game.state1", before);
    const Identity old = IdentityOf(path);
    const auto loaded = save::LoadStateFile(path);
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    EditorModel model;
    model.texts = {"301", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    model.SetChecked(Check::Energy, true);
    const auto saved = save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}});
    ASSERT_EQ(saved.outcome(), Outcome::Saved);
    const Bytes after = ReadFile(path);

    // The work RAM holds the values; nothing else of the snapshot changed.
    const Bytes plainBefore = PlainSnapshot(before), plainAfter = PlainSnapshot(after);
    ASSERT_EQ(plainAfter.size(), plainBefore.size());
    const std::size_t ramAt = WorkRamIn(plainBefore);
    for (std::uint64_t offset : ChangedOffsets(plainBefore, plainAfter)) {
        ASSERT_GE(offset, ramAt + 0x09C2);
        ASSERT_LT(offset, ramAt + 0x09C6 + 2 + 0x20);
    }
    EXPECT_EQ(plainAfter[ramAt + 0x09C2], 0xDB) << "Max Energy";
    EXPECT_EQ(TextsOf(save::LoadStateFile(path)), model.texts);

    const Identity now = IdentityOf(path);
    if (n.rzip == 0) {
        EXPECT_EQ(now, old) << "patched in place";
        EXPECT_EQ(after.size(), before.size());
        return;
    }
    // Written anew: a new file at its name, or where the system will not put one at the name
    // of an open file (Wine), into itself.
    EXPECT_EQ(now == old, !SystemReplacesOpenFiles()) << "written anew";
    // The same compression, version and chunk size, and the right total size; around the
    // snapshot, the container byte for byte.
    ASSERT_EQ(std::memcmp(after.data(), before.data(), 12), 0) << "magic, version, chunk size";
    const Bytes unpacked = UnrzipOf(after);
    std::uint64_t total = 0;
    for (int i = 7; i >= 0; --i) total = total << 8 | after[12 + i];
    EXPECT_EQ(total, unpacked.size());
    const Bytes unpackedBefore = UnrzipOf(before);
    ASSERT_EQ(unpacked.size(), unpackedBefore.size());
    const auto changed = ChangedOffsets(unpackedBefore, unpacked);
    ASSERT_FALSE(changed.empty());
    const std::size_t snapshotAt = n.container ? unpackedBefore.size() - plainBefore.size() : 0;
    for (std::uint64_t offset : changed) EXPECT_GE(offset, snapshotAt) << "outside the snapshot";
}

// Open, then Save with nothing changed: no byte is written, not even a compressed file's.
TEST_P(RetroArchTest, ASaveThatChangesNoByteWritesNothing) {
    const Bytes before = Make(GetParam());
    const std::string path = Write("game.state2", before);
    const std::string link = (dir / "link.state2").string();
    std::filesystem::create_hard_link(path, link);
    const Identity old = IdentityOf(path);
    const auto loaded = save::LoadStateFile(path);
    EditorModel model;
    model.texts = TextsOf(loaded);
    const auto saved = save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}});
    EXPECT_EQ(saved.outcome(), Outcome::Saved);
    EXPECT_TRUE(saved.As<save::Written>().nothingChanged);
    const Identity now = IdentityOf(path);
    EXPECT_EQ(now, old);
    EXPECT_EQ(now.links, 2u) << "its links intact";
    EXPECT_EQ(ReadFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(Nestings, RetroArchTest, ::testing::ValuesIn(kNestings),
                         [](const auto& info) { return std::string(info.param.name); });

// A RetroArch state the editor cannot patch is refused and left byte for byte.
struct Refusal {
    const char* name;
    Bytes (*make)(const Bytes& snapshot);
    FormatProblem problem;
};

Bytes Rzip1(const Bytes& snapshot) { return MakeRetroArchState(snapshot, {true, true, 1, 65536}); }

const Refusal kRefusals[] = {
    {"DamagedChunk",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file[file.size() / 2] ^= 0xFF;
         return file;
     },
     FormatProblem::DamagedCompression},
    {"WrongTotalSize",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file[12] += 1;
         return file;
     },
     FormatProblem::WrongSize},
    {"CutShortChunk",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file.resize(file.size() - 100);
         return file;
     },
     FormatProblem::DamagedCompression},
    {"UnknownRzipVersion",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file[6] = 3;
         return file;
     },
     FormatProblem::UnknownVersion},
    {"UnknownRastateVersion",
     [](const Bytes& s) {
         Bytes file = MakeRetroArchState(s, {true, false, 0, 0});
         file[7] = 2;
         return file;
     },
     FormatProblem::UnknownVersion},
    {"MemRunsPastTheEnd",
     [](const Bytes& s) {
         Bytes file = MakeRetroArchState(s, {true, false, 0, 0});
         file.resize(file.size() / 2);
         return file;
     },
     FormatProblem::DamagedContainer},
    {"RzipVersionZero",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file[6] = 0;
         return file;
     },
     FormatProblem::UnknownVersion},
    // A header that states a size far past any state: refused before anything is unpacked.
    {"HugeStatedSize",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         file[17] = 0x01;  // 2^40 bytes more
         return file;
     },
     FormatProblem::WrongSize},
    // One chunk more is stated than there is: a file cut short at a chunk's end is no whole
    // state, and its rewrite must not fill the rest with zeros.
    {"FewerChunksThanStated",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         std::uint64_t total = 0;
         for (int i = 0; i < 8; ++i) total |= std::uint64_t(file[12 + i]) << (8 * i);
         total += 65536;
         for (int i = 0; i < 8; ++i) file[12 + i] = static_cast<std::uint8_t>(total >> (8 * i));
         return file;
     },
     FormatProblem::WrongSize},
    {"ChunksPastTheStatedSize",
     [](const Bytes& s) {
         Bytes file = Rzip1(s);
         std::uint64_t total = 0;
         for (int i = 0; i < 8; ++i) total |= std::uint64_t(file[12 + i]) << (8 * i);
         total -= 65536;
         for (int i = 0; i < 8; ++i) file[12 + i] = static_cast<std::uint8_t>(total >> (8 * i));
         return file;
     },
     FormatProblem::DamagedCompression},  // "there are bytes after its end"
    // A Zstandard frame that is none (its magic number damaged): zstd's error is checked.
    {"DamagedZstandardChunk",
     [](const Bytes& s) {
         Bytes file = MakeRetroArchState(s, {true, true, 2, 65536});
         file[20 + 4] ^= 0xFF;  // the first chunk's frame, after the header and its length
         return file;
     },
     FormatProblem::DamagedCompression},
    {"Snes9x2005RawMemory",
     [](const Bytes&) {
         return MakeRetroArchState(SeededBytes(400000, 83), {true, true, 1});
     },
     FormatProblem::UnknownCore},
    {"Snes9x2005Uncompressed",
     [](const Bytes&) {
         return MakeRetroArchState(SeededBytes(400000, 84), {true, true, 0});
     },
     FormatProblem::UnknownCore},
};

class RetroArchRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RetroArchRefusalTest, IsRefusedAndLeftByteForByte) {
    TempDir dir;
    const std::string path = (dir / "game.state").string();
    const Bytes bytes = GetParam().make(MakeSnapshot(SeededBytes(131072, 85), {false}));
    WriteFile(path, bytes);
    const auto loaded = save::LoadStateFile(path);
    EXPECT_EQ(loaded.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(loaded.As<Unpatchable>().problem, GetParam().problem);
    // Told as what it is, which the refusal's words name.
    const bool compressed = bytes[0] == '#';
    EXPECT_EQ(loaded.As<Unpatchable>().kind,
              compressed ? StateKind::RetroArchCompressed : StateKind::RetroArch);
    EditorModel model;
    model.texts = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const auto saved = save::SaveStateFile(path, model, {{path, {}}});
    EXPECT_EQ(saved.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(ReadFile(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetroArchRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The RZIP reader on its own (the round trip of every rewrite depends on it): each way a file
// can fail is told as what it is, with the coder's own words where it has them.
TEST(Rzip, TellsEachFaultAsWhatItIs) {
    const Bytes plain = SeededBytes(3 * 65536, 87);  // three whole chunks
    const auto total = [](Bytes& file, std::int64_t by) {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= std::uint64_t(file[12 + i]) << (8 * i);
        value += static_cast<std::uint64_t>(by);
        for (int i = 0; i < 8; ++i) file[12 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    struct Case {
        const char* name;
        int version;
        std::function<void(Bytes&)> damage;
        Compression how;
        bool detail;  // the coder's own words come with it
    };
    const Case cases[] = {
        {"fewer chunks than stated", 1, [&](Bytes& f) { total(f, 65536); }, Compression::CutShort,
         false},
        {"chunks past the stated size", 1, [&](Bytes& f) { total(f, -65536); },
         Compression::Mismatch, false},
        {"a damaged Zstandard frame", 2, [](Bytes& f) { f[20 + 4] ^= 0xFF; }, Compression::Damaged,
         true},
        {"a chunk size past 64 MiB", 1,
         [](Bytes& f) {
             const std::uint32_t size = (64u << 20) + 1;
             for (int i = 0; i < 4; ++i) f[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
         },
         Compression::Damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Coded made = Rzip(plain, c.version, 65536);
        ASSERT_TRUE(made);
        Bytes file = *made;
        ASSERT_TRUE(Unrzip(file));
        c.damage(file);
        const auto read = Unrzip(file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().how, c.how);
        EXPECT_EQ(read.error().why.empty(), !c.detail) << read.error().why;
    }
}

// The program's own RZIP reads what it writes, in both versions, with a short last chunk.
TEST(Rzip, WritesWhatItReads) {
    const Bytes plain = SeededBytes(300001, 86);
    for (int version : {1, 2}) {
        const Coded file = Rzip(plain, version, 65536);
        ASSERT_TRUE(file);
        EXPECT_EQ(UnrzipOf(*file), plain) << "the test's own reader";
        const Expected<Unrzipped, CodecFailure> back = Unrzip(*file);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bytes, plain);
        EXPECT_EQ(back->version, version);
        EXPECT_EQ(back->chunkSize, 65536u);
    }
}

}  // namespace
}  // namespace kelvane
