// The rollback journal of a save: before the first byte of a save state is written, the
// bytes about to be overwritten (and those that will replace them) are written to a journal
// in the user's state folder and made durable; once the save is durable the journal is
// removed. A journal found later means a save was cut short: the file's bytes in its ranges
// are then each either the old or the new value, and the old ones are put back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileLayer.h"
#include "SavePlan.h"

namespace kelvane {

// The state file a journal belongs to, as the system knows it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct JournalRecord {
    FileIdentity file;
    std::string path;                      // as it was opened, for the user's information only
    std::vector<ByteRange> before, after;  // the same ranges, old and new bytes
};

// The folder journals are kept in: $XDG_STATE_HOME/kelvane-sse, else
// ~/.local/state/kelvane-sse; empty when neither can be named.
std::string DefaultJournalFolder();

class Journal {
  public:
    explicit Journal(std::string folder) : folder_(std::move(folder)) {}

    // The journal's own path for a state file: named by its device and inode only, so that
    // no file name can steer where anything is written.
    std::string PathFor(const FileIdentity& file) const;

    // Writes the record, creating the folder if need be, and makes it durable (the journal
    // and its folder). On failure nothing is left behind.
    IoStatus Write(const JournalRecord& record) const;

    // The record for `file`, if there is a whole one; a journal that is torn or damaged (its
    // save never began writing) is removed and yields none.
    std::optional<JournalRecord> Find(const FileIdentity& file) const;

    // Removes the journal of `file` and makes the removal durable.
    IoStatus Remove(const FileIdentity& file) const;

    // Removes every journal whose state file no longer exists. Returns how many.
    int RemoveOrphans() const;

  private:
    std::string folder_;
};

}  // namespace kelvane
