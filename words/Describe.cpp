/*
 * Turns the result of a load, save, undo or recovery into a Description: a title and the lines
 * under it, each a sentence constant paired with its arguments. The outcome picks the sentence,
 * and the payload stored with that outcome fills it in. Saves, undos and loads share one wording
 * for a file that can't be used, then pass through small wrappers that add the archive entry and,
 * for saves and undos, a missing way back. An empty Description means there is nothing to say. No
 * state is kept between calls.
 */
#include "Describe.h"

#include "Sentences.h"
#include "fields/SavePlan.h"

namespace kelvane::words {
namespace {

using save::Outcome;
using save::Result;
namespace s = sentences;

// Why a file call failed: our words where we have them, else the system's.
Arg Reason(const IoStatus& status) {
    // A null from the lookup means the problem has no wording of its own; the reason text carried
    // in the status is then passed on as it stands.
    if (const char* words = s::ForProblem(status.problem)) return Arg::Say(words);
    return Arg::Of(status.reason);
}

Arg Kind(StateKind kind) { return Arg::Say(s::ForKind(kind)); }

// Goes from the most general to the most exact: no recorded failure gives the general "cannot
// unpack" words, a known pair of `how` and `why` gives its own words, and any other pair shows
// `why` itself.
Arg CompressionProblem(const std::optional<CodecFailure>& failure) {
    if (!failure) return Arg::Say(s::kCannotUnpack);
    if (const char* words = s::ForCompression(failure->how, failure->why)) return Arg::Say(words);
    return Arg::Of(failure->why);
}

Line Say(const char* sentence, std::vector<Arg> args = {}) { return {sentence, std::move(args)}; }

Description One(const char* title, Line line) { return {title, {std::move(line)}}; }

// A refusal: what went wrong, then (on a line of its own) what that left of the file, if the
// front end says anything of it.
Description Refused(const char* title, Line line, const char* unchanged) {
    // What went wrong has to be the first line: WithEntry later inserts the entry's name right
    // behind it, ahead of the line about the unchanged file.
    Description description{title, {std::move(line)}};
    if (unchanged) description.lines.push_back({unchanged, {}});
    return description;
}

// Why a file is no state the editor can patch, or could not be opened or read.
Line Unusable(const Result& result) {
    // Shared by SaveDescription and DescribeLoadFailure, which supply the title. Each case asks
    // the result for the payload belonging to its outcome, so a case moved to another outcome
    // needs its As type checked too.
    const Arg file = Arg::TheFile();
    switch (result.outcome()) {
        case Outcome::NotAState: {
            std::string emulators;
            // Joins the emulator names of the format table into one argument. Rows without a name
            // are skipped, and the comma goes in only once something precedes it: rows A, none, B
            // give "A, B".
            for (const FormatWords& row : kFormatWords) {
                if (!row.emulator) continue;
                if (!emulators.empty()) emulators += ", ";
                emulators += row.emulator;
            }
            return Say(s::kNotAState, {file, Arg::Given(emulators)});
        }
        case Outcome::BadSnapshot: {
            const auto& bad = result.As<Unpatchable>();
            switch (bad.problem) {
                case FormatProblem::WorkRamSize:
                    return Say(s::kWrongWorkRamSize,
                               {file, Kind(bad.kind), Arg::Count(bad.workRamSize)});
                case FormatProblem::DamagedCompression:
                    return Say(s::kDamagedCompression,
                               {file, Kind(bad.kind), CompressionProblem(bad.damage)});
                case FormatProblem::BadHeader:
                    return Say(s::kBadSnapshotHeader, {file});
                case FormatProblem::NoSnapshot:
                    return Say(s::kNoSnapshotInside, {file});
                case FormatProblem::DamagedContainer:
                    return Say(s::kDamagedContainer, {file, Kind(bad.kind)});
                case FormatProblem::UnknownVersion:
                    // A version is quoted only if the file yielded one; otherwise a sentence
                    // without that argument is used, so no blank appears in the text. The entry
                    // and core cases below do the same.
                    if (!bad.version.empty()) {
                        return Say(s::kUnknownVersionNamed,
                                   {file, Kind(bad.kind), Arg::Given(bad.version)});
                    }
                    return Say(s::kUnknownVersion, {file, Kind(bad.kind)});
                case FormatProblem::WrongSize:
                    return Say(s::kWrongStatedSize, {file, Kind(bad.kind)});
                case FormatProblem::NoSuchEntry:
                    if (bad.entry.empty()) return Say(s::kNoSlot, {file});
                    return Say(s::kNoSuchEntry, {file, Arg::Given(bad.entry)});
                case FormatProblem::OtherConsole:
                    return Say(s::kOtherConsole, {file, Kind(bad.kind)});
                case FormatProblem::WorkRamNotFound:
                    return Say(s::kWorkRamNotFound, {file, Kind(bad.kind)});
                case FormatProblem::UnknownCore:
                    if (!bad.core) return Say(s::kUnknownCore, {file});
                    return Say(s::kUnknownCoreNamed, {file, Arg::Given(*bad.core)});
                // These leave the inner switch for the general "no work RAM" sentence after it.
                // With no default label, a compiler that checks enum switches can point out a
                // newly added problem that has no wording yet.
                case FormatProblem::NoWorkRam:
                case FormatProblem::None:
                case FormatProblem::NotAState:
                    break;
            }
            return Say(s::kNoWorkRam, {file, Kind(bad.kind)});
        }
        case Outcome::TooShort: {
            const auto& tooShort = result.As<save::TooShort>();
            return Say(s::kTooShortForTheGame,
                       {file, Arg::Count(tooShort.size), Arg::Count(tooShort.needed)});
        }
        case Outcome::OpenFailed:
            return Say(s::kOpenFailed, {file, Reason(result.As<IoStatus>())});
        case Outcome::Busy:
            return Say(s::kLockedNow, {file});
        case Outcome::JournalFolderUnsafe: {
            const auto& failed = result.As<save::FolderFailure>();
            return Say(s::kJournalFolderUnsafe,
                       {file, Arg::Of(failed.folder), Reason(failed.failure)});
        }
        case Outcome::NoFile:
            return Say(s::kNoFileNamed);
        // A read that failed, with the system's words where the outcome has them.
        case Outcome::ReadFailed:
        // Outcomes that are no failure to use the file; worded as a read that failed should
        // one ever come here.
        case Outcome::Loaded:
        case Outcome::Saved:
        case Outcome::InvalidEntry:
        case Outcome::Changed:
        case Outcome::WriteFailed:
        case Outcome::CloseFailed:
        case Outcome::Resized:
        case Outcome::Unlinked:
        case Outcome::DryRun:
        case Outcome::Recovered:
        case Outcome::RecoveryFailed:
        case Outcome::JournalFailed:
        case Outcome::JournalKept:
        case Outcome::JournalUnsynced:
        case Outcome::StatusFailed:
        case Outcome::Held:
        case Outcome::NotRewritten:
        case Outcome::NotCompressed:
        case Outcome::WrittenMeanwhile:
        case Outcome::OverwroteChange:
        case Outcome::FolderUnsynced:
        case Outcome::WrittenAlongside:
        case Outcome::OtherNamesKept:
        case Outcome::NothingToUndo:
        case Outcome::SavedSince:
            break;
    }
    // If, unlike As, gives null when the result holds some other payload. The outcomes listed
    // above may carry anything, so the reason is left empty for them instead of being read from
    // the wrong type.
    const auto* failure = result.If<IoStatus>();
    return Say(s::kReadFailed, {file, failure ? Reason(*failure) : Arg::Of({})});
}

// Needs a result whose payload is an IoStatus; both callers use it only for RecoveryFailed.
Line UndoFailed(const Result& result) {
    return Say(s::kUndoFailed, {Arg::TheFile(), Reason(result.As<IoStatus>())});
}

}  // namespace

// A payload other than IoStatus counts as "no I/O problem" in choosing the note on what became of
// the file. Refused accepts a null here and then adds no second line.
const char* UnchangedAfterSave(const Result& result) {
    const auto* io = result.If<IoStatus>();
    return s::Unchanged(io ? io->problem : IoProblem::None);
}

// Of an archive of states, which of them the description speaks of, after its first line
// (unless that line names it already).
Description WithEntry(Description description, const Result& result) {
    // NoSuchEntry is left out because its own sentence already deals with the entry. The emptiness
    // test also guards the insertion below, which steps over a first line that must exist.
    const auto* bad = result.If<Unpatchable>();
    if (result.entry.empty() || description.empty() ||
        (bad && bad->problem == FormatProblem::NoSuchEntry)) {
        return description;
    }
    // With the lines "refusal, unchanged" the result is "refusal, entry, unchanged"; with a single
    // line the insertion point is the end, so the entry simply follows it.
    description.lines.insert(description.lines.begin() + 1,
                             Say(s::kTheEntry, {Arg::Given(result.entry)}));
    return description;
}

// `box` and `decimalSeparator` matter only for InvalidEntry, and `when` only for SavedSince. A
// caller that can't meet those outcomes may pass blanks.
Description SaveDescription(const Result& result, const RefusedBox& box,
                            const std::string& decimalSeparator, const std::string& journalFolder,
                            const std::string& when = {}) {
    const Arg file = Arg::TheFile();
    // Worked out once for all cases, but shown only by those that go through Refused. The others
    // build a single line with One and leave this note out.
    const char* unchanged = UnchangedAfterSave(result);
    // The journal's folder as the call named it, or where journals go.
    const auto journalIn = [&](const std::string& folder) {
        return Arg::Of(folder.empty() ? journalFolder : folder);
    };
    // A lambda, not a value, because only some outcomes carry a WrittenBut payload. It must be
    // called just in the cases for those outcomes.
    const auto failure = [&] { return Reason(result.As<save::WrittenBut>().failure); };
    // The title tells how far the save can be relied on: kNotSaved for refusals and failed writes,
    // kSavedWithWarning where the values were saved but a later step had trouble, and
    // kSaveUncertain for OverwroteChange, WrittenAlongside, Resized and Unlinked. A new outcome
    // needs this choice made as well as a sentence.
    switch (result.outcome()) {
        case Outcome::NoFile:
            return One(s::kNotSaved, Say(s::kNoFileNamed));
        case Outcome::Saved:
            return One(s::kSaved, Say(s::kSavedSuccessfully, {file}));
        case Outcome::InvalidEntry: {
            const std::size_t field = result.As<save::Refused>().field;
            const Arg name = Arg::Given(box.name), text = Arg::Given(box.text);
            // Fields encoded as counts get the count sentence. Every other encoding is worded as a
            // time, which also needs the decimal separator the user is expected to type.
            if (kFieldMap.at(field).encoding == Encoding::Count)
                return Refused(s::kNotSaved, Say(s::kCountRefused, {name, text}), unchanged);
            return Refused(s::kNotSaved,
                           Say(s::kTimeRefused, {name, text, Arg::Given(decimalSeparator)}),
                           unchanged);
        }
        case Outcome::WriteFailed: {
            const auto& notWritten = result.As<save::NotWritten>();
            // Both sentences take the same arguments; `restored` decides whether the user is told
            // that the old contents were put back.
            return One(s::kNotSaved, Say(notWritten.restored ? s::kPutBack : s::kNotPutBack,
                                         {file, Reason(notWritten.failure)}));
        }
        case Outcome::StatusFailed:
            return One(s::kSavedWithWarning, Say(s::kCheckFailed, {file, failure()}));
        case Outcome::FolderUnsynced:
            return One(s::kSavedWithWarning, Say(s::kFolderUnsynced, {file, failure()}));
        case Outcome::JournalUnsynced:
            return One(
                s::kSavedWithWarning,
                Say(s::kJournalUnsynced, {file, Reason(result.As<save::JournalLeft>().failure)}));
        case Outcome::NotRewritten: {
            const auto& folder = result.As<save::FolderFailure>();
            return Refused(
                s::kNotSaved,
                Say(s::kNotRewritten, {file, Arg::Of(folder.folder), Reason(folder.failure)}),
                unchanged);
        }
        case Outcome::NotCompressed: {
            // The CodecFailure converts to a filled optional, so the "cannot unpack" words for a
            // missing failure never appear for a save.
            return Refused(
                s::kNotSaved,
                Say(s::kNotCompressed, {file, CompressionProblem(result.As<CodecFailure>())}),
                unchanged);
        }
        case Outcome::WrittenMeanwhile:
            return One(s::kNotSaved, Say(s::kWrittenMeanwhile, {file}));
        case Outcome::OverwroteChange:
            return One(s::kSaveUncertain, Say(s::kOverwroteChange, {file}));
        case Outcome::WrittenAlongside:
            return One(s::kSaveUncertain, Say(s::kWrittenAlongside, {file}));
        case Outcome::OtherNamesKept:
            return One(s::kSavedWithWarning,
                       Say(s::kOtherNamesKept,
                           {file, Arg::Count(result.As<save::LinksLeft>().otherNames)}));
        case Outcome::CloseFailed:
            return One(s::kSavedWithWarning, Say(s::kCloseFailed, {file, failure()}));
        case Outcome::Resized: {
            const auto& resized = result.As<save::Resized>();
            return One(s::kSaveUncertain, Say(s::kResized, {file, Arg::Count(resized.sizeBefore),
                                                            Arg::Count(resized.sizeNow)}));
        }
        case Outcome::Unlinked:
            return One(s::kSaveUncertain, Say(s::kUnlinked, {file}));
        // Even a recovery that succeeded is titled as not saved: the sentence concerns the earlier
        // save that was undone, not the values now in the boxes.
        case Outcome::Recovered:
            return One(s::kNotSaved, Say(s::kRecovered, {file}));
        case Outcome::RecoveryFailed:
            return One(s::kNotSaved, UndoFailed(result));
        case Outcome::JournalFailed: {
            const auto& folder = result.As<save::FolderFailure>();
            // With the problem Unnamed there is no folder to show, so this sentence leaves out
            // both folder and reason.
            if (folder.failure.problem == IoProblem::Unnamed)
                return Refused(s::kNotSaved, Say(s::kNoJournalFolder, {file}), unchanged);
            return Refused(
                s::kNotSaved,
                Say(s::kJournalFailed, {file, journalIn(folder.folder), Reason(folder.failure)}),
                unchanged);
        }
        case Outcome::JournalKept: {
            const auto& left = result.As<save::JournalLeft>();
            return One(s::kSavedWithWarning,
                       Say(s::kJournalKept, {file, Reason(left.failure), journalIn(left.folder)}));
        }
        case Outcome::Changed:
            return Refused(s::kNotSaved, Say(s::kChangedSinceLoad, {file}), unchanged);
        case Outcome::NothingToUndo:
            return One(s::kTitleNotUndone, Say(s::kNothingToUndo, {file}));
        // Reached with a filled `when` only through DescribeUndo; DescribeSave leaves it at its
        // empty default.
        case Outcome::SavedSince:
            return One(s::kTitleNotUndone, Say(s::kSavedSince, {file, Arg::Given(when),
                                                                Arg::Given(result.undidProgram)}));
        // The file was no state to save into, or could not be opened or read.
        case Outcome::Loaded:
        // Loaded, Held and DryRun have no sentence of their own here. Unusable words them as a
        // failed read, while the remaining outcomes in this list get their exact reason.
        case Outcome::Held:
        case Outcome::DryRun:
        case Outcome::NotAState:
        case Outcome::TooShort:
        case Outcome::OpenFailed:
        case Outcome::ReadFailed:
        case Outcome::BadSnapshot:
        case Outcome::Busy:
        case Outcome::JournalFolderUnsafe:
            break;
    }
    return Refused(s::kNotSaved, Unusable(result), unchanged);
}

// A save that wrote, but kept no way back, says so after what it says.
Description WithoutWayBack(Description description, const Result& result) {
    // Looks at historyFailure and not at the outcome, so the line is added to whatever was said
    // before, always as the last one.
    if (result.historyFailure && !description.empty())
        description.lines.push_back(Say(s::kNoWayBack, {Reason(*result.historyFailure)}));
    return description;
}

Description DescribeSave(const Result& result, const RefusedBox& box,
                         const std::string& decimalSeparator, const std::string& journalFolder) {
    return WithoutWayBack(
        WithEntry(SaveDescription(result, box, decimalSeparator, journalFolder), result), result);
}

Description DescribeUndo(const Result& result, const std::string& when,
                         const std::string& journalFolder) {
    // An undo that worked also ends in Saved, so that outcome is caught first; SaveDescription
    // would announce an ordinary save. The other outcomes share the save's words, with an empty
    // box and "." standing in for values that only InvalidEntry reads.
    Description description =
        result.outcome() == Outcome::Saved
            ? One(s::kTitleSaveUndone, Say(s::kSaveUndone, {Arg::TheFile(), Arg::Given(when),
                                                            Arg::Given(result.undidProgram)}))
            : SaveDescription(result, {}, ".", journalFolder, when);
    return WithoutWayBack(WithEntry(std::move(description), result), result);
}

Description DescribeLoadFailure(const Result& result, const char* unchanged,
                                const std::string& saveFile) {
    // RecoveryFailed has to be taken out before Unusable, which would report it as a failed read.
    // In that case `unchanged` is not shown.
    Description description = result.outcome() == Outcome::RecoveryFailed
                                  ? One(s::kNotLoaded, UndoFailed(result))
                                  : Refused(s::kNotLoaded, Unusable(result), unchanged);
    // An empty `saveFile` means there is nothing to add. For a refused archive entry with
    // everything present, the lines run: refusal, entry, unchanged, where Save goes.
    if (!saveFile.empty())
        description.lines.push_back(Say(s::kSaveGoesElsewhere, {Arg::Given(saveFile)}));
    return WithEntry(std::move(description), result);
}

Description DescribeRecovery(const Result& result) {
    const Arg file = Arg::TheFile();
    // An empty `recoveredAs` stands for the file's own name. Only the Undone and Stale cases have
    // a second sentence for another name.
    const bool elsewhere = !result.recoveredAs.empty();
    const Arg as = Arg::Of(result.recoveredAs);
    // Reads `recovery`, which is separate from the outcome, so a recovery can be reported beside
    // whatever the load or save itself has to say.
    switch (result.recovery) {
        case save::Recovery::None:
            return {};
        case save::Recovery::Undone:
            return One(s::kTitleUndone, elsewhere ? Say(s::kUndoneUnderAnotherName, {file, as})
                                                  : Say(s::kUndone, {file}));
        case save::Recovery::Stale:
            return One(s::kTitleJournalRemoved,
                       elsewhere ? Say(s::kJournalOfANewerSaveElsewhere, {file, as})
                                 : Say(s::kJournalOfANewerSave, {file}));
        case save::Recovery::Misfit:
            return One(s::kTitleJournalRemoved, Say(s::kJournalMisfit, {file}));
        // What only a dry run of the terminal tool says.
        case save::Recovery::WouldUndo:
            // These two have no title, so whoever shows the description must cope with a null one.
            return One(nullptr, Say(s::kDryRunWouldUndo, {file}));
        case save::Recovery::WouldRemove:
            return One(nullptr, Say(s::kDryRunWouldRemove, {file}));
    }
    return {};
}

Description DescribeAnotherGame(const FieldBytes& loaded,
                                const std::array<std::string, kFieldCount>& boxNames) {
    // Only reports: the loaded bytes are not altered. No value outside the game's range gives an
    // empty description; two such values give four lines, the opening, one for each value and the
    // closing.
    const std::vector<OutsideTheGame> outside = ValuesOutsideTheGame(loaded);
    if (outside.empty()) return {};
    Description description{s::kTitleAnotherGame, {Say(s::kMayBeAnotherGame, {Arg::TheFile()})}};
    for (const OutsideTheGame& value : outside) {
        // The same field number indexes `boxNames` and kFieldMap, so the caller must pass the
        // names in field map order, or a value would be reported under another box's name.
        description.lines.push_back(
            Say(s::kOutsideTheGame, {Arg::Given(boxNames[value.field]), Arg::Count(value.value),
                                     Arg::Count(kFieldMap[value.field].gameMost)}));
    }
    description.lines.push_back(Say(s::kShownAndWrittenAllTheSame));
    return description;
}

Description DescribeLeftover(const Result& result) {
    // Independent of outcome and recovery: a result without a leftover gives an empty description.
    if (!result.leftover) return {};
    return One(s::kTitleLeftover, Say(s::kLeftover, {Arg::Of(*result.leftover)}));
}

}  // namespace kelvane::words
