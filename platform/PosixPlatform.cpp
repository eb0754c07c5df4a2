/*
 * Answers the front ends' questions from the C library, the environment and fixed text. Nothing is
 * kept between calls but the folder list, built on first use. DisplayWidth reads text in the
 * current locale, so setlocale must have run first for text beyond ASCII to measure right.
 */
#include "Platform.h"

#include <cstdlib>
#include <cwchar>

namespace kelvane::platform {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseUtf8Console() {}

void WriteToTheCallersConsole() {}

bool HasDesktop() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // Set but empty counts as unset.
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// localtime_r returns null on failure, which becomes false.
bool LocalTime(std::time_t seconds, std::tm& local) { return localtime_r(&seconds, &local); }

std::size_t DisplayWidth(const std::string& text) {
    std::mbstate_t state{};
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c = 0;
        const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        // Errors come back as (size_t)-1 or -2, above any remaining length, so one comparison
        // catches both; 0 means a NUL, which would otherwise never advance `at`.
        if (length == 0 || length > text.size() - at) {  // a byte the locale cannot read
            // A failed read leaves the state unspecified; a fresh one lets the next byte start a
            // character.
            state = {};
            ++columns;
            ++at;
            continue;
        }
        const int width = ::wcwidth(c);
        // wcwidth gives -1 for an unprintable character, counted as one column; a combining mark
        // adds 0.
        columns += width < 0 ? 1 : static_cast<std::size_t>(width);
        at += length;
    }
    return columns;
}

std::vector<std::string> WithWildcardsExpanded(const std::vector<std::string>& names) {
    return names;  // the shell expanded them
}

const std::vector<EmulatorFolder>& EmulatorFolders() {
    using Base = EmulatorFolder::Base;
    static const std::vector<EmulatorFolder> folders{
        {"RetroArch", Base::Config, "retroarch/states", true, "*.state*"},
        {"RetroArch (Flatpak)", Base::Home,
         ".var/app/org.libretro.RetroArch/config/retroarch/states", true, "*.state*"},
        {"Snes9x", Base::Config, "snes9x"},
        {"ZSNES", Base::Home, ".zsnes", false, "*.z[s1-9]?"},
        {"bsnes", Base::Data, "bsnes"},
        {"Mesen 2", Base::Config, "Mesen2/SaveStates", false, "*.mss"},
        {"ares", Base::Data, "ares"},
    };
    return folders;
}

std::string FolderAsTyped(const EmulatorFolder& folder) {
    using Base = EmulatorFolder::Base;
    switch (folder.base) {
        case Base::Home:
            return std::string("~/") + folder.path;
        case Base::Config:
            return std::string("~/.config/") + folder.path;
        case Base::Data:
            return std::string("~/.local/share/") + folder.path;
        case Base::Documents:
            return std::string("~/Documents/") + folder.path;
        case Base::RoamingAppData:  // none here
        case Base::Root:
            break;
    }
    // A Root path is already whole, so it gets no prefix.
    return folder.path;
}

}  // namespace kelvane::platform
