#include "StateFolders.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QSplitter>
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

QList<QUrl> OfferStateFolders(QFileDialog& dialog) {
    const QList<QUrl> own = dialog.sidebarUrls();
    QList<QUrl> places = own;
    QHash<QUrl, QString> names;
    for (const StateFolder& folder : EmulatorStateFolders()) {
        const QUrl url = QUrl::fromLocalFile(folder.path);
        names.insert(url, folder.emulator);
        if (!places.contains(url)) places.append(url);
    }
    dialog.setSidebarUrls(places);
    // Qt's own dialog names a place by its folder ("states", "SaveStates"); each emulator's
    // is named for the emulator instead, again whenever the dialog names it anew. The side
    // bar keeps each place's address in the role after Qt::UserRole. A dialog of the
    // desktop's has no such side bar, and keeps its own.
    auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    QAbstractItemModel* model = sidebar ? sidebar->model() : nullptr;
    if (!model || names.isEmpty()) return own;
    const auto name = [model, names] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString emulator = names.value(index.data(Qt::UserRole + 1).toUrl());
            if (!emulator.isEmpty() && index.data(Qt::DisplayRole).toString() != emulator)
                model->setData(index, emulator, Qt::DisplayRole);
        }
    };
    name();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &dialog, name);
    // Wide enough for "RetroArch (Snes9x)" at the desktop's font.
    if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
        QList<int> sizes = splitter->sizes();
        const int wanted =
            sidebar->fontMetrics().horizontalAdvance(QStringLiteral("RetroArch (Snes9x)")) + 48;
        if (sizes.size() == 2 && sizes[0] < wanted) {
            const int total = std::max(sizes[0] + sizes[1], 3 * wanted);
            splitter->setSizes({wanted, total - wanted});
        }
    }
    return own;
}
