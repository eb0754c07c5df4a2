// The way back after a save. Every save that writes keeps what it overwrote, in a folder
// "history" inside the journals' folder (the user's own, J2 of Journal.h): for a state patched
// in place the ranges with their old and new bytes and a fingerprint of the rest of the file;
// for a state written anew, the file as it was before. The last kHistoryPerFile saves of each
// file are kept, and beside them as many of its undos, and at most kHistoryInAll bytes in all,
// the oldest going first.
//
// An undo puts back what a save overwrote only while the file still holds exactly what that
// save left (its bytes, and the rest of the file as the fingerprint says): a file the emulator
// saved since is never gone over. An undo is itself a save, and is kept too; the next undo
// goes on to the save before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/FileLayer.h"
#include "fields/FieldMap.h"
#include "save/Journal.h"

namespace kelvane {

inline constexpr std::size_t kHistoryPerFile = 10;
inline constexpr std::uint64_t kHistoryInAll = 50ull << 20;  // bytes, about 50 MiB

struct HistoryEntry {
    enum class Kind : std::uint8_t { InPlace = 1, WrittenAnew = 2 };
    Kind kind = Kind::InPlace;
    std::int64_t saved = 0;        // when the save was made, on the file layer's clock
    std::int64_t undoes = 0;       // of an undo: the `saved` of the save it undid; 0 for a save
    std::string program;           // the program that saved: "kelvane-sse", "kelvane-sse-cli"
    std::string path;              // the state's resolved path
    FieldBytes before{}, after{};  // the ten values' bytes before and after the save
    // InPlace: the ranges the save wrote (old and new bytes) and the fingerprint of the rest
    // of the file, as the save's journal held them.
    JournalRecord patch;
    // WrittenAnew: the file before the save, and the length and hash of what it left.
    std::vector<std::uint8_t> previous;
    std::uint64_t writtenSize = 0;
    std::uint64_t writtenHash = 0;

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// A hash of a whole file's bytes, as a written-anew entry keeps it.
std::uint64_t WholeHash(const std::vector<std::uint8_t>& bytes);

class History {
  public:
    // `journalFolder`: where the journals are (empty: no history can be kept).
    History(FileLayer& files, const std::string& journalFolder);

    // Keeps the entry, whole (written under a temporary name, then renamed), then lets the
    // oldest go beyond the limits. Nothing is left behind when it fails.
    IoStatus Add(const HistoryEntry& entry) const;

    // The entries of the state at `path` (resolved), newest first. Files that hold no whole
    // entry of it are passed over. Fails when the folder cannot be read, or is not the
    // user's own.
    Expected<std::vector<HistoryEntry>> Of(const std::string& path) const;

    // Of the entries, newest first: the save the next undo undoes (the newest save not undone
    // by an undo after it), if any.
    static std::optional<std::size_t> NextToUndo(const std::vector<HistoryEntry>& newestFirst);

    const std::string& folder() const { return folder_; }

  private:
    // The size of what is at an entry's name, if it can be an entry this program wrote.
    std::optional<std::uint64_t> EntrySize(const std::string& path) const;
    // Whether the entry at `path` is an undo's, by its head; none when it is no entry.
    std::optional<bool> IsUndo(const std::string& path) const;
    // Lets the oldest go beyond the limits; `names`: what the folder holds, the entry just
    // kept (`kept`) among them.
    IoStatus Trim(const std::string& tag, const std::string& kept,
                  const std::vector<std::string>& names) const;

    FileLayer& files_;
    std::string folder_;
};

std::vector<std::uint8_t> EncodeHistory(const HistoryEntry& entry);
std::optional<HistoryEntry> DecodeHistory(const std::vector<std::uint8_t>& bytes);

}  // namespace kelvane
