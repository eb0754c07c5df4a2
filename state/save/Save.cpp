#include "save/Save.h"

#include <type_traits>
#include <vector>

#include "save/Steps.h"

namespace kelvane::save {

using namespace steps;

namespace {

// A save: the file opened and locked, checked against what the values were loaded from, and
// patched in place or written anew in its coding.

Result Save(const std::string& path, const SavePlan& ramPlan, const std::optional<Basis>& basis,
            const Context& context) {
    OpenState state;
    const OpenMode mode = context.dryRun ? OpenMode::Read : OpenMode::ReadWrite;
    if (auto failed = OpenAndLocate(path, mode, ramPlan.ranges.back().end(), context, state)) {
        return Noted(*failed, state);
    }
    if (state.recovery == Recovery::Undone) {
        // The file now holds what it held before that save, which the user has not seen.
        return Noted(Result::Of<Outcome::Recovered>(), state);
    }
    // The plan speaks of work-RAM addresses; the file, of where the work RAM lies in it.
    const SavePlan plan{std::nullopt, Shifted(ramPlan.ranges, state.layout.workRam)};

    // The bytes about to be overwritten, so that a failed save can put them back. They hold
    // every field byte, so they also tell whether the file still holds what was loaded.
    std::vector<ByteRange> originals = plan.ranges;
    if (!state.layout.inPlace) {
        CopyRanges(state.layout.content, originals);
    } else if (auto read = ReadRanges(*state.file, std::move(originals)); !read) {
        return Noted(Result::Of<Outcome::ReadFailed>(read.error()), state);
    } else {
        originals = std::move(*read);
    }
    const FieldBytes found = FieldBytesIn(originals, state.layout.workRam);
    if (auto changed = CheckBasis(path, basis, found)) return Noted(*changed, state);
    if (context.dryRun) return Noted(DryRun(ramPlan, plan, originals, state.layout.inPlace), state);
    const std::vector<JournalRange> writes = Differences(originals, plan.ranges);
    if (writes.empty()) {
        // Every byte already holds its value: nothing is written, so the file keeps its
        // inode, its links and its time, compressed or not.
        return Noted(Result::Of<Outcome::Saved>({found, true}), state);
    }
    const Keep keep{found};
    if (!state.layout.inPlace)
        return Noted(Rewrite(writes, plan.ranges, state, context, keep), state);
    return Noted(PatchInPlace(writes, originals, plan.ranges, state, context, keep), state);
}

}  // namespace

bool WrittenWithAWarning(Outcome outcome) {
    // Every outcome named, so that a new one cannot be left out unseen.
    switch (outcome) {
        case Outcome::CloseFailed:
        case Outcome::StatusFailed:
        case Outcome::OtherNamesKept:
        case Outcome::JournalKept:
        case Outcome::JournalUnsynced:
        case Outcome::FolderUnsynced:
        case Outcome::Resized:
        case Outcome::OverwroteChange:
            return true;
        case Outcome::NoFile:
        case Outcome::Loaded:
        case Outcome::Saved:
        case Outcome::InvalidEntry:
        case Outcome::NotAState:
        case Outcome::TooShort:
        case Outcome::Changed:
        case Outcome::OpenFailed:
        case Outcome::ReadFailed:
        case Outcome::WriteFailed:
        case Outcome::Unlinked:
        case Outcome::DryRun:
        case Outcome::BadSnapshot:
        case Outcome::Recovered:
        case Outcome::RecoveryFailed:
        case Outcome::JournalFailed:
        case Outcome::Busy:
        case Outcome::Held:
        case Outcome::NotRewritten:
        case Outcome::NotCompressed:
        case Outcome::WrittenMeanwhile:
        case Outcome::JournalFolderUnsafe:
        case Outcome::WrittenAlongside:
        case Outcome::NothingToUndo:
        case Outcome::SavedSince:
            return false;
    }
    return false;  // no outcome gets here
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

}  // namespace kelvane::save
