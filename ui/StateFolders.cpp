#include "StateFolders.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>

#include "Platform.h"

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
    using Base = kelvane::platform::EmulatorFolder::Base;
    const auto base = [](Base place) {
        switch (place) {
            case Base::Home:
                return QDir::homePath();
            case Base::Config:
                return Location(QStandardPaths::GenericConfigLocation);
            case Base::Data:
                return Location(QStandardPaths::GenericDataLocation);
            case Base::Documents:
                return Location(QStandardPaths::DocumentsLocation);
            case Base::RoamingAppData:
                return qEnvironmentVariable("APPDATA");
            case Base::Root:
                return QString();
        }
        return QString();
    };
    QList<StateFolder> folders;
    for (const kelvane::platform::EmulatorFolder& folder : kelvane::platform::EmulatorFolders()) {
        const QString below = base(folder.base);
        if (below.isEmpty() && folder.base != Base::Root) continue;  // no such place here
        const QString path = folder.base == Base::Root
                                 ? QString::fromUtf8(folder.path)
                                 : below + QLatin1Char('/') + QString::fromUtf8(folder.path);
        const QString emulator = QString::fromUtf8(folder.emulator);
        if (folder.perCore) {
            AddRetroArch(folders, path, emulator);
        } else {
            AddIfThere(folders, emulator, path);
        }
    }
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
