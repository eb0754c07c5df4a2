// Paths and the system's own words as they cross between the window and the core: in the
// locale's encoding on POSIX systems (a file name is bytes there), in UTF-8 on Windows, whose
// file layer widens them.
#pragma once

#include <QFile>
#include <QString>
#include <string>

#include "Platform.h"

inline std::string CorePath(const QString& path) {
    if constexpr (kelvane::platform::kNamesInUtf8) return path.toStdString();
    return QFile::encodeName(path).toStdString();
}

inline QString FromSystem(const std::string& text) {
    if constexpr (kelvane::platform::kNamesInUtf8) return QString::fromStdString(text);
    return QString::fromLocal8Bit(text.c_str());
}
