#include "Process.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "SavePlan.h"
#include "StateFormat.h"

namespace kelvane::Process {
namespace {

constexpr std::chrono::milliseconds kLockPoll{20};
constexpr int kReopens = 3;  // a name renamed over again and again while the lock is taken
constexpr std::size_t kRewritePiece = 64 * 1024;  // a state written anew into itself, at a time

// Everything was written and made durable, but a later step failed: the file holds `bytes`.
template <Outcome kOutcome>
Result WrittenButFailed(const IoStatus& status, const FieldBytes& bytes) {
    WrittenBut written;
    written.fieldBytes = bytes;
    written.failure = status;
    return Result::Of<kOutcome>(std::move(written));
}

// The start of the name of a rewrite's new file beside the state at `resolved`: the program's
// own files are told by it, and a killed rewrite's by the state's tag.
std::string RewritePrefix(const std::string& resolved) {
    return ".kelvane-sse-rewrite-" + NameTag(resolved) + "-";
}

// Why a folder is not the user's own (J2).
bool UnsafeFolder(const IoStatus& status) {
    return status.problem == IoProblem::OtherOwner || status.problem == IoProblem::OpenToOthers ||
           status.problem == IoProblem::Link;
}

IoStatus ReadRanges(OpenFile& file, std::vector<ByteRange>& ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (IoStatus status = file.ReadAt(ranges[i].offset, ranges[i].bytes); !status)
            return status;
    }
    return IoStatus::Ok();
}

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
};

// Takes the lock of the open file, waiting up to the context's patience while another
// program holds it.
IoStatus TakeLock(OpenFile& file, const Context& context) {
    const std::int64_t deadline =
        context.files.Now() +
        std::chrono::duration_cast<std::chrono::nanoseconds>(context.lockPatience).count();
    for (;;) {
        IoStatus status = file.Lock();
        if (status.problem != IoProblem::Busy || context.files.Now() >= deadline) return status;
        context.files.Pause(kLockPoll);
    }
}

// Opens the file at `path` and locks it. A lock is the lock of one file: if another file
// took the name while the lock was awaited (a rewrite renames a new file over the old), the
// name is opened again.
std::optional<Result> OpenLocked(const std::string& path, OpenMode mode, const Context& context,
                                 OpenState& state) {
    for (int attempt = 0; attempt < kReopens; ++attempt) {
        Expected<std::unique_ptr<OpenFile>> opened = context.files.Open(path, mode);
        if (!opened) return Result::Of<Outcome::OpenFailed>(opened.error());
        state.file = std::move(*opened);
        const Expected<FileStatus> status = state.file->Opened();
        if (!status) return Result::Of<Outcome::ReadFailed>(status.error());
        state.opened = *status;
        if (context.hold && context.hold->held() && context.hold->file() == state.opened.id)
            return std::nullopt;  // the caller holds it already
        if (IoStatus status = TakeLock(*state.file, context); !status) {
            return status.problem == IoProblem::Busy ? Result::Of<Outcome::Busy>(status)
                                                     : Result::Of<Outcome::OpenFailed>(status);
        }
        const Expected<FileStatus> named = context.files.Identify(path);
        if (!named) return Result::Of<Outcome::OpenFailed>(named.error());
        if (named->id == state.opened.id) return std::nullopt;
        (void)state.file->Close();  // a file nobody will write through this handle
    }
    return Result::Of<Outcome::OpenFailed>(IoStatus::Failed(IoProblem::FileReplaced));
}

// Whether every range of the journal lies inside the work RAM of a state patched in place,
// as a save of this program writes them (J6).
bool InsideWorkRam(const JournalRecord& record, const Located& located) {
    const StateLayout* layout = std::get_if<StateLayout>(&located);
    if (!layout || !layout->inPlace || record.ranges.empty()) return false;
    const std::uint64_t end = std::min(layout->workRamEnd, layout->workRam + kWorkRamSize);
    return std::all_of(record.ranges.begin(), record.ranges.end(), [&](const JournalRange& r) {
        return r.offset >= layout->workRam && r.end() <= end;
    });
}

// Whether the file, as it is now, is the one the journal was written for, as the interrupted
// save (or an undo of it cut short) left it (J5, J7): of its length, unchanged outside the
// journal's ranges, and each byte in them the old or the new one.
Expected<bool> Interrupted(OpenFile& file, const JournalRecord& record) {
    const Expected<FileStatus> now = file.Status();
    if (!now) return Unexpected(now.error());
    if (now->size != record.size) return false;
    if (!record.fingerprinted.empty() && record.fingerprinted.back().end() > now->size)
        return false;  // no journal of this program's: it covers what is not there
    std::vector<std::uint8_t> found;
    for (const JournalRange& range : record.ranges) {
        found.resize(range.before.size());
        if (IoStatus status = file.ReadAt(range.offset, found); !status) return Unexpected(status);
        for (std::size_t j = 0; j < found.size(); ++j) {
            if (found[j] != range.before[j] && found[j] != range.after[j]) return false;
        }
    }
    const Expected<std::uint64_t> fingerprint =
        Fingerprint(file, record.fingerprinted, record.ranges);
    if (!fingerprint) return Unexpected(fingerprint.error());
    return *fingerprint == record.fingerprint;
}

// Undoes an interrupted earlier save into the locked file (J4), if its journal is there and
// it may be played back here: the old bytes are put back and flushed, then the journal
// removed. A journal of a file written since (J5), or one that does not fit the file's
// format (J6), is removed and the file left alone. A dry run only says which it would be.
// A result only when the undo failed.
std::optional<Result> Recover(const std::string& path, OpenMode mode, const Located& located,
                              OpenState& state, const Context& context) {
    const Journal journal(context.files, context.journalFolder);
    // A file whose format could not be read: only a journal of the whole file can be played
    // back onto it (J9); otherwise the read's failure is what there is to say.
    const IoStatus* unread = std::get_if<IoStatus>(&located);
    Expected<std::optional<FoundJournal>> sought = journal.Find(state.resolved, state.opened.id);
    if (!sought) {
        if (unread) return Result::Of<Outcome::ReadFailed>(*unread);
        if (UnsafeFolder(sought.error()))
            return Result::Of<Outcome::JournalFolderUnsafe>(
                {sought.error(), context.journalFolder});
        return Result::Of<Outcome::RecoveryFailed>(sought.error());
    }
    const std::optional<FoundJournal>& found = *sought;
    if (!found) return std::nullopt;
    const JournalRecord& record = found->record;

    // A journal of ranges needs the file's format (J6); one of the whole file, none (J9).
    if (unread && !record.whole) return Result::Of<Outcome::ReadFailed>(*unread);
    const bool fits = record.whole || InsideWorkRam(record, located);
    bool interrupted = false;
    if (fits) {
        const Expected<bool> judged =
            record.whole ? CutShortRewrite(*state.file, record) : Interrupted(*state.file, record);
        if (!judged) return Result::Of<Outcome::RecoveryFailed>(judged.error());
        interrupted = *judged;
    }
    if (context.dryRun) {
        state.recovery = interrupted ? Recovery::WouldUndo : Recovery::WouldRemove;
        return std::nullopt;
    }
    if (record.path != state.resolved) state.recoveredAs = record.path;
    if (!interrupted) {
        state.recovery = fits ? Recovery::Stale : Recovery::Misfit;
        // Gone, if not yet surely on disk: should it come back, it is judged stale again.
        if (const RemoveResult removed = journal.Remove(found->name);
            removed.state == RemoveResult::State::Kept) {
            return Result::Of<Outcome::RecoveryFailed>(removed.failure);
        }
        return std::nullopt;
    }
    // A load reads through a handle that cannot write: the undo takes one of its own, which
    // must lead to the very file the journal was found for.
    std::unique_ptr<OpenFile> writable;
    OpenFile* target = state.file.get();
    if (mode == OpenMode::Read) {
        Expected<std::unique_ptr<OpenFile>> opened = context.files.Open(path, OpenMode::ReadWrite);
        if (!opened) return Result::Of<Outcome::RecoveryFailed>(opened.error());
        writable = std::move(*opened);
        const Expected<FileStatus> other = writable->Opened();
        if (!other) return Result::Of<Outcome::RecoveryFailed>(other.error());
        if (other->id != state.opened.id)
            return Result::Of<Outcome::RecoveryFailed>(IoStatus::Failed(IoProblem::FileReplaced));
        target = writable.get();
    }
    for (const JournalRange& range : record.ranges) {
        if (IoStatus status = target->WriteAt(range.offset, range.before); !status)
            return Result::Of<Outcome::RecoveryFailed>(status);
    }
    if (record.whole) {
        IoStatus status = target->WriteAt(0, record.wholeBefore);
        if (status) status = target->Resize(record.size);
        if (!status) return Result::Of<Outcome::RecoveryFailed>(status);
    }
    if (IoStatus status = target->Flush(); !status)
        return Result::Of<Outcome::RecoveryFailed>(status);
    if (writable) (void)writable->Close();  // flushed: what matters is on disk
    state.recovery = Recovery::Undone;
    state.rewound = record.whole;
    if (const RemoveResult removed = journal.Remove(found->name);
        removed.state != RemoveResult::State::Removed) {
        return Result::Of<Outcome::RecoveryFailed>(removed.failure);
    }
    return std::nullopt;
}

// Removes what rewrites of this file that died left beside it: their new files, which no
// live process holds. The name of one that cannot be removed goes into `leftover`.
void RemoveLeftovers(const OpenState& state, const Context& context, std::string& leftover) {
    const std::string folder = FolderOf(state.resolved);
    const std::string prefix = RewritePrefix(state.resolved);
    const Expected<std::vector<std::string>> names = context.files.List(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string path = JoinPath(folder, name);
        const IoStatus status = context.files.RemoveUnheld(path);
        // Left to a rewrite in progress, and to what is gone or not ours to open.
        if (!status && status.problem != IoProblem::Busy && status.problem != IoProblem::Missing &&
            status.problem != IoProblem::Denied) {
            leftover = path;
        }
    }
}

// Opens and locks the file, undoes an interrupted earlier save into it, tells its format and
// where its work RAM lies, and checks that the work RAM reaches `needed` bytes (in a ZSNES
// state, that the file does); a result only when it fails.
std::optional<Result> OpenAndLocate(const std::string& path, OpenMode mode, std::uint64_t needed,
                                    const Context& context, OpenState& state,
                                    std::string& leftover) {
    if (auto failed = OpenLocked(path, mode, context, state)) return failed;
    state.resolved = context.files.Resolve(path);
    // The format first: a journal is played back only inside its work RAM (J6), which no
    // save of this program changes the format by.
    Located located = LocateWorkRam(*state.file, state.opened.size, context.entry);
    // A file cut short in its rewrite may be no state at all until its journal puts it back.
    if (auto failed = Recover(path, mode, located, state, context)) return failed;
    if (state.rewound) {
        const Expected<FileStatus> now = state.file->Status();
        if (!now) return Result::Of<Outcome::ReadFailed>(now.error());
        state.opened = *now;
        located = LocateWorkRam(*state.file, state.opened.size, context.entry);
    }
    if (const IoStatus* failed = std::get_if<IoStatus>(&located))
        return Result::Of<Outcome::ReadFailed>(*failed);
    Unpatchable* bad = std::get_if<Unpatchable>(&located);
    if (bad && bad->problem == FormatProblem::NotAState) return Result::Of<Outcome::NotAState>();
    // A compressed state of a known format, patchable or not, may have leftovers of rewrites.
    const StateKind kind = bad ? bad->kind : std::get<StateLayout>(located).kind;
    if (WrittenAnew(kind) && !context.dryRun) RemoveLeftovers(state, context, leftover);
    if (bad) {
        state.entry = bad->entry;
        return Result::Of<Outcome::BadSnapshot>(std::move(*bad));
    }
    StateLayout& layout = state.layout = std::get<StateLayout>(std::move(located));
    state.entry = layout.entry;
    if (layout.workRamEnd < layout.workRam + needed)
        return Result::Of<Outcome::TooShort>({state.opened.size, layout.workRam + needed});
    return std::nullopt;
}

// Reads the ranges out of a decompressed snapshot.
void CopyRanges(const std::vector<std::uint8_t>& content, std::vector<ByteRange>& ranges) {
    for (ByteRange& range : ranges) {
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(range.offset), range.bytes.size(),
                    range.bytes.begin());
    }
}

// Puts back the old bytes of the first `count` writes and flushes them. The file is as it
// was only when the flush succeeded and every range reads back as its old bytes, whatever
// the single writes reported: a write may fail having written nothing.
bool Restore(OpenFile& file, const std::vector<JournalRange>& writes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        (void)file.WriteAt(writes[i].offset, writes[i].before);  // judged by the read-back
    if (!file.Flush()) return false;
    std::vector<std::uint8_t> now;
    for (std::size_t i = 0; i < count; ++i) {
        now.resize(writes[i].before.size());
        if (!file.ReadAt(writes[i].offset, now) || now != writes[i].before) return false;
    }
    return true;
}

// The runs of bytes where the plan differs from what the file holds: all that a save
// writes. A value the user left alone, or a byte that holds its value already, is never
// written, so that nothing another program saved meanwhile is put back to an older value.
std::vector<JournalRange> Differences(const std::vector<ByteRange>& originals,
                                      const std::vector<ByteRange>& planned) {
    std::vector<JournalRange> runs;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        for (std::size_t j = 0; j < planned[i].bytes.size(); ++j) {
            const std::uint8_t old = originals[i].bytes[j], now = planned[i].bytes[j];
            if (old == now) continue;
            const std::uint64_t offset = planned[i].offset + j;
            if (runs.empty() || runs.back().end() != offset) runs.push_back({offset, {}, {}});
            runs.back().before.push_back(old);
            runs.back().after.push_back(now);
        }
    }
    return runs;
}

// What a call found of an interrupted earlier save and of leftovers, on any result.
Result Noted(Result result, const OpenState& state, const std::string& leftover) {
    result.recovery = state.recovery;
    result.recoveredAs = state.recoveredAs;
    result.leftover = leftover;
    result.entry = state.entry;
    return result;
}

// The ten values' bytes of a state laid out as `layout`: out of what its coding unpacked to,
// or read from the file.
Expected<FieldBytes> ReadFieldBytes(OpenFile& file, const StateLayout& layout) {
    std::vector<ByteRange> ranges = Shifted(FieldRanges(), layout.workRam);
    if (!layout.inPlace) {
        CopyRanges(layout.content, ranges);
    } else if (IoStatus status = ReadRanges(file, ranges, ranges.size()); !status) {
        return Unexpected(status);
    }
    return FieldBytesIn(ranges, layout.workRam);
}

Result Load(const std::string& path, const Context& context) {
    OpenState state;
    std::string leftover;
    if (auto failed = OpenAndLocate(path, OpenMode::Read, kFieldsEnd, context, state, leftover))
        return Noted(*failed, state, leftover);
    const Expected<FieldBytes> read = ReadFieldBytes(*state.file, state.layout);
    if (!read) return Noted(Result::Of<Outcome::ReadFailed>(read.error()), state, leftover);
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    (void)state.file->Close();

    const FieldBytes& bytes = *read;
    return Noted(Result::Of<Outcome::Loaded>({bytes, FieldTexts(bytes), state.layout.kind}), state,
                 leftover);
}

// The values about to be overwritten must be the ones the caller loaded from this file.
std::optional<Result> CheckBasis(const std::string& path, const std::optional<Basis>& basis,
                                 const FieldBytes& found) {
    if (basis && basis->path == path && basis->fieldBytes == found) return std::nullopt;
    return Result::Of<Outcome::Changed>({found, FieldTexts(found), !basis || basis->path != path});
}

// What a save would change: file offsets where the file is patched in place, work-RAM
// addresses where it would be written anew.
Result DryRun(const SavePlan& ramPlan, const SavePlan& plan,
              const std::vector<ByteRange>& originals, bool inPlace) {
    Changes changes;
    changes.inPlace = inPlace;
    const SavePlan& named = inPlace ? plan : ramPlan;
    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        for (std::size_t j = 0; j < plan.ranges[i].bytes.size(); ++j) {
            const std::uint8_t before = originals[i].bytes[j], after = plan.ranges[i].bytes[j];
            if (before != after)
                changes.changes.push_back({named.ranges[i].offset + j, before, after});
        }
    }
    return Result::Of<Outcome::DryRun>(std::move(changes));
}

// Whether the state's name still leads to the file opened (another program may have put a
// new one there); fails only when that cannot be asked.
Expected<bool> StillAtItsName(const OpenState& state, const Context& context) {
    const Expected<FileStatus> named = context.files.Identify(state.resolved);
    if (named) return named->id == state.opened.id;
    if (named.error().problem == IoProblem::Missing) return false;
    return Unexpected(named.error());
}

// Right before the first write, once more: the file must be as it was read at the open (the
// plan's ranges as `originals`, its identity, length and time, and its name leading to it).
// A result when it is not: Changed when the values are not, else WrittenMeanwhile.
std::optional<Result> ChangedSinceTheOpen(const std::vector<ByteRange>& originals, OpenState& state,
                                          const Context& context) {
    const FileStatus& before = state.opened;
    const Expected<FileStatus> asked = state.file->Status();
    if (!asked) return Result::Of<Outcome::ReadFailed>(asked.error());
    const FileStatus& now = *asked;
    std::vector<ByteRange> again = originals;
    if (IoStatus status = ReadRanges(*state.file, again, again.size()); !status)
        return Result::Of<Outcome::ReadFailed>(status);
    const FieldBytes found = FieldBytesIn(again, state.layout.workRam);
    if (found != FieldBytesIn(originals, state.layout.workRam))
        return Result::Of<Outcome::Changed>({found, FieldTexts(found), false});
    const Expected<bool> named = StillAtItsName(state, context);
    if (!named) return Result::Of<Outcome::ReadFailed>(named.error());
    if (again != originals || now.id != before.id || now.size != before.size ||
        now.modified != before.modified || now.links == 0 || !*named) {
        return Result::Of<Outcome::WrittenMeanwhile>();
    }
    return std::nullopt;
}

// What a save keeps for its undo: the ten values' bytes before it; of an undo, the save it
// undid.
struct Keep {
    FieldBytes before{};
    std::int64_t undoes = 0;
};

// Keeps the way back of a save that wrote; a failure to keep it is told on the result, which
// stands: the save is made.
Result Kept(Result result, const HistoryEntry& entry, const Context& context) {
    if (!context.keepHistory) return result;
    if (IoStatus kept = History(context.files, context.journalFolder).Add(entry); !kept)
        result.historyFailure = kept;
    return result;
}

// A journal that could not be written: why, and where.
Result JournalNotWritten(const IoStatus& status, const Context& context) {
    if (UnsafeFolder(status))
        return Result::Of<Outcome::JournalFolderUnsafe>({status, context.journalFolder});
    return Result::Of<Outcome::JournalFailed>({status, context.journalFolder});
}

// Removes the journal of a save that is durable; a result when it is left behind, which would
// undo the save at the next open, or its removal is not surely on disk.
std::optional<Result> JournalGone(const Journal& journal, const std::string& name,
                                  const FieldBytes& wrote, const Context& context) {
    const RemoveResult removed = journal.Remove(name);
    if (removed.state == RemoveResult::State::Removed) return std::nullopt;
    JournalLeft left;
    left.fieldBytes = wrote;
    left.failure = removed.failure;
    left.folder = context.journalFolder;
    return removed.state == RemoveResult::State::Unsynced
               ? Result::Of<Outcome::JournalUnsynced>(std::move(left))
               : Result::Of<Outcome::JournalKept>(std::move(left));
}

// A file patched in place, under a journal: either every byte of `writes` reaches the disk
// and the journal goes, or the bytes already written are put back. `originals` are the
// plan's ranges as the file held them, `planned` as the save leaves them.
Result PatchInPlace(const std::vector<JournalRange>& writes,
                    const std::vector<ByteRange>& originals, const std::vector<ByteRange>& planned,
                    OpenState& state, const Context& context, const Keep& keep) {
    OpenFile& file = *state.file;
    const FileStatus& before = state.opened;
    const std::uint64_t workRam = state.layout.workRam;
    // Before the first write: the journal, durable, so that a save cut short by a crash or a
    // power loss is undone at the next open (J3).
    JournalRecord record{state.resolved,
                         before.id,
                         before.size,
                         FingerprintExtents(before.size, workRam, state.layout.workRamEnd),
                         0,
                         context.files.Now(),
                         writes};
    const Expected<std::uint64_t> fingerprint = Fingerprint(file, record.fingerprinted, writes);
    if (!fingerprint) return Result::Of<Outcome::ReadFailed>(fingerprint.error());
    record.fingerprint = *fingerprint;
    const Journal journal(context.files, context.journalFolder);
    const Expected<std::string> journaled = journal.Write(record);
    if (!journaled) return JournalNotWritten(journaled.error(), context);
    const std::string& journalName = *journaled;
    // Nothing written into the state: its journal would undo nothing.
    const auto dropJournal = [&] {
        (void)journal.Remove(journalName);  // a leftover is never played back (J5)
    };
    if (auto changed = ChangedSinceTheOpen(originals, state, context)) {
        dropJournal();
        return *changed;
    }

    // A failed save whose put-back succeeded needs its journal no more; one whose put-back
    // failed keeps it, so that the next open finishes the undo.
    const auto failedWrite = [&](const IoStatus& status, std::size_t written) {
        const bool restored = Restore(file, writes, written);
        if (restored) dropJournal();
        return Result::Of<Outcome::WriteFailed>({status, restored});
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (IoStatus status = file.WriteAt(writes[i].offset, writes[i].after); !status)
            return failedWrite(status, i + 1);  // the failed write may be partial
    }
    // The time the last write left: a write of another program during the flush moves it.
    const Expected<FileStatus> written = file.Status();
    if (!written) return failedWrite(written.error(), writes.size());
    if (IoStatus status = file.Flush(); !status) return failedWrite(status, writes.size());

    // Durable: the journal goes, which is what makes the save stand across a crash.
    const FieldBytes wrote = FieldBytesIn(planned, workRam);
    if (auto left = JournalGone(journal, journalName, wrote, context)) return *left;

    // "Saved" means that the file at that name holds the bytes, at the length it had, and
    // nothing but this save wrote it since the open.
    const Expected<FileStatus> asked = file.Status();
    if (!asked) return WrittenButFailed<Outcome::StatusFailed>(asked.error(), wrote);  // unsure
    const FileStatus& now = *asked;
    bool alongside = false;
    FieldBytes held = wrote;
    if (now.links != 0 && now.size == before.size) {
        std::vector<ByteRange> after = planned;
        if (IoStatus status = ReadRanges(file, after, after.size()); !status)
            return WrittenButFailed<Outcome::StatusFailed>(status, wrote);
        const Expected<std::uint64_t> again = Fingerprint(file, record.fingerprinted, writes);
        if (!again) return WrittenButFailed<Outcome::StatusFailed>(again.error(), wrote);
        alongside =
            after != planned || *again != record.fingerprint || now.modified != written->modified;
        held = FieldBytesIn(after, workRam);
    }
    const IoStatus closed = file.Close();
    if (now.links == 0) return Result::Of<Outcome::Unlinked>({wrote});
    if (now.size != before.size) {
        Resized resized;
        resized.fieldBytes = wrote;
        resized.sizeBefore = before.size;
        resized.sizeNow = now.size;
        return Result::Of<Outcome::Resized>(std::move(resized));
    }
    if (alongside) return Result::Of<Outcome::WrittenAlongside>({held, FieldTexts(held), false});
    if (!closed) return WrittenButFailed<Outcome::CloseFailed>(closed, wrote);
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::InPlace;
    entry.saved = record.started;
    entry.undoes = keep.undoes;
    entry.program = context.program;
    entry.path = state.resolved;
    entry.before = keep.before;
    entry.after = wrote;
    entry.patch = std::move(record);
    return Kept(Result::Of<Outcome::Saved>({wrote}), entry, context);
}

// Whether the open file still holds exactly what was read of it at the open: its length, its
// time of last write and every byte (where the file system keeps times to a
// second or two (FAT), a write of the same length in the same moment shows in nothing else).
// Fails only when the file cannot be asked.
Expected<bool> Unchanged(OpenState& state) {
    const Expected<FileStatus> now = state.file->Status();
    if (!now) return Unexpected(now.error());
    if (now->size != state.opened.size || now->modified != state.opened.modified) return false;
    std::vector<std::uint8_t> bytes(state.layout.packed.size());
    if (IoStatus status = state.file->ReadAt(0, bytes); !status) return Unexpected(status);
    return bytes == state.layout.packed;
}

// Writes `bytes` as the whole open file, at their length, and flushes them: true only when the
// whole file then reads back as them.
bool WriteWhole(OpenFile& file, const std::vector<std::uint8_t>& bytes) {
    (void)file.WriteAt(0, bytes);  // judged by the read-back
    (void)file.Resize(bytes.size());
    if (!file.Flush()) return false;
    const Expected<FileStatus> now = file.Status();
    std::vector<std::uint8_t> back(bytes.size());
    return now && now->size == bytes.size() && file.ReadAt(0, back) && back == bytes;
}

// The ten values' bytes in the open file as it is now; null when it is no state to be read.
std::optional<FieldBytes> FieldBytesNow(OpenState& state, const Context& context) {
    const Expected<FileStatus> now = state.file->Status();
    if (!now) return std::nullopt;
    Located located = LocateWorkRam(*state.file, now->size, context.entry);
    const StateLayout* layout = std::get_if<StateLayout>(&located);
    if (!layout || layout->workRamEnd < layout->workRam + kFieldsEnd) return std::nullopt;
    const Expected<FieldBytes> read = ReadFieldBytes(*state.file, *layout);
    if (!read) return std::nullopt;
    return *read;
}

// What the history keeps of a state written anew: the whole file as it was.
HistoryEntry WrittenAnewEntry(const std::vector<std::uint8_t>& bytes, const FieldBytes& written,
                              const OpenState& state, const Context& context, const Keep& keep) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::WrittenAnew;
    entry.saved = context.files.Now();
    entry.undoes = keep.undoes;
    entry.program = context.program;
    entry.path = state.resolved;
    entry.before = keep.before;
    entry.after = written;
    entry.previous = state.layout.packed;
    entry.writtenSize = bytes.size();
    entry.writtenHash = WholeHash(bytes);
    return entry;
}

// Where no new file can take the state's name (the system will not replace a file that is
// open), the new coding is written into the state itself, under a journal of the whole file
// (J9): either all of it reaches the disk and the journal goes, or the old file is put back.
// The file keeps its identity, its links, its access list and every handle on it, as a
// patch in place does.
Result RewriteInPlace(const std::vector<std::uint8_t>& bytes, const FieldBytes& written,
                      OpenState& state, const Context& context, const Keep& keep) {
    OpenFile& file = *state.file;
    const std::vector<std::uint8_t>& old = state.layout.packed;
    const Journal journal(context.files, context.journalFolder);
    const Expected<std::string> journaled = journal.Write(
        WholeFileRecord(state.resolved, state.opened.id, context.files.Now(), old, bytes));
    if (!journaled) return JournalNotWritten(journaled.error(), context);
    const std::string& journalName = *journaled;
    const auto dropJournal = [&] { (void)journal.Remove(journalName); };
    // Right before the first write: the file as it was read at the open, still at its name.
    const Expected<bool> unchanged = Unchanged(state);
    if (!unchanged) {
        dropJournal();
        return Result::Of<Outcome::ReadFailed>(unchanged.error());
    }
    const Expected<bool> named = StillAtItsName(state, context);
    if (!named) {
        dropJournal();
        return Result::Of<Outcome::ReadFailed>(named.error());
    }
    if (!*unchanged || !*named) {
        dropJournal();
        return Result::Of<Outcome::WrittenMeanwhile>();
    }

    const auto failedWrite = [&](const IoStatus& status) {
        const bool restored = WriteWhole(file, old);
        if (restored) dropJournal();
        return Result::Of<Outcome::WriteFailed>({status, restored});
    };
    // From the first byte the new coding changes (the emulator's part before it, its head,
    // stays as it is, so that a save of the emulator's in the moment after the last check
    // still shows afterwards), in pieces: a write the system cuts short leaves whole pieces,
    // each old or new, which is what the journal is played back over (J9).
    const std::size_t first = static_cast<std::size_t>(
        std::mismatch(bytes.begin(), bytes.end(), old.begin(), old.end()).first - bytes.begin());
    for (std::size_t at = first; at < bytes.size(); at += kRewritePiece) {
        const std::size_t length = std::min(bytes.size() - at, kRewritePiece);
        if (IoStatus status = file.WriteAt(at, std::span(bytes).subspan(at, length)); !status)
            return failedWrite(status);
    }
    if (bytes.size() < old.size()) {
        if (IoStatus status = file.Resize(bytes.size()); !status) return failedWrite(status);
    }
    const Expected<FileStatus> after = file.Status();  // the time the last write left
    if (!after) return failedWrite(after.error());
    if (IoStatus status = file.Flush(); !status) return failedWrite(status);

    if (auto left = JournalGone(journal, journalName, written, context)) return *left;

    // "Saved" only for the file at its name holding exactly these bytes, written by nobody else.
    const Expected<FileStatus> asked = file.Status();
    if (!asked) return WrittenButFailed<Outcome::StatusFailed>(asked.error(), written);
    const FileStatus& now = *asked;
    if (now.links == 0) return Result::Of<Outcome::Unlinked>({written});
    if (now.size != bytes.size()) {
        Resized resized;
        resized.fieldBytes = written;
        resized.sizeBefore = bytes.size();
        resized.sizeNow = now.size;
        return Result::Of<Outcome::Resized>(std::move(resized));
    }
    std::vector<std::uint8_t> held(bytes.size());
    if (IoStatus status = file.ReadAt(0, held); !status)
        return WrittenButFailed<Outcome::StatusFailed>(status, written);
    if (held != bytes || now.modified != after->modified) {
        // Another program wrote the file during the save. A state still (its save, or this
        // one): it stays, and the words say so.
        if (const std::optional<FieldBytes> fields = FieldBytesNow(state, context))
            return Result::Of<Outcome::WrittenAlongside>({*fields, FieldTexts(*fields), false});
        // A mix of its bytes and this save's, which no emulator would read: this save whole,
        // and that program's write is lost.
        if (!WriteWhole(file, bytes))
            return Result::Of<Outcome::WrittenAlongside>({written, FieldTexts(written), false});
        return Result::Of<Outcome::OverwroteChange>({written});
    }
    if (IoStatus closed = file.Close(); !closed)
        return WrittenButFailed<Outcome::CloseFailed>(closed, written);
    return Kept(Result::Of<Outcome::Saved>({written}),
                WrittenAnewEntry(bytes, written, state, context, keep), context);
}

// Puts `bytes` at the file's name in place of the open file: a new file that takes the name,
// so that either the old file or the new one is there at every moment. `written`: the ten
// values' bytes in the new file.
Result Replace(const std::vector<std::uint8_t>& bytes, const FieldBytes& written, OpenState& state,
               const Context& context, const Keep& keep) {
    Expected<std::unique_ptr<Replacement>> replacement = context.files.WriteReplacement(
        state.resolved, RewritePrefix(state.resolved), *state.file, bytes);
    if (!replacement)
        return Result::Of<Outcome::NotRewritten>({replacement.error(), FolderOf(state.resolved)});
    // Right before the new file takes the name: the emulator may have saved meanwhile.
    const Expected<bool> unchanged = Unchanged(state);
    if (!unchanged) return Result::Of<Outcome::ReadFailed>(unchanged.error());
    if (!*unchanged) return Result::Of<Outcome::WrittenMeanwhile>();
    const CommitResult committed = (*replacement)->Commit(*state.file);
    switch (committed.state) {
        case CommitResult::State::Committed:
            break;
        case CommitResult::State::NameTaken:
            return Result::Of<Outcome::WrittenMeanwhile>();
        case CommitResult::State::NotMoved:
            if (committed.failure.problem == IoProblem::NameHeld) {
                replacement->reset();  // the new file goes: nothing is left beside the state
                return RewriteInPlace(bytes, written, state, context, keep);
            }
            return Result::Of<Outcome::NotRewritten>({committed.failure, FolderOf(state.resolved)});
        case CommitResult::State::OverTheirs:
            return Result::Of<Outcome::OverwroteChange>({written});
        case CommitResult::State::Unchecked:
            return WrittenButFailed<Outcome::StatusFailed>(committed.failure, written);
    }
    // The old file once more, after the name has moved on from it.
    const Expected<bool> still = Unchanged(state);
    if (!still) return WrittenButFailed<Outcome::StatusFailed>(still.error(), written);
    if (!*still) return Result::Of<Outcome::OverwroteChange>({written});
    if (IoStatus status = (*replacement)->SyncFolder(); !status)
        return WrittenButFailed<Outcome::FolderUnsynced>(status, written);
    const HistoryEntry entry = WrittenAnewEntry(bytes, written, state, context, keep);
    // The file's other names still lead to the old file, which the new one replaced here only.
    if (state.opened.links > 1) {
        LinksLeft left;
        left.fieldBytes = written;
        left.otherNames = state.opened.links - 1;
        return Kept(Result::Of<Outcome::OtherNamesKept>(std::move(left)), entry, context);
    }
    return Kept(Result::Of<Outcome::Saved>({written}), entry, context);
}

// A compressed snapshot cannot be patched in place: the work RAM is patched in the
// decompressed snapshot, which is compressed again into a new file that takes the name of
// the old one.
Result Rewrite(const std::vector<JournalRange>& writes, const std::vector<ByteRange>& planned,
               OpenState& state, const Context& context, const Keep& keep) {
    StateLayout& layout = state.layout;
    const FieldBytes written = FieldBytesIn(planned, layout.workRam);
    for (const JournalRange& range : writes) {
        std::copy(range.after.begin(), range.after.end(),
                  layout.content.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    Coded compressed = layout.encode(layout.content);
    if (!compressed) return Result::Of<Outcome::NotCompressed>(std::move(compressed).error());
    return Replace(*compressed, written, state, context, keep);
}

Result Save(const std::string& path, const SavePlan& ramPlan, const std::optional<Basis>& basis,
            const Context& context) {
    OpenState state;
    std::string leftover;
    const OpenMode mode = context.dryRun ? OpenMode::Read : OpenMode::ReadWrite;
    if (auto failed =
            OpenAndLocate(path, mode, ramPlan.ranges.back().end(), context, state, leftover)) {
        return Noted(*failed, state, leftover);
    }
    if (state.recovery == Recovery::Undone) {
        // The file now holds what it held before that save, which the user has not seen.
        return Noted(Result::Of<Outcome::Recovered>(), state, leftover);
    }
    // The plan speaks of work-RAM addresses; the file, of where the work RAM lies in it.
    const SavePlan plan{std::nullopt, Shifted(ramPlan.ranges, state.layout.workRam)};

    // The bytes about to be overwritten, so that a failed save can put them back. They hold
    // every field byte, so they also tell whether the file still holds what was loaded.
    std::vector<ByteRange> originals = plan.ranges;
    if (!state.layout.inPlace) {
        CopyRanges(state.layout.content, originals);
    } else if (IoStatus status = ReadRanges(*state.file, originals, originals.size()); !status) {
        return Noted(Result::Of<Outcome::ReadFailed>(status), state, leftover);
    }
    const FieldBytes found = FieldBytesIn(originals, state.layout.workRam);
    if (auto changed = CheckBasis(path, basis, found)) return Noted(*changed, state, leftover);
    if (context.dryRun)
        return Noted(DryRun(ramPlan, plan, originals, state.layout.inPlace), state, leftover);
    const std::vector<JournalRange> writes = Differences(originals, plan.ranges);
    if (writes.empty()) {
        // Every byte already holds its value: nothing is written, so the file keeps its
        // inode, its links and its time, compressed or not.
        return Noted(Result::Of<Outcome::Saved>({found, true}), state, leftover);
    }
    const Keep keep{found};
    if (!state.layout.inPlace)
        return Noted(Rewrite(writes, plan.ranges, state, context, keep), state, leftover);
    return Noted(PatchInPlace(writes, originals, plan.ranges, state, context, keep), state,
                 leftover);
}

// Whether the file holds exactly what the kept save left: a state patched in place of its
// length, the save's new bytes in its ranges (all inside the work RAM, J6) and the rest of it
// as the fingerprint says; a state written anew, byte for byte.
Expected<bool> AsTheSaveLeftIt(OpenState& state, const HistoryEntry& saved) {
    const StateLayout& layout = state.layout;
    if (saved.kind == HistoryEntry::Kind::WrittenAnew) {
        return !layout.inPlace && state.opened.size == saved.writtenSize &&
               layout.packed.size() == saved.writtenSize &&
               WholeHash(layout.packed) == saved.writtenHash;
    }
    const JournalRecord& patch = saved.patch;
    if (!layout.inPlace || state.opened.size != patch.size || patch.ranges.empty()) return false;
    for (const JournalRange& range : patch.ranges) {
        if (range.offset < layout.workRam || range.end() > layout.workRamEnd) return false;
        std::vector<std::uint8_t> now(range.after.size());
        if (IoStatus status = state.file->ReadAt(range.offset, now); !status)
            return Unexpected(status);
        if (now != range.after) return false;
    }
    const Expected<std::uint64_t> fingerprint =
        Fingerprint(*state.file, patch.fingerprinted, patch.ranges);
    if (!fingerprint) return Unexpected(fingerprint.error());
    return *fingerprint == patch.fingerprint;
}

// Undoes a save patched in place: its ranges get their old bytes back, through the journal
// as a save's writes do.
Result UndoInPlace(const HistoryEntry& saved, OpenState& state, const Context& context) {
    const std::uint64_t workRam = state.layout.workRam;
    std::vector<JournalRange> writes;
    for (const JournalRange& range : saved.patch.ranges)
        writes.push_back({range.offset, range.after, range.before});
    // The ten values and the undone ranges, as the file holds them and as the undo leaves them.
    std::vector<ByteRange> fields = Shifted(FieldRanges(), workRam);
    if (IoStatus status = ReadRanges(*state.file, fields, fields.size()); !status)
        return Result::Of<Outcome::ReadFailed>(status);
    std::vector<PatchByte> now, then;
    for (const ByteRange& range : fields) {
        for (std::size_t i = 0; i < range.bytes.size(); ++i) {
            const auto offset = static_cast<std::uint32_t>(range.offset + i);
            now.push_back({offset, range.bytes[i]});
            then.push_back({offset, range.bytes[i]});
        }
    }
    for (const JournalRange& write : writes) {
        for (std::size_t i = 0; i < write.before.size(); ++i) {
            const auto offset = static_cast<std::uint32_t>(write.offset + i);
            now.push_back({offset, write.before[i]});
            then.push_back({offset, write.after[i]});
        }
    }
    const std::vector<ByteRange> originals = Coalesce(now), planned = Coalesce(then);
    return PatchInPlace(writes, originals, planned, state, context,
                        {FieldBytesIn(originals, workRam), saved.saved});
}

Result Undo(const std::string& path, const Context& context) {
    OpenState state;
    std::string leftover;
    if (auto failed =
            OpenAndLocate(path, OpenMode::ReadWrite, kFieldsEnd, context, state, leftover))
        return Noted(*failed, state, leftover);
    if (state.recovery == Recovery::Undone)
        return Noted(Result::Of<Outcome::Recovered>(), state, leftover);
    const History history(context.files, context.journalFolder);
    const Expected<std::vector<HistoryEntry>> saves = history.Of(state.resolved);
    if (!saves) {
        if (UnsafeFolder(saves.error()))
            return Noted(
                Result::Of<Outcome::JournalFolderUnsafe>({saves.error(), history.folder()}), state,
                leftover);
        return Noted(Result::Of<Outcome::ReadFailed>(saves.error()), state, leftover);
    }
    const std::optional<std::size_t> next = History::NextToUndo(*saves);
    if (!next) return Noted(Result::Of<Outcome::NothingToUndo>(), state, leftover);
    const HistoryEntry& saved = (*saves)[*next];
    const auto told = [&](Result result) {
        result.undid = saved.saved;
        result.undidProgram = saved.program;
        return Noted(std::move(result), state, leftover);
    };
    const Expected<bool> same = AsTheSaveLeftIt(state, saved);
    if (!same) return told(Result::Of<Outcome::ReadFailed>(same.error()));
    if (!*same) return told(Result::Of<Outcome::SavedSince>());
    if (saved.kind == HistoryEntry::Kind::InPlace) return told(UndoInPlace(saved, state, context));
    return told(Replace(saved.previous, saved.before, state, context, {saved.after, saved.saved}));
}

}  // namespace

bool WrittenWithAWarning(Outcome outcome) {
    return outcome == Outcome::CloseFailed || outcome == Outcome::StatusFailed ||
           outcome == Outcome::OtherNamesKept || outcome == Outcome::JournalKept ||
           outcome == Outcome::JournalUnsynced || outcome == Outcome::FolderUnsynced ||
           outcome == Outcome::Resized || outcome == Outcome::OverwroteChange;
}

const FieldBytes* WrittenFieldBytes(const Result& result) {
    if (result.outcome() != Outcome::Saved && !WrittenWithAWarning(result.outcome()))
        return nullptr;
    return std::visit(
        [](const auto& payload) -> const FieldBytes* {
            if constexpr (std::is_base_of_v<Written, std::decay_t<decltype(payload)>>)
                return &payload.fieldBytes;
            return nullptr;
        },
        result.payload());
}

Hold::Hold() = default;
Hold::~Hold() = default;
Hold::Hold(Hold&&) noexcept = default;
Hold& Hold::operator=(Hold&&) noexcept = default;

Result LoadStateFile(const std::string& path, const Context& context) {
    if (path.empty()) return {};
    return Load(path, context);
}

void RemoveOrphanJournals(const Context& context) {
    (void)Journal(context.files, context.journalFolder).RemoveObsolete();
}

Result HoldStateFile(const std::string& path, Hold& hold, const Context& context) {
    OpenState state;
    Context fresh = context;
    fresh.hold = nullptr;
    if (auto failed = OpenLocked(path, OpenMode::Read, fresh, state)) return *failed;
    hold.file_ = std::move(state.file);
    hold.id_ = state.opened.id;
    return Result::Of<Outcome::Held>();
}

Result SaveStateFile(const std::string& path, const EditorModel& model,
                     const std::optional<Basis>& basis, const Context& context) {
    if (path.empty()) return {};
    const SavePlan plan = PlanSave(model, context.decimalSeparator);
    if (plan.invalidField) return Result::Of<Outcome::InvalidEntry>({*plan.invalidField});
    return Save(path, plan, basis, context);
}

Result UndoLastSave(const std::string& path, const Context& context) {
    if (path.empty()) return {};
    return Undo(path, context);
}

Expected<std::vector<HistoryEntry>> SavesOf(const std::string& path, const Context& context) {
    return History(context.files, context.journalFolder).Of(context.files.Resolve(path));
}

}  // namespace kelvane::Process
