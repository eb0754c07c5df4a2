// The calls of the system that the Windows file layer names files with, as a table it calls
// through: a test puts its own in front of one and fails it with the errors Windows gives (a
// sharing violation, a lock violation, "access denied"), as a virus scanner would cause them.
// Windows only.
#pragma once

#include <windows.h>

namespace kelvane::windows {

struct SystemCalls {
    decltype(&::CreateFileW) createFile = &::CreateFileW;
    decltype(&::MoveFileExW) moveFile = &::MoveFileExW;
};

// The table the layer calls through: the system's own, unless a test has changed it.
SystemCalls& Calls();

}  // namespace kelvane::windows
