// What the parts of a load, a save and an undo share: the open state of a file, and the
// steps one part takes from another (Open.cpp, Patch.cpp, Rewrite.cpp, Undo.cpp; the calls
// themselves are in Save.cpp). Only those files include this.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fields/SavePlan.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

namespace kelvane::save::steps {

// Everything was written and made durable, but a later step failed: the file holds `bytes`.
template <Outcome kOutcome>
Result WrittenButFailed(const IoStatus& status, const FieldBytes& bytes) {
    WrittenBut written;
    written.fieldBytes = bytes;
    written.failure = status;
    return Result::Of<kOutcome>(std::move(written));
}

// What a step of a load, a save or an undo gives: nothing when the course goes on, or the
// result the course ends with, which the caller returns. It cannot be dropped unseen.
class [[nodiscard]] Step {
  public:
    Step() = default;  // the course goes on
    Step(std::nullopt_t) {}
    Step(Result result) : result_(std::move(result)) {}  // the course ends with `result`
    explicit operator bool() const { return result_.has_value(); }
    const Result& operator*() const { return *result_; }

  private:
    std::optional<Result> result_;
};

// A state open and locked against other editors' saves, with what it is and where it is.
struct OpenState {
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    std::string resolved;  // its path from the root, every link resolved
    Recovery recovery = Recovery::None;
    std::string recoveredAs;  // the path an undone save was made through, when another
    StateLayout layout;
    std::string entry;     // of an archive of states: the entry read
    bool rewound = false;  // a whole file was put back: what was read of it before is gone
    std::optional<std::string> leftover;  // of a rewrite that died, which stays
};

// What a save keeps for its undo: the ten values' bytes before it; of an undo, the save it
// undid.
struct Keep {
    FieldBytes before{};
    std::int64_t undoes = 0;
};

// Opening a state (Open.cpp)

// The start of the name of a rewrite's new file beside the state at `resolved`: the program's
// own files are told by it, and a killed rewrite's by the state's tag.
std::string RewritePrefix(const std::string& resolved);

// Why a folder is not the user's own (J2).
bool UnsafeFolder(const IoStatus& status);

// Reads the first `count` ranges from the file, each over its own bytes.
Expected<std::vector<ByteRange>> ReadRanges(OpenFile& file, std::vector<ByteRange> ranges);

// Opens the file at `path` and locks it. A lock is the lock of one file: if another file
// took the name while the lock was awaited (a rewrite renames a new file over the old), the
// name is opened again.
Step OpenLocked(const std::string& path, OpenMode mode, const Context& context, OpenState& state);

// Opens and locks the file, undoes an interrupted earlier save into it, tells its format and
// where its work RAM lies, and checks that the work RAM reaches `needed` bytes (in a ZSNES
// state, that the file does); a result only when it fails.
Step OpenAndLocate(const std::string& path, OpenMode mode, std::uint64_t needed,
                   const Context& context, OpenState& state);

// What a call found of an interrupted earlier save and of leftovers, on any result.
Result Noted(Result result, const OpenState& state);

// The ten values' bytes of a state laid out as `layout`: out of what its coding unpacked to,
// or read from the file.
Expected<FieldBytes> ReadFieldBytes(OpenFile& file, const StateLayout& layout);

// A load: the file opened and locked for reading, its journal played back, its values read.
Result Load(const std::string& path, const Context& context);

// A save patched in place (Patch.cpp)

// Reads the ranges out of a decompressed snapshot.
void CopyRanges(const std::vector<std::uint8_t>& content, std::vector<ByteRange>& ranges);

// The runs of bytes where the plan differs from what the file holds: all that a save
// writes. A value the user left alone, or a byte that holds its value already, is never
// written, so that nothing another program saved meanwhile is put back to an older value.
std::vector<JournalRange> Differences(const std::vector<ByteRange>& originals,
                                      const std::vector<ByteRange>& planned);

// The values about to be overwritten must be the ones the caller loaded from this file.
Step CheckBasis(const std::string& path, const std::optional<Basis>& basis,
                const FieldBytes& found);

// What a save would change: file offsets where the file is patched in place, work-RAM
// addresses where it would be written anew.
Result DryRun(const SavePlan& ramPlan, const SavePlan& plan,
              const std::vector<ByteRange>& originals, bool inPlace);

// Whether the state's name still leads to the file opened (another program may have put a
// new one there); fails only when that cannot be asked.
Expected<bool> StillAtItsName(const OpenState& state, const Context& context);

// Keeps the way back of a save that wrote; a failure to keep it is told on the result, which
// stands: the save is made.
Result Kept(Result result, const HistoryEntry& entry, const Context& context);

// A journal that could not be written: why, and where.
Result JournalNotWritten(const IoStatus& status, const Context& context);

// Removes the journal of a save that is durable; a result when it is left behind, which would
// undo the save at the next open, or its removal is not surely on disk.
Step JournalGone(const Journal& journal, const std::string& name, const FieldBytes& wrote,
                 const Context& context);

// A file patched in place, under a journal: either every byte of `writes` reaches the disk
// and the journal goes, or the bytes already written are put back. `originals` are the
// plan's ranges as the file held them, `planned` as the save leaves them.
Result PatchInPlace(const std::vector<JournalRange>& writes,
                    const std::vector<ByteRange>& originals, const std::vector<ByteRange>& planned,
                    OpenState& state, const Context& context, const Keep& keep);

// A save written anew (Rewrite.cpp)

// Puts `bytes` at the file's name in place of the open file: a new file that takes the name,
// so that either the old file or the new one is there at every moment. `written`: the ten
// values' bytes in the new file.
Result Replace(const std::vector<std::uint8_t>& bytes, const FieldBytes& written, OpenState& state,
               const Context& context, const Keep& keep);

// A compressed snapshot cannot be patched in place: the work RAM is patched in the
// decompressed snapshot, which is compressed again into a new file that takes the name of
// the old one.
Result Rewrite(const std::vector<JournalRange>& writes, const std::vector<ByteRange>& planned,
               OpenState& state, const Context& context, const Keep& keep);

// An undo (Undo.cpp)

// Takes back the newest save of the file that is not undone yet, if the file still holds what
// that save left.
Result Undo(const std::string& path, const Context& context);

}  // namespace kelvane::save::steps
