// For the test of another program holding a state: opens FILE sharing nothing, as a virus
// scanner or an emulator that locks its state does, says "held" on standard output, and lets
// it go when a line comes on standard input (or standard input ends). Windows only.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) return 2;
    const HANDLE held = ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char line[8];
    (void)std::fgets(line, sizeof line, stdin);
    ::CloseHandle(held);
    return 0;
}
