/*
 * Turns box text into numbers, leniently for ParseLeadingNumber and strictly for ToByteStrict.
 * Both try the radix form first and then the decimal one, and both scanners report how many
 * characters they used as well as the value. The lenient reader ignores that length, while the
 * strict one and IsWholeNumber compare it with the size of the text to refuse leftovers. Decimal
 * text is first rewritten into the form std::from_chars accepts, so the result does not depend on
 * the locale.
 */
#include "fields/NumberRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace kelvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t CountDigits(std::string_view s, std::size_t from) {
    std::size_t i = from;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i - from;
}

struct Scan {
    std::size_t length = 0;  // characters that belong to the number; 0: there is none
    double value = 0;
};

// "&H" or "&O" and the digits of that radix that follow. nullopt when the text has no
// such prefix; a prefix with no digits is a scan of value 0 that consumed only the prefix.
constexpr std::size_t kRadixPrefix = 2;
std::optional<Scan> ScanRadix(std::string_view s) {
    if (s.size() < 2 || s[0] != '&') return std::nullopt;
    int radix = 0;
    if (s[1] == 'H' || s[1] == 'h') radix = 16;
    if (s[1] == 'O' || s[1] == 'o') radix = 8;
    if (radix == 0) return std::nullopt;
    Scan scan{kRadixPrefix, 0.0};
    // Stops at the first character that is no digit of the radix: "&O18" gives value 1 and length
    // 3. The value is a double, so a long run of digits loses precision instead of wrapping round.
    for (; scan.length < s.size(); ++scan.length) {
        const int d = DigitValue(s[scan.length]);
        if (d < 0 || d >= radix) break;
        scan.value = scan.value * radix + d;
    }
    return scan;
}

// Decimal magnitude of a number in from_chars form ("123.45e-6"): the power of ten of its
// first significant digit, plus one. Used only to tell overflow from underflow.
long long DecimalMagnitude(std::string_view canon) {
    const std::size_t e = canon.find('e');
    const std::string_view mantissa = canon.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = canon.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // The cap keeps an exponent of any length from overflowing the long long; 1e9 is already
        // far outside the range of a double.
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return LLONG_MIN;  // all zeros
    // "123.45e-6" has its point at 3 and its first significant digit at 0, so 3 - 6 = -3. In
    // "0.00123" they are at 1 and 4, which gives -(4 - 1 - 1) = -2.
    const long long position = first < point ? static_cast<long long>(point - first)
                                             : -static_cast<long long>(first - point - 1);
    return position + exponent;
}

double ToDouble(const std::string& canon) {
    double value = 0;
    const auto [end, ec] = std::from_chars(canon.data(), canon.data() + canon.size(), value);
    (void)end;
    // from_chars reports too large and too small with the same error and leaves the value
    // untouched, so the magnitude decides: "1e400" gives 401 and becomes infinity, "1e-400" gives
    // -399 and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        return DecimalMagnitude(canon) > 0 ? HUGE_VAL : 0.0;
    }
    return value;
}

// The longest leading decimal number: [sign] digits [separator digits] [E|D [sign] digits].
// A lone sign or a lone separator is no number.
Scan ScanDecimal(std::string_view s, std::string_view separator) {
    std::size_t i = 0;
    bool negative = false;
    // The sign is kept out of canon, because from_chars accepts no leading "+"; it is applied to
    // the finished value.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    const std::size_t intDigits = CountDigits(s, i);
    std::string canon(s.substr(i, intDigits));
    i += intDigits;

    std::size_t fracDigits = 0;
    if (s.substr(i).starts_with(separator)) {
        fracDigits = CountDigits(s, i + separator.size());
        // Digits on one side of the separator are enough: "5." and ".5" are numbers, and the
        // separator counts towards the length.
        if (intDigits + fracDigits > 0) {
            if (fracDigits > 0)
                canon += '.' + std::string(s.substr(i + separator.size(), fracDigits));
            i += separator.size() + fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return {};

    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // Looks ahead with j and moves i only once an exponent digit is found. "12E" is thus the
        // number 12 with length 2, which ToByteStrict refuses because the "E" is left over.
        std::size_t j = i + 1;
        char sign = '+';
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) sign = s[j++];
        const std::size_t expDigits = CountDigits(s, j);
        if (expDigits > 0) {
            canon += std::string("e") + sign + std::string(s.substr(j, expDigits));
            i = j + expDigits;
        }
    }
    if (canon.empty() || canon[0] == '.') canon.insert(canon.begin(), '0');
    const double value = ToDouble(canon);
    return {i, negative ? -value : value};
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
                 [](char c) { return !IsBlank(c); });
    // Blanks are already gone, so "1 2" reads as 12. A radix prefix settles the form: "&H" without
    // digits gives 0 and is not tried as a decimal.
    if (const auto radix = ScanRadix(compact)) return radix->value;
    return ScanDecimal(compact, ".").value;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    // floor goes towards minus infinity, so the fraction is not negative for negative values
    // either: -1.5 has below -2 and fraction 0.5, and the even -2 is returned.
    const double below = std::floor(value);
    const double fraction = value - below;  // exact for every double
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::optional<std::uint8_t> ToByteStrict(std::string_view text, std::string_view decimalSeparator) {
    // Blanks are trimmed at the ends only, so "1 2" is refused here although ParseLeadingNumber
    // reads it as 12.
    const auto blank = [](char c) { return IsBlank(c) || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (decimalSeparator.empty()) decimalSeparator = ".";

    Scan scan;
    if (const auto radix = ScanRadix(text)) {
        // A bare "&H" has length 2, equal to its text, and would otherwise pass the length test
        // below as 0.
        if (radix->length == kRadixPrefix) return std::nullopt;  // no digits
        scan = *radix;
    } else {
        scan = ScanDecimal(text, decimalSeparator);
    }
    if (scan.length == 0 || scan.length != text.size()) return std::nullopt;

    const double rounded = RoundHalfEven(scan.value);
    // Tested after rounding: "255.4" and "-0.5" pass as 255 and 0, while "255.5" rounds to 256 and
    // fails. The test must come before the cast, which is undefined for a double out of range.
    if (!(rounded >= 0 && rounded <= 255)) return std::nullopt;
    return static_cast<std::uint8_t>(rounded);
}

// "Whole" refers to the text, not the value: "2.5" qualifies, " 5" does not, since blanks are not
// trimmed.
bool IsWholeNumber(std::string_view text) {
    if (const auto radix = ScanRadix(text))
        return radix->length > kRadixPrefix && radix->length == text.size();
    const Scan scan = ScanDecimal(text, ".");
    return scan.length > 0 && scan.length == text.size();
}

// "&H3C" reads as 60 and becomes "59"; "abc" reads as 0 and is returned unchanged.
std::string HeldAt59(std::string_view text) {
    return ParseLeadingNumber(text) > 59 ? "59" : std::string(text);
}

}  // namespace kelvane
