// Turning an editor model into the exact bytes a save writes, before any file is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/EditorModel.h"
#include "fields/FieldMap.h"

namespace kelvane {

// A run of consecutive bytes of the file.
struct ByteRange {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;

    std::uint64_t end() const { return offset + bytes.size(); }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The two bytes (low, high) a count box writes, or nullopt when its number does not fit:
// RoundHalfEven(ParseLeadingNumber(text)) from 0 to 65535, or from -255 to -1, which is
// written as its magnitude with a high byte of 0.
std::optional<std::array<std::uint8_t, 2>> EncodeCount(std::string_view text);

struct SavePlan {
    // The first box, in field map order, whose text cannot be written; nothing is then planned.
    std::optional<std::size_t> invalidField;
    // Every byte the save writes, as ascending non-adjacent ranges. Where two writes meet
    // at one byte, the later one in save order wins.
    std::vector<ByteRange> ranges;
};

// The fields in field map order, then the patch sets that are on, in their order.
SavePlan PlanSave(const EditorModel& model, std::string_view decimalSeparator);

// Ascending ranges of consecutive offsets; for a repeated offset the last value wins.
std::vector<ByteRange> Coalesce(const std::vector<PatchByte>& writes);

// The work-RAM ranges a load reads: every byte of the ten fields.
const std::vector<ByteRange>& FieldRanges();

// The byte at `offset` inside `ranges`; the offset must lie in one of them.
std::uint8_t ByteAt(const std::vector<ByteRange>& ranges, std::uint64_t offset);

// The sixteen field bytes inside `ranges`, which must hold every one of them; the ranges lie
// `workRam` bytes further than the work-RAM addresses of the field map.
FieldBytes FieldBytesIn(const std::vector<ByteRange>& ranges, std::uint64_t workRam = 0);

// The same ranges, `by` bytes further.
std::vector<ByteRange> Shifted(std::vector<ByteRange> ranges, std::uint64_t by);

// The ten texts a load shows for the field bytes: each count unsigned, each time byte as
// it is, in decimal.
std::array<std::string, kFieldCount> FieldTexts(const FieldBytes& bytes);

// The value of each field in its bytes, as FieldTexts shows it.
std::array<std::uint32_t, kFieldCount> FieldValues(const FieldBytes& bytes);

// A value this game never keeps in its field: a sign that the state is another game's.
struct OutsideTheGame {
    std::size_t field;
    std::uint32_t value;
    friend bool operator==(const OutsideTheGame&, const OutsideTheGame&) = default;
};

// Every field whose value in the bytes is above the most the game keeps there, in field order;
// none for a state of this game.
std::vector<OutsideTheGame> ValuesOutsideTheGame(const FieldBytes& bytes);

}  // namespace kelvane
