#include "Fonts.h"

namespace kelvane::platform {

void ReadFontConfiguration() {}  // Windows gives its fonts without a configuration to read

}  // namespace kelvane::platform
