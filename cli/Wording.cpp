#include "Wording.h"

#include "FieldWords.h"
#include "Sentences.h"

namespace kelvane::cli {
namespace {

using namespace Process;
using sentences::Fill;
namespace s = sentences;

std::string Reason(const IoStatus& status) {
    if (const char* words = s::ForProblem(status.problem)) return Fill(words);
    return status.reason;
}

std::string KindName(StateKind kind) { return Fill(s::ForKind(kind)); }

std::string CompressionProblem(Compression compression, const std::string& why) {
    if (const char* words = s::ForCompression(compression, why)) return Fill(words);
    return why;
}

std::string FileFailure(const Result& result, const std::string& file,
                        const std::string& unchanged) {
    switch (result.outcome()) {
        case Outcome::NotAState:
            return Fill(s::kNotZsnesSaveStateSnes, {file, unchanged});
        case Outcome::BadSnapshot: {
            const auto& bad = result.As<Unpatchable>();
            const std::string kind = KindName(bad.kind);
            switch (bad.problem) {
                case FormatProblem::WorkRamSize:
                    return Fill(s::kWhoseWorkRamBlockRam,
                                {file, kind, std::to_string(bad.workRamSize), unchanged});
                case FormatProblem::DamagedCompression:
                    return Fill(
                        s::kWhoseCompressionDamaged,
                        {file, kind, CompressionProblem(bad.compression, bad.why), unchanged});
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
        case Outcome::TooShort: {
            const auto& tooShort = result.As<Short>();
            return Fill(s::kTooShortBeSaveState, {file, std::to_string(tooShort.size),
                                                  std::to_string(tooShort.needed), unchanged});
        }
        case Outcome::OpenFailed:
            return Fill(s::kCouldNotBeOpened, {file, Reason(result.As<IoStatus>()), unchanged});
        case Outcome::Busy:
            return Fill(s::kBeingSavedByAnotherProgram, {file, unchanged});
        case Outcome::JournalFolderUnsafe: {
            const auto& failed = result.As<FolderFailure>();
            return Fill(s::kJournalFolderUnsafe,
                        {file, failed.folder, Reason(failed.failure), unchanged});
        }
        default: {
            const auto* failure = result.If<IoStatus>();
            return Fill(s::kCouldNotBeRead,
                        {file, failure ? Reason(*failure) : std::string(), unchanged});
        }
    }
}

}  // namespace

std::string BoxName(std::size_t field) { return std::string(kFieldWords.at(field).boxName); }

std::string RecoveryNote(const Result& result, const std::string& file) {
    switch (result.recovery) {
        case Process::Recovery::Undone:
            if (!result.recoveredAs.empty())
                return Fill(s::kUndoneUnderAnotherName, {file, result.recoveredAs});
            return Fill(s::kUndone, {file});
        case Process::Recovery::Misfit:
            return Fill(s::kAJournalThatDoesNotFit, {file});
        case Process::Recovery::Stale:
            if (!result.recoveredAs.empty())
                return Fill(s::kAJournalUnderAnotherName, {file, result.recoveredAs});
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
    if (result.outcome() == Outcome::RecoveryFailed) return SaveOutcome(result, file, {}, {});
    const auto* io = result.If<IoStatus>();
    std::string text = FileFailure(
        result, file, forSave ? Fill(s::Unchanged(io ? io->problem : IoProblem::None)) : "");
    if (!forSave) text.pop_back();  // the space before the sentence left out
    return text;
}

std::string SaveOutcome(const Result& result, const std::string& file, const std::string& text,
                        const std::string& decimalSeparator) {
    const auto* io = result.If<IoStatus>();
    const std::string unchanged = Fill(s::Unchanged(io ? io->problem : IoProblem::None));
    // The journal's folder as the call named it, or where journals go.
    const auto journalIn = [](const std::string& folder) {
        return folder.empty() ? DefaultJournalFolder() : folder;
    };
    const auto failure = [&] { return Reason(result.As<WrittenBut>().failure); };
    switch (result.outcome()) {
        case Outcome::Saved:
            return Fill(s::kWasSavedSuccessfully, {file});
        case Outcome::InvalidEntry: {
            const std::size_t field = result.As<Refused>().field;
            if (kFieldMap.at(field).encoding == Encoding::Count)
                return Fill(s::kCountRefused, {BoxName(field), text, unchanged});
            return Fill(s::kTimeRefused, {BoxName(field), text, decimalSeparator, unchanged});
        }
        case Outcome::WriteFailed: {
            const auto& failed = result.As<NotWritten>();
            return Fill(failed.restored ? s::kCouldNotBeSavedBytes : s::kCouldNotBeSavedPutting,
                        {file, Reason(failed.failure)});
        }
        case Outcome::StatusFailed:
            return Fill(s::kCheckFailed, {file, failure()});
        case Outcome::FolderUnsynced:
            return Fill(s::kWasSavedButItsFolder, {file, failure()});
        case Outcome::JournalUnsynced:
            return Fill(s::kWasSavedItsJournalRemoved,
                        {file, Reason(result.As<JournalLeft>().failure)});
        case Outcome::NotRewritten: {
            const auto& failed = result.As<FolderFailure>();
            return Fill(s::kWasNotSavedItsNew,
                        {file, failed.folder, Reason(failed.failure), unchanged});
        }
        case Outcome::NotCompressed: {
            const auto& failed = result.As<CompressionFailure>();
            return Fill(s::kWasNotSavedCompressingAgain,
                        {file, CompressionProblem(failed.compression, failed.why), unchanged});
        }
        case Outcome::WrittenMeanwhile:
            return Fill(s::kWasNotSavedAnotherProgram, {file});
        case Outcome::OverwroteChange:
            return Fill(s::kWasSavedButAnotherProgram, {file});
        case Outcome::WrittenAlongside:
            return Fill(s::kWasSavedButWrittenAlongside, {file});
        case Outcome::OtherNamesKept:
            return Fill(s::kWasSavedOtherNamesKept,
                        {file, std::to_string(result.As<LinksLeft>().otherNames)});
        case Outcome::CloseFailed:
            return Fill(s::kCloseFailed, {file, failure()});
        case Outcome::Resized: {
            const auto& regrown = result.As<Regrown>();
            return Fill(s::kChangedItsLengthFromBytes, {file, std::to_string(regrown.sizeBefore),
                                                        std::to_string(regrown.sizeNow)});
        }
        case Outcome::Unlinked:
            return Fill(s::kWasDeletedOrReplacedWhile, {file});
        case Outcome::Recovered:
            return Fill(s::kUndoneNothingElseSaved, {file});
        case Outcome::RecoveryFailed:
            return Fill(s::kUndoFailed, {file, Reason(result.As<IoStatus>())});
        case Outcome::JournalFailed: {
            const auto& failed = result.As<FolderFailure>();
            if (failed.failure.problem == IoProblem::Unnamed)
                return Fill(s::kWasNotSavedNoJournalFolder, {file, unchanged});
            return Fill(s::kWasNotSavedJournalThat,
                        {file, journalIn(failed.folder), Reason(failed.failure), unchanged});
        }
        case Outcome::JournalKept: {
            const auto& left = result.As<JournalLeft>();
            return Fill(s::kWasSavedButItsJournal,
                        {file, Reason(left.failure), journalIn(left.folder)});
        }
        case Outcome::Changed:
            return Fill(s::kHasChangedSinceWasLoaded, {file}) + " " + unchanged;
        default:
            return FileFailure(result, file, unchanged);
    }
}

}  // namespace kelvane::cli
