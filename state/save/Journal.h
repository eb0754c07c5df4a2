// The rollback journal of a save: before the first byte of a save state is written, the
// bytes about to be overwritten (and those that will replace them) are written to a journal
// in the user's state folder and made durable; once the save is durable the journal is
// removed. A journal found later, while nobody holds the state's lock, means a save was cut
// short: the file's bytes in its ranges are then each either the old or the new value, and
// the old ones are put back. A compressed state that is written anew into itself (where the
// system will not let a new file take its name) has a journal of the whole file, before and
// after. Every call goes through the file layer.
//
// The rules, cited by number where they are relied on:
//  J1. A journal at its name is whole: it is written under a temporary name, made durable and
//      then renamed into place, so a journal that does not decode is not one of this
//      program's (or the disk damaged it) and is never played back.
//  J2. Journals live only in a folder of the user's own that nobody else may write into and
//      that is no symbolic link; in any other folder none is read, written or removed.
//  J3. Every folder the journal creates is made durable in its parent, and the journal itself
//      is durable, before the first byte of the state is written.
//  J4. A journal is played back only under the state's lock, so a live save is never taken
//      for an interrupted one.
//  J5. A journal is played back only onto the file it was written for: found by its identity
//      (whatever its name is now) or by its path and the same file number, of the journal's
//      length, whose fingerprint (every byte outside the journal's ranges) is unchanged, and
//      whose bytes in the ranges are each the old or the new one. Anything else was written
//      since: a newer save, which the journal must never undo; the journal is removed.
//  J6. A journal is played back only into a format patched in place and only inside its work
//      RAM: never into a compressed or rewritten state, never into a header. Any other
//      journal is removed and the caller told.
//  J7. An undo cut short is undone again: its bytes are still old or new, and the rest of
//      the file is unchanged.
//  J9. A journal of a whole file is played back only onto the file it was written for (as
//      J5 finds it) while that file is this program's own write cut short: of a length from
//      the old one to the new one, every byte the old file's or the new one's at its offset
//      (past the shorter one's end, also a zero: a grown file's tail not yet written), and
//      the old and the new bytes in the journal those its fingerprints name. Anything else
//      is a newer save, and the journal is removed. It is played back whatever the file
//      looks like now (a torn compressed file is no state): the old file, whole.
//  J8. The sweep at start-up removes only what it can prove its own and done with: journals
//      in the making whose writer is gone, and whole journals whose file has been nowhere to
//      be seen for kKeepUnseen. A file it cannot decode, and a journal whose file may only be
//      away (a disk unplugged, a file renamed), stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/FileLayer.h"

namespace kelvane {

// A run of bytes a save changes, with what it held before and what the save writes.
struct JournalRange {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> before, after;  // of the same length
    std::uint64_t end() const { return offset + before.size(); }
    friend bool operator==(const JournalRange&, const JournalRange&) = default;
};

// A run of a file's bytes.
struct Extent {
    std::uint64_t offset = 0, length = 0;
    std::uint64_t end() const { return offset + length; }
    friend bool operator==(const Extent&, const Extent&) = default;
};

struct JournalRecord {
    std::string path;  // the state's resolved path, from the root, when the journal was written
    FileId file;       // the state, as the system knew it then
    std::uint64_t size = 0;  // the state's length
    // The state's bytes the fingerprint covers (ascending, apart), and the fingerprint of
    // those of them outside `ranges` (J5).
    std::vector<Extent> fingerprinted;
    std::uint64_t fingerprint = 0;
    std::int64_t started = 0;          // when the journal was written, on the file layer's clock
    std::vector<JournalRange> ranges;  // ascending, apart
    // A state written anew into itself (J9): the whole file before the save (`size` bytes)
    // and after it; then `ranges` and `fingerprinted` are empty, and `fingerprint` is that of
    // the old bytes.
    bool whole = false;
    std::vector<std::uint8_t> wholeBefore{}, wholeAfter{};
    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// How long the sweep keeps a journal whose file is nowhere to be seen (J8).
inline constexpr std::int64_t kKeepUnseen = 30ll * 24 * 3600 * 1'000'000'000;  // nanoseconds

// The folder journals are kept in: $XDG_STATE_HOME/kelvane-sse, else
// ~/.local/state/kelvane-sse; empty when neither can be named. A relative XDG_STATE_HOME is
// ignored, as the XDG rules ask.
std::string DefaultJournalFolder();

// What a fingerprint of a state covers: the first kilobytes of the file (an emulator's
// registers, which change with every frame it runs) and the whole work RAM, from `workRam`
// to `workRamEnd` (at most 128 KiB), of a file of `size` bytes: bounded, whatever the size of
// the file, and every byte a game changes as it runs.
std::vector<Extent> FingerprintExtents(std::uint64_t size, std::uint64_t workRam,
                                       std::uint64_t workRamEnd);

// A fingerprint of the bytes of an open file in `over` (ascending, apart) outside `skip`
// (ascending, apart): each byte is read once, in pieces.
Expected<std::uint64_t> Fingerprint(OpenFile& file, const std::vector<Extent>& over,
                                    const std::vector<JournalRange>& skip);

// The journal of a state of `before` that a save writes anew into itself as `after`.
JournalRecord WholeFileRecord(std::string path, const FileId& file, std::int64_t started,
                              std::vector<std::uint8_t> before, std::vector<std::uint8_t> after);

// Whether the open file is the one a whole-file journal was written for, as the save cut
// short left it (J9).
Expected<bool> CutShortRewrite(OpenFile& file, const JournalRecord& record);

// How removing a journal ended.
struct [[nodiscard]] RemoveResult {
    enum class State {
        Removed,   // gone, and that is on disk (or emptied of its mark on disk: never played back)
        Unsynced,  // gone, but flushing its folder failed (`failure`): a power cut may bring it
                   // back
        Kept,      // neither removed nor emptied (`failure`): the next open would play it back
    };
    State state = State::Kept;
    IoStatus failure = IoStatus::Ok();
};

// A journal found for a state: its own path, and what it holds.
struct FoundJournal {
    std::string name;
    JournalRecord record;
};

class Journal {
  public:
    Journal(FileLayer& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

    // The journal's own path for the state at `path` (resolved): named by a hash of that
    // path only, so that no file name can steer where anything is written. A save into a
    // state whose name holds the journal of another file (renamed away) writes beside it.
    std::string PathFor(const std::string& path) const;

    // Whether the folder may hold journals (J2): Ok, Missing when it is not there yet
    // (nothing is in it), or why it is no folder of the user's own.
    IoStatus Check() const;

    // Writes the record for the state, creating the folder (J3) and putting the journal at
    // its name whole (J1); gives the journal's path. On failure nothing is left behind.
    Expected<std::string> Write(const JournalRecord& record) const;

    // The journal of the state at `path` (resolved) that is the file `file`, if a whole one is
    // there (J5: by identity, or by path and file number). One at the state's own name that
    // is torn or damaged is removed; files that hold no journal are left alone. Fails only
    // when the folder is not the user's own (J2) or a journal cannot be read: then nobody can
    // tell what it would undo.
    Expected<std::optional<FoundJournal>> Find(const std::string& path, const FileId& file) const;

    // Removes the journal at `name` and makes the removal durable.
    RemoveResult Remove(const std::string& name) const;

    // The sweep (J8). Returns how many files it removed.
    int RemoveObsolete() const;

    const std::string& folder() const { return folder_; }

  private:
    FileLayer& files_;
    std::string folder_;
};

// Puts `bytes` at the path `name` inside `folder`, whole: written under a temporary name (a
// new file beginning with `partialPrefix`), made durable, given its name while it is still
// open and locked, and the folder flushed. On failure whatever of it is left is removed, as
// far as that goes.
IoStatus WriteWhole(FileLayer& files, const std::string& folder, const std::string& partialPrefix,
                    const std::string& name, const std::vector<std::uint8_t>& bytes);

// Sixteen hex digits that stand for a path in the names of the program's own files.
std::string NameTag(const std::string& path);

// A journal's bytes, and back; for the tests of the format.
std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record);
std::optional<JournalRecord> DecodeJournal(const std::vector<std::uint8_t>& bytes);

}  // namespace kelvane
