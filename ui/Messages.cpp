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
        case IoProblem::Busy:
            return tr("another program is saving it right now");
        case IoProblem::TooLarge:
            return tr("it is larger than expected");
        case IoProblem::None:
        case IoProblem::System:
        case IoProblem::Missing:
        case IoProblem::Denied:
            break;
    }
    return QString::fromLocal8Bit(result.reason.c_str());
}

QString Messages::KindName(kelvane::StateKind kind) {
    switch (kind) {
        case kelvane::StateKind::Zsnes:
            return tr("ZSNES save state");
        case kelvane::StateKind::Snes9x:
        case kelvane::StateKind::Snes9xCompressed:
            return tr("Snes9x snapshot");
        case kelvane::StateKind::RetroArch:
        case kelvane::StateKind::RetroArchCompressed:
            break;
    }
    return tr("RetroArch state");
}

QString Messages::CompressionProblem(const Result& result) {
    using kelvane::Compression;
    switch (result.compression) {
        case Compression::CouldNotStart:
            return tr("zlib could not start");
        case Compression::TrailingBytes:
            return tr("there are bytes after its end");
        case Compression::CutShort:
            return tr("it ends before it is complete");
        case Compression::Mismatch:
            return tr("the compressed data did not give back what was to be saved");
        case Compression::Damaged:
        case Compression::Whole:
            break;
    }
    return QString::fromLocal8Bit(result.reason.c_str());
}

MessageText Messages::FileFailure(const Result& result, const QString& file, const QString& title,
                                  const QString& unchanged) {
    switch (result.outcome) {
        case Outcome::NotAState:
            return {title, tr("The file:\n%1\nis not a ZSNES save state, a Snes9x snapshot or a "
                              "RetroArch state: it begins with none of \"ZSNES Save State File\", "
                              "\"#!s9xsnp\", "
                              "\"#!snes9x\", \"RASTATE\" and \"#RZIPv\".\n%2")
                               .arg(file, unchanged)};
        case Outcome::BadSnapshot: {
            const QString kind = KindName(result.kind);
            switch (result.format) {
                case kelvane::FormatProblem::WorkRamSize:
                    return {title, tr("The file:\n%1\nis a %2 whose work RAM block (\"RAM\") has "
                                      "%3 bytes, not 131072.\n%4")
                                       .arg(file, kind)
                                       .arg(result.fileSize)
                                       .arg(unchanged)};
                case kelvane::FormatProblem::DamagedCompression:
                    return {title, tr("The file:\n%1\nis a %2 whose compression is damaged: "
                                      "%3.\n%4")
                                       .arg(file, kind, CompressionProblem(result), unchanged)};
                case kelvane::FormatProblem::BadHeader:
                    return {title, tr("The file:\n%1\nbegins as a Snes9x snapshot does, but its "
                                      "first line is not \"#!s9xsnp:\" or \"#!snes9x:\" with a "
                                      "four-digit version and a line feed.\n%2")
                                       .arg(file, unchanged)};
                case kelvane::FormatProblem::NoSnapshot:
                    return {title, tr("The file:\n%1\nis a RetroArch state whose core data is "
                                      "not a Snes9x snapshot: states of that core (such as "
                                      "snes9x2005) cannot be edited.\n%2")
                                       .arg(file, unchanged)};
                case kelvane::FormatProblem::DamagedContainer:
                    return {title, tr("The file:\n%1\nis a %2 whose blocks run past its end: it "
                                      "is damaged or cut short.\n%3")
                                       .arg(file, kind, unchanged)};
                case kelvane::FormatProblem::UnknownVersion:
                    return {title, tr("The file:\n%1\nis a %2 of a version the editor does not "
                                      "know.\n%3")
                                       .arg(file, kind, unchanged)};
                case kelvane::FormatProblem::WrongSize:
                    return {title, tr("The file:\n%1\nis a %2 whose compressed chunks do not "
                                      "give the size it states.\n%3")
                                       .arg(file, kind, unchanged)};
                default:
                    return {title, tr("The file:\n%1\nis a %2 without a whole work RAM block "
                                      "(\"RAM\").\n%3")
                                       .arg(file, kind, unchanged)};
            }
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
        case Outcome::Busy:
            return {title, tr("The file:\n%1\nis being saved by another program (another window "
                              "of this editor, or kelvane-sse-cli) right now. Try again when it "
                              "has finished.\n%2")
                               .arg(file, unchanged)};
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
        case kelvane::Process::Recovery::WouldUndo:
        case kelvane::Process::Recovery::WouldRemove:
        case kelvane::Process::Recovery::None:
            break;
    }
    return {};
}

MessageText Messages::Leftover(const Result& result) {
    if (result.leftover.empty()) return {};
    return {tr("Temporary File Left"),
            tr("A temporary file that an earlier save left behind could not be removed:\n%1\n"
               "It is not needed: you may delete it.")
                .arg(QString::fromLocal8Bit(result.leftover.c_str()))};
}

MessageText Messages::LoadFailed(const Result& result, const QString& file,
                                 const QString& saveFile) {
    MessageText message =
        result.outcome == Outcome::RecoveryFailed
            ? MessageText{tr("Not Loaded"), UndoFailed(result, file)}
            : FileFailure(result, file, tr("Not Loaded"), tr("The boxes were left as they were."));
    if (!saveFile.isEmpty() && saveFile != file)
        message.text +=
            QLatin1Char('\n') + tr("Save still writes into the file:\n%1").arg(saveFile);
    return message;
}

MessageText Messages::Saved(const Result& result, const QString& file, const Box& refused,
                            const QString& decimalSeparator, const QString& journalFolder) {
    const QString notSaved = tr("Not Saved");
    const QString unchanged = tr("Nothing was saved; the file is as it was.");
    const QString uncertain = tr("Save Uncertain");
    const QString warning = tr("Saved With a Warning");
    const QString folder =
        result.folder.empty() ? journalFolder : QString::fromLocal8Bit(result.folder.c_str());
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
        case Outcome::StatusFailed:
            return {warning, tr("The file:\n%1\nwas saved and flushed to disk, but checking it "
                                "afterwards failed: %2.\nCheck the file before you use it.")
                                 .arg(file, Reason(result))};
        case Outcome::FolderUnsynced:
            return {warning,
                    tr("The file:\n%1\nwas saved, but its folder could not be flushed to disk: "
                       "%2.\nIf the machine loses power now, the file may come back as it was "
                       "before this save.")
                        .arg(file, Reason(result))};
        case Outcome::JournalUnsynced:
            return {warning,
                    tr("The file:\n%1\nwas saved and its journal removed, but the removal could "
                       "not be flushed to disk: %2.\nIf the machine loses power now, the next "
                       "open may undo this save.")
                        .arg(file, Reason(result))};
        case Outcome::NotRewritten:
            return {notSaved, tr("The file:\n%1\nwas not saved: its new copy could not be "
                                 "written in the folder %2: %3.\n%4")
                                  .arg(file, QString::fromLocal8Bit(result.folder.c_str()),
                                       Reason(result), unchanged)};
        case Outcome::NotCompressed:
            return {notSaved,
                    tr("The file:\n%1\nwas not saved: compressing it again failed: %2.\n%3")
                        .arg(file, CompressionProblem(result), unchanged)};
        case Outcome::WrittenMeanwhile:
            return {notSaved,
                    tr("The file:\n%1\nwas not saved: another program wrote it while it was "
                       "being saved, and what that program wrote was kept.\nOpen the file again "
                       "to see its values.")
                        .arg(file)};
        case Outcome::OverwroteChange:
            return {uncertain,
                    tr("The file:\n%1\nwas saved, but another program wrote into it at the same "
                       "moment, and what that program wrote is not in the file now.\nIf that "
                       "was the emulator, save the state in it again.")
                        .arg(file)};
        case Outcome::CloseFailed:
            return {warning,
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
                       "undone could not be written in the folder %2: %3.\n%4")
                        .arg(file, folder, Reason(result), unchanged)};
        case Outcome::JournalKept:
            return {warning,
                    tr("The file:\n%1\nwas saved, but its journal could not be removed: %2.\n"
                       "Remove the journal from the folder %3 before the file is opened again, "
                       "or that will undo this save.")
                        .arg(file, Reason(result), folder)};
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
