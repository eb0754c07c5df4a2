// A save written anew in the state's coding: by a new file that takes the state's name,
// or, where the system will not give an open file's name away, into the state itself.
#include "save/Steps.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvane::save::steps {

namespace {

constexpr std::size_t kRewritePiece = 64 * 1024;  // a state written anew into itself, at a time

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

// After a state written into itself, durable and its journal gone: "Saved" only for the
// file at its name holding exactly these bytes, written by nobody else. `after`: the file's
// status after the last write.
Result CheckedAfterItself(const std::vector<std::uint8_t>& bytes, const FieldBytes& written,
                          const FileStatus& after, OpenState& state, const Context& context,
                          const Keep& keep) {
    OpenFile& file = *state.file;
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
    if (held != bytes || now.modified != after.modified) {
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

    return CheckedAfterItself(bytes, written, *after, state, context, keep);
}

}  // namespace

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

}  // namespace kelvane::save::steps
