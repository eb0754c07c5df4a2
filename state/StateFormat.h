// The save-state formats the editor knows, and where each keeps the work RAM:
// - ZSNES states (".zst", ".zs1" ...): "ZSNES Save State File" at the start, the work RAM
//   whole from file offset 3091; patched in place.
// - Snes9x snapshots (".000" to ".009", ".frz"): "#!s9xsnp:" and a four-digit version, then
//   blocks of a three-letter name, ":", a six-digit length (or "--" and four big-endian
//   bytes), ":" and the data; the block "RAM" holds the work RAM. Plain ones are patched in
//   place; gzip-compressed ones (Snes9x's default) are written anew and renamed over the old.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FileLayer.h"

namespace kelvane {

enum class StateKind { Zsnes, Snes9x, Snes9xCompressed };

// Why a file is not a state the editor can patch.
enum class FormatProblem {
    None,
    NotAState,           // neither a ZSNES state nor a Snes9x snapshot
    NoWorkRam,           // a snapshot without a whole "RAM" block
    WorkRamSize,         // a snapshot whose "RAM" block is not 131,072 bytes long
    DamagedCompression,  // a gzip stream that cannot be read to its end
};

// How a gzip stream failed; zlib's own words may say more.
enum class Compression {
    Whole,          // read or written to its end
    CouldNotStart,  // zlib could not start (no memory)
    TrailingBytes,  // there are bytes after the end of the stream
    CutShort,       // the stream ends before it is complete
    Damaged,        // zlib found the stream damaged
    Mismatch,       // (writing) the new stream does not give back the planned bytes
};

struct StateLayout {
    StateKind kind = StateKind::Zsnes;
    std::uint64_t workRam = 0;          // where the work RAM starts: in the file, or in `content`
    std::uint64_t workRamSize = 0;      // a snapshot's "RAM" block length
    std::vector<std::uint8_t> content;  // a compressed snapshot, decompressed
    std::vector<std::uint8_t> packed;   // a compressed snapshot, as the file holds it
    Compression compression = Compression::Whole;  // DamagedCompression: how
    std::string why;                               // DamagedCompression: zlib's words
};

// Tells the format of the open file of length `size` and where its work RAM lies. Reads the
// signature; of a plain snapshot also its block headers; of a compressed one all of it.
// A failed read is `io`.
FormatProblem LocateWorkRam(OpenFile& file, std::uint64_t size, StateLayout& layout, IoStatus& io);

// gzip, as Snes9x writes and reads its snapshots. `why` gets zlib's words, where it has any.
Compression Gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
                   std::string& why);
Compression Gzip(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out,
                 std::string& why);

}  // namespace kelvane
