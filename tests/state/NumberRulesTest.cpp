/*
 * Checks how typed text becomes a number, under a lenient rule and a strict one. The lenient parse
 * takes the number a text begins with and gives 0 where there is none; the strict conversion wants
 * the whole text to be a number that rounds into 0 to 255, and otherwise gives no value. Tables of
 * cases drive both, and also the half-to-even rounding whose results show again in the strict
 * table. The last two tests tie the rules together: both must agree on plain whole numbers, and
 * the time boxes are held by the lenient one. No state is shared, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fields/NumberRules.h"

namespace kelvane {
namespace {

struct ParseCase {
    const char* name;
    const char* text;
    double expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseLeadingNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLeadingNumberTest, ReadsTheLeadingNumber) {
    // Allows a difof four units in the last place, which leaves room for rounding in decimals such
    // as 1.2, and two equal infinities pass.
    EXPECT_DOUBLE_EQ(ParseLeadingNumber(GetParam().text), GetParam().expected);
}

// Blanks, tabs and line feeds are skipped wherever they stand, so "1 2" is 12 and "& H 1 0" is 16.
// Reading stops at the first character that does not fit: "&o78" gives 7, and "1e" gives 1 because
// an exponent without digits is dropped. Too large a number becomes infinity and too small a one
// 0, also when, as in the last case, it is written out without an exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLeadingNumberTest,
    ::testing::Values(
        ParseCase{"Empty", "", 0}, ParseCase{"Plain", "42", 42},
        ParseCase{"TrailingLetter", "7x", 7}, ParseCase{"TrailingWord", "12abc", 12},
        ParseCase{"TrailingSign", "3-", 3}, ParseCase{"Letters", "abc", 0},
        ParseCase{"LoneSign", "-", 0}, ParseCase{"LonePoint", ".", 0},
        ParseCase{"SpaceInside", "1 2", 12}, ParseCase{"TabAndLineFeed", "\t1\n5 ", 15},
        ParseCase{"SignThenSpace", "- 5", -5}, ParseCase{"Plus", "+8", 8},
        ParseCase{"DoubleSign", "--5", 0}, ParseCase{"Decimal", "2.5", 2.5},
        ParseCase{"LeadingPoint", ".5", 0.5}, ParseCase{"TrailingPoint", "5.", 5},
        ParseCase{"SecondPoint", "1.2.3", 1.2}, ParseCase{"CommaEndsIt", "1,5", 1},
        ParseCase{"Exponent", "1e2", 100}, ParseCase{"ExponentD", "1D2", 100},
        ParseCase{"ExponentUpper", "15E-1", 1.5}, ParseCase{"ExponentPlus", "2e+1", 20},
        ParseCase{"BareExponent", "1e", 1}, ParseCase{"BareExponentSign", "4e-", 4},
        ParseCase{"Hex", "&HF", 15}, ParseCase{"HexLower", "&hff", 255},
        ParseCase{"HexStopsAtNonDigit", "&H1G", 1}, ParseCase{"HexNoDigits", "&H", 0},
        ParseCase{"Octal", "&O17", 15}, ParseCase{"OctalStopsAt8", "&o78", 7},
        ParseCase{"AmpersandAlone", "&", 0}, ParseCase{"AmpersandOther", "&X1", 0},
        ParseCase{"SpacedHex", "& H 1 0", 16}, ParseCase{"Negative", "-99", -99},
        ParseCase{"HugeExponent", "1e999", HUGE_VAL}, ParseCase{"TinyExponent", "1e-999", 0},
        ParseCase{"TinyWithoutExponent",
                  "0.000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000000000000001",
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
    const char* name;
    double value;
    double expected;
    friend void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }
};

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsTiesToEven) {
    // Exact comparison is right here because the results are whole. A negative zero, which -0.4
    // may give, compares equal to 0.
    EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected);
}

// Ties go to the even neighbour on both sides of zero: 2.5 and 1.5 both give 2, -1.5 and -2.5 both
// give -2. The large value is 2^52 + 1, where doubles are 1 apart; adding 0.5 and rounding down
// would give 2^52 + 2 there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHalfEvenTest,
    ::testing::Values(RoundCase{"HalfToZero", 0.5, 0}, RoundCase{"OneAndHalfUp", 1.5, 2},
                      RoundCase{"TwoAndHalfDown", 2.5, 2}, RoundCase{"NegativeTie", -1.5, -2},
                      RoundCase{"NegativeTieToEven", -2.5, -2}, RoundCase{"BelowHalf", 2.49, 2},
                      RoundCase{"AboveHalf", 2.51, 3}, RoundCase{"Whole", 7, 7},
                      RoundCase{"NegativeWhole", -7, -7}, RoundCase{"SmallNegative", -0.4, 0},
                      RoundCase{"Large", 4503599627370497.0, 4503599627370497.0},
                      RoundCase{"Infinite", HUGE_VAL, HUGE_VAL}),
    [](const auto& info) { return std::string(info.param.name); });

struct ByteCase {
    const char* name;
    const char* text;
    // A string and not a char, since a separator can take more than one byte; an empty one stands
    // for the point.
    const char* separator;
    int expected;  // -1: the conversion fails
    friend void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }
};

class ToByteStrictTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ToByteStrictTest, AcceptsOnlyAWholeNumberInRange) {
    const auto& c = GetParam();
    const auto byte = ToByteStrict(c.text, c.separator);
    if (c.expected < 0) {
        // The cast prints the value as a number, even where its type would be streamed as a
        // character.
        EXPECT_FALSE(byte.has_value()) << "got " << int(byte.value_or(0));
    } else {
        // Stops the test here, so that an empty optional is not dereferenced below.
        ASSERT_TRUE(byte.has_value());
        EXPECT_EQ(*byte, c.expected);
    }
}

// The range is applied after rounding: 255.4 becomes 255 and passes, 255.5 becomes 256 and fails,
// -0.4 becomes 0 and passes. Blanks may surround the number but not split it, and a comma is no
// grouping mark, so "1,000" fails with a point as separator. The multibyte literal is in two
// pieces because a hex escape takes every hex digit that follows, and would swallow the 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToByteStrictTest,
    ::testing::Values(
        ByteCase{"Plain", "12", ".", 12}, ByteCase{"BlanksAround", "  5 \t", ".", 5},
        ByteCase{"TieDown", "2.5", ".", 2}, ByteCase{"TieUp", "3.5", ".", 4},
        ByteCase{"Zero", "0", ".", 0}, ByteCase{"Top", "255", ".", 255},
        ByteCase{"TopAfterRounding", "255.4", ".", 255}, ByteCase{"OverTop", "256", ".", -1},
        ByteCase{"RoundsOverTop", "255.5", ".", -1}, ByteCase{"Negative", "-1", ".", -1},
        ByteCase{"NegativeRoundsToZero", "-0.4", ".", 0}, ByteCase{"Plus", "+7", ".", 7},
        ByteCase{"Empty", "", ".", -1}, ByteCase{"OnlyBlanks", "   ", ".", -1},
        ByteCase{"Letters", "ab", ".", -1}, ByteCase{"TrailingLetter", "5x", ".", -1},
        ByteCase{"BlankInside", "1 2", ".", -1}, ByteCase{"LoneSign", "-", ".", -1},
        ByteCase{"LonePoint", ".", ".", -1}, ByteCase{"Exponent", "1e2", ".", 100},
        ByteCase{"ExponentD", "2D1", ".", 20}, ByteCase{"BareExponent", "1e", ".", -1},
        ByteCase{"Hex", "&HFF", ".", 255}, ByteCase{"HexOver", "&H100", ".", -1},
        ByteCase{"HexNoDigits", "&H", ".", -1}, ByteCase{"HexJunk", "&H1G", ".", -1},
        ByteCase{"Octal", "&O17", ".", 15}, ByteCase{"CommaLocale", "2,5", ",", 2},
        ByteCase{"PointInCommaLocale", "2.5", ",", -1},
        ByteCase{"PointIsNotGroupingInPointLocale", "1,000", ".", -1},
        ByteCase{"MultibyteSeparator",
                 "3\xD9\xAB"
                 "5",
                 "\xD9\xAB", 4},
        ByteCase{"HugeExponent", "1e999", ".", -1}, ByteCase{"CarriageReturnAfter", "7\r", ".", 7},
        ByteCase{"CarriageReturnBefore", "\r7", ".", 7},
        ByteCase{"EmptySeparatorMeansPoint", "2.5", "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Where both rules read a plain whole number they agree.
TEST(NumberRules, LenientAndStrictAgreeOnPlainNumbers) {
    // Covers every whole number the strict rule can return. Beyond plain numbers the two differ on
    // purpose: "5x" is 5 to the lenient parse and a failure to the strict one.
    for (int n = 0; n <= 255; ++n) {
        const std::string text = std::to_string(n);
        ASSERT_EQ(ParseLeadingNumber(text), n);
        ASSERT_EQ(ToByteStrict(text), n);
    }
}

TEST(NumberRules, TimeBoxesHoldAt59ByTheLenientParse) {
    // A text is replaced only if its number is above 59: "1e2" is 100 and "&H3C" is 60, so both
    // become "59", as does "59.5". Otherwise it comes back as typed, so "5x" keeps its letter, an
    // empty box stays empty, and "-80" stays because there is no lower limit.
    const std::pair<const char*, const char*> cases[] = {
        {"75", "59"}, {"60", "59"},  {"59", "59"},   {"7", "7"},     {"", ""},
        {"5x", "5x"}, {"1e2", "59"}, {"&H3C", "59"}, {"59.5", "59"}, {"-80", "-80"}};
    // The text is added to the message because all pairs run in one test, which goes on after a
    // failure.
    for (const auto& [text, held] : cases) EXPECT_EQ(HeldAt59(text), held) << text;
}

}  // namespace
}  // namespace kelvane
