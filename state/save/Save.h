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
#include <variant>
#include <vector>

#include "disk/FileLayer.h"
#include "fields/EditorModel.h"
#include "fields/SavePlan.h"
#include "formats/StateFormat.h"
#include "save/History.h"
#include "save/Journal.h"

namespace kelvane::save {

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
    // Of an archive of several states, the entry to read or write; empty: its first slot.
    std::string entry{};
    // The program that saves, as the history of saves names it.
    std::string program = "kelvane-sse";
    // A save that writes keeps what it overwrote, for an undo (History.h); the window and the
    // terminal tool ask for it.
    bool keepHistory = false;
};

// What a load or a save found of an earlier save into the same file that was cut short (the
// program killed, the machine off) and left its journal behind.
enum class Recovery {
    None,    // no journal
    Undone,  // the file held the old or the new bytes; the old ones were put back
    Stale,   // the file was rewritten since; the journal was removed and the file left alone
    // The journal did not fit the file (a range outside its work RAM, or a state written anew
    // rather than patched): it was removed and the file left alone.
    Misfit,
    // A dry run found a journal and left it: the next load or save will undo that save, or
    // (WouldRemove) remove the journal of a file written since.
    WouldUndo,
    WouldRemove,
};

enum class Outcome {
    NoFile,            // the path was empty: nothing was done
    Loaded,            // the payload holds what the file holds
    Saved,             // every write, the flush and the close succeeded
    InvalidEntry,      // a box cannot be written; the file was not opened
    NotAState,         // the file does not begin with the save-state signature; nothing written
    TooShort,          // the file does not reach the bytes to be read or written; nothing written
    Changed,           // the file's values are not the ones the caller loaded; nothing written
    OpenFailed,        // nothing read, nothing written
    ReadFailed,        // nothing written
    WriteFailed,       // a write or the flush failed; the bytes put back, or not
    CloseFailed,       // everything was written and made durable, but the check or close failed
    Resized,           // written and made durable, but the file changed its length meanwhile
    Unlinked,          // written and made durable into a file that lost its name meanwhile
    DryRun,            // every check passed; nothing was written; the payload says what would be
    BadSnapshot,       // a state of a known format that the editor cannot patch; untouched
    Recovered,         // (save) an interrupted earlier save was undone; nothing else written
    RecoveryFailed,    // an interrupted earlier save could not be undone; nothing else done
    JournalFailed,     // (save) the journal could not be written; nothing written
    JournalKept,       // saved and durable, but its journal could not be removed
    JournalUnsynced,   // saved and durable, its journal removed, but that removal not flushed
    StatusFailed,      // written and made durable, but asking the system about it failed
    Busy,              // another program is saving the file; nothing read or written
    Held,              // (HoldStateFile) the lock is held
    NotRewritten,      // (compressed) the new file could not be made beside it; untouched
    NotCompressed,     // (compressed) compressing the new file failed; untouched
    WrittenMeanwhile,  // another program wrote the file during the save; it was left to it
    OverwroteChange,   // saved, but another program's write into the old file was lost
    FolderUnsynced,    // (compressed) saved, but the folder's new entry was not flushed
    // The journal folder is not the user's own (another owner, open to others, a link): no
    // journal is read or written there; nothing read, nothing written.
    JournalFolderUnsafe,
    // Written and made durable, but another program wrote the file during the save: the
    // payload holds what the file holds now.
    WrittenAlongside,
    // (compressed) saved, but the file's other names (hard links) still hold the old state.
    OtherNamesKept,
    // (undo) no save of the file is kept that could be undone; nothing written
    NothingToUndo,
    // (undo) the file was written since the save to be undone (by the emulator, or another
    // program): undoing would lose that; nothing written
    SavedSince,
};
inline constexpr Outcome kLastOutcome = Outcome::SavedSince;

// One byte a save changes.
struct ByteChange {
    std::uint64_t offset;
    std::uint8_t before;
    std::uint8_t after;
    friend bool operator==(const ByteChange&, const ByteChange&) = default;
};

// What each outcome carries besides itself. A result is made only through Result::Of, which
// takes the payload of its outcome's case (PayloadOf below) and nothing else, so a result
// never holds a field that means nothing for its outcome.

// Loaded: the field bytes the file holds, as texts, and the file's format.
struct Values {
    FieldBytes fieldBytes{};
    std::array<std::string, kFieldCount> texts;
    StateKind kind = StateKind::Unknown;
};

// Changed: the field bytes found in the file instead of the ones loaded, as texts;
// WrittenAlongside: the field bytes the file holds after the save and another program's write.
struct Changed {
    FieldBytes fieldBytes{};
    std::array<std::string, kFieldCount> texts;
    bool otherFile = false;  // the values were loaded from another file, or none
};

// Saved, Unlinked, OverwroteChange: the field bytes now in the file.
struct Written {
    FieldBytes fieldBytes{};
    bool nothingChanged = false;  // Saved: every byte held its value already; none written
};

// CloseFailed, StatusFailed, FolderUnsynced: written and made durable; then `failure`.
struct WrittenBut : Written {
    IoStatus failure = IoStatus::Ok();
};

// JournalKept, JournalUnsynced: written and made durable; then removing the journal from
// `folder`, or flushing that removal, failed.
struct JournalLeft : Written {
    IoStatus failure = IoStatus::Ok();
    std::string folder;
};

// OtherNamesKept: written anew under this name; `otherNames` names still lead to the old file.
struct LinksLeft : Written {
    std::uint64_t otherNames = 0;
};

// Resized: written and made durable, but the file's length changed meanwhile.
struct Resized : Written {
    std::uint64_t sizeBefore = 0;  // at the open
    std::uint64_t sizeNow = 0;     // after the save
};

// DryRun: every byte that would change, ascending.
struct Changes {
    std::vector<ByteChange> changes;
    bool inPlace = true;  // the file would be patched, not written anew
};

// InvalidEntry: the box that cannot be written, in field map order.
struct Refused {
    std::size_t field = 0;
};

// TooShort: the file's length at the open, and the length needed.
struct TooShort {
    std::uint64_t size = 0;
    std::uint64_t needed = 0;
};

// WriteFailed: why, and whether the bytes were put back and read back as they were.
struct NotWritten {
    IoStatus failure = IoStatus::Ok();
    bool restored = true;
};

// JournalFailed (the journal folder), NotRewritten (the folder of the new file): a file in
// `folder` could not be written; JournalFolderUnsafe: why `folder` is not the user's own.
struct FolderFailure {
    IoStatus failure = IoStatus::Ok();
    std::string folder;
};

using Payload = std::variant<std::monostate, Values, Changed, Written, WrittenBut, JournalLeft,
                             LinksLeft, Resized, Changes, Refused, TooShort, Unpatchable, IoStatus,
                             NotWritten, FolderFailure, CodecFailure>;

// The payload of each outcome; those not named carry none.
template <Outcome>
struct PayloadOf {
    using type = std::monostate;
};
#define KELVANE_PAYLOAD(outcome, payload) \
    template <>                           \
    struct PayloadOf<Outcome::outcome> {  \
        using type = payload;             \
    }
KELVANE_PAYLOAD(Loaded, Values);
KELVANE_PAYLOAD(Changed, Changed);
KELVANE_PAYLOAD(Saved, Written);
KELVANE_PAYLOAD(Unlinked, Written);
KELVANE_PAYLOAD(OverwroteChange, Written);
KELVANE_PAYLOAD(CloseFailed, WrittenBut);
KELVANE_PAYLOAD(StatusFailed, WrittenBut);
KELVANE_PAYLOAD(FolderUnsynced, WrittenBut);
KELVANE_PAYLOAD(JournalKept, JournalLeft);
KELVANE_PAYLOAD(JournalUnsynced, JournalLeft);
KELVANE_PAYLOAD(Resized, Resized);
KELVANE_PAYLOAD(DryRun, Changes);
KELVANE_PAYLOAD(InvalidEntry, Refused);
KELVANE_PAYLOAD(TooShort, TooShort);
KELVANE_PAYLOAD(BadSnapshot, Unpatchable);
KELVANE_PAYLOAD(OpenFailed, IoStatus);
KELVANE_PAYLOAD(ReadFailed, IoStatus);
KELVANE_PAYLOAD(RecoveryFailed, IoStatus);
KELVANE_PAYLOAD(Busy, IoStatus);
KELVANE_PAYLOAD(WriteFailed, NotWritten);
KELVANE_PAYLOAD(JournalFailed, FolderFailure);
KELVANE_PAYLOAD(NotRewritten, FolderFailure);
KELVANE_PAYLOAD(NotCompressed, CodecFailure);
KELVANE_PAYLOAD(JournalFolderUnsafe, FolderFailure);
KELVANE_PAYLOAD(WrittenAlongside, Changed);
KELVANE_PAYLOAD(OtherNamesKept, LinksLeft);
#undef KELVANE_PAYLOAD

// What a load or a save did: its outcome and that outcome's payload, with what it found on
// the way (on every outcome).
class [[nodiscard]] Result {
  public:
    Result() = default;  // NoFile

    template <Outcome kOutcome>
    static Result Of(typename PayloadOf<kOutcome>::type payload = {}) {
        Result result;
        result.outcome_ = kOutcome;
        result.payload_ = std::move(payload);
        return result;
    }

    Outcome outcome() const { return outcome_; }
    // The payload of this outcome's case; asking for another case's is a fault of the caller
    // and throws std::bad_variant_access.
    template <class P>
    const P& As() const {
        return std::get<P>(payload_);
    }
    template <class P>
    const P* If() const {
        return std::get_if<P>(&payload_);
    }
    const Payload& payload() const { return payload_; }

    // What the call found of an interrupted earlier save into the file.
    Recovery recovery = Recovery::None;
    // The path the interrupted save was made through, when the file had another name then (a
    // name it was renamed from, another hard link); empty when it was this one.
    std::string recoveredAs;
    // A temporary file of an earlier rewrite of this file that died, which could not be
    // removed; none when there was none or it was removed.
    std::optional<std::string> leftover;
    // Of an archive of states: the entry the call read or wrote (or asked for, and missed).
    std::string entry{};
    // A save that wrote, whose way back could not be kept: why (the save stands).
    std::optional<IoStatus> historyFailure;
    // Of an undo: the save it undid (or would have), when it was made and by which program.
    std::int64_t undid = 0;
    std::string undidProgram;

  private:
    Outcome outcome_ = Outcome::NoFile;
    Payload payload_;
};

// The field bytes the file holds after a save that wrote them, though perhaps with a warning
// (Saved, or WrittenWithAWarning); null for every other outcome.
const FieldBytes* WrittenFieldBytes(const Result& result);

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

// Tells the format and reads the ten fields; of an uncompressed state it reads the signature
// (and a container's or a snapshot's block headers) and the field bytes, nothing else. Either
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
// reads the bytes of the ten fields and of the patch sets that are on, and goes on only if
// the field bytes are the ones of `basis` (else Changed). Writes only the bytes that differ
// from what the file holds: a journal of them first, then, once the file is seen unchanged
// since the open, the bytes; makes them durable, checks that no other program wrote the file
// meanwhile, and removes the journal. Either every byte is written, or the file is put back
// as it was and the result says whether that succeeded.
Result SaveStateFile(const std::string& path, const EditorModel& model,
                     const std::optional<Basis>& basis, const Context& context = {});

// Undoes the newest save of the file that is kept and not undone yet (History.h), as a save
// does its writes: under the lock, journaled, checked. Only while the file holds exactly what
// that save left; else SavedSince, and nothing is written. NothingToUndo when none is kept.
// The undo is kept in the history too; the next undo goes on to the save before.
Result UndoLastSave(const std::string& path, const Context& context = {});

// The saves of the file that are kept, newest first.
Expected<std::vector<HistoryEntry>> SavesOf(const std::string& path, const Context& context = {});

}  // namespace kelvane::save
