// How the program names each kind of state to the user, and what the desktop knows it by:
// one row per kind, in the order of StateKind. The sentence that names the kind ("is a %2
// whose ..."), the open dialog's entry with the names such files go by, and the MIME type
// the package gives them. The window translates the words; the terminal tool uses them as
// they are. Plain C++.
#pragma once

#include <array>

#include "FieldWords.h"
#include "formats/StateFormat.h"

namespace kelvane {

struct FormatWords {
    StateKind kind;
    const char* name;  // context "Messages"
    // The open dialog's entry (context "Dialogs"); nullptr where the kind shares the entry
    // of the row before it (a compressed twin).
    const char* filter;
    // Its type in the MIME package; nullptr where it shares the one of the row before it.
    const char* mimeType;
    // The emulator that writes it, as a refused file's message names what to choose; nullptr
    // where it is the one of a row before it. A name, the same in every language.
    const char* emulator;
};

inline constexpr std::array kFormatWords{
    FormatWords{StateKind::Unknown, KELVANE_TRANSLATE_NOOP("Messages", "save state"), nullptr,
                nullptr, nullptr},
    FormatWords{StateKind::Zsnes, KELVANE_TRANSLATE_NOOP("Messages", "ZSNES save state"),
                KELVANE_TRANSLATE_NOOP("Dialogs", "Zsnes Save State Files (*.zs*)"),
                "application/x-zsnes-savestate", "ZSNES"},
    FormatWords{StateKind::Snes9x, KELVANE_TRANSLATE_NOOP("Messages", "Snes9x snapshot"),
                KELVANE_TRANSLATE_NOOP("Dialogs",
                                       "Snes9x Save States (*.000 *.001 *.002 *.003 *.004 *.005 "
                                       "*.006 *.007 *.008 *.009 *.frz)"),
                "application/x-snes9x-snapshot", "Snes9x"},
    FormatWords{StateKind::Snes9xCompressed, KELVANE_TRANSLATE_NOOP("Messages", "Snes9x snapshot"),
                nullptr, nullptr, nullptr},
    FormatWords{
        StateKind::RetroArch, KELVANE_TRANSLATE_NOOP("Messages", "RetroArch state"),
        KELVANE_TRANSLATE_NOOP("Dialogs", "RetroArch States (*.state *.state[0-9]* *.state.auto)"),
        "application/x-retroarch-state", "RetroArch"},
    FormatWords{StateKind::RetroArchCompressed,
                KELVANE_TRANSLATE_NOOP("Messages", "RetroArch state"), nullptr, nullptr, nullptr},
    FormatWords{StateKind::Bsnes, KELVANE_TRANSLATE_NOOP("Messages", "bsnes state"),
                KELVANE_TRANSLATE_NOOP("Dialogs", "bsnes States (*.bst)"),
                "application/x-bsnes-state", "bsnes"},
    FormatWords{StateKind::Ares, KELVANE_TRANSLATE_NOOP("Messages", "ares state"),
                KELVANE_TRANSLATE_NOOP("Dialogs", "ares States (*.bs[1-9])"),
                "application/x-ares-state", "ares"},
    FormatWords{StateKind::Mesen, KELVANE_TRANSLATE_NOOP("Messages", "Mesen state"),
                KELVANE_TRANSLATE_NOOP("Dialogs", "Mesen States (*.mss)"),
                "application/x-mesen-state", "Mesen 2"},
    FormatWords{StateKind::MesenCompressed, KELVANE_TRANSLATE_NOOP("Messages", "Mesen state"),
                nullptr, nullptr, nullptr},
    FormatWords{StateKind::BsnesArchive,
                KELVANE_TRANSLATE_NOOP("Messages", "bsnes archive of states"),
                KELVANE_TRANSLATE_NOOP("Dialogs", "bsnes Archives (*.bsz)"),
                "application/x-bsnes-archive", nullptr},
};

static_assert(kFormatWords.size() == kKindCount, "every kind of state needs its row of words");
static_assert(
    [] {
        for (std::size_t i = 0; i < kKindCount; ++i) {
            if (kFormatWords[i].kind != static_cast<StateKind>(i)) return false;
        }
        return true;
    }(),
    "kFormatWords must follow the order of StateKind");

// The row of a kind.
constexpr const FormatWords& WordsFor(StateKind kind) {
    return kFormatWords[static_cast<std::size_t>(kind)];
}

}  // namespace kelvane
