// Saves cut short: a child process runs a save and dies in the middle of it, without any of
// its own cleanup, as a killed program or a power loss would leave it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "save/Save.h"

namespace kelvane::fixtures {

// Runs the save in a child process (in the folder `cwd`, when given) that dies at once after
// its `n`th write into the state; true when it died there, false when the save ran to its
// end or did not start writing. `replacesOpenNames` false: as where no new file may take the
// name of an open one (FaultyFileLayer::replacesOpenNames).
bool SaveAndDieAfterWrite(const std::string& path, const EditorModel& model,
                          const save::Basis& basis, const std::string& journalFolder, int n,
                          const char* cwd = nullptr, bool replacesOpenNames = true);

// The journal a save about to write `ranges` into the state at `path` would keep, made from
// the state as it is now (its fingerprint skips the ranges, so the state may hold either
// their old or their new bytes).
JournalRecord JournalFor(const std::string& path, std::vector<JournalRange> ranges,
                         FileLayer& files = SystemFiles());

// The names in a folder, sorted; none when there is no such folder.
std::vector<std::string> Names(const std::filesystem::path& folder);

}  // namespace kelvane::fixtures
