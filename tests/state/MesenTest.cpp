// The states of Mesen 2, beyond what every format must do: refused when they are not of this
// console or their records are not whole, and written again as Mesen reads them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "MesenStates.h"
#include "Results.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

namespace kelvane {

using namespace results;
namespace {

using namespace kelvane::fixtures;
using Outcome = save::Outcome;

// The texts are spelled the way a load gives them back, because the round trip below compares them
// as strings with those of the reloaded file.
EditorModel SomeValues() {
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    return model;
}

// Reads four bytes, lowest first, by going from the highest address down: 00 00 02 00 becomes 0,
// 2, 0x200 and then 0x20000, which is 131072. The reads go through at(), so an offset past the end
// throws and fails the test.
std::uint32_t U32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The decrement sits in the condition, so the body sees i as 3, 2, 1, 0.
    for (int i = 4; i-- > 0;) value = value << 8 | bytes.at(at + i);
    return value;
}

// One file that must be refused. The name also becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct Unreadable {
    const char* name;
    std::function<Bytes(const Bytes& ram)> make;
    FormatProblem problem;
};

class MesenRefusalTest : public ::testing::TestWithParam<Unreadable> {
  protected:
    // Must stay before path, whose initializer uses it: members are initialised in the order they
    // are declared.
    TempDir dir;
    std::string path = (dir / "Game (USA)_1.mss").string();
};

TEST_P(MesenRefusalTest, IsRefusedAndLeftByteForByte) {
    // Every case starts from the same 131072 bytes, so what sets a case apart is what its maker
    // does with them.
    const Bytes bytes = GetParam().make(SeededBytes(131072, 140));
    WriteFile(path, bytes);
    const auto loaded = save::LoadStateFile(path);
    ASSERT_EQ(loaded.outcome(), Outcome::BadSnapshot);
    EXPECT_EQ(loaded.As<Unpatchable>().problem, GetParam().problem);
    // The refused load gave no field bytes, so the basis has none. The save must still answer
    // BadSnapshot, and the comparison after it shows that neither call touched the file.
    EXPECT_EQ(save::SaveStateFile(path, SomeValues(), {{path, {}}}).outcome(),
              Outcome::BadSnapshot);
    EXPECT_EQ(ReadFile(path), bytes);
}

// The offset of the flag byte before the records.
std::size_t FlagAt(const Bytes& file) {
    // Two runs of bytes, each after its own four-byte length, come before the flag. The first
    // length is at 31 and its bytes start at 35, so name is the offset of the second length. With
    // lengths 1000 and 8, name is 1035 and the flag is at 1035 + 4 + 8 = 1047.
    const std::size_t name = 35 + U32(file, 31);
    return name + 4 + U32(file, name);
}

// Cases that edit the records ask for them uncompressed ({false}), so that the edit lands in plain
// bytes. Those that damage the stream or its sizes take the default, which is compressed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MesenRefusalTest,
    ::testing::Values(Unreadable{"AnotherConsole",
                                 [](const Bytes& ram) {
                                     // The 4 is the value the readable cases use too, so only the
                                     // third value can cause the refusal.
                                     return MakeMesenState(ram, {true, 4, 2});
                                 },
                                 FormatProblem::OtherConsole},
                      Unreadable{"AFormatOfTheFuture",
                                 [](const Bytes& ram) {
                                     return MakeMesenState(ram, {true, 5});
                                 },
                                 FormatProblem::UnknownVersion},
                      Unreadable{"WorkRamOfAnotherSize",
                                 [](const Bytes& ram) {
                                     return MakeMesenState(ram, {true, 4, 0, 65536});
                                 },
                                 FormatProblem::WorkRamSize},
                      Unreadable{"NoWorkRamRecord",
                                 [](const Bytes& ram) {
                                     Bytes file = MakeMesenState(ram, {false});
                                     const std::string key = "memoryManager.workRam";
                                     // Index 8 of the key is the n of "Manager". Overwriting one
                                     // letter keeps the key's length, so the bytes after it stay
                                     // where they were and only the name no longer matches.
                                     auto at = std::search(file.begin(), file.end(), key.begin(),
                                                           key.end());
                                     *(at + 8) = 'X';  // another key
                                     return file;
                                 },
                                 FormatProblem::WorkRamNotFound},
                      Unreadable{"RecordsCutShort",
                                 [](const Bytes& ram) {
                                     Bytes file = MakeMesenState(ram, {false});
                                     // A cut in plain records is reported as work RAM that was not
                                     // found, while a cut in a compressed state, as in
                                     // StreamPastTheEnd, is a damaged container.
                                     file.resize(file.size() - 100);
                                     return file;
                                 },
                                 FormatProblem::WorkRamNotFound},
                      Unreadable{"DamagedStream",
                                 [](const Bytes& ram) {
                                     Bytes file = MakeMesenState(ram);
                                     // The stream begins 9 bytes after the flag, so this changes
                                     // its bytes 191 to 250 and leaves the stated sizes alone. XOR
                                     // with a value other than zero changes every byte it meets.
                                     for (std::size_t i = FlagAt(file) + 200;
                                          i < FlagAt(file) + 260; ++i)
                                         file[i] ^= 0x5A;
                                     return file;
                                 },
                                 FormatProblem::DamagedCompression},
                      Unreadable{"MoreRecordsStatedThanThereAre",
                                 [](const Bytes& ram) {
                                     Bytes file = MakeMesenState(ram);
                                     // This is the lowest byte of the size. The stream stays
                                     // whole, so the refusal must come from comparing what it
                                     // unpacks to with what is stated.
                                     file[FlagAt(file) + 1] += 1;  // the raw size, one byte more
                                     return file;
                                 },
                                 FormatProblem::DamagedCompression},
                      Unreadable{"StreamPastTheEnd",
                                 [](const Bytes& ram) {
                                     Bytes file = MakeMesenState(ram);
                                     // The compressed size stated in the file is left as it was,
                                     // so it now reaches 10 bytes past the end.
                                     file.resize(file.size() - 10);
                                     return file;
                                 },
                                 FormatProblem::DamagedContainer}),
    [](const auto& info) { return std::string(info.param.name); });

// A compressed state is written as Mesen reads it: the compressed size it states is the
// stream's, which ends the file, and the stream gives back the records of the raw size.
TEST(Mesen, AStateWrittenAnewIsOneMesenReads) {
    TempDir dir;
    const std::string path = (dir / "Game (USA)_3.mss").string();
    WriteFile(path, MakeMesenState(SeededBytes(131072, 141)));
    const auto loaded = save::LoadStateFile(path);
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    EXPECT_EQ(loaded.As<save::Values>().kind, StateKind::MesenCompressed);
    ASSERT_EQ(save::SaveStateFile(path, SomeValues(), {{path, FieldBytesOf(loaded)}}).outcome(),
              Outcome::Saved);
    const Bytes after = ReadFile(path);
    // Found anew in the written file, not carried over from the one that was loaded.
    const std::size_t flag = FlagAt(after);
    ASSERT_EQ(after[flag], 1);
    // After the flag byte come the raw size at +1 and the compressed size at +5, four bytes each,
    // so the stream starts at 1 + 4 + 4 = 9.
    const std::uint32_t raw = U32(after, flag + 1), compressed = U32(after, flag + 5);
    EXPECT_EQ(flag + 9 + compressed, after.size());
    Bytes records(raw);
    uLongf size = raw;
    // uncompress fails if the output needs more than raw bytes, and otherwise sets size to what it
    // wrote. The check after it therefore catches a stream that gives fewer.
    ASSERT_EQ(uncompress(records.data(), &size, after.data() + flag + 9, compressed), Z_OK);
    EXPECT_EQ(size, raw);
    EXPECT_EQ(TextsOf(save::LoadStateFile(path)), SomeValues().texts);
}

// The Mesen-S core keeps every state at one size: a save whose data no longer fits it is
// refused, and the file left as it was.
TEST(Mesen, ACoreStateThatWouldOutgrowItsRoomIsNotSaved) {
    TempDir dir;
    const std::string path = (dir / "game.state").string();
    const Bytes zeros(131072, 0);  // compresses well: the values below add to it
    const Bytes before = MakeRetroArchState(MakeMesenS(zeros, 0), {true, true, 0});  // no padding
    WriteFile(path, before);
    // The state must load first, so that the refusal below is about room and not about a file that
    // could not be read.
    const auto loaded = save::LoadStateFile(path);
    ASSERT_EQ(loaded.outcome(), Outcome::Loaded);
    EditorModel model = SomeValues();
    model.SetChecked(Check::Regions, true);
    const auto saved = save::SaveStateFile(path, model, {{path, FieldBytesOf(loaded)}});
    ASSERT_EQ(saved.outcome(), Outcome::NotCompressed);
    // NotCompressed covers several failures, such as zlib not starting, so the reason is checked
    // as well.
    EXPECT_EQ(saved.As<CodecFailure>().how, Compression::NoRoom);
    EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
}  // namespace kelvane
