// Any text through the three number rules: no crash, no undefined behaviour, and where the
// strict rule accepts a text the lenient pair reads the same number from it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fields/NumberRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double lenient = kelvane::ParseLeadingNumber(text);
    if (std::isnan(lenient)) std::abort();
    const double rounded = kelvane::RoundHalfEven(lenient);
    if (std::isfinite(lenient) && !(std::fabs(rounded - lenient) <= 0.5)) std::abort();
    if (std::isfinite(rounded) && rounded != std::floor(rounded)) std::abort();

    for (const std::string_view separator : {".", ","}) {
        const auto strict = kelvane::ToByteStrict(text, separator);
        // The strict rule also trims carriage returns, which the lenient one keeps, and with
        // a comma for separator the two read different numbers by design.
        if (!strict || separator != "." || text.find('\r') != std::string_view::npos) continue;
        if (rounded != *strict) std::abort();
    }
    return 0;
}
