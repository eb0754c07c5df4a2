// Loading the editable values out of a save state, and saving them back into it.
// Each call opens the file once, works, and closes it before it returns; nothing is kept.
// The calls return what happened; they show nothing and word nothing: that is the caller's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorModel.h"
#include "FileLayer.h"
#include "Journal.h"
#include "StateFormat.h"

namespace kelvane::Process {

class Hold;

struct Context {
    FileLayer& files = SystemFiles();
    std::string_view decimalSeparator = ".";  // the user's, for the time boxes
    // A load or a save only reads and says what it would do: it opens the file for reading,
    // writes nothing and undoes nothing.
    bool dryRun = false;
    std::string journalFolder = DefaultJournalFolder();  // where saves keep their journals
    // How long a load or a save waits while another program saves the same file.
    std::chrono::milliseconds lockPatience{2000};
    // A lock the caller already holds (HoldStateFile); a call into the file it holds does
    // not take the lock again.
    const Hold* hold = nullptr;
};

// What a load or a save found of an earlier save into the same file that was cut short (the
// program killed, the machine off) and left its journal behind.
enum class Recovery {
    None,    // no journal
    Undone,  // the file held the old or the new bytes; the old ones were put back
    Stale,   // the file was rewritten since; the journal was removed and the file left alone
    // A dry run found a journal and left it: the next load or save will undo that save, or
    // (WouldRemove) remove the journal of a file written since.
    WouldUndo,
    WouldRemove,
};

enum class Outcome {
    NoFile,            // the path was empty: nothing was done
    Loaded,            // `texts` and `fieldBytes` hold what the file holds
    Saved,             // every write, the flush and the close succeeded
    InvalidEntry,      // the box `field` cannot be written; the file was not opened
    NotAState,         // the file does not begin with the save-state signature; nothing written
    TooShort,          // the file does not reach the bytes to be read or written; nothing written
    Changed,           // the file's values are not the ones the caller loaded; nothing written
    OpenFailed,        // nothing read, nothing written
    ReadFailed,        // nothing written
    WriteFailed,       // a write or the flush failed; see `restored`
    CloseFailed,       // everything was written and made durable, but the check or close failed
    Resized,           // written and made durable, but the file changed its length meanwhile
    Unlinked,          // written and made durable into a file that lost its name meanwhile
    DryRun,            // every check passed; nothing was written; `changes` says what would be
    BadSnapshot,       // a Snes9x snapshot the editor cannot patch (see `format`); untouched
    Recovered,         // (save) an interrupted earlier save was undone; nothing else written
    RecoveryFailed,    // an interrupted earlier save could not be undone; nothing else done
    JournalFailed,     // (save) the journal could not be written; nothing written
    JournalKept,       // saved and durable, but its journal could not be removed
    JournalUnsynced,   // saved and durable, its journal removed, but that removal not flushed
    StatusFailed,      // written and made durable, but asking the system about it failed
    Busy,              // another program is saving the file; nothing read or written
    Held,              // (HoldStateFile) the lock is held
    NotRewritten,      // (compressed) the new file could not be made in `folder`; untouched
    NotCompressed,     // (compressed) compressing the new file failed; untouched
    WrittenMeanwhile,  // another program wrote the file during the save; it was left to it
    OverwroteChange,   // saved, but another program's write into the old file was lost
    FolderUnsynced,    // (compressed) saved, but the folder's new entry was not flushed
};

// One byte a save changes.
struct ByteChange {
    std::uint64_t offset;
    std::uint8_t before;
    std::uint8_t after;
    friend bool operator==(const ByteChange&, const ByteChange&) = default;
};

struct [[nodiscard]] Result {
    Outcome outcome = Outcome::NoFile;
    std::size_t field = 0;                // InvalidEntry: the box, in field map order
    IoProblem problem = IoProblem::None;  // a failed file call: why
    std::string reason;                   // the system's words for it (BadSnapshot: zlib's)
    std::uint64_t fileSize = 0;           // TooShort, Resized: the length at the open;
                                          // BadSnapshot: the length of its "RAM" block
    std::uint64_t neededSize = 0;         // TooShort: the length needed
    std::uint64_t sizeNow = 0;            // Resized: the length after the save
    // WriteFailed: the bytes were put back and read back as they were before the save.
    bool restored = true;
    // Loaded, Saved: the field bytes now in the file. Changed: those found in it.
    FieldBytes fieldBytes{};
    std::array<std::string, kFieldCount> texts;  // Loaded, Changed: fieldBytes as texts
    bool otherFile = false;           // Changed: the values were loaded from another file, or none
    std::vector<ByteChange> changes;  // DryRun: every byte that would change, ascending
    bool nothingChanged = false;      // Saved: every byte held its value already; none written
    bool inPlace = true;              // DryRun: the file would be patched, not written anew
    Recovery recovery = Recovery::None;  // what the call found of an interrupted earlier save
    FormatProblem format = FormatProblem::None;    // BadSnapshot: what is wrong with it
    Compression compression = Compression::Whole;  // BadSnapshot, NotCompressed: how it failed
    StateKind kind = StateKind::Zsnes;             // Loaded: the file's format
    // NotRewritten: the folder of the new file. JournalFailed, JournalKept, JournalUnsynced:
    // the journal folder.
    std::string folder;
    // A temporary file of an earlier rewrite of this file that died, which could not be
    // removed; empty when there was none or it was removed.
    std::string leftover;
};

// The editors' lock of one state, held between calls.
class Hold {
  public:
    Hold();
    ~Hold();
    Hold(Hold&&) noexcept;
    Hold& operator=(Hold&&) noexcept;
    bool held() const { return file_ != nullptr; }
    const FileId& file() const { return id_; }

  private:
    friend Result HoldStateFile(const std::string&, Hold&, const Context&);
    std::unique_ptr<OpenFile> file_;
    FileId id_;
};

// Whether the file holds the values written, though a step after the flush went wrong or
// another program changed the file meanwhile (the message says which).
bool WrittenWithAWarning(Outcome outcome);

// What the values about to be saved were loaded from: the file, as named to the load, and
// its field bytes then (or after the last save).
struct Basis {
    std::string path;
    FieldBytes fieldBytes{};
};

// Checks the signature and reads the ten fields. Reads 21 + 16 bytes, nothing else. Either
// call first undoes an interrupted earlier save into the same file; see `recovery`.
Result LoadStateFile(const std::string& path, const Context& context = {});

// Removes, without a word, the journals shown to be obsolete (their files are gone); for
// start-up.
void RemoveOrphanJournals(const Context& context = {});

// Takes the lock that every load and save of the file takes, and keeps it in `hold` until
// `hold` is released or destroyed, so that a load and the save after it run as one against
// other editors. Held, or Busy, OpenFailed.
Result HoldStateFile(const std::string& path, Hold& hold, const Context& context = {});

// Checks every box first. Then, on one open handle: checks the signature and the length,
// reads the bytes about to be overwritten, and goes on only if the field bytes are the ones
// of `basis` (else Changed). Writes a journal of the bytes it will change, then the ten
// fields and the patch sets that are on, makes them durable and removes the journal. Either every
// named byte is written, or the file is put back as it was and the result says whether that
// succeeded. Only the named bytes are read or written.
Result SaveStateFile(const std::string& path, const EditorModel& model,
                     const std::optional<Basis>& basis, const Context& context = {});

}  // namespace kelvane::Process
