// A save patched in place: the plan checked against the file, the journal, the writes,
// and what another program did meanwhile.
#include "save/Steps.h"

#include <algorithm>
#include <vector>

namespace kelvane::save::steps {

void CopyRanges(const std::vector<std::uint8_t>& content, std::vector<ByteRange>& ranges) {
    for (ByteRange& range : ranges) {
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(range.offset), range.bytes.size(),
                    range.bytes.begin());
    }
}

namespace {

// Puts back the old bytes of the first `count` writes and flushes them. The file is as it
// was only when the flush succeeded and every range reads back as its old bytes, whatever
// the single writes reported: a write may fail having written nothing. Gives whether every
// range reads back so, or the call that failed.
Expected<bool> Restore(OpenFile& file, const std::vector<JournalRange>& writes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        (void)file.WriteAt(writes[i].offset, writes[i].before);  // judged by the read-back
    if (IoStatus flushed = file.Flush(); !flushed) return Unexpected(flushed);
    std::vector<std::uint8_t> now;
    for (std::size_t i = 0; i < count; ++i) {
        now.resize(writes[i].before.size());
        if (IoStatus read = file.ReadAt(writes[i].offset, now); !read) return Unexpected(read);
        if (now != writes[i].before) return false;
    }
    return true;
}

}  // namespace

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

Step CheckBasis(const std::string& path, const std::optional<Basis>& basis,
                const FieldBytes& found) {
    if (basis && basis->path == path && basis->fieldBytes == found) return std::nullopt;
    return Result::Of<Outcome::Changed>({found, FieldTexts(found), !basis || basis->path != path});
}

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

Expected<bool> StillAtItsName(const OpenState& state, const Context& context) {
    const Expected<FileStatus> named = context.files.Identify(state.resolved);
    if (named) return named->id == state.opened.id;
    if (named.error().problem == IoProblem::Missing) return false;
    return Unexpected(named.error());
}

namespace {

// Right before the first write, once more: the file must be as it was read at the open (the
// plan's ranges as `originals`, its identity, length and time, and its name leading to it).
// A result when it is not: Changed when the values are not, else WrittenMeanwhile.
Step ChangedSinceTheOpen(const std::vector<ByteRange>& originals, OpenState& state,
                         const Context& context) {
    const FileStatus& before = state.opened;
    const Expected<FileStatus> asked = state.file->Status();
    if (!asked) return Result::Of<Outcome::ReadFailed>(asked.error());
    const FileStatus& now = *asked;
    const Expected<std::vector<ByteRange>> read = ReadRanges(*state.file, originals);
    if (!read) return Result::Of<Outcome::ReadFailed>(read.error());
    const std::vector<ByteRange>& again = *read;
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

}  // namespace

Result Kept(Result result, const HistoryEntry& entry, const Context& context) {
    if (!context.keepHistory) return result;
    if (IoStatus kept = History(context.files, context.journalFolder).Add(entry); !kept)
        result.historyFailure = kept;
    return result;
}

Result JournalNotWritten(const IoStatus& status, const Context& context) {
    if (UnsafeFolder(status))
        return Result::Of<Outcome::JournalFolderUnsafe>({status, context.journalFolder});
    return Result::Of<Outcome::JournalFailed>({status, context.journalFolder});
}

Step JournalGone(const Journal& journal, const std::string& name, const FieldBytes& wrote,
                 const Context& context) {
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

namespace {

// After a patch in place, durable and its journal gone: "Saved" means that the file at that
// name holds the bytes, at the length it had, and nothing but this save wrote it since the
// open. `written`: the file's status after the last write; `wrote`: the ten values' bytes
// the patch left.
Result Checked(JournalRecord record, const std::vector<ByteRange>& planned,
               const FileStatus& written, const FieldBytes& wrote, OpenState& state,
               const Context& context, const Keep& keep) {
    OpenFile& file = *state.file;
    const FileStatus& before = state.opened;
    const std::uint64_t workRam = state.layout.workRam;
    const Expected<FileStatus> asked = file.Status();
    if (!asked) return WrittenButFailed<Outcome::StatusFailed>(asked.error(), wrote);  // unsure
    const FileStatus& now = *asked;
    bool alongside = false;
    FieldBytes held = wrote;
    if (now.links != 0 && now.size == before.size) {
        const Expected<std::vector<ByteRange>> read = ReadRanges(file, planned);
        if (!read) return WrittenButFailed<Outcome::StatusFailed>(read.error(), wrote);
        const std::vector<ByteRange>& after = *read;
        const Expected<std::uint64_t> again =
            Fingerprint(file, record.fingerprinted, record.ranges);
        if (!again) return WrittenButFailed<Outcome::StatusFailed>(again.error(), wrote);
        alongside =
            after != planned || *again != record.fingerprint || now.modified != written.modified;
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

}  // namespace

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
        // The user hears why the save failed; a put-back that failed too keeps the journal.
        const Expected<bool> put = Restore(file, writes, written);
        const bool restored = put && *put;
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

    return Checked(std::move(record), planned, *written, wrote, state, context, keep);
}

}  // namespace kelvane::save::steps
