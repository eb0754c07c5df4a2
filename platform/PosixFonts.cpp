/*
 * Loads fontconfig's default configuration before any text needs it.
 */
#include "Fonts.h"

#include <fontconfig/fontconfig.h>

namespace kelvane::platform {

void ReadFontConfiguration() { (void)FcInit(); }

}  // namespace kelvane::platform
