// Opening a state: the lock, the journal of a save cut short played back, where the
// work RAM lies, and a load.
#include "save/Steps.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvane::save::steps {

namespace {

constexpr std::chrono::milliseconds kLockPoll{20};

constexpr int kReopens = 3;  // a name renamed over again and again while the lock is taken

}  // namespace

std::string RewritePrefix(const std::string& resolved) {
    return ".kelvane-sse-rewrite-" + NameTag(resolved) + "-";
}

bool UnsafeFolder(const IoStatus& status) {
    return status.problem == IoProblem::OtherOwner || status.problem == IoProblem::OpenToOthers ||
           status.problem == IoProblem::Link;
}

Expected<std::vector<ByteRange>> ReadRanges(OpenFile& file, std::vector<ByteRange> ranges) {
    for (ByteRange& range : ranges) {
        if (IoStatus status = file.ReadAt(range.offset, range.bytes); !status)
            return Unexpected(status);
    }
    return ranges;
}

namespace {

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

}  // namespace

Step OpenLocked(const std::string& path, OpenMode mode, const Context& context, OpenState& state) {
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

namespace {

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
Step Recover(const std::string& path, OpenMode mode, const Located& located, OpenState& state,
             const Context& context) {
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
// live process holds. Gives the name of one that cannot be removed.
std::optional<std::string> RemoveLeftovers(const OpenState& state, const Context& context) {
    const std::string folder = FolderOf(state.resolved);
    const std::string prefix = RewritePrefix(state.resolved);
    const Expected<std::vector<std::string>> names = context.files.List(folder);
    if (!names) return std::nullopt;
    std::optional<std::string> leftover;
    for (const std::string& name : *names) {
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string path = JoinPath(folder, name);
        const IoStatus status = context.files.RemoveUnheld(path);
        // Left to a rewrite in progress, and to what is gone or not ours to open.
        if (!status && status.problem != IoProblem::Busy && status.problem != IoProblem::InUse &&
            status.problem != IoProblem::Missing && status.problem != IoProblem::Denied) {
            leftover = path;
        }
    }
    return leftover;
}

}  // namespace

Step OpenAndLocate(const std::string& path, OpenMode mode, std::uint64_t needed,
                   const Context& context, OpenState& state) {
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
    if (WrittenAnew(kind) && !context.dryRun) state.leftover = RemoveLeftovers(state, context);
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

Result Noted(Result result, const OpenState& state) {
    result.recovery = state.recovery;
    result.recoveredAs = state.recoveredAs;
    result.leftover = state.leftover;
    result.entry = state.entry;
    return result;
}

Expected<FieldBytes> ReadFieldBytes(OpenFile& file, const StateLayout& layout) {
    std::vector<ByteRange> ranges = Shifted(FieldRanges(), layout.workRam);
    if (!layout.inPlace) {
        CopyRanges(layout.content, ranges);
        return FieldBytesIn(ranges, layout.workRam);
    }
    const Expected<std::vector<ByteRange>> read = ReadRanges(file, std::move(ranges));
    if (!read) return Unexpected(read.error());
    return FieldBytesIn(*read, layout.workRam);
}

Result Load(const std::string& path, const Context& context) {
    OpenState state;
    if (auto failed = OpenAndLocate(path, OpenMode::Read, kFieldsEnd, context, state))
        return Noted(*failed, state);
    const Expected<FieldBytes> read = ReadFieldBytes(*state.file, state.layout);
    if (!read) return Noted(Result::Of<Outcome::ReadFailed>(read.error()), state);
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    (void)state.file->Close();

    const FieldBytes& bytes = *read;
    return Noted(Result::Of<Outcome::Loaded>({bytes, FieldTexts(bytes), state.layout.kind}), state);
}

}  // namespace kelvane::save::steps
