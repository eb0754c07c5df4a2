// The desktop's font configuration, read ahead of the window's first text where there is one
// (fontconfig on POSIX systems; Windows gives its fonts without one). Its own unit, so that
// only the window links fontconfig.
#pragma once

namespace kelvane::platform {

void ReadFontConfiguration();

}  // namespace kelvane::platform
