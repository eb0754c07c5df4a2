// Every sentence the window and the terminal tool say after a load or a save, once. The
// window translates them (context "Messages"; lupdate reads KELVANE_TRANSLATE_NOOP as
// QT_TRANSLATE_NOOP) and fills their places with QString::arg; the terminal tool fills them
// in English and puts each on one line (see Fill). Plain C++: no Qt.
#pragma once

#include <string>
#include <vector>

#include "FieldWords.h"
#include "FormatWords.h"
#include "disk/FileLayer.h"
#include "formats/StateFormat.h"

namespace kelvane::sentences {

// From here to kCompressionMismatch the texts are reasons, not sentences: no capital and no full
// stop, because they go between the colon and the full stop of another sentence. In kReadFailed
// this one gives "could not be read: the file ended before the expected byte." Qt finds a
// translation by context and source text, so changing a word here leaves the old translation
// unmatched until the translation files follow.
inline constexpr const char kEndedEarly[] =
    KELVANE_TRANSLATE_NOOP("Messages", "the file ended before the expected byte");
inline constexpr const char kNotRegular[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it is not a regular file");
// The name now leads to a different file from the one that was opened, so what was read or written
// may not be what the name shows.
inline constexpr const char kReplacedMeanwhile[] =
    KELVANE_TRANSLATE_NOOP("Messages", "another program put a new file at its name meanwhile");
// Kept apart from kInUseByAnother: this is IoProblem::Busy, a save under way, while InUse is a
// program that merely has the file open and shuts others out.
inline constexpr const char kLockedByAnother[] =
    KELVANE_TRANSLATE_NOOP("Messages", "another program is saving it right now");
inline constexpr const char kInUseByAnother[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "another program has it open and lets no other program use it (often a virus scanner or the "
    "search indexer, for a moment); try again");
inline constexpr const char kTooLargeFile[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it is larger than expected");
// This and the next two reasons also suit a folder, as in the last place of kJournalFolderUnsafe:
// "is not yours alone: it belongs to another user."
inline constexpr const char kBelongsToAnotherUser[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it belongs to another user");
inline constexpr const char kOthersMayWriteIntoIt[] =
    KELVANE_TRANSLATE_NOOP("Messages", "other users may write into it");
inline constexpr const char kIsALinkOrNoFolder[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it is a symbolic link, or no folder");
// The reason for IoProblem::Unnamed. kNoJournalFolder says the same in a whole sentence of its
// own, so a change to how the folder is found touches both.
inline constexpr const char kNoStateHome[] = KELVANE_TRANSLATE_NOOP(
    "Messages", "no folder can be named for it, as neither XDG_STATE_HOME nor HOME is set");
inline constexpr const char kUnpacksTooLarge[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it unpacks to more than any save state holds");
// The fallback of ForCompression: used for Compression::Damaged when the library gave no words of
// its own.
inline constexpr const char kCannotUnpack[] =
    KELVANE_TRANSLATE_NOOP("Messages", "its data cannot be unpacked");
inline constexpr const char kCompressionCouldNotStart[] =
    KELVANE_TRANSLATE_NOOP("Messages", "zlib could not start");
// "Its end" is the end of the compressed stream, not of the file: the stream itself was complete,
// but more bytes follow it.
inline constexpr const char kTrailingBytes[] =
    KELVANE_TRANSLATE_NOOP("Messages", "there are bytes after its end");
inline constexpr const char kStreamCutShort[] =
    KELVANE_TRANSLATE_NOOP("Messages", "it ends before it is complete");
// This reason and the next arise when a state is compressed for a save, not when one is read, so
// they suit kNotCompressed rather than kDamagedCompression.
inline constexpr const char kNoRoom[] = KELVANE_TRANSLATE_NOOP(
    "Messages", "the new compressed data is larger than the room its emulator keeps for it");
// The new stream was unpacked again and compared, and differed from the values meant for the file.
inline constexpr const char kCompressionMismatch[] = KELVANE_TRANSLATE_NOOP(
    "Messages", "the compressed data did not give back what was to be saved");
// %2: the emulators whose states the editor reads, one after another.
inline constexpr const char kNotAState[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis not a save state this editor reads. Choose a "
                           "save state of this game from one of these emulators: %2.");
// %2 is the name of a kind, as ForKind gives it, and %3 the size found: "is a Snes9x snapshot
// whose work RAM block ("RAM") has 65536 bytes, not 131072." The expected size, 128 KiB, is part
// of the text and not a place, so the translations carry it too.
inline constexpr const char kWrongWorkRamSize[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 whose work RAM block (\"RAM\") has "
                           "%3 bytes, not 131072.");
// %3 takes a reason such as ForCompression gives, or the library's own words where that returns
// nullptr.
inline constexpr const char kDamagedCompression[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 whose compression is damaged: "
                           "%3.");
// Both signatures are nine characters long, so a good first line has 14 bytes: nine, four digits
// and the line feed. The file began well enough to be taken for a snapshot, which is why this says
// more than kNotAState.
inline constexpr const char kBadSnapshotHeader[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nbegins as a Snes9x snapshot does, but its "
                           "first line is not \"#!s9xsnp:\" or \"#!snes9x:\" with a "
                           "four-digit version and a line feed.");
// The outer RetroArch container was recognised, but it holds no block from the emulator core, so
// there is no state inside to look into.
inline constexpr const char kNoSnapshotInside[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a RetroArch state without the data of its "
                           "emulator core.");
// For a core that cannot be named. Where its data shows which one it is, kUnknownCoreNamed says so
// in %2.
inline constexpr const char kUnknownCore[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a RetroArch state of an emulator core this "
                           "editor does not read, or of a build of snes9x2005 whose layout it "
                           "does not know.");
inline constexpr const char kUnknownCoreNamed[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a RetroArch state of an emulator core this "
                           "editor does not read: its data is that of %2.");
// %2 is the name of the state asked for within the archive; the quotes around it belong to the
// sentence, so the value must come without them.
inline constexpr const char kNoSuchEntry[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a bsnes archive of states without the state "
                           "\"%2\".");
// "Quick/Slot 1.bst" is an example of an entry's name inside the archive. It is part of the text,
// so there is only one place to fill.
inline constexpr const char kNoSlot[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a bsnes archive of states without a quick-save "
                           "slot (\"Quick/Slot 1.bst\" and on).");
// After what is said of an archive of states: which of its states it was.
inline constexpr const char kTheEntry[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The state in the archive: \"%1\".");
inline constexpr const char kOtherConsole[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The file:\n%1\nis a %2 of a game of another console.");
// Differs from kDamagedContainer: here the blocks can be walked, but what stands at the expected
// place does not look like this console's work RAM.
inline constexpr const char kWorkRamNotFound[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 whose work RAM is not where its layout "
                           "puts it: it is of a version or a layout the editor does not know, "
                           "or damaged.");
// A block states a length that reaches beyond the last byte of the file, so nothing after it can
// be located.
inline constexpr const char kDamagedContainer[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 whose blocks run past its end: it "
                           "is damaged or cut short.");
// The form without a number, for a version that cannot be told; kUnknownVersionNamed has the
// number in %3.
inline constexpr const char kUnknownVersion[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 of a version the editor does not "
                           "know.");
inline constexpr const char kUnknownVersionNamed[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 of version %3, which the editor does not "
                           "read.");
// The compressed file gives its unpacked size itself. The chunks unpacked to another total, so
// bytes are missing or too many even if each chunk unpacked well.
inline constexpr const char kWrongStatedSize[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 whose compressed chunks do not "
                           "give the size it states.");
// The block is absent or incomplete. A block that is there with another size is the case of
// kWrongWorkRamSize.
inline constexpr const char kNoWorkRam[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis a %2 without a whole work RAM block "
                           "(\"RAM\").");
// The size found comes before the size needed. Swapped values would still read as a sentence, so
// nothing but the order of the arguments keeps this right.
inline constexpr const char kTooShortForTheGame[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis too short to be a save state of this game: it "
                           "has %2 bytes, and at least %3 are needed.");
// %2 takes a reason from ForProblem, or the system's own words where that returns nullptr. The
// full stop is already here, so the reason must not bring one.
inline constexpr const char kOpenFailed[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The file:\n%1\ncould not be opened: %2.");
// Has no place for a reason, because the lock is the reason, and it adds what to do about it.
inline constexpr const char kLockedNow[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nis locked by another program right now, which "
                           "holds it while it works on it. Try again when it has finished.");
// %2 is the folder and %3 what is wrong with it. A journal holds bytes that are put back into the
// user's file, so one that somebody else could have written must not be used. Mode 700 leaves
// reading, writing and entering to the owner alone.
inline constexpr const char kJournalFolderUnsafe[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas left alone: the folder %2, where the editor keeps the journals that "
    "undo an interrupted save, is not yours alone: %3.\nNo journal there can be trusted. Make "
    "it a folder of your own that only you may write into (chmod 700), or set XDG_STATE_HOME "
    "to another.");
inline constexpr const char kReadFailed[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The file:\n%1\ncould not be read: %2.");
// %2 is why the undo failed. The file may now hold a mix of the interrupted save and the older
// values, hence the advice to use a copy.
inline constexpr const char kUndoFailed[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The last save into the file:\n%1\nwas interrupted, and undoing it failed: "
    "%2.\nThe file may be damaged: use a copy of it.");
// For a save that was cut short and then rolled back from its journal. An undo of a complete save
// has its own title, kTitleSaveUndone.
inline constexpr const char kTitleUndone[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Interrupted Save Undone");
inline constexpr const char kUndone[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The last save into the file:\n%1\nwas interrupted before it was "
                           "complete, and has been undone: the file holds the values it had before "
                           "that save.");
// For a file renamed, or reached through another name, since the interrupted save: %1 is its name
// now, %2 the name the save used.
inline constexpr const char kUndoneUnderAnotherName[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The last save into the file:\n%1\nwas made while it had the name "
                           "%2, and was interrupted before it was complete. It has been undone: "
                           "the file holds the values it had before that save.");
// Stands for the opposite of kTitleUndone: the journal was dropped without being applied. The
// three sentences that follow each end by saying that the file was not changed.
inline constexpr const char kTitleJournalRemoved[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Old Journal Removed");
// Applying this journal would put old bytes over what was written later, so it is removed instead.
inline constexpr const char kJournalOfANewerSave[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "A journal of an interrupted save into the file:\n%1\nwas found, but "
                           "the file has been written again since. The journal was removed; the "
                           "file was not changed.");
// %2 is the name the save went through. That name and %1 led to one file at that time; since then
// either the contents or the file behind the name may have changed, and the sentence leaves open
// which.
inline constexpr const char kJournalOfANewerSaveElsewhere[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "A journal of an interrupted save into the file:\n%1\nwas found; the "
                           "save was made through the name %2, which led to the same file on the "
                           "disk then. The file has been written again since, or another file "
                           "took its place: the journal was removed; the file was not changed.");
// A journal puts bytes back at their places in the file. That has a meaning only inside the work
// RAM of an uncompressed state; a compressed one is written anew as a whole (see kOtherNamesKept).
inline constexpr const char kJournalMisfit[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "A journal of an interrupted save into the file:\n%1\nwas found, but it "
                           "does not fit the file: it would write outside the game's work RAM, or "
                           "into a state that is compressed. The journal was removed; the file "
                           "was not changed.");
inline constexpr const char kTitleLeftover[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Temporary File Left");
// Here %1 is the path of the temporary file, not of the save state as in most of these sentences.
inline constexpr const char kLeftover[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "A temporary file that an earlier save left behind could not be removed:\n%1\n"
    "It is not needed: you may delete it.");
inline constexpr const char kTitleSaveUndone[] = KELVANE_TRANSLATE_NOOP("Messages", "Save Undone");
// %2: when that save was made; %3: the program that made it.
inline constexpr const char kSaveUndone[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The save into the file:\n%1\nmade %2 by %3 has been undone: the file "
                           "holds what it held before that save.");
inline constexpr const char kTitleNotUndone[] = KELVANE_TRANSLATE_NOOP("Messages", "Not Undone");
// Says that nothing was written, as kSavedSince does: both are refusals of an undo and leave the
// file alone.
inline constexpr const char kNothingToUndo[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "No save into the file:\n%1\nis kept that could be undone. Nothing "
                           "was written.");
// %2 and %3 are the time and the program, numbered as in kSaveUndone, so the same arguments fill
// either sentence. Keep the two in step.
inline constexpr const char kSavedSince[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nhas been written since the save made %2 by %3 (by the "
                           "emulator, or another program): undoing that save would lose what was "
                           "written since. Nothing was written.");
// %1 is the reason and not the file, since this line adds to a message about a save that was made.
// It warns that this save cannot be undone later.
inline constexpr const char kNoWayBack[] =
    KELVANE_TRANSLATE_NOOP("Messages", "No copy to undo this save could be kept: %1.");
// A question, because values out of range only suggest another game; they do not prove it.
inline constexpr const char kTitleAnotherGame[] =
    KELVANE_TRANSLATE_NOOP("Messages", "A State of Another Game?");
// Opens the message; a line of kOutsideTheGame for each such value and then
// kShownAndWrittenAllTheSame can follow it.
inline constexpr const char kMayBeAnotherGame[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nmay be a save state of another game: it holds "
                           "values this game never keeps.");
// %1: the box, as the front end names it; %2: its value in the file; %3: the most this game
// keeps there.
inline constexpr const char kOutsideTheGame[] =
    KELVANE_TRANSLATE_NOOP("Messages", "%1: %2, where this game keeps at most %3.");
// Tells the user that this is a warning and no refusal: the odd values are neither corrected nor
// kept from being saved.
inline constexpr const char kShownAndWrittenAllTheSame[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The values are shown as the file holds them, and a save writes into "
                           "the file all the same.");
inline constexpr const char kNotLoaded[] = KELVANE_TRANSLATE_NOOP("Messages", "Not Loaded");
// Suits the `unchanged` argument of DescribeLoadFailure in the window, where the boxes still show
// earlier values after a failed load.
inline constexpr const char kBoxesKept[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The boxes were left as they were.");
// For the `saveFile` argument of DescribeLoadFailure: after a failed load, Save may still aim at a
// file other than the one just tried. The path ends the sentence without a full stop, so that none
// can be taken for part of the name.
inline constexpr const char kSaveGoesElsewhere[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Save still writes into the file:\n%1");
// Has no places, as there is no file to name.
inline constexpr const char kNoFileNamed[] =
    KELVANE_TRANSLATE_NOOP("Messages", "No file was named, so nothing was read or saved.");
inline constexpr const char kNotSaved[] = KELVANE_TRANSLATE_NOOP("Messages", "Not Saved");
// What Unchanged returns for each problem but Missing. It promises that the file still holds its
// old bytes, so it suits only refusals that come before any write.
inline constexpr const char kFileAsItWas[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Nothing was saved; the file is as it was.");
// The shorter form for IoProblem::Missing: a file that is gone cannot be said to be as it was.
inline constexpr const char kNothingWasSaved[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Nothing was saved.");
// This title and the next two grade a save that went ahead: the result is in doubt, it was written
// with something to know, or it was written plainly. kNotSaved is for the ones that did not.
inline constexpr const char kSaveUncertain[] = KELVANE_TRANSLATE_NOOP("Messages", "Save Uncertain");
inline constexpr const char kSavedWithWarning[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Saved With a Warning");
inline constexpr const char kSaved[] = KELVANE_TRANSLATE_NOOP("Messages", "Saved");
// The path and the words after it share a line here, where other sentences break after %1. Filled
// for a terminal it reads "The file: a.frz was saved successfully".
inline constexpr const char kSavedSuccessfully[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The file:\n%1 was saved successfully");
// %1 is the box's name and %2 the text in it, as in RefusedBox. The limits are written into the
// sentence, so a change of the range accepted by the core needs a change here and in the
// translations.
inline constexpr const char kCountRefused[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The box \"%1\" holds \"%2\", which cannot be saved: it takes a number "
                           "from -255 to 65535, rounded to a whole number.");
// %3 is the decimal separator the time boxes take, which depends on the front end: with "," there,
// a text such as "12.5" can be refused although it looks like a number.
inline constexpr const char kTimeRefused[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The box \"%1\" holds \"%2\", which cannot be saved: it takes a "
                           "number from 0 to 255, rounded to a whole number, with \"%3\" as "
                           "the decimal separator.");
// The write failed part of the way and was rolled back at once, so the file is whole again and the
// user can simply try again.
inline constexpr const char kPutBack[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\ncould not be saved: %2.\nThe bytes already written "
                           "were put back; the file is as it was.");
// The failure after the failure: neither the new values nor the old ones are complete in the file,
// so this must never be softened to kPutBack. %2 is why the save failed, not why putting back did.
inline constexpr const char kNotPutBack[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\ncould not be saved: %2.\nPutting back the bytes "
                           "already written failed too, so the file may be damaged: use a copy "
                           "of it.");
// The write and the flush succeeded; only reading the file again to compare it did not. The values
// are probably there, but that is not proven.
inline constexpr const char kCheckFailed[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas saved and flushed to disk, but checking it "
                           "afterwards failed: %2.\nCheck the file before you use it.");
// A new file put in place by a rename is durable only when its folder is flushed too. Until then a
// power loss can bring back the old directory entry, and with it the old state.
inline constexpr const char kFolderUnsynced[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas saved, but its folder could not be flushed to disk: "
                           "%2.\nIf the machine loses power now, the file may come back as it was "
                           "before this save.");
// After a power loss the removed journal may be there again. It would then look like the mark of
// an interrupted save, and the next open would roll a good save back.
inline constexpr const char kJournalUnsynced[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas saved and its journal removed, but the removal could "
    "not be flushed to disk: %2.\nIf the machine loses power now, the next "
    "open may undo this save.");
// %2 is the folder and %3 the reason. The new copy is written beside the file before it takes its
// place, so a failure here leaves the file itself untouched.
inline constexpr const char kNotRewritten[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas not saved: its new copy could not be "
                           "written in the folder %2: %3.");
// %2 takes a reason such as kNoRoom or kCompressionMismatch.
inline constexpr const char kNotCompressed[] = KELVANE_TRANSLATE_NOOP(
    "Messages", "The file:\n%1\nwas not saved: compressing it again failed: %2.");
// The first of three outcomes of a clash with another program: the other program's bytes won and
// this save gave way. The boxes no longer match the file, hence the advice to open it again.
inline constexpr const char kWrittenMeanwhile[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas not saved: another program wrote it while it was "
    "being saved, and what that program wrote was kept.\nOpen the file again "
    "to see its values.");
// The second outcome: this save won and the other program's bytes are lost, so it is that program
// which has to save again.
inline constexpr const char kOverwroteChange[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas saved, but another program wrote into it at the same "
    "moment, and what that program wrote is not in the file now.\nIf that "
    "was the emulator, save the state in it again.");
// The third outcome: both wrote into the same file and neither can be said to have won, so the
// contents may be a mix.
inline constexpr const char kWrittenAlongside[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas saved, but another program wrote into it during the save, so it may "
    "hold neither this save nor that program's as each was meant.\nIf that was the emulator, "
    "save the state in it again; open the file again to see the values it holds now.");
// %2 counts the names besides this one: a file with three links gives 2. A compressed state is
// written to a new file that takes over one name, while the other links keep leading to the old
// one. A state changed in place has no such split.
inline constexpr const char kOtherNamesKept[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas saved, but it has %2 other name(s) (hard links), and they still lead "
    "to the state as it was before: a compressed state is written anew, and only this name "
    "leads to the new one.\nOpen the state in the emulator by this name.");
// Some systems report a late write error only on closing, so a failed close is told to the user
// even after a good flush.
inline constexpr const char kCloseFailed[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas saved and flushed to disk, but closing it failed: "
                           "%2.\nCheck the file before you use it.");
// %2 is the length before and %3 the length after. The save replaces values without changing the
// length, so a new length shows that somebody else was writing.
inline constexpr const char kResized[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nchanged its length from %2 to %3 bytes while it was being "
    "saved: another program was writing it at the same time.\nThe values were "
    "written, but the file may be damaged: check it before you use it.");
// Begins as kUndone does, but for a save that met the interrupted one: it stopped after the undo,
// and the last line says that the new values were not written.
inline constexpr const char kRecovered[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The last save into the file:\n%1\nwas interrupted before it was "
                           "complete, and has been undone: the file holds the values it had before "
                           "that save.\nNothing else was saved: open the file to see its values.");
// %2 is the folder and %3 the reason. Without a journal on the disk an interruption could not be
// undone, so the save is refused before the file is touched.
inline constexpr const char kJournalFailed[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas not saved: the journal that lets a save cut short be "
    "undone could not be written in the folder %2: %3.");
// The case of kJournalFailed where there is not even a folder to name, so only the file has a
// place.
inline constexpr const char kNoJournalFolder[] = KELVANE_TRANSLATE_NOOP(
    "Messages",
    "The file:\n%1\nwas not saved: the journal that lets a save cut short be undone has no "
    "folder, as neither XDG_STATE_HOME nor HOME is set.");
// Here %2 is the reason and %3 the folder, the other way round from kJournalFailed. The save
// itself is good, but a journal left behind marks it as interrupted, and the next open would undo
// it.
inline constexpr const char kJournalKept[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas saved, but its journal could not be removed: %2.\n"
                           "Remove the journal from the folder %3 before the file is opened again, "
                           "or that will undo this save.");
// An open file stays writable after its name is removed or given to another file. The values went
// into that nameless file, and the one now at the name was left alone.
inline constexpr const char kUnlinked[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nwas deleted or replaced while it was being saved: the "
                           "values went into a file that no longer has this name.\nWhatever file "
                           "has this name now was not changed.");
// The first of the lines for the question asked before a save. This one is for values that came
// from another file, kChangedSinceLoad for the same file written since.
inline constexpr const char kValuesFromElsewhere[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The values shown were not loaded from the file:\n%1");
inline constexpr const char kChangedSinceLoad[] =
    KELVANE_TRANSLATE_NOOP("Messages", "The file:\n%1\nhas changed since it was loaded.");
// Reassures when the file changed elsewhere but its fields still equal the boxes. Where they
// differ, kWouldWriteOver takes its place, followed by lines of kOneDifference.
inline constexpr const char kValuesAsShown[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Its values are the ones shown.");
inline constexpr const char kWouldWriteOver[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Saving would write over these values:");
// The file's value comes before the one shown, so the user sees what would be lost first: "Msec:
// 12 in the file, 47 shown".
inline constexpr const char kOneDifference[] =
    KELVANE_TRANSLATE_NOOP("Messages", "%1: %2 in the file, %3 shown");
inline constexpr const char kSaveAnywayQuestion[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Save anyway?");
inline constexpr const char kFileChanged[] = KELVANE_TRANSLATE_NOOP("Messages", "File Changed");
// When the window is active again and another program saved the file meanwhile.
inline constexpr const char kSavedWhileAway[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "The file:\n%1\nhas been saved by another program since its values "
                           "were shown:");
// For boxes that were refreshed without asking; kShowFileValuesQuestion is for boxes with edits
// that a refresh would lose.
inline constexpr const char kNowShownFromFile[] = KELVANE_TRANSLATE_NOOP(
    "Messages", "The boxes now show what the file holds. Nothing was written.");
inline constexpr const char kShowFileValuesQuestion[] =
    KELVANE_TRANSLATE_NOOP("Messages",
                           "Show the file's values in the boxes, in place of your edits? Nothing "
                           "is written until you save.");
// The two answers to kShowFileValuesQuestion name what happens to the boxes instead of "Yes" and
// "No". Neither of them writes the file.
inline constexpr const char kShowFileValuesButton[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Show the File's Values");
inline constexpr const char kKeepTheBoxesButton[] =
    KELVANE_TRANSLATE_NOOP("Messages", "Keep the Boxes");
inline constexpr const char kSaveAnywayButton[] = KELVANE_TRANSLATE_NOOP("Messages", "Save Anyway");
inline constexpr const char kCancel[] = KELVANE_TRANSLATE_NOOP("Messages", "Cancel");

// Sentences that only the terminal tool says, after a dry run: in English only, so not marked
// for translation.
inline constexpr const char kDryRunWouldUndo[] =
    "The last save into the file:\n%1\nwas interrupted before it was complete. The next load or "
    "save will undo it and put back the values it had before that save; this dry run did not.";
// Tells ahead what kJournalOfANewerSave tells afterwards, as kDryRunWouldUndo does for kUndone: a
// dry run leaves both the journal and the file alone. The line breaks are still there for Fill to
// turn into spaces.
inline constexpr const char kDryRunWouldRemove[] =
    "A journal of an interrupted save into the file:\n%1\nwas found, but the file has been "
    "written again since. The next load or save will remove the journal and leave the file as "
    "it is; this dry run did not.";

// The words for why a file call failed; nullptr where the system's own words say it.
const char* ForProblem(IoProblem problem);
// What a refusal adds about the file: that it is as it was, or (when it is gone) only that
// nothing was saved.
const char* Unchanged(IoProblem problem);
// What a file is, as in "a Snes9x snapshot".
const char* ForKind(StateKind kind);
// How a compressed stream failed: the library's own words where it has any, else ours.
const char* ForCompression(Compression compression, const std::string& why);

// The sentence in English with %1, %2 … replaced by `args` in their order, as QString::arg
// does, and each line break made a space: one line for a terminal.
std::string Fill(const char* sentence, const std::vector<std::string>& args = {});

}  // namespace kelvane::sentences
