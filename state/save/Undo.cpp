// An undo: the newest save of the file not undone yet, taken back while the file still
// holds what that save left.
#include "save/Steps.h"

#include <vector>

namespace kelvane::save::steps {

namespace {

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
    const Expected<std::vector<ByteRange>> fields =
        ReadRanges(*state.file, Shifted(FieldRanges(), workRam));
    if (!fields) return Result::Of<Outcome::ReadFailed>(fields.error());
    std::vector<PatchByte> now, then;
    for (const ByteRange& range : *fields) {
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

}  // namespace

Result Undo(const std::string& path, const Context& context) {
    OpenState state;
    if (auto failed = OpenAndLocate(path, OpenMode::ReadWrite, kFieldsEnd, context, state))
        return Noted(*failed, state);
    if (state.recovery == Recovery::Undone) return Noted(Result::Of<Outcome::Recovered>(), state);
    const History history(context.files, context.journalFolder);
    const Expected<std::vector<HistoryEntry>> saves = history.Of(state.resolved);
    if (!saves) {
        if (UnsafeFolder(saves.error()))
            return Noted(
                Result::Of<Outcome::JournalFolderUnsafe>({saves.error(), history.folder()}), state);
        return Noted(Result::Of<Outcome::ReadFailed>(saves.error()), state);
    }
    const std::optional<std::size_t> next = History::NextToUndo(*saves);
    if (!next) return Noted(Result::Of<Outcome::NothingToUndo>(), state);
    const HistoryEntry& saved = (*saves)[*next];
    const auto told = [&](Result result) {
        result.undid = saved.saved;
        result.undidProgram = saved.program;
        return Noted(std::move(result), state);
    };
    const Expected<bool> same = AsTheSaveLeftIt(state, saved);
    if (!same) return told(Result::Of<Outcome::ReadFailed>(same.error()));
    if (!*same) return told(Result::Of<Outcome::SavedSince>());
    if (saved.kind == HistoryEntry::Kind::InPlace) return told(UndoInPlace(saved, state, context));
    return told(Replace(saved.previous, saved.before, state, context, {saved.after, saved.saved}));
}

}  // namespace kelvane::save::steps
