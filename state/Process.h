// Loading the editable values out of a save state, and saving them back into it.
// Each call opens the file, works, and closes it before it returns; nothing is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "EditorModel.h"
#include "FileLayer.h"
#include "UserInterface.h"

namespace kelvane::Process {

struct Context {
    UserInterface& ui;
    FileLayer& files = SystemFiles();
    std::string_view decimalSeparator = ".";  // the user's, for the time boxes
};

enum class Outcome {
    NoFile,        // the path was empty: nothing was done
    Loaded,        // the ten texts of the model were set
    Saved,         // every write, the flush and the close succeeded
    InvalidEntry,  // a box cannot be written; the file was not opened
    TooShort,      // the file does not reach the bytes to be read or written
    OpenFailed,    // nothing read, nothing written
    ReadFailed,    // nothing written
    WriteFailed,   // a write or the flush failed; see `restored`
    CloseFailed,   // everything was written and flushed, but the close failed
};

struct Result {
    Outcome outcome = Outcome::NoFile;
    std::optional<std::size_t> field;  // the box of an InvalidEntry, in field map order
    std::string reason;                // the system's words for a file failure
    std::string text;                  // the text of that box
    std::uint64_t fileSize = 0;        // for TooShort
    std::uint64_t neededSize = 0;      // for TooShort
    bool restored = true;              // WriteFailed: the bytes already written were put back
};

// Reads the ten fields and, on success only, replaces the ten texts of `model`; the check
// boxes and the statue choice are not read from the file. Failures are told to the user.
Result LoadStateFile(const std::string& path, EditorModel& model, const Context& context);

// Checks every box first, then writes the ten fields and the patch sets that are on. Either
// every named byte is written and made durable, or the file is left as it was (and the user
// is told which). Only the named bytes are read or written.
Result SaveStateFile(const std::string& path, const EditorModel& model, const Context& context);

enum class Action { Load, Save };

// The message the user is shown for the result of a load or a save of `path`.
Message Describe(Action action, const Result& result, const std::string& path);

}  // namespace kelvane::Process
