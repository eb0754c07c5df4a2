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

// A save's writes all land within moments of its journal (they go to the system's cache;
// only the flush waits for the disk). A file last written later than this after its journal
// was written has been saved again since, by the emulator or anyone else.
constexpr std::int64_t kSaveWindow = 5'000'000'000;  // nanoseconds
constexpr std::chrono::milliseconds kLockPoll{20};
constexpr int kReopens = 3;  // a name renamed over again and again while the lock is taken

// Everything was written and made durable, but a later step failed: the file holds `bytes`.
template <Outcome kOutcome>
Result WrittenButFailed(const IoStatus& status, const FieldBytes& bytes) {
    WrittenBut written;
    written.fieldBytes = bytes;
    written.failure = status;
    return Result::Of<kOutcome>(std::move(written));
}

bool Compressed(StateKind kind) {
    return kind == StateKind::Snes9xCompressed || kind == StateKind::RetroArchCompressed;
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
    StateLayout layout;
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
        if (IoStatus status = context.files.Open(path, mode, state.file); !status)
            return Result::Of<Outcome::OpenFailed>(status);
        if (IoStatus status = state.file->Opened(state.opened); !status)
            return Result::Of<Outcome::ReadFailed>(status);
        if (context.hold && context.hold->held() && context.hold->file() == state.opened.id)
            return std::nullopt;  // the caller holds it already
        if (IoStatus status = TakeLock(*state.file, context); !status) {
            return status.problem == IoProblem::Busy ? Result::Of<Outcome::Busy>(status)
                                                     : Result::Of<Outcome::OpenFailed>(status);
        }
        FileStatus named;
        if (IoStatus status = context.files.Identify(path, named); !status)
            return Result::Of<Outcome::OpenFailed>(status);
        if (named.id == state.opened.id) return std::nullopt;
        (void)state.file->Close();  // a file nobody will write through this handle
    }
    return Result::Of<Outcome::OpenFailed>(IoStatus::Failed(IoProblem::FileReplaced));
}

// Whether the file, as it is now, is the one the journal was written for, at the generation
// the interrupted save left it in: the same file and length, and written at most by that
// save (not later than it could have ended).
bool SameGeneration(const JournalRecord& record, const FileStatus& now) {
    return now.id.object == record.file.object && now.size == record.size &&
           now.modified >= record.modified &&
           (now.modified == record.modified || now.modified <= record.started + kSaveWindow);
}

// Undoes an interrupted earlier save into the locked file, if its journal is there: where the
// file is still of that save's generation and every byte of the journal's ranges holds its
// old or its new value, the old ones are put back and flushed; otherwise the file was
// written since and is left as it is. A dry run only says which it would be. A result only
// when the undo failed.
std::optional<Result> Recover(const std::string& path, OpenMode mode, OpenState& state,
                              const Context& context) {
    const Journal journal(context.files, context.journalFolder);
    std::optional<JournalRecord> record;
    if (IoStatus status = journal.Find(state.resolved, record); !status)
        return Result::Of<Outcome::RecoveryFailed>(status);
    if (!record) return std::nullopt;

    FileStatus now;
    if (IoStatus status = state.file->Status(now); !status)
        return Result::Of<Outcome::RecoveryFailed>(status);
    std::vector<ByteRange> found = record->before;
    bool interrupted = SameGeneration(*record, now) &&
                       std::all_of(found.begin(), found.end(),
                                   [&](const ByteRange& r) { return r.end() <= now.size; }) &&
                       ReadRanges(*state.file, found, found.size()).ok();
    for (std::size_t i = 0; interrupted && i < found.size(); ++i) {
        for (std::size_t j = 0; j < found[i].bytes.size(); ++j) {
            const std::uint8_t byte = found[i].bytes[j];
            if (byte != record->before[i].bytes[j] && byte != record->after[i].bytes[j]) {
                interrupted = false;
                break;
            }
        }
    }
    if (context.dryRun) {
        state.recovery = interrupted ? Recovery::WouldUndo : Recovery::WouldRemove;
        return std::nullopt;
    }
    bool gone = false;
    if (!interrupted) {
        state.recovery = Recovery::Stale;
        if (IoStatus status = journal.Remove(state.resolved, gone); !status && !gone)
            return Result::Of<Outcome::RecoveryFailed>(status);
        return std::nullopt;
    }
    if (found != record->before) {
        // A load reads through a handle that cannot write: the undo takes one of its own,
        // which must lead to the very file the journal was found for.
        std::unique_ptr<OpenFile> writable;
        OpenFile* target = state.file.get();
        if (mode == OpenMode::Read) {
            if (IoStatus status = context.files.Open(path, OpenMode::ReadWrite, writable); !status)
                return Result::Of<Outcome::RecoveryFailed>(status);
            FileStatus other;
            if (IoStatus status = writable->Opened(other); !status)
                return Result::Of<Outcome::RecoveryFailed>(status);
            if (other.id != state.opened.id) {
                return Result::Of<Outcome::RecoveryFailed>(
                    IoStatus::Failed(IoProblem::FileReplaced));
            }
            target = writable.get();
        }
        for (const ByteRange& range : record->before) {
            if (IoStatus status = target->WriteAt(range.offset, range.bytes); !status)
                return Result::Of<Outcome::RecoveryFailed>(status);
        }
        if (IoStatus status = target->Flush(); !status)
            return Result::Of<Outcome::RecoveryFailed>(status);
        if (writable) (void)writable->Close();  // flushed: what matters is on disk
    }
    state.recovery = Recovery::Undone;
    if (IoStatus status = journal.Remove(state.resolved, gone); !status)
        return Result::Of<Outcome::RecoveryFailed>(status);
    return std::nullopt;
}

// Removes what rewrites of this file that died left beside it: their new files, which no
// live process holds. The name of one that cannot be removed goes into `leftover`.
void RemoveLeftovers(const OpenState& state, const Context& context, std::string& leftover) {
    const std::string folder = FolderOf(state.resolved);
    const std::string prefix = ".kelvane-sse-rewrite-" + NameTag(state.resolved) + "-";
    std::vector<std::string> names;
    if (!context.files.List(folder, names)) return;
    for (const std::string& name : names) {
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string path = folder + "/" + name;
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
std::optional<Result> Prepare(const std::string& path, OpenMode mode, std::uint64_t needed,
                              const Context& context, OpenState& state, std::string& leftover) {
    if (auto failed = OpenLocked(path, mode, context, state)) return failed;
    state.resolved = context.files.Resolve(path);
    if (auto failed = Recover(path, mode, state, context)) return failed;
    Located located = LocateWorkRam(*state.file, state.opened.size);
    if (const IoStatus* failed = std::get_if<IoStatus>(&located))
        return Result::Of<Outcome::ReadFailed>(*failed);
    Unpatchable* bad = std::get_if<Unpatchable>(&located);
    if (bad && bad->problem == FormatProblem::NotAState) return Result::Of<Outcome::NotAState>();
    // A compressed state of a known format, patchable or not, may have leftovers of rewrites.
    const StateKind kind = bad ? bad->kind : std::get<StateLayout>(located).kind;
    if (Compressed(kind) && !context.dryRun) RemoveLeftovers(state, context, leftover);
    if (bad) return Result::Of<Outcome::BadSnapshot>(std::move(*bad));
    StateLayout& layout = state.layout = std::get<StateLayout>(std::move(located));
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

// Puts back the original bytes of the first `count` ranges and flushes them. The file is
// as it was only when the flush succeeded and every range reads back as its original,
// whatever the single writes reported: a write may fail having written nothing.
bool Restore(OpenFile& file, const std::vector<ByteRange>& originals, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        (void)file.WriteAt(originals[i].offset, originals[i].bytes);  // judged by the read-back
    if (!file.Flush()) return false;
    std::vector<ByteRange> now = originals;
    if (!ReadRanges(file, now, count)) return false;
    return std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count),
                      originals.begin());
}

// What a call found of an interrupted earlier save and of leftovers, on any result.
Result Noted(Result result, const OpenState& state, const std::string& leftover) {
    result.recovery = state.recovery;
    result.leftover = leftover;
    return result;
}

Result Load(const std::string& path, const Context& context) {
    OpenState state;
    std::string leftover;
    if (auto failed = Prepare(path, OpenMode::Read, kFieldsEnd, context, state, leftover))
        return Noted(*failed, state, leftover);
    std::vector<ByteRange> ranges = Shifted(FieldRanges(), state.layout.workRam);
    if (!state.layout.inPlace) {
        CopyRanges(state.layout.content, ranges);
    } else if (IoStatus status = ReadRanges(*state.file, ranges, ranges.size()); !status) {
        return Noted(Result::Of<Outcome::ReadFailed>(status), state, leftover);
    }
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    (void)state.file->Close();

    const FieldBytes bytes = FieldBytesIn(ranges, state.layout.workRam);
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

// A file patched in place, under a journal: either every byte of the plan reaches the disk
// and the journal goes, or the bytes already written are put back.
Result PatchInPlace(const SavePlan& plan, const std::vector<ByteRange>& originals, OpenState& state,
                    const Context& context) {
    OpenFile& file = *state.file;
    // Before the first write: the journal, durable, so that a save cut short by a crash or a
    // power loss is undone at the next open.
    const Journal journal(context.files, context.journalFolder);
    const FileStatus& before = state.opened;
    const JournalRecord record{state.resolved,      before.id, before.size, before.modified,
                               context.files.Now(), originals, plan.ranges};
    if (IoStatus status = journal.Write(record); !status)
        return Result::Of<Outcome::JournalFailed>({status, context.journalFolder});
    // A failed save whose put-back succeeded needs its journal no more; one whose put-back
    // failed keeps it, so that the next open finishes the undo.
    const auto failedWrite = [&](const IoStatus& status, std::size_t written) {
        const bool restored = Restore(file, originals, written);
        bool gone = false;
        if (restored) (void)journal.Remove(state.resolved, gone);  // played back, harmless
        return Result::Of<Outcome::WriteFailed>({status, restored});
    };
    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        if (IoStatus status = file.WriteAt(plan.ranges[i].offset, plan.ranges[i].bytes); !status) {
            return failedWrite(status, i + 1);  // the failed write may be partial
        }
    }
    if (IoStatus status = file.Flush(); !status) return failedWrite(status, originals.size());

    // Durable: the journal goes, which is what makes the save stand across a crash.
    const FieldBytes written = FieldBytesIn(plan.ranges, state.layout.workRam);
    bool gone = false;
    if (IoStatus status = journal.Remove(state.resolved, gone); !status) {
        // Left behind, it would undo this save at the next open.
        JournalLeft left;
        left.fieldBytes = written;
        left.failure = status;
        left.folder = context.journalFolder;
        return gone ? Result::Of<Outcome::JournalUnsynced>(std::move(left))
                    : Result::Of<Outcome::JournalKept>(std::move(left));
    }

    // "Saved" means that the file at that name holds the bytes, at the length it had.
    FileStatus now;
    if (IoStatus status = file.Status(now); !status) {
        return WrittenButFailed<Outcome::StatusFailed>(status, written);  // not confirmed
    }
    const IoStatus closed = file.Close();
    if (now.links == 0) return Result::Of<Outcome::Unlinked>({written});
    if (now.size != before.size) {
        Regrown regrown;
        regrown.fieldBytes = written;
        regrown.sizeBefore = before.size;
        regrown.sizeNow = now.size;
        return Result::Of<Outcome::Resized>(std::move(regrown));
    }
    if (!closed) return WrittenButFailed<Outcome::CloseFailed>(closed, written);
    return Result::Of<Outcome::Saved>({written});
}

// Whether the open file still holds exactly what was read of it at the open.
bool Unchanged(OpenState& state) {
    FileStatus now;
    if (!state.file->Status(now) || now.size != state.opened.size ||
        now.modified != state.opened.modified) {
        return false;
    }
    std::vector<std::uint8_t> bytes(state.layout.packed.size());
    return state.file->ReadAt(0, bytes).ok() && bytes == state.layout.packed;
}

// A compressed snapshot cannot be patched in place: the work RAM is patched in the
// decompressed snapshot, which is compressed again into a new file that takes the name of
// the old one; either the old file or the new one is there at every moment.
Result Rewrite(const SavePlan& plan, OpenState& state, const Context& context) {
    StateLayout& layout = state.layout;
    for (const ByteRange& range : plan.ranges) {
        std::copy(range.bytes.begin(), range.bytes.end(),
                  layout.content.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    std::vector<std::uint8_t> compressed;
    std::string why;
    if (const Compression problem = layout.encode(layout.content, compressed, why);
        problem != Compression::Whole) {
        return Result::Of<Outcome::NotCompressed>({problem, why});
    }
    std::unique_ptr<Replacement> replacement;
    if (IoStatus status = context.files.Prepare(state.resolved, NameTag(state.resolved),
                                                *state.file, compressed, replacement);
        !status) {
        return Result::Of<Outcome::NotRewritten>({status, FolderOf(state.resolved)});
    }
    // Right before the new file takes the name: the emulator may have saved meanwhile.
    if (!Unchanged(state)) return Result::Of<Outcome::WrittenMeanwhile>();
    const FieldBytes written = FieldBytesIn(plan.ranges, layout.workRam);
    bool swapped = false;
    if (IoStatus status = replacement->Commit(*state.file, swapped); !status) {
        if (!swapped) {
            if (status.problem == IoProblem::FileReplaced)
                return Result::Of<Outcome::WrittenMeanwhile>();
            return Result::Of<Outcome::NotRewritten>({status, FolderOf(state.resolved)});
        }
        if (status.problem == IoProblem::FileReplaced)
            return Result::Of<Outcome::OverwroteChange>({written});
        return WrittenButFailed<Outcome::StatusFailed>(status, written);
    }
    // The old file once more, after the name has moved on from it.
    FileStatus now;
    if (IoStatus status = state.file->Status(now); !status)
        return WrittenButFailed<Outcome::StatusFailed>(status, written);
    if (now.size != state.opened.size || now.modified != state.opened.modified)
        return Result::Of<Outcome::OverwroteChange>({written});
    if (IoStatus status = replacement->SyncFolder(); !status)
        return WrittenButFailed<Outcome::FolderUnsynced>(status, written);
    return Result::Of<Outcome::Saved>({written});
}

Result Save(const std::string& path, const SavePlan& ramPlan, const std::optional<Basis>& basis,
            const Context& context) {
    OpenState state;
    std::string leftover;
    const OpenMode mode = context.dryRun ? OpenMode::Read : OpenMode::ReadWrite;
    if (auto failed = Prepare(path, mode, ramPlan.ranges.back().end(), context, state, leftover)) {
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
    if (originals == plan.ranges) {
        // Every byte already holds its value: nothing is written, so the file keeps its
        // inode, its links and its time, compressed or not.
        return Noted(Result::Of<Outcome::Saved>({found, true}), state, leftover);
    }
    if (!state.layout.inPlace) return Noted(Rewrite(plan, state, context), state, leftover);
    return Noted(PatchInPlace(plan, originals, state, context), state, leftover);
}

}  // namespace

bool WrittenWithAWarning(Outcome outcome) {
    return outcome == Outcome::CloseFailed || outcome == Outcome::StatusFailed ||
           outcome == Outcome::JournalKept || outcome == Outcome::JournalUnsynced ||
           outcome == Outcome::FolderUnsynced || outcome == Outcome::Resized ||
           outcome == Outcome::OverwroteChange;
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

}  // namespace kelvane::Process
