// Where the emulators found on this machine keep their save states, for the open dialog.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QFileDialog;

struct StateFolder {
    QString emulator;  // its name, e.g. "RetroArch (Snes9x)"
    QString path;      // the folder, absolute
};

// The state folders of the emulators as they keep them by default, in a fixed order (RetroArch
// and its per-core folders, Snes9x, ZSNES, bsnes, Mesen 2, ares; on Windows the Windows
// places): only folders that exist.
QList<StateFolder> EmulatorStateFolders();

// Adds those folders to the side bar of the dialog, after its own places, each named for its
// emulator; gives the places the dialog had. A dialog of the desktop's own (not Qt's) keeps
// its side bar as the desktop has it.
QList<QUrl> OfferStateFolders(QFileDialog& dialog);
