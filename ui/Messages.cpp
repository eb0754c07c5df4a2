#include "Messages.h"

#include "Sentences.h"

namespace {

// A sentence of the table, in the user's language.
QString T(const char* sentence) { return QCoreApplication::translate("Messages", sentence); }

}  // namespace

using kelvane::Process::Outcome;
using kelvane::Process::Result;

QString Messages::Reason(const kelvane::IoStatus& status) {
    if (const char* words = kelvane::sentences::ForProblem(status.problem)) return T(words);
    return QString::fromLocal8Bit(status.reason.c_str());
}

QString Messages::KindName(kelvane::StateKind kind) { return T(kelvane::sentences::ForKind(kind)); }

QString Messages::CompressionProblem(kelvane::Compression compression, const std::string& why) {
    if (const char* words = kelvane::sentences::ForCompression(compression, why)) return T(words);
    return QString::fromLocal8Bit(why.c_str());
}

MessageText Messages::FileFailure(const Result& result, const QString& file, const QString& title,
                                  const QString& unchanged) {
    using namespace kelvane::Process;
    switch (result.outcome()) {
        case Outcome::NotAState:
            return {title, T(kelvane::sentences::kNotZsnesSaveStateSnes).arg(file, unchanged)};
        case Outcome::BadSnapshot: {
            const auto& bad = result.As<kelvane::Unpatchable>();
            const QString kind = KindName(bad.kind);
            switch (bad.problem) {
                case kelvane::FormatProblem::WorkRamSize:
                    return {title, T(kelvane::sentences::kWhoseWorkRamBlockRam)
                                       .arg(file, kind)
                                       .arg(bad.workRamSize)
                                       .arg(unchanged)};
                case kelvane::FormatProblem::DamagedCompression:
                    return {title,
                            T(kelvane::sentences::kWhoseCompressionDamaged)
                                .arg(file, kind, CompressionProblem(bad.compression, bad.why),
                                     unchanged)};
                case kelvane::FormatProblem::BadHeader:
                    return {title,
                            T(kelvane::sentences::kBeginsAsSnesXSnapshot).arg(file, unchanged)};
                case kelvane::FormatProblem::NoSnapshot:
                    return {
                        title,
                        T(kelvane::sentences::kRetroarchStateWhoseCoreData).arg(file, unchanged)};
                case kelvane::FormatProblem::DamagedContainer:
                    return {
                        title,
                        T(kelvane::sentences::kWhoseBlocksRunPastIts).arg(file, kind, unchanged)};
                case kelvane::FormatProblem::UnknownVersion:
                    return {title, T(kelvane::sentences::kVersionEditorDoesNotKnow)
                                       .arg(file, kind, unchanged)};
                case kelvane::FormatProblem::WrongSize:
                    return {title, T(kelvane::sentences::kWhoseCompressedChunksDoNot)
                                       .arg(file, kind, unchanged)};
                default:
                    return {title, T(kelvane::sentences::kWithoutWholeWorkRamBlock)
                                       .arg(file, kind, unchanged)};
            }
        }
        case Outcome::TooShort:
            return {title, T(kelvane::sentences::kTooShortBeSaveState)
                               .arg(file)
                               .arg(result.As<Short>().size)
                               .arg(result.As<Short>().needed)
                               .arg(unchanged)};
        case Outcome::OpenFailed:
            return {title, T(kelvane::sentences::kCouldNotBeOpened)
                               .arg(file, Reason(result.As<kelvane::IoStatus>()), unchanged)};
        case Outcome::Busy:
            return {title, T(kelvane::sentences::kBeingSavedByAnotherProgram).arg(file, unchanged)};
        case Outcome::JournalFolderUnsafe: {
            const auto& failed = result.As<FolderFailure>();
            return {title, T(kelvane::sentences::kJournalFolderUnsafe)
                               .arg(file, QString::fromLocal8Bit(failed.folder.c_str()),
                                    Reason(failed.failure), unchanged)};
        }
        default: {
            const auto* failure = result.If<kelvane::IoStatus>();
            return {title, T(kelvane::sentences::kCouldNotBeRead)
                               .arg(file, failure ? Reason(*failure) : QString(), unchanged)};
        }
    }
}

QString Messages::UndoFailed(const Result& result, const QString& file) {
    return T(kelvane::sentences::kUndoFailed).arg(file, Reason(result.As<kelvane::IoStatus>()));
}

MessageText Messages::Recovery(const Result& result, const QString& file) {
    switch (result.recovery) {
        case kelvane::Process::Recovery::Undone:
            if (!result.recoveredAs.empty()) {
                return {T(kelvane::sentences::kInterruptedSaveUndone),
                        T(kelvane::sentences::kUndoneUnderAnotherName)
                            .arg(file, QString::fromLocal8Bit(result.recoveredAs.c_str()))};
            }
            return {T(kelvane::sentences::kInterruptedSaveUndone),
                    T(kelvane::sentences::kUndone).arg(file)};
        case kelvane::Process::Recovery::Misfit:
            return {T(kelvane::sentences::kOldJournalRemoved),
                    T(kelvane::sentences::kAJournalThatDoesNotFit).arg(file)};
        case kelvane::Process::Recovery::Stale:
            if (!result.recoveredAs.empty()) {
                return {T(kelvane::sentences::kOldJournalRemoved),
                        T(kelvane::sentences::kAJournalUnderAnotherName)
                            .arg(file, QString::fromLocal8Bit(result.recoveredAs.c_str()))};
            }
            return {T(kelvane::sentences::kOldJournalRemoved),
                    T(kelvane::sentences::kAJournalInterruptedSaveInto).arg(file)};
        case kelvane::Process::Recovery::WouldUndo:
        case kelvane::Process::Recovery::WouldRemove:
        case kelvane::Process::Recovery::None:
            break;
    }
    return {};
}

MessageText Messages::Leftover(const Result& result) {
    if (result.leftover.empty()) return {};
    return {T(kelvane::sentences::kTemporaryLeft),
            T(kelvane::sentences::kATemporaryThatEarlierSave)
                .arg(QString::fromLocal8Bit(result.leftover.c_str()))};
}

MessageText Messages::LoadFailed(const Result& result, const QString& file,
                                 const QString& saveFile) {
    MessageText message =
        result.outcome() == Outcome::RecoveryFailed
            ? MessageText{T(kelvane::sentences::kNotLoaded), UndoFailed(result, file)}
            : FileFailure(result, file, T(kelvane::sentences::kNotLoaded),
                          T(kelvane::sentences::kBoxesWereLeftAsThey));
    if (!saveFile.isEmpty() && saveFile != file)
        message.text +=
            QLatin1Char('\n') + T(kelvane::sentences::kSaveStillWritesInto).arg(saveFile);
    return message;
}

MessageText Messages::Saved(const Result& result, const QString& file, const Box& refused,
                            const QString& decimalSeparator, const QString& journalFolder) {
    const QString notSaved = T(kelvane::sentences::kNotSaved);
    const auto* io = result.If<kelvane::IoStatus>();
    const QString unchanged =
        T(kelvane::sentences::Unchanged(io ? io->problem : kelvane::IoProblem::None));
    const QString uncertain = T(kelvane::sentences::kSaveUncertain);
    const QString warning = T(kelvane::sentences::kSavedWithWarning);
    using namespace kelvane::Process;
    // The journal's folder as the call named it, or where journals go.
    const auto journalIn = [&](const std::string& folder) {
        return folder.empty() ? journalFolder : QString::fromLocal8Bit(folder.c_str());
    };
    const auto failure = [&] { return Reason(result.As<WrittenBut>().failure); };
    switch (result.outcome()) {
        case Outcome::Saved:
            return {T(kelvane::sentences::kSaved),
                    T(kelvane::sentences::kWasSavedSuccessfully).arg(file)};
        case Outcome::InvalidEntry:
            if (refused.isCount) {
                return {notSaved, T(kelvane::sentences::kCountRefused)
                                      .arg(refused.name, refused.text, unchanged)};
            }
            return {notSaved, T(kelvane::sentences::kTimeRefused)
                                  .arg(refused.name, refused.text, decimalSeparator, unchanged)};
        case Outcome::WriteFailed: {
            const auto& failed = result.As<NotWritten>();
            const QString reason = Reason(failed.failure);
            return {notSaved,
                    failed.restored
                        ? T(kelvane::sentences::kCouldNotBeSavedBytes).arg(file, reason)
                        : T(kelvane::sentences::kCouldNotBeSavedPutting).arg(file, reason)};
        }
        case Outcome::StatusFailed:
            return {warning, T(kelvane::sentences::kCheckFailed).arg(file, failure())};
        case Outcome::FolderUnsynced:
            return {warning, T(kelvane::sentences::kWasSavedButItsFolder).arg(file, failure())};
        case Outcome::JournalUnsynced:
            return {warning, T(kelvane::sentences::kWasSavedItsJournalRemoved)
                                 .arg(file, Reason(result.As<JournalLeft>().failure))};
        case Outcome::NotRewritten: {
            const auto& failed = result.As<FolderFailure>();
            return {notSaved, T(kelvane::sentences::kWasNotSavedItsNew)
                                  .arg(file, QString::fromLocal8Bit(failed.folder.c_str()),
                                       Reason(failed.failure), unchanged)};
        }
        case Outcome::NotCompressed: {
            const auto& failed = result.As<CompressionFailure>();
            return {notSaved,
                    T(kelvane::sentences::kWasNotSavedCompressingAgain)
                        .arg(file, CompressionProblem(failed.compression, failed.why), unchanged)};
        }
        case Outcome::WrittenMeanwhile:
            return {notSaved, T(kelvane::sentences::kWasNotSavedAnotherProgram).arg(file)};
        case Outcome::OverwroteChange:
            return {uncertain, T(kelvane::sentences::kWasSavedButAnotherProgram).arg(file)};
        case Outcome::WrittenAlongside:
            return {uncertain, T(kelvane::sentences::kWasSavedButWrittenAlongside).arg(file)};
        case Outcome::OtherNamesKept:
            return {warning, T(kelvane::sentences::kWasSavedOtherNamesKept)
                                 .arg(file)
                                 .arg(result.As<LinksLeft>().otherNames)};
        case Outcome::CloseFailed:
            return {warning, T(kelvane::sentences::kCloseFailed).arg(file, failure())};
        case Outcome::Resized:
            return {uncertain, T(kelvane::sentences::kChangedItsLengthFromBytes)
                                   .arg(file)
                                   .arg(result.As<Regrown>().sizeBefore)
                                   .arg(result.As<Regrown>().sizeNow)};
        case Outcome::Recovered:
            return {notSaved, T(kelvane::sentences::kUndoneNothingElseSaved).arg(file)};
        case Outcome::RecoveryFailed:
            return {notSaved, UndoFailed(result, file)};
        case Outcome::JournalFailed: {
            const auto& failed = result.As<FolderFailure>();
            if (failed.failure.problem == kelvane::IoProblem::Unnamed)
                return {notSaved,
                        T(kelvane::sentences::kWasNotSavedNoJournalFolder).arg(file, unchanged)};
            return {notSaved,
                    T(kelvane::sentences::kWasNotSavedJournalThat)
                        .arg(file, journalIn(failed.folder), Reason(failed.failure), unchanged)};
        }
        case Outcome::JournalKept: {
            const auto& left = result.As<JournalLeft>();
            return {warning, T(kelvane::sentences::kWasSavedButItsJournal)
                                 .arg(file, Reason(left.failure), journalIn(left.folder))};
        }
        case Outcome::Unlinked:
            return {uncertain, T(kelvane::sentences::kWasDeletedOrReplacedWhile).arg(file)};
        default:
            return FileFailure(result, file, notSaved, unchanged);
    }
}

MessageText Messages::FileChanged(bool otherFile, const QString& file,
                                  const QList<Difference>& differences) {
    QString text = otherFile ? T(kelvane::sentences::kValuesShownWereNotLoaded).arg(file)
                             : T(kelvane::sentences::kHasChangedSinceWasLoaded).arg(file);
    if (differences.isEmpty()) {
        text += QLatin1Char('\n') + T(kelvane::sentences::kItsValuesAreOnesShown);
    } else {
        text += QLatin1Char('\n') + T(kelvane::sentences::kSavingWouldWriteOverThese);
        for (const Difference& d : differences) {
            text +=
                QLatin1Char('\n') + T(kelvane::sentences::kInShown).arg(d.box, d.inFile, d.shown);
        }
    }
    text += QLatin1Char('\n') + T(kelvane::sentences::kSaveAnywayQuestion);
    return {T(kelvane::sentences::kFileChanged), text};
}

QString Messages::SaveAnyway() { return T(kelvane::sentences::kSaveAnywayButton); }
QString Messages::Cancel() { return T(kelvane::sentences::kCancel); }
