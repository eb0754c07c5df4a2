// What the user is told after a load or a save, decided once for the window and the terminal
// tool: the title, and the sentences of the table (Sentences.h) with what fills their places.
// The window translates the sentences and fills them with QString; the terminal tool fills
// them in English on one line. Each outcome and problem is a case of a
// switch with no default, so that the compiler names any that nobody worded. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "save/Save.h"

namespace kelvane::words {

// What fills one place (%1, %2 ...) of a sentence.
struct Arg {
    enum class Kind {
        File,      // the file, as the front end names it
        Text,      // words from the system or a path from the core, in the locale's coding
        Own,       // text the front end gave (a box's name, its text), in UTF-8
        Number,    // a count of bytes or names
        Sentence,  // another sentence of the table, in the user's language
    };
    Kind kind = Kind::Text;
    std::string text;
    std::uint64_t number = 0;
    const char* sentence = nullptr;

    static Arg TheFile() { return {Kind::File, {}}; }
    static Arg Of(std::string text) { return {Kind::Text, std::move(text)}; }
    static Arg Given(std::string text) { return {Kind::Own, std::move(text)}; }
    static Arg Count(std::uint64_t number) { return {Kind::Number, {}, number}; }
    static Arg Say(const char* sentence) { return {Kind::Sentence, {}, 0, sentence}; }
};

// One sentence of the table with its places filled; the lines of a message follow one
// another (in the window on lines of their own, in a terminal on one line).
struct Line {
    const char* sentence = nullptr;
    std::vector<Arg> args;
};

struct Description {
    const char* title = nullptr;  // a sentence of the table
    std::vector<Line> lines;      // none: nothing to say
    bool empty() const { return lines.empty(); }
};

// The box a refused save names, as the front end names it and what it holds (UTF-8).
struct RefusedBox {
    std::string name, text;
};

// After a save. `decimalSeparator`: the one the time boxes take; `journalFolder`: where the
// journals go, for an outcome that names no folder of its own.
Description DescribeSave(const save::Result& result, const RefusedBox& box,
                         const std::string& decimalSeparator, const std::string& journalFolder);

// After an undo of a save (save::UndoLastSave). `when`: the time that save was made, as
// the front end writes times.
Description DescribeUndo(const save::Result& result, const std::string& when,
                         const std::string& journalFolder);

// After a load that gave no values. `unchanged`: the sentence the message ends with, on a
// line of its own (that the boxes kept their values, or that nothing was saved), or none;
// `saveFile`: the file Save still writes into when it is another (empty: none).
Description DescribeLoadFailure(const save::Result& result, const char* unchanged,
                                const std::string& saveFile = {});

// What a load or a save found of an interrupted earlier save (empty: nothing to say).
Description DescribeRecovery(const save::Result& result);

// After a load: the values this game never keeps, each with the name of its box as the front
// end names it (UTF-8). Empty for a state whose values are all the game's own.
Description DescribeAnotherGame(const FieldBytes& loaded,
                                const std::array<std::string, kFieldCount>& boxNames);

// A temporary file of an earlier save that could not be removed (empty: none).
Description DescribeLeftover(const save::Result& result);

// What a refusal adds after a save: that the file is as it was, or (when it is gone) only
// that nothing was saved.
const char* UnchangedAfterSave(const save::Result& result);

}  // namespace kelvane::words
