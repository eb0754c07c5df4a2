// The rollback journal of a save: before the first byte of a save state is written, the
// bytes about to be overwritten (and those that will replace them) are written to a journal
// in the user's state folder and made durable; once the save is durable the journal is
// removed. A journal found later, while nobody holds the state's lock, means a save was cut
// short: the file's bytes in its ranges are then each either the old or the new value, and
// the old ones are put back. Every call goes through the file layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileLayer.h"
#include "SavePlan.h"

namespace kelvane {

struct JournalRecord {
    std::string path;  // the state's resolved path, from the root
    FileId file;       // the state, as the system knew it when the journal was written
    // What the state was right before the first write: its length and the time of its last
    // write. A file that was written after the save could have ended is a newer save.
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t started = 0;              // when the journal was written, on the same clock
    std::vector<ByteRange> before, after;  // the same ranges, old and new bytes
    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// The folder journals are kept in: $XDG_STATE_HOME/kelvane-sse, else
// ~/.local/state/kelvane-sse; empty when neither can be named. A relative XDG_STATE_HOME is
// ignored, as the XDG rules ask.
std::string DefaultJournalFolder();

class Journal {
  public:
    Journal(FileLayer& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

    // The journal's own path for the state at `path` (resolved): named by a hash of that
    // path only, so that no file name can steer where anything is written.
    std::string PathFor(const std::string& path) const;

    // Writes the record under a temporary name, makes it durable and puts it at its name,
    // so that a journal at its name is always whole; creates the folder if need be. On
    // failure nothing is left behind.
    IoStatus Write(const JournalRecord& record) const;

    // The record for the state at `path`, if a whole one is there. One that is torn or
    // damaged is removed; a name that holds no regular file is left alone. Fails only when a
    // journal is there and cannot be read: then nobody can tell what it would undo.
    IoStatus Find(const std::string& path, std::optional<JournalRecord>& record) const;

    // Removes the journal of the state at `path` and makes the removal durable. `gone` tells
    // whether it is gone (or can never be played back) even when the folder sync failed.
    IoStatus Remove(const std::string& path, bool& gone) const;

    // Removes every journal shown to be obsolete: the folder of its state is there, and the
    // state is gone from it or its name holds another file. A journal whose folder is not
    // there (a disk that is away) is kept. Also removes what saves that died left while they
    // wrote a journal. Returns how many it removed.
    int RemoveObsolete() const;

    const std::string& folder() const { return folder_; }

  private:
    FileLayer& files_;
    std::string folder_;
};

// Sixteen hex digits that stand for a path in the names of the program's own files.
std::string NameTag(const std::string& path);

// A journal's bytes, and back; for the tests of the format.
std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record);
std::optional<JournalRecord> DecodeJournal(const std::vector<std::uint8_t>& bytes);

}  // namespace kelvane
