// The three ways the editor turns the text of a box into a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Reads the number the text starts with, leniently: spaces, tabs and line feeds are
// dropped wherever they stand, "&H"/"&O" (any case) introduce hexadecimal/octal digits,
// the first character that cannot continue the number ends it, and text without a
// leading number gives 0. Never fails.
double ParseLeadingNumber(std::string_view text);

// The nearest whole number, ties to the even neighbour: 0.5 -> 0, 1.5 -> 2, -1.5 -> -2.
// Infinities are returned unchanged.
double RoundHalfEven(double value);

// The whole text, blanks before and after aside, read as one number (decimal with
// `decimalSeparator`, optional sign and E/D exponent, or an "&H"/"&O" form), rounded
// half-even; it must lie in 0..255. Anything else, empty text included, is std::nullopt.
std::optional<std::uint8_t> ToByteStrict(std::string_view text,
                                         std::string_view decimalSeparator = ".");

// Whether the whole text, with nothing before or after it, is one number of a form that
// ParseLeadingNumber reads: a decimal number with an optional sign, "." and exponent, or an
// "&H"/"&O" form with at least one digit.
bool IsWholeNumber(std::string_view text);

// The rule of the minutes, seconds and "Msec" boxes: a text whose leading number is above 59
// becomes "59"; any other text stays as it is.
std::string HeldAt59(std::string_view text);

}  // namespace kelvane
