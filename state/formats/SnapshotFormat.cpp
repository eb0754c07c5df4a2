// Snes9x snapshots: a signature line, then named blocks; the block "RAM" is the work RAM.
// Every generation has the same blocks: "#!s9xsnp:" with versions 0006 to 0014 (standalone
// Snes9x and RetroArch's snes9x and snes9x2010 cores), and "#!snes9x:0001" (the snes9x2002
// core, and old standalone Snes9x).
#include <algorithm>
#include <array>
#include <string_view>

#include "fields/FieldMap.h"
#include "formats/FormatUnits.h"

namespace kelvane::formats {
namespace {

// Both signatures are nine characters long, so the version digits sit at offsets 9 to 12 and the
// line feed at 13 whichever one matched.
constexpr std::string_view kSignature = "#!s9xsnp:";
constexpr std::string_view kOldSignature = "#!snes9x:";
constexpr std::size_t kHeaderLine = 14;   // "#!s9xsnp:0011\n"
constexpr std::size_t kBlockHeader = 11;  // "RAM:131072:"

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool StartsWith(Head head, std::string_view text) {
    return head.size() >= text.size() && std::equal(text.begin(), text.end(), head.begin());
}

// Looks at the signature alone, so a file with a broken version line still comes to Locate and is
// refused as BadHeader.
bool Recognises(Head head) {
    return StartsWith(head, kSignature) || StartsWith(head, kOldSignature);
}

Located Locate(ByteSource& source) {
    const auto refused = [](FormatProblem problem) { return Refusal(problem, StateKind::Snes9x); };
    std::array<std::uint8_t, kHeaderLine> line{};
    // Tested before the read, so that a file cut off inside its first line counts as a bad header
    // and not as a failed read.
    if (source.size() < kHeaderLine) return refused(FormatProblem::BadHeader);
    if (IoStatus io = source.ReadAt(0, line); !io) return io;
    if (!std::all_of(line.begin() + 9, line.begin() + 13, IsDigit) || line[13] != '\n')
        return refused(FormatProblem::BadHeader);

    const std::uint64_t size = source.size();
    std::uint64_t at = kHeaderLine;
    std::array<std::uint8_t, kBlockHeader> header{};
    while (at + kBlockHeader <= size) {
        if (IoStatus io = source.ReadAt(at, header); !io) return io;
        if (header[3] != ':' || header[10] != ':') return refused(FormatProblem::NoWorkRam);
        std::uint64_t length = 0;
        // The binary form: after "--", the bytes 00 02 00 00 give 0x20000, which is 131072. Six
        // decimal digits reach only 999999.
        if (header[4] == '-' && header[5] == '-') {
            for (int i = 6; i < 10; ++i) length = length << 8 | header[i];
        } else if (std::all_of(header.begin() + 4, header.begin() + 10, IsDigit)) {
            for (int i = 4; i < 10; ++i) length = length * 10 + (header[i] - '0');
        } else {
            return refused(FormatProblem::NoWorkRam);
        }
        const std::uint64_t data = at + kBlockHeader;
        if (std::string_view(reinterpret_cast<const char*>(header.data()), 3) == "RAM") {
            // Compared before the check against the file's end, so a block of the wrong length is
            // reported with that length even when it is also cut short.
            if (length != kWorkRamSize) {
                Unpatchable refusal = refused(FormatProblem::WorkRamSize);
                refusal.workRamSize = length;
                return refusal;
            }
            if (data + length > size) return refused(FormatProblem::NoWorkRam);
            StateLayout layout;
            layout.kind = StateKind::Snes9x;
            layout.inPlace = true;
            layout.workRam = data;
            layout.workRamEnd = data + length;
            return layout;
        }
        // A block at 14 with 6 bytes of data puts the next header at 14 + 11 + 6 = 31. The header
        // alone moves `at` on, so empty blocks cannot stall the loop; a length beyond the file
        // ends it with NoWorkRam.
        at = data + length;
    }
    return refused(FormatProblem::NoWorkRam);
}

}  // namespace

constexpr std::array<std::string_view, 2> kSignatures{"#!s9xsnp", "#!snes9x"};
const Unit kSnapshot{Recognises, Locate, kSignatures};

}  // namespace kelvane::formats
