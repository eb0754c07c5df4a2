// Paths and the system's own words as they cross between the window and the core: in the
// locale's encoding on POSIX systems (a file name is bytes there), in UTF-8 on Windows, whose
// file layer widens them.
#pragma once

#include <QFile>
#include <QString>
#include <string>

inline std::string CorePath(const QString& path) {
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

inline QString FromSystem(const std::string& text) {
#ifdef _WIN32
    return QString::fromStdString(text);
#else
    return QString::fromLocal8Bit(text.c_str());
#endif
}
