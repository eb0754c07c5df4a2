// The save-state formats the editor knows, behind one seam. A state file is a stack of
// layers (a compression, a container, a snapshot) over the game's work RAM; each format is
// one unit that recognises its signature and finds the work RAM, and says whether the file
// can be patched in place (every layer uncompressed, so that a work-RAM address maps straight
// to a file offset) or how to encode itself again. The load and the save never ask which
// format a file is: they ask the layout.
//
// - ZSNES states (".zst", ".zs1" ...): "ZSNES Save State File" at the start, the work RAM
//   whole from file offset 3091.
// - Snes9x snapshots (".000" to ".009", ".frz", and the core data of RetroArch's snes9x
//   cores): "#!s9xsnp:" and a four-digit version, or "#!snes9x:0001", and a line feed; then
//   blocks of a three-letter name, ":", a six-digit length (or "--" and four big-endian
//   bytes), ":" and the data; the block "RAM" holds the work RAM. Plain, or gzip-compressed.
// - RetroArch states ("RASTATE", version 1): blocks of a four-letter id, a 32-bit
//   little-endian length and the data, padded with zeros to a multiple of 8; "MEM " holds the
//   core's data: a Snes9x snapshot, a bsnes stream, or snes9x2005's raw memory. Plain, or in
//   RetroArch's RZIP compression ("#RZIPv", version 1 with zlib chunks or 2 with Zstandard
//   ones), which may also hold bare core data.
// - The stream of bsnes, bsnes-mercury and ares ("BST1"): no tags; the work RAM right after
//   the CPU's thread and the video counter, found by their fields (BsnesFormat.cpp). Raw in
//   ares's ".bs1" to ".bs9" and RetroArch's container; run-length coded in bsnes's ".bst",
//   whose slots bsnes also keeps in a stored ZIP (".bsz").
// - Mesen 2's ".mss" ("MSS"): a header, then records of a key and a value, the work RAM the
//   record "memoryManager.workRam"; zlib-compressed, or raw.
// - snes9x2005's raw memory, with no signature: known by the exact size of its build.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "disk/FileLayer.h"

namespace kelvane {

// What the user is told a file is.
enum class StateKind {
    Unknown,              // no format the editor knows: never the kind of a state it read
    Zsnes,                // a ZSNES state
    Snes9x,               // a Snes9x snapshot
    Snes9xCompressed,     // a Snes9x snapshot, gzip-compressed
    RetroArch,            // a RetroArch state: RASTATE, or a bare snapshot in RZIP
    RetroArchCompressed,  // a RetroArch state in RZIP compression
    Bsnes,                // a state of bsnes itself (".bst"), run-length coded
    Ares,                 // a state of ares
    Mesen,                // a state of Mesen 2 with its records uncompressed
    MesenCompressed,      // a state of Mesen 2, its records zlib-compressed (as Mesen writes)
    BsnesArchive,         // bsnes's archive of slots (".bsz"), a ZIP of ".bst" states
};
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(StateKind::BsnesArchive) + 1;

// Whether a state of this kind is written anew in its compression, beside itself, rather
// than patched in place; such a state may have what a killed rewrite left beside it.
bool WrittenAnew(StateKind kind);

// Why a file is not a state the editor can patch.
enum class FormatProblem {
    None,
    NotAState,           // no format the editor knows
    NoWorkRam,           // a snapshot without a whole "RAM" block
    WorkRamSize,         // a snapshot whose "RAM" block is not 131,072 bytes long
    DamagedCompression,  // a compressed stream that cannot be read to its end
    BadHeader,           // begins with a snapshot's signature, but its version line is not whole
    NoSnapshot,          // a RetroArch state whose core data is no Snes9x snapshot
    DamagedContainer,    // a RetroArch container whose blocks run past its end
    UnknownVersion,      // an RZIP version the editor does not know
    WrongSize,           // an RZIP file whose chunks do not give the size it states
    WorkRamNotFound,     // a state without tags whose work RAM is not where its layout has it
    UnknownCore,         // a RetroArch state of a core whose data the editor does not read
    OtherConsole,        // a state of an emulator of several consoles, of another console
    NoSuchEntry,         // an archive without the entry asked for (or without any slot)
};

// How a compressed stream failed; the library's own words may say more.
enum class Compression {
    CouldNotStart,  // the library could not start (no memory)
    TrailingBytes,  // there are bytes after the end of the stream
    CutShort,       // the stream ends before it is complete
    Damaged,        // the library found the stream damaged
    Mismatch,       // (writing) the new stream does not give back the planned bytes
    TooLarge,       // it unpacks to more than any state holds (kMaxState)
    NoRoom,         // (writing) the new data is larger than the room its emulator keeps for it
};

// How a codec failed, with the library's words where it has any.
struct CodecFailure {
    Compression how;
    std::string why;
};

// The bytes a codec made, or how it failed.
using Coded = Expected<std::vector<std::uint8_t>, CodecFailure>;

struct StateLayout {
    StateKind kind = StateKind::Unknown;
    // Every layer uncompressed: `workRam` is a file offset, and the file is patched in place.
    // Otherwise `workRam` is an offset into `content`, which `encode` turns into the file's
    // new bytes.
    bool inPlace = true;
    std::uint64_t workRam = 0;
    std::uint64_t workRamEnd = 0;       // how far the bytes behind `workRam` reach
    std::vector<std::uint8_t> content;  // the file without its compression
    std::vector<std::uint8_t> packed;   // the file's bytes as they were read
    std::string entry;                  // of an archive of states: the entry edited
    std::function<Coded(std::span<const std::uint8_t> content)> encode;
};

// Why a file cannot be patched, with what its format told of it.
struct Unpatchable {
    FormatProblem problem = FormatProblem::NotAState;
    StateKind kind = StateKind::Unknown;
    std::uint64_t workRamSize = 0;       // WorkRamSize: the "RAM" block's length
    std::optional<CodecFailure> damage;  // DamagedCompression: how
    std::optional<std::string> core{};   // UnknownCore: the emulator its data names, if any
    std::string entry{};                 // of an archive: the entry read (or asked for)
    std::string version{};               // UnknownVersion: the version the file names, if any
};

// Where the work RAM lies; or why the file cannot be patched; or the read that failed.
using Located = std::variant<StateLayout, Unpatchable, IoStatus>;

// Tells the format of the open file of length `size` and where its work RAM lies. Reads the
// signature; of a plain snapshot or container also its block headers; of a compressed one
// all of it.
// `entry`: of an archive of several states, the one to edit (empty: its first slot).
Located LocateWorkRam(OpenFile& file, std::uint64_t size, std::string_view entry = {});

// The signatures a state the editor reads may begin with, where they are text, in the order
// the formats are tried.
std::vector<std::string_view> TextSignatures();

// gzip, as Snes9x writes and reads its snapshots. `keep`: the header's time and system, as
// an earlier writer chose them (else zlib's: no time, the system the editor runs on).
struct GzipHeader {
    std::uint32_t time = 0;
    std::uint8_t system = 0;
};
Coded Gunzip(std::span<const std::uint8_t> compressed);
Coded Gzip(std::span<const std::uint8_t> plain, std::optional<GzipHeader> keep = std::nullopt);

// RetroArch's RZIP: chunks of `chunkSize` bytes, each a zlib stream (version 1) or a
// Zstandard frame (version 2).
struct Unrzipped {
    std::vector<std::uint8_t> bytes;
    int version;
    std::uint32_t chunkSize;
};
Expected<Unrzipped, CodecFailure> Unrzip(std::span<const std::uint8_t> file);
Coded Rzip(std::span<const std::uint8_t> plain, int version, std::uint32_t chunkSize);

// bsnes's run-length coding of a state: its decoded size, then packets of bytes as they are
// or of one byte repeated.
Coded Unrle(std::span<const std::uint8_t> coded);
Coded Rle(std::span<const std::uint8_t> plain);

}  // namespace kelvane
