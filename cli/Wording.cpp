#include "Wording.h"

#include <array>

#include "FieldWords.h"

namespace kelvane::cli {
namespace {

using Process::Outcome;
using Process::Result;

const char* const kUnchanged = "Nothing was saved; the file is as it was.";

std::string Reason(const Result& result) {
    switch (result.problem) {
        case IoProblem::EndOfFile:
            return "the file ended before the expected byte";
        case IoProblem::NotRegularFile:
            return "it is not a regular file";
        case IoProblem::FileReplaced:
            return "another program put a new file at its name meanwhile";
        case IoProblem::Busy:
            return "another program is saving it right now";
        case IoProblem::TooLarge:
            return "it is larger than expected";
        case IoProblem::None:
        case IoProblem::System:
        case IoProblem::Missing:
        case IoProblem::Denied:
            break;
    }
    return result.reason;
}

std::string KindName(StateKind kind) {
    switch (kind) {
        case StateKind::Zsnes:
            return "ZSNES save state";
        case StateKind::Snes9x:
        case StateKind::Snes9xCompressed:
            return "Snes9x snapshot";
        case StateKind::RetroArch:
        case StateKind::RetroArchCompressed:
            break;
    }
    return "RetroArch state";
}

std::string CompressionProblem(const Result& result) {
    switch (result.compression) {
        case Compression::CouldNotStart:
            return "zlib could not start";
        case Compression::TrailingBytes:
            return "there are bytes after its end";
        case Compression::CutShort:
            return "it ends before it is complete";
        case Compression::Mismatch:
            return "the compressed data did not give back what was to be saved";
        case Compression::Damaged:
        case Compression::Whole:
            break;
    }
    return result.reason;
}

std::string FileFailure(const Result& result, const std::string& file,
                        const std::string& unchanged) {
    const std::string head = "The file: " + file + " ";
    switch (result.outcome) {
        case Outcome::NotAState:
            return head +
                   "is not a ZSNES save state, a Snes9x snapshot or a RetroArch state: it begins "
                   "with none of \"ZSNES Save State File\", \"#!s9xsnp\", \"#!snes9x\", "
                   "\"RASTATE\" and \"#RZIPv\". " +
                   unchanged;
        case Outcome::BadSnapshot: {
            const std::string kind = KindName(result.kind);
            switch (result.format) {
                case FormatProblem::WorkRamSize:
                    return head + "is a " + kind + " whose work RAM block (\"RAM\") has " +
                           std::to_string(result.fileSize) + " bytes, not 131072. " + unchanged;
                case FormatProblem::DamagedCompression:
                    return head + "is a " + kind +
                           " whose compression is damaged: " + CompressionProblem(result) + ". " +
                           unchanged;
                case FormatProblem::BadHeader:
                    return head +
                           "begins as a Snes9x snapshot does, but its first line is not "
                           "\"#!s9xsnp:\" or \"#!snes9x:\" with a four-digit version and a line "
                           "feed. " +
                           unchanged;
                case FormatProblem::NoSnapshot:
                    return head +
                           "is a RetroArch state whose core data is not a Snes9x snapshot: "
                           "states of that core (such as snes9x2005) cannot be edited. " +
                           unchanged;
                case FormatProblem::DamagedContainer:
                    return head + "is a " + kind +
                           " whose blocks run past its end: it is damaged or cut short. " +
                           unchanged;
                case FormatProblem::UnknownVersion:
                    return head + "is a " + kind + " of a version the editor does not know. " +
                           unchanged;
                case FormatProblem::WrongSize:
                    return head + "is a " + kind +
                           " whose compressed chunks do not give the size it states. " + unchanged;
                default:
                    return head + "is a " + kind + " without a whole work RAM block (\"RAM\"). " +
                           unchanged;
            }
        }
        case Outcome::TooShort:
            return head + "is too short to be a save state of this game: it has " +
                   std::to_string(result.fileSize) + " bytes, and at least " +
                   std::to_string(result.neededSize) + " are needed. " + unchanged;
        case Outcome::OpenFailed:
            return head + "could not be opened: " + Reason(result) + ". " + unchanged;
        case Outcome::Busy:
            return head +
                   "is being saved by another program (another window of this editor, or "
                   "kelvane-sse-cli) right now. Try again when it has finished. " +
                   unchanged;
        default:
            return head + "could not be read: " + Reason(result) + ". " + unchanged;
    }
}

}  // namespace

std::string BoxName(std::size_t field) { return std::string(kFieldWords.at(field).boxName); }

std::string RecoveryNote(const Result& result, const std::string& file) {
    switch (result.recovery) {
        case Process::Recovery::Undone:
            return "The last save into the file: " + file +
                   " was interrupted before it was complete, and has been undone: the file holds "
                   "the values it had before that save.";
        case Process::Recovery::Stale:
            return "A journal of an interrupted save into the file: " + file +
                   " was found, but the file has been written again since. The journal was "
                   "removed; the file was not changed.";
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
    return "A temporary file that an earlier save left behind could not be removed: " +
           result.leftover + " It is not needed: you may delete it.";
}

std::string LoadFailed(const Result& result, const std::string& file, bool forSave) {
    if (result.outcome == Outcome::RecoveryFailed) return SaveOutcome(result, file, {}, {});
    std::string text = FileFailure(result, file, forSave ? kUnchanged : "");
    if (!forSave) text.pop_back();  // the space before the sentence left out
    return text;
}

std::string SaveOutcome(const Result& result, const std::string& file, const std::string& text,
                        const std::string& decimalSeparator) {
    const std::string unchanged = kUnchanged;
    const std::string head = "The file: " + file + " ";
    const std::string folder = result.folder.empty() ? DefaultJournalFolder() : result.folder;
    switch (result.outcome) {
        case Outcome::Saved:
            return "The file: " + file + " was saved successfully";
        case Outcome::InvalidEntry:
            if (kFieldMap.at(result.field).encoding == Encoding::Count) {
                return "The box \"" + BoxName(result.field) + "\" holds \"" + text +
                       "\", which cannot be saved: it takes a number from -255 to 65535, "
                       "rounded to a whole number. " +
                       unchanged;
            }
            return "The box \"" + BoxName(result.field) + "\" holds \"" + text +
                   "\", which cannot be saved: it takes a number from 0 to 255, rounded to a "
                   "whole number, with \"" +
                   decimalSeparator + "\" as the decimal separator. " + unchanged;
        case Outcome::WriteFailed:
            return head + "could not be saved: " + Reason(result) + ". " +
                   (result.restored ? "The bytes already written were put back; the file is as "
                                      "it was."
                                    : "Putting back the bytes already written failed too, so "
                                      "the file may be damaged: use a copy of it.");
        case Outcome::StatusFailed:
            return head + "was saved and flushed to disk, but checking it afterwards failed: " +
                   Reason(result) + ". Check the file before you use it.";
        case Outcome::FolderUnsynced:
            return head +
                   "was saved, but its folder could not be flushed to disk: " + Reason(result) +
                   ". If the machine loses power now, the file may come back as it was before "
                   "this save.";
        case Outcome::JournalUnsynced:
            return head +
                   "was saved and its journal removed, but the removal could not be flushed to "
                   "disk: " +
                   Reason(result) +
                   ". If the machine loses power now, the next open may undo this save.";
        case Outcome::NotRewritten:
            return head + "was not saved: its new copy could not be written in the folder " +
                   result.folder + ": " + Reason(result) + ". " + unchanged;
        case Outcome::NotCompressed:
            return head +
                   "was not saved: compressing it again failed: " + CompressionProblem(result) +
                   ". " + unchanged;
        case Outcome::WrittenMeanwhile:
            return head +
                   "was not saved: another program wrote it while it was being saved, and what "
                   "that program wrote was kept. Open the file again to see its values.";
        case Outcome::OverwroteChange:
            return head +
                   "was saved, but another program wrote into it at the same moment, and what "
                   "that program wrote is not in the file now. If that was the emulator, save "
                   "the state in it again.";
        case Outcome::CloseFailed:
            return head +
                   "was saved and flushed to disk, but closing it failed: " + Reason(result) +
                   ". Check the file before you use it.";
        case Outcome::Resized:
            return head + "changed its length from " + std::to_string(result.fileSize) + " to " +
                   std::to_string(result.sizeNow) +
                   " bytes while it was being saved: another program was writing it at the "
                   "same time. The values were written, but the file may be damaged: check it "
                   "before you use it.";
        case Outcome::Unlinked:
            return head +
                   "was deleted or replaced while it was being saved: the values went into a "
                   "file that no longer has this name. Whatever file has this name now was not "
                   "changed.";
        case Outcome::Recovered:
            return RecoveryNote(result, file) +
                   " Nothing else was saved: open the file to see its "
                   "values.";
        case Outcome::RecoveryFailed:
            return "The last save into the file: " + file +
                   " was interrupted, and undoing it "
                   "failed: " +
                   Reason(result) + ". The file may be damaged: use a copy of it.";
        case Outcome::JournalFailed:
            return head +
                   "was not saved: the journal that lets a save cut short be undone could "
                   "not be written in the folder " +
                   folder + ": " + Reason(result) + ". " + unchanged;
        case Outcome::JournalKept:
            return head + "was saved, but its journal could not be removed: " + Reason(result) +
                   ". Remove the journal from the folder " + folder +
                   " before the file is opened again, or that will undo this save.";
        case Outcome::Changed:
            return head + "has changed since it was loaded. " + unchanged;
        default:
            return FileFailure(result, file, unchanged);
    }
}

}  // namespace kelvane::cli
