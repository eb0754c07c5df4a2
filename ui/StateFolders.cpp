#include "StateFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString Location(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

// RetroArch keeps a folder per core inside its states folder when it sorts them.
void AddRetroArch(QList<StateFolder>& folders, const QString& states, const QString& name) {
    const QDir dir(states);
    if (!dir.exists()) return;
    folders.append({name, dir.absolutePath()});
    for (const QString& core : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        folders.append({QStringLiteral("%1 (%2)").arg(name, core), dir.absoluteFilePath(core)});
    }
}

void AddIfThere(QList<StateFolder>& folders, const QString& emulator, const QString& path) {
    if (!path.isEmpty() && QDir(path).exists())
        folders.append({emulator, QDir(path).absolutePath()});
}

}  // namespace

QList<StateFolder> EmulatorStateFolders() {
    QList<StateFolder> folders;
    const QString home = QDir::homePath();
    const QString config = Location(QStandardPaths::GenericConfigLocation);
    const QString data = Location(QStandardPaths::GenericDataLocation);
#ifdef Q_OS_WIN
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        AddRetroArch(folders, roaming + QStringLiteral("/RetroArch/states"),
                     QStringLiteral("RetroArch"));
    AddRetroArch(folders, QStringLiteral("C:/RetroArch-Win64/states"), QStringLiteral("RetroArch"));
    AddIfThere(folders, QStringLiteral("Mesen 2"),
               Location(QStandardPaths::DocumentsLocation) + QStringLiteral("/Mesen2/SaveStates"));
#else
    AddRetroArch(folders, config + QStringLiteral("/retroarch/states"),
                 QStringLiteral("RetroArch"));
    AddRetroArch(folders,
                 home + QStringLiteral("/.var/app/org.libretro.RetroArch/config/retroarch/states"),
                 QStringLiteral("RetroArch (Flatpak)"));
    AddIfThere(folders, QStringLiteral("Snes9x"), config + QStringLiteral("/snes9x"));
    AddIfThere(folders, QStringLiteral("ZSNES"), home + QStringLiteral("/.zsnes"));
    AddIfThere(folders, QStringLiteral("bsnes"), data + QStringLiteral("/bsnes"));
    AddIfThere(folders, QStringLiteral("Mesen 2"), config + QStringLiteral("/Mesen2/SaveStates"));
    AddIfThere(folders, QStringLiteral("ares"), data + QStringLiteral("/ares"));
#endif
    return folders;
}

void OfferStateFolders(QFileDialog& dialog) {
    QList<QUrl> places = dialog.sidebarUrls();
    for (const StateFolder& folder : EmulatorStateFolders()) {
        const QUrl url = QUrl::fromLocalFile(folder.path);
        if (!places.contains(url)) places.append(url);
    }
    dialog.setSidebarUrls(places);
}
