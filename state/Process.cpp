#include "Process.h"

#include <memory>
#include <vector>

#include "SavePlan.h"
#include "StateFormat.h"

namespace kelvane::Process {
namespace {

Result Ended(Outcome outcome) {
    Result result;
    result.outcome = outcome;
    return result;
}

Result Failed(Outcome outcome, const IoStatus& status) {
    Result result = Ended(outcome);
    result.problem = status.problem;
    result.reason = status.reason;
    return result;
}

// Everything was written and made durable, but a later step failed: the file holds `bytes`.
Result WrittenBut(Outcome outcome, const IoStatus& status, const FieldBytes& bytes) {
    Result result = Failed(outcome, status);
    result.fieldBytes = bytes;
    return result;
}

IoStatus ReadRanges(OpenFile& file, std::vector<ByteRange>& ranges, std::size_t count);

// Undoes an interrupted earlier save into the open file, if its journal is there: where
// every byte of the journal's ranges holds its old or its new value, the old ones are put
// back and flushed; otherwise the file was rewritten since and is left as it is. A result
// only when the undo failed.
std::optional<Result> Recover(const std::string& path, OpenFile& file, OpenMode mode,
                              const FileStatus& opened, const Context& context,
                              Recovery& recovery) {
    const Journal journal(context.journalFolder);
    const FileIdentity identity{opened.device, opened.inode, opened.size};
    const auto record = journal.Find(identity);
    if (!record) return std::nullopt;

    std::vector<ByteRange> now = record->before;
    bool interrupted = record->file.size == opened.size && ReadRanges(file, now, now.size()).ok();
    for (std::size_t i = 0; interrupted && i < now.size(); ++i) {
        for (std::size_t j = 0; j < now[i].bytes.size(); ++j) {
            const std::uint8_t byte = now[i].bytes[j];
            if (byte != record->before[i].bytes[j] && byte != record->after[i].bytes[j]) {
                interrupted = false;
                break;
            }
        }
    }
    if (!interrupted) {
        recovery = Recovery::Stale;
        journal.Remove(identity);
        return std::nullopt;
    }
    if (now != record->before) {
        // A load reads through a handle that cannot write: the undo takes one of its own.
        std::unique_ptr<OpenFile> writable;
        OpenFile* target = &file;
        if (mode == OpenMode::Read) {
            if (IoStatus status = context.files.Open(path, OpenMode::ReadWrite, writable); !status)
                return Failed(Outcome::RecoveryFailed, status);
            target = writable.get();
        }
        for (const ByteRange& range : record->before) {
            if (IoStatus status = target->WriteAt(range.offset, range.bytes); !status)
                return Failed(Outcome::RecoveryFailed, status);
        }
        if (IoStatus status = target->Flush(); !status)
            return Failed(Outcome::RecoveryFailed, status);
        if (writable) writable->Close();
    }
    recovery = Recovery::Undone;
    if (IoStatus status = journal.Remove(identity); !status)
        return Failed(Outcome::RecoveryFailed, status);
    return std::nullopt;
}

// Opens the file, undoes an interrupted earlier save into it, tells its format and where
// its work RAM lies, and checks that the work RAM reaches `needed` bytes (in a ZSNES state,
// that the file does); a result only when it fails. `opened` is what the open found.
std::optional<Result> OpenState(const std::string& path, OpenMode mode, std::uint64_t needed,
                                const Context& context, std::unique_ptr<OpenFile>& file,
                                FileStatus& opened, Recovery& recovery, StateLayout& layout) {
    if (IoStatus status = context.files.Open(path, mode, file); !status) {
        return Failed(Outcome::OpenFailed, status);
    }
    if (IoStatus status = file->Opened(opened); !status) return Failed(Outcome::ReadFailed, status);
    if (auto failed = Recover(path, *file, mode, opened, context, recovery)) return failed;
    IoStatus io;
    const FormatProblem problem = LocateWorkRam(*file, opened.size, layout, io);
    if (!io) return Failed(Outcome::ReadFailed, io);
    if (problem == FormatProblem::NotAState) return Ended(Outcome::NotAState);
    if (problem != FormatProblem::None) {
        Result result = Ended(Outcome::BadSnapshot);
        result.format = problem;
        result.fileSize = layout.workRamSize;
        result.reason = layout.why;
        return result;
    }
    if (layout.kind == StateKind::Zsnes && opened.size < layout.workRam + needed) {
        Result result = Ended(Outcome::TooShort);
        result.fileSize = opened.size;
        result.neededSize = layout.workRam + needed;
        return result;
    }
    return std::nullopt;
}

// Reads the ranges out of a decompressed snapshot.
void CopyRanges(const std::vector<std::uint8_t>& content, std::vector<ByteRange>& ranges) {
    for (ByteRange& range : ranges) {
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(range.offset), range.bytes.size(),
                    range.bytes.begin());
    }
}

IoStatus ReadRanges(OpenFile& file, std::vector<ByteRange>& ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (IoStatus status = file.ReadAt(ranges[i].offset, ranges[i].bytes); !status)
            return status;
    }
    return IoStatus::Ok();
}

// Puts back the original bytes of the first `count` ranges and flushes them. The file is
// as it was only when the flush succeeded and every range reads back as its original,
// whatever the single writes reported: a write may fail having written nothing.
bool Restore(OpenFile& file, const std::vector<ByteRange>& originals, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) file.WriteAt(originals[i].offset, originals[i].bytes);
    if (!file.Flush()) return false;
    std::vector<ByteRange> now = originals;
    if (!ReadRanges(file, now, count)) return false;
    return std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count),
                      originals.begin());
}

Result Load(const std::string& path, const Context& context) {
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    Recovery recovery = Recovery::None;
    StateLayout layout;
    if (auto failed =
            OpenState(path, OpenMode::Read, kFieldsEnd, context, file, opened, recovery, layout)) {
        failed->recovery = recovery;
        return *failed;
    }
    std::vector<ByteRange> ranges = Shifted(FieldRanges(), layout.workRam);
    if (layout.kind == StateKind::Snes9xCompressed) {
        CopyRanges(layout.content, ranges);
    } else if (IoStatus status = ReadRanges(*file, ranges, ranges.size()); !status) {
        return Failed(Outcome::ReadFailed, status);
    }
    // Everything needed has been read; a failing close of a file opened for reading
    // loses nothing.
    file->Close();

    Result result = Ended(Outcome::Loaded);
    result.recovery = recovery;
    result.kind = layout.kind;
    result.fieldBytes = FieldBytesIn(ranges, layout.workRam);
    result.texts = FieldTexts(result.fieldBytes);
    return result;
}

Result SaveCompressed(const std::string& path, const SavePlan& plan, StateLayout& layout,
                      OpenFile& file, const Context& context);

Result Save(const std::string& path, const SavePlan& ramPlan, const std::optional<Basis>& basis,
            const Context& context) {
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    Recovery recovery = Recovery::None;
    StateLayout layout;
    if (auto failed = OpenState(path, OpenMode::ReadWrite, ramPlan.ranges.back().end(), context,
                                file, opened, recovery, layout)) {
        failed->recovery = recovery;
        return *failed;
    }
    // The plan speaks of work-RAM addresses; the file, of where the work RAM lies in it.
    const SavePlan plan{std::nullopt, Shifted(ramPlan.ranges, layout.workRam)};
    if (recovery == Recovery::Undone) {
        // The file now holds what it held before that save, which the user has not seen.
        Result result = Ended(Outcome::Recovered);
        result.recovery = recovery;
        return result;
    }
    const std::uint64_t size = opened.size;

    // The bytes about to be overwritten, so that a failed save can put them back. They hold
    // every field byte, so they also tell whether the file still holds what was loaded.
    std::vector<ByteRange> originals = plan.ranges;
    if (layout.kind == StateKind::Snes9xCompressed) {
        CopyRanges(layout.content, originals);
    } else if (IoStatus status = ReadRanges(*file, originals, originals.size()); !status) {
        return Failed(Outcome::ReadFailed, status);
    }
    const FieldBytes found = FieldBytesIn(originals, layout.workRam);
    if (!basis || basis->path != path || basis->fieldBytes != found) {
        Result result = Ended(Outcome::Changed);
        result.fieldBytes = found;
        result.texts = FieldTexts(found);
        result.otherFile = !basis || basis->path != path;
        return result;
    }

    if (context.dryRun) {
        Result result = Ended(Outcome::DryRun);
        for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
            for (std::size_t j = 0; j < plan.ranges[i].bytes.size(); ++j) {
                const std::uint8_t before = originals[i].bytes[j], after = plan.ranges[i].bytes[j];
                if (before != after)
                    result.changes.push_back({plan.ranges[i].offset + j, before, after});
            }
        }
        file->Close();
        return result;
    }
    if (layout.kind == StateKind::Snes9xCompressed) {
        return SaveCompressed(path, plan, layout, *file, context);
    }

    // Before the first write: the journal, durable, so that a save cut short by a crash or a
    // power loss is undone at the next open.
    const Journal journal(context.journalFolder);
    const FileIdentity identity{opened.device, opened.inode, opened.size};
    if (IoStatus status = journal.Write({identity, path, originals, plan.ranges}); !status) {
        return Failed(Outcome::JournalFailed, status);
    }
    // A failed save whose put-back succeeded needs its journal no more; one whose put-back
    // failed keeps it, so that the next open finishes the undo.
    const auto failedWrite = [&](const IoStatus& status, std::size_t written) {
        Result result = Failed(Outcome::WriteFailed, status);
        result.restored = Restore(*file, originals, written);
        if (result.restored) journal.Remove(identity);
        return result;
    };
    for (std::size_t i = 0; i < plan.ranges.size(); ++i) {
        if (IoStatus status = file->WriteAt(plan.ranges[i].offset, plan.ranges[i].bytes); !status) {
            return failedWrite(status, i + 1);  // the failed write may be partial
        }
    }
    if (IoStatus status = file->Flush(); !status) return failedWrite(status, originals.size());

    // Durable: the journal goes, which is what makes the save stand across a crash.
    Result result = Ended(Outcome::Saved);
    result.fieldBytes = FieldBytesIn(plan.ranges, layout.workRam);
    if (IoStatus status = journal.Remove(identity); !status) {
        // Left behind, it would undo this save at the next open.
        return WrittenBut(Outcome::JournalKept, status, result.fieldBytes);
    }

    // "Saved" means that the file at that name holds the bytes, at the length it had.
    FileStatus now;
    if (IoStatus status = file->Status(now); !status) {
        return WrittenBut(Outcome::CloseFailed, status, result.fieldBytes);  // not confirmed
    }
    if (now.links == 0) {
        result.outcome = Outcome::Unlinked;
    } else if (now.size != size) {
        result.outcome = Outcome::Resized;
        result.fileSize = size;
        result.sizeNow = now.size;
    }
    if (IoStatus status = file->Close(); !status && result.outcome == Outcome::Saved) {
        return WrittenBut(Outcome::CloseFailed, status, result.fieldBytes);
    }
    return result;
}

// A compressed snapshot cannot be patched in place: the work RAM is patched in the
// decompressed snapshot, which is compressed again and put at the name in place of the old
// file; either the old file or the new one is there at every moment.
Result SaveCompressed(const std::string& path, const SavePlan& plan, StateLayout& layout,
                      OpenFile& file, const Context& context) {
    for (const ByteRange& range : plan.ranges) {
        std::copy(range.bytes.begin(), range.bytes.end(),
                  layout.content.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    const std::vector<std::uint8_t> compressed = Gzip(layout.content);
    bool renamed = false;
    const IoStatus status = context.files.Replace(path, file, compressed, renamed);
    file.Close();
    const FieldBytes written = FieldBytesIn(plan.ranges, layout.workRam);
    if (!status) {
        if (!renamed) return Failed(Outcome::WriteFailed, status);  // the old file stands
        return WrittenBut(Outcome::CloseFailed, status, written);
    }
    Result result = Ended(Outcome::Saved);
    result.fieldBytes = written;
    return result;
}

}  // namespace

Result LoadStateFile(const std::string& path, const Context& context) {
    if (path.empty()) return {};
    return Load(path, context);
}

void RemoveOrphanJournals(const Context& context) {
    Journal(context.journalFolder).RemoveOrphans();
}

Result SaveStateFile(const std::string& path, const EditorModel& model,
                     const std::optional<Basis>& basis, const Context& context) {
    if (path.empty()) return {};
    const SavePlan plan = PlanSave(model, context.decimalSeparator);
    if (plan.invalidField) {
        Result result = Ended(Outcome::InvalidEntry);
        result.field = *plan.invalidField;
        return result;
    }
    return Save(path, plan, basis, context);
}

}  // namespace kelvane::Process
