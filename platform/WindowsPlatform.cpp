#include "Platform.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace kelvane::platform {
namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

namespace {

// The names `name` stands for where it holds "*" or "?": its first such part matched in the
// folder before it (folders where more parts follow, files where none do), in the order of
// their names, each followed by the rest expanded the same way. Without either, the name, if
// it is a file.
std::vector<std::string> Matches(const std::string& name) {
    const std::size_t wild = name.find_first_of("*?");
    if (wild == std::string::npos) {
        const DWORD attributes = ::GetFileAttributesW(Wide(name).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {};
        return {name};
    }
    const std::size_t cut = name.find_last_of("\\/:", wild);
    const std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    const std::size_t end = name.find_first_of("\\/", wild);
    const std::string part = name.substr(
        folder.size(), end == std::string::npos ? std::string::npos : end - folder.size());
    const std::string rest = end == std::string::npos ? "" : name.substr(end);
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW(Wide(folder + part).c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string matched = Utf8(entry.cFileName);
            const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (matched == "." || matched == ".." || isFolder != !rest.empty()) continue;
            found.push_back(folder + matched);
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    std::sort(found.begin(), found.end());
    if (rest.empty()) return found;
    std::vector<std::string> names;
    for (const std::string& match : found) {
        const std::vector<std::string> inside = Matches(match + rest);
        names.insert(names.end(), inside.begin(), inside.end());
    }
    return names;
}

}  // namespace

std::vector<std::string> WithWildcardsExpanded(const std::vector<std::string>& names) {
    std::vector<std::string> expanded;
    for (const std::string& name : names) {
        std::vector<std::string> matches;
        if (name.find_first_of("*?") != std::string::npos) matches = Matches(name);
        if (matches.empty()) matches.push_back(name);  // matches none: stays as typed
        expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
    return expanded;
}

void UseUtf8Console() { ::SetConsoleOutputCP(CP_UTF8); }

void WriteToTheCallersConsole() {
    const auto missing = [](DWORD stream) {
        const HANDLE handle = ::GetStdHandle(stream);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOutput = missing(STD_OUTPUT_HANDLE);
    const bool noErrors = missing(STD_ERROR_HANDLE);
    if ((!noOutput && !noErrors) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (noOutput) (void)std::freopen("CONOUT$", "w", stdout);
    if (noErrors) (void)std::freopen("CONOUT$", "w", stderr);
}

bool HasDesktop() { return true; }

bool LocalTime(std::time_t seconds, std::tm& local) { return localtime_s(&local, &seconds) == 0; }

namespace {

// How many columns a character takes in a console: none for a combining mark, two for the
// wide and full-width characters of East Asian scripts, one for the rest. Windows has no
// wcwidth; these are the ranges Unicode's East Asian Width gives as W and F, in short.
int CharacterWidth(std::uint32_t c) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || c == 0xFE0F) return 0;
    constexpr std::pair<std::uint32_t, std::uint32_t> kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const auto& [first, last] : kWide) {
        if (c >= first && c <= last) return 2;
    }
    return 1;
}

// A character of the UTF-8 text at `at`, and how many bytes it took; 0 bytes for a byte that
// begins no character.
std::size_t Decode(const std::string& text, std::size_t at, std::uint32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const std::size_t length = first < 0x80       ? 1
                               : first >> 5 == 6  ? 2
                               : first >> 4 == 14 ? 3
                               : first >> 3 == 30 ? 4
                                                  : 0;
    if (length == 0 || length > text.size() - at) return 0;
    c = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    return length;
}

}  // namespace

std::size_t DisplayWidth(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = Decode(text, at, c);
        columns += length == 0 ? 1 : static_cast<std::size_t>(CharacterWidth(c));
        at += length == 0 ? 1 : length;
    }
    return columns;
}

const std::vector<EmulatorFolder>& EmulatorFolders() {
    using Base = EmulatorFolder::Base;
    static const std::vector<EmulatorFolder> folders{
        {"RetroArch", Base::RoamingAppData, "RetroArch/states", true, "*.state*"},
        {"RetroArch", Base::Root, "C:/RetroArch-Win64/states", true, "*.state*"},
        {"Mesen 2", Base::Documents, "Mesen2/SaveStates", false, "*.mss"},
    };
    return folders;
}

std::string FolderAsTyped(const EmulatorFolder& folder) {
    using Base = EmulatorFolder::Base;
    std::string typed;
    switch (folder.base) {
        case Base::Home:
            typed = "%USERPROFILE%/";
            break;
        case Base::Documents:
            typed = "%USERPROFILE%/Documents/";
            break;
        case Base::RoamingAppData:
            typed = "%APPDATA%/";
            break;
        case Base::Config:  // none here
        case Base::Data:
        case Base::Root:
            break;
    }
    typed += folder.path;
    std::replace(typed.begin(), typed.end(), '/', kSeparator);
    return typed;
}

}  // namespace kelvane::platform
