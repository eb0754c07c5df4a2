// The English the terminal reads after a load or a save: the window's own sentences (see
// ui/Messages.cpp; a test holds the two to the same words), each on one line.
#pragma once

#include <string>

#include "save/Save.h"

namespace kelvane::cli {

// How the window names each box, in English: the field map's name for it.
std::string BoxName(std::size_t field);

// What a load or a save found of an interrupted earlier save; empty if nothing.
std::string RecoveryNote(const save::Result& result, const std::string& file);

// After a load: the values this game never keeps, as the window says it; empty for a state
// whose values are all the game's own.
std::string AnotherGameNote(const FieldBytes& loaded, const std::string& file);

// A time of the file layer's clock (nanoseconds since 1970), in the local time zone, as
// "2026-12-25 07:10:03".
std::string LocalTime(std::int64_t nanoseconds);

// What an undo did, or why it did nothing.
std::string UndoOutcome(const save::Result& result, const std::string& file);

// A temporary file of an earlier save that could not be removed; empty if none.
std::string LeftoverNote(const save::Result& result);

// Why a load gave no values; `forSave`: the load of a save, which then wrote nothing.
std::string LoadFailed(const save::Result& result, const std::string& file, bool forSave);

// A text that no file could take into the box of `field`, said once for all the files named:
// the box's rule, and that no file was opened.
std::string BoxRefused(std::size_t field, const std::string& text,
                       const std::string& decimalSeparator);

// What a save did; `text` is the refused box's text, `decimalSeparator` the one in use.
std::string SaveOutcome(const save::Result& result, const std::string& file,
                        const std::string& text, const std::string& decimalSeparator);

}  // namespace kelvane::cli
