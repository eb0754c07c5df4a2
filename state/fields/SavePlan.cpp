/*
 * Converts between the texts of the editor and the bytes of the work RAM. For a save, PlanSave
 * encodes the fields, appends the patch sets that are on and lets Coalesce merge the writes into
 * ranges. For a load, FieldBytesIn picks the field bytes out of ranges read from a state, and
 * FieldValues and FieldTexts decode them. Both directions follow kFieldMap, so its order fixes the
 * layout of FieldBytes.
 */
#include "fields/SavePlan.h"

#include <algorithm>
#include <map>

#include "fields/NumberRules.h"

namespace kelvane {

std::optional<std::array<std::uint8_t, 2>> EncodeCount(std::string_view text) {
    // Text without a leading number counts as 0, so an empty box encodes as {0, 0} and is no
    // error.
    const double n = RoundHalfEven(ParseLeadingNumber(text));
    if (n >= 0 && n <= 65535) {
        const auto value = static_cast<std::uint32_t>(n);
        // Low byte first: 300 gives {44, 1}.
        return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(value % 256),
                                           static_cast<std::uint8_t>(value / 256)};
    }
    // From -1 to -255 the magnitude is stored: "-5" gives {5, 0}. Anything lower, like anything
    // above 65535, is refused.
    if (n < 0 && n >= -255) return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(-n), 0};
    return std::nullopt;
}

std::vector<ByteRange> Coalesce(const std::vector<PatchByte>& writes) {
    // The map sorts by offset and keeps the last value written to it, so the ranges come out
    // ascending, without overlap, and with neighbouring bytes joined. Writes to 0x09A8, 0x09A9 and
    // 0x09A6 become two ranges, at 0x09A6 and 0x09A8.
    std::map<std::uint64_t, std::uint8_t> last;
    for (const PatchByte& write : writes) last[write.offset] = write.value;
    std::vector<ByteRange> ranges;
    for (const auto& [offset, value] : last) {
        if (ranges.empty() || ranges.back().end() != offset) ranges.push_back({offset, {}});
        ranges.back().bytes.push_back(value);
    }
    return ranges;
}

SavePlan PlanSave(const EditorModel& model, std::string_view decimalSeparator) {
    std::vector<PatchByte> writes;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field& field = kFieldMap[i];
        if (field.encoding == Encoding::Count) {
            const auto bytes = EncodeCount(model.texts[i]);
            // The first field that cannot be encoded ends the plan: its index is returned with no
            // ranges at all, so a plan is never partial.
            if (!bytes) return {i, {}};
            writes.push_back({field.offset, (*bytes)[0]});
            writes.push_back({field.offset + 1, (*bytes)[1]});
        } else {
            const auto byte = ToByteStrict(model.texts[i], decimalSeparator);
            if (!byte) return {i, {}};
            writes.push_back({field.offset, *byte});
        }
    }
    // Appended after the fields, so that a patch byte would win over a field byte at the same
    // address.
    for (const PatchSet& set : PatchSets()) {
        if (model.IsOn(set)) writes.insert(writes.end(), set.bytes.begin(), set.bytes.end());
    }
    return {std::nullopt, Coalesce(writes)};
}

const std::vector<ByteRange>& FieldRanges() {
    static const std::vector<ByteRange> ranges = [] {
        std::vector<PatchByte> bytes;
        for (const Field& field : kFieldMap) {
            // The zeros are placeholders; the offsets and lengths are what counts. The six counts
            // touch and form one range of 12 bytes, and the four clock bytes stay separate.
            for (std::uint32_t i = 0; i < field.size(); ++i) bytes.push_back({field.offset + i, 0});
        }
        return Coalesce(bytes);
    }();
    return ranges;
}

// The offset must lie inside one of the ranges, since there is no result for "not found".
std::uint8_t ByteAt(const std::vector<ByteRange>& ranges, std::uint64_t offset) {
    const auto range = std::find_if(ranges.begin(), ranges.end(), [offset](const ByteRange& r) {
        return offset >= r.offset && offset < r.end();
    });
    return range->bytes[offset - range->offset];
}

FieldBytes FieldBytesIn(const std::vector<ByteRange>& ranges, std::uint64_t workRam) {
    FieldBytes bytes{};
    std::size_t next = 0;
    // The ranges are in address order but the result is in field order: hours lands at index 12
    // and "msec" at 15, although "msec" has the lower address.
    for (const Field& field : kFieldMap) {
        for (std::uint32_t i = 0; i < field.size(); ++i)
            bytes[next++] = ByteAt(ranges, workRam + field.offset + i);
    }
    return bytes;
}

std::vector<ByteRange> Shifted(std::vector<ByteRange> ranges, std::uint64_t by) {
    for (ByteRange& range : ranges) range.offset += by;
    return ranges;
}

std::array<std::uint32_t, kFieldCount> FieldValues(const FieldBytes& bytes) {
    std::array<std::uint32_t, kFieldCount> values{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        values[i] = bytes[next];
        if (kFieldMap[i].encoding == Encoding::Count) values[i] += 256u * bytes[next + 1];
        // Steps by the size of the field, the same layout FieldBytesIn fills.
        next += kFieldMap[i].size();
    }
    return values;
}

std::array<std::string, kFieldCount> FieldTexts(const FieldBytes& bytes) {
    std::array<std::string, kFieldCount> texts;
    const auto values = FieldValues(bytes);
    for (std::size_t i = 0; i < kFieldCount; ++i) texts[i] = std::to_string(values[i]);
    return texts;
}

std::vector<OutsideTheGame> ValuesOutsideTheGame(const FieldBytes& bytes) {
    std::vector<OutsideTheGame> outside;
    const auto values = FieldValues(bytes);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // The limit itself is allowed: 999 rockets pass, 1000 are reported. Hours can never be
        // reported, as a byte cannot exceed 255.
        if (values[i] > kFieldMap[i].gameMost) outside.push_back({i, values[i]});
    }
    return outside;
}

}  // namespace kelvane
