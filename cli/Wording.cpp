#include "Wording.h"

#include "FieldWords.h"
#include "Sentences.h"

namespace kelvane::cli {
namespace {

using Process::Outcome;
using Process::Result;
using sentences::Fill;
namespace s = sentences;

std::string Reason(const Result& result) {
    if (const char* words = s::ForProblem(result.problem)) return Fill(words);
    return result.reason;
}

std::string KindName(StateKind kind) { return Fill(s::ForKind(kind)); }

std::string CompressionProblem(const Result& result) {
    if (const char* words = s::ForCompression(result.compression)) return Fill(words);
    return result.reason;
}

std::string FileFailure(const Result& result, const std::string& file,
                        const std::string& unchanged) {
    switch (result.outcome) {
        case Outcome::NotAState:
            return Fill(s::kNotZsnesSaveStateSnes, {file, unchanged});
        case Outcome::BadSnapshot: {
            const std::string kind = KindName(result.kind);
            switch (result.format) {
                case FormatProblem::WorkRamSize:
                    return Fill(s::kWhoseWorkRamBlockRam,
                                {file, kind, std::to_string(result.fileSize), unchanged});
                case FormatProblem::DamagedCompression:
                    return Fill(s::kWhoseCompressionDamaged,
                                {file, kind, CompressionProblem(result), unchanged});
                case FormatProblem::BadHeader:
                    return Fill(s::kBeginsAsSnesXSnapshot, {file, unchanged});
                case FormatProblem::NoSnapshot:
                    return Fill(s::kRetroarchStateWhoseCoreData, {file, unchanged});
                case FormatProblem::DamagedContainer:
                    return Fill(s::kWhoseBlocksRunPastIts, {file, kind, unchanged});
                case FormatProblem::UnknownVersion:
                    return Fill(s::kVersionEditorDoesNotKnow, {file, kind, unchanged});
                case FormatProblem::WrongSize:
                    return Fill(s::kWhoseCompressedChunksDoNot, {file, kind, unchanged});
                default:
                    return Fill(s::kWithoutWholeWorkRamBlock, {file, kind, unchanged});
            }
        }
        case Outcome::TooShort:
            return Fill(s::kTooShortBeSaveState, {file, std::to_string(result.fileSize),
                                                  std::to_string(result.neededSize), unchanged});
        case Outcome::OpenFailed:
            return Fill(s::kCouldNotBeOpened, {file, Reason(result), unchanged});
        case Outcome::Busy:
            return Fill(s::kBeingSavedByAnotherProgram, {file, unchanged});
        default:
            return Fill(s::kCouldNotBeRead, {file, Reason(result), unchanged});
    }
}

}  // namespace

std::string BoxName(std::size_t field) { return std::string(kFieldWords.at(field).boxName); }

std::string RecoveryNote(const Result& result, const std::string& file) {
    switch (result.recovery) {
        case Process::Recovery::Undone:
            return Fill(s::kUndone, {file});
        case Process::Recovery::Stale:
            return Fill(s::kAJournalInterruptedSaveInto, {file});
        // What only a dry run of the terminal tool says.
        case Process::Recovery::WouldUndo:
            return "The last save into the file: " + file +
                   " was interrupted before it was complete. The next load or save will undo it "
                   "and put back the values it had before that save; this dry run did not.";
        case Process::Recovery::WouldRemove:
            return "A journal of an interrupted save into the file: " + file +
                   " was found, but the file has been written again since. The next load or "
                   "save will remove the journal and leave the file as it is; this dry run did "
                   "not.";
        case Process::Recovery::None:
            break;
    }
    return {};
}

std::string LeftoverNote(const Result& result) {
    if (result.leftover.empty()) return {};
    return Fill(s::kATemporaryThatEarlierSave, {result.leftover});
}

std::string LoadFailed(const Result& result, const std::string& file, bool forSave) {
    if (result.outcome == Outcome::RecoveryFailed) return SaveOutcome(result, file, {}, {});
    std::string text = FileFailure(result, file, forSave ? Fill(s::kNothingWasSavedAsWas) : "");
    if (!forSave) text.pop_back();  // the space before the sentence left out
    return text;
}

std::string SaveOutcome(const Result& result, const std::string& file, const std::string& text,
                        const std::string& decimalSeparator) {
    const std::string unchanged = Fill(s::kNothingWasSavedAsWas);
    const std::string folder = result.folder.empty() ? DefaultJournalFolder() : result.folder;
    switch (result.outcome) {
        case Outcome::Saved:
            return Fill(s::kWasSavedSuccessfully, {file});
        case Outcome::InvalidEntry:
            if (kFieldMap.at(result.field).encoding == Encoding::Count)
                return Fill(s::kCountRefused, {BoxName(result.field), text, unchanged});
            return Fill(s::kTimeRefused,
                        {BoxName(result.field), text, decimalSeparator, unchanged});
        case Outcome::WriteFailed:
            return Fill(result.restored ? s::kCouldNotBeSavedBytes : s::kCouldNotBeSavedPutting,
                        {file, Reason(result)});
        case Outcome::StatusFailed:
            return Fill(s::kCheckFailed, {file, Reason(result)});
        case Outcome::FolderUnsynced:
            return Fill(s::kWasSavedButItsFolder, {file, Reason(result)});
        case Outcome::JournalUnsynced:
            return Fill(s::kWasSavedItsJournalRemoved, {file, Reason(result)});
        case Outcome::NotRewritten:
            return Fill(s::kWasNotSavedItsNew, {file, result.folder, Reason(result), unchanged});
        case Outcome::NotCompressed:
            return Fill(s::kWasNotSavedCompressingAgain,
                        {file, CompressionProblem(result), unchanged});
        case Outcome::WrittenMeanwhile:
            return Fill(s::kWasNotSavedAnotherProgram, {file});
        case Outcome::OverwroteChange:
            return Fill(s::kWasSavedButAnotherProgram, {file});
        case Outcome::CloseFailed:
            return Fill(s::kCloseFailed, {file, Reason(result)});
        case Outcome::Resized:
            return Fill(s::kChangedItsLengthFromBytes,
                        {file, std::to_string(result.fileSize), std::to_string(result.sizeNow)});
        case Outcome::Unlinked:
            return Fill(s::kWasDeletedOrReplacedWhile, {file});
        case Outcome::Recovered:
            return Fill(s::kUndoneNothingElseSaved, {file});
        case Outcome::RecoveryFailed:
            return Fill(s::kUndoFailed, {file, Reason(result)});
        case Outcome::JournalFailed:
            return Fill(s::kWasNotSavedJournalThat, {file, folder, Reason(result), unchanged});
        case Outcome::JournalKept:
            return Fill(s::kWasSavedButItsJournal, {file, Reason(result), folder});
        case Outcome::Changed:
            return Fill(s::kHasChangedSinceWasLoaded, {file}) + " " + unchanged;
        default:
            return FileFailure(result, file, unchanged);
    }
}

}  // namespace kelvane::cli
