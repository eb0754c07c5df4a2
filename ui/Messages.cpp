#include "Messages.h"

using kelvane::IoProblem;
using kelvane::Process::Outcome;
using kelvane::Process::Result;

QString Messages::Reason(const Result& result) {
    switch (result.problem) {
        case IoProblem::EndOfFile:
            return tr("the file ended before the expected byte");
        case IoProblem::NotRegularFile:
            return tr("it is not a regular file");
        case IoProblem::FileReplaced:
            return tr("another program put a new file at its name meanwhile");
        case IoProblem::None:
        case IoProblem::System:
            break;
    }
    return QString::fromLocal8Bit(result.reason.c_str());
}

MessageText Messages::FileFailure(const Result& result, const QString& file, const QString& title,
                                  const QString& unchanged) {
    switch (result.outcome) {
        case Outcome::NotAState:
            return {title, tr("The file:\n%1\nis not a ZSNES save state nor a Snes9x snapshot: it "
                              "begins with neither \"ZSNES Save State File\" nor \"#!s9xsnp\".\n%2")
                               .arg(file, unchanged)};
        case Outcome::BadSnapshot:
            switch (result.format) {
                case kelvane::FormatProblem::WorkRamSize:
                    return {title, tr("The file:\n%1\nis a Snes9x snapshot whose work RAM block "
                                      "(\"RAM\") has %2 bytes, not 131072.\n%3")
                                       .arg(file)
                                       .arg(result.fileSize)
                                       .arg(unchanged)};
                case kelvane::FormatProblem::DamagedCompression:
                    return {title,
                            tr("The file:\n%1\nis a Snes9x snapshot whose compression is "
                               "damaged: %2.\n%3")
                                .arg(file, QString::fromStdString(result.reason), unchanged)};
                default:
                    return {title, tr("The file:\n%1\nis a Snes9x snapshot without a whole work "
                                      "RAM block (\"RAM\").\n%2")
                                       .arg(file, unchanged)};
            }
        case Outcome::TooShort:
            return {title, tr("The file:\n%1\nis too short to be a save state of this game: it "
                              "has %2 bytes, and at least %3 are needed.\n%4")
                               .arg(file)
                               .arg(result.fileSize)
                               .arg(result.neededSize)
                               .arg(unchanged)};
        case Outcome::OpenFailed:
            return {title, tr("The file:\n%1\ncould not be opened: %2.\n%3")
                               .arg(file, Reason(result), unchanged)};
        default:
            return {title, tr("The file:\n%1\ncould not be read: %2.\n%3")
                               .arg(file, Reason(result), unchanged)};
    }
}

QString Messages::UndoFailed(const Result& result, const QString& file) {
    return tr("The last save into the file:\n%1\nwas interrupted, and undoing it failed: "
              "%2.\nThe file may be damaged: use a copy of it.")
        .arg(file, Reason(result));
}

MessageText Messages::Recovery(const Result& result, const QString& file) {
    switch (result.recovery) {
        case kelvane::Process::Recovery::Undone:
            return {tr("Interrupted Save Undone"),
                    tr("The last save into the file:\n%1\nwas interrupted before it was "
                       "complete, and has been undone: the file holds the values it had before "
                       "that save.")
                        .arg(file)};
        case kelvane::Process::Recovery::Stale:
            return {tr("Old Journal Removed"),
                    tr("A journal of an interrupted save into the file:\n%1\nwas found, but "
                       "the file has been written again since. The journal was removed; the "
                       "file was not changed.")
                        .arg(file)};
        case kelvane::Process::Recovery::None:
            break;
    }
    return {};
}

MessageText Messages::LoadFailed(const Result& result, const QString& file) {
    if (result.outcome == Outcome::RecoveryFailed)
        return {tr("Not Loaded"), UndoFailed(result, file)};
    return FileFailure(result, file, tr("Not Loaded"), tr("The boxes were left as they were."));
}

MessageText Messages::Saved(const Result& result, const QString& file, const Box& refused,
                            const QString& decimalSeparator, const QString& journalFolder) {
    const QString notSaved = tr("Not Saved");
    const QString unchanged = tr("Nothing was saved; the file is as it was.");
    const QString uncertain = tr("Save Uncertain");
    switch (result.outcome) {
        case Outcome::Saved:
            return {tr("Saved"), tr("The file:\n%1 was saved successfully").arg(file)};
        case Outcome::InvalidEntry:
            if (refused.isCount) {
                return {notSaved,
                        tr("The box \"%1\" holds \"%2\", which cannot be saved: it takes a number "
                           "from -255 to 65535, rounded to a whole number.\n%3")
                            .arg(refused.name, refused.text, unchanged)};
            }
            return {notSaved, tr("The box \"%1\" holds \"%2\", which cannot be saved: it takes a "
                                 "number from 0 to 255, rounded to a whole number, with \"%3\" as "
                                 "the decimal separator.\n%4")
                                  .arg(refused.name, refused.text, decimalSeparator, unchanged)};
        case Outcome::WriteFailed:
            return {notSaved,
                    result.restored
                        ? tr("The file:\n%1\ncould not be saved: %2.\nThe bytes already written "
                             "were put back; the file is as it was.")
                              .arg(file, Reason(result))
                        : tr("The file:\n%1\ncould not be saved: %2.\nPutting back the bytes "
                             "already written failed too, so the file may be damaged: use a copy "
                             "of it.")
                              .arg(file, Reason(result))};
        case Outcome::CloseFailed:
            return {tr("Saved With a Warning"),
                    tr("The file:\n%1\nwas saved and flushed to disk, but closing it failed: "
                       "%2.\nCheck the file before you use it.")
                        .arg(file, Reason(result))};
        case Outcome::Resized:
            return {uncertain,
                    tr("The file:\n%1\nchanged its length from %2 to %3 bytes while it was being "
                       "saved: another program was writing it at the same time.\nThe values were "
                       "written, but the file may be damaged: check it before you use it.")
                        .arg(file)
                        .arg(result.fileSize)
                        .arg(result.sizeNow)};
        case Outcome::Recovered:
            return {notSaved,
                    tr("The last save into the file:\n%1\nwas interrupted before it was "
                       "complete, and has been undone: the file holds the values it had before "
                       "that save.\nNothing else was saved: open the file to see its values.")
                        .arg(file)};
        case Outcome::RecoveryFailed:
            return {notSaved, UndoFailed(result, file)};
        case Outcome::JournalFailed:
            return {notSaved,
                    tr("The file:\n%1\nwas not saved: the journal that lets a save cut short be "
                       "undone could not be written: %2.\n%3")
                        .arg(file, Reason(result), unchanged)};
        case Outcome::JournalKept:
            return {tr("Saved With a Warning"),
                    tr("The file:\n%1\nwas saved, but its journal could not be removed: %2.\n"
                       "Remove the journal from the folder %3 before the file is opened again, "
                       "or that will undo this save.")
                        .arg(file, Reason(result), journalFolder)};
        case Outcome::Unlinked:
            return {uncertain,
                    tr("The file:\n%1\nwas deleted or replaced while it was being saved: the "
                       "values went into a file that no longer has this name.\nWhatever file "
                       "has this name now was not changed.")
                        .arg(file)};
        default:
            return FileFailure(result, file, notSaved, unchanged);
    }
}

MessageText Messages::FileChanged(bool otherFile, const QString& file,
                                  const QList<Difference>& differences) {
    QString text = otherFile ? tr("The values shown were not loaded from the file:\n%1").arg(file)
                             : tr("The file:\n%1\nhas changed since it was loaded.").arg(file);
    if (differences.isEmpty()) {
        text += QLatin1Char('\n') + tr("Its values are the ones shown.");
    } else {
        text += QLatin1Char('\n') + tr("Saving would write over these values:");
        for (const Difference& d : differences) {
            text += QLatin1Char('\n') +
                    tr("%1: %2 in the file, %3 shown").arg(d.box, d.inFile, d.shown);
        }
    }
    text += QLatin1Char('\n') + tr("Save anyway?");
    return {tr("File Changed"), text};
}

QString Messages::SaveAnyway() { return tr("Save Anyway"); }
QString Messages::Cancel() { return tr("Cancel"); }
