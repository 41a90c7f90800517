/*
 * Pins down the exact text a printf-like formatter writes for floats, integers and strings, and
 * the errors it raises. Tables hold expected strings for chosen cases, while two sweeps take their
 * reference from the C library's snprintf. FormatText returns a new string, AppendFormatText and
 * AppendFixed add to the caller's buffer, and PlainFixedPrecision tells which formats skip the
 * parser. The AppendFixed sweep also sends each value through FormatText, so the short route and
 * the parsed one must agree digit for digit. The tests share no state and can run in any order.
 */
#include "text/format_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/number_text.h"

namespace kestrine {
namespace {

// One case for the float tables. The value is a long double, so a row can hold numbers and digits
// a double would lose.
struct FloatRow {
    const char* name;
    const char* format;
    long double value;
    const char* text;
};

// The trace lives only as long as this call, so a failure names its own row. The check is not
// fatal, and the remaining rows still run.
void ExpectFormats(const FloatRow& row) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatText(row.format, {row.value}), row.text);
}

TEST(FormatText, FixedConversion) {
    // Ties depend on the exact binary value: 2.5 and 3.5 are true halves and go to the even digit,
    // 2 and 4, while 2.75 is past the half and gives 3. The sign survives even when no nonzero
    // digit does, as in -0.04 to "-0.0". The trailing "|" in some rows makes the padding on the
    // right visible and shows that literal text follows it.
    const FloatRow rows[] = {
        {"whole number gets its decimal", "%0.1f", 35.0L, "35.0"},
        {"rounded to one decimal", "%0.1f", 12.34L, "12.3"},
        {"small negative keeps its sign", "%0.1f", -0.04L, "-0.0"},
        {"negative zero keeps its sign", "%0.1f", -0.0L, "-0.0"},
        {"default precision is six", "%f", 1.5L, "1.500000"},
        {"upper case is the same", "%F", 1.5L, "1.500000"},
        {"exact half rounds to even, down", "%.0f", 2.5L, "2"},
        {"exact half rounds to even, up", "%.0f", 3.5L, "4"},
        {"point without digits is precision zero", "%.f", 2.75L, "3"},
        {"extended precision digits", "%.20f", 0.1L, "0.10000000000000000000"},
        {"large value in full", "%0.3f", 1e20L, "100000000000000000000.000"},
        {"tiny value", "%.2f", 1e-10L, "0.00"},
        {"width pads on the left", "%8.2f", 3.14159L, "    3.14"},
        {"minus pads on the right", "%-8.2f|", 3.14159L, "3.14    |"},
        {"zero pads after the sign", "%08.2f", -3.14159L, "-0003.14"},
        {"minus wins over zero", "%-08.1f|", 1.5L, "1.5     |"},
        {"plus sign", "%+.1f", 2.0L, "+2.0"},
        {"space sign", "% .1f", 2.0L, " 2.0"},
        {"plus wins over space", "%+ .1f", 2.0L, "+2.0"},
        {"space sign not added to negatives", "% .1f", -2.0L, "-2.0"},
        {"hash keeps the point", "%#.0f", 35.0L, "35."},
        {"width narrower than the text", "%2.3f", 123.0L, "123.000"},
    };
    for (const FloatRow& row : rows) {
        ExpectFormats(row);
    }
}

TEST(FormatText, GeneralConversion) {
    // The choice between fixed and exponent form is made after rounding. With four significant
    // digits 9999.5 becomes 1.000 times 10^4; exponent 4 is no longer below the precision, so the
    // text is "1e+04" and not "10000". At the low end 0.0001 has exponent -4 and stays fixed,
    // while 0.00001 has -5 and does not.
    const FloatRow rows[] = {
        {"default six significant digits", "%g", 3.14159265L, "3.14159"},
        {"trailing zeros removed", "%g", 1.5L, "1.5"},
        {"point removed with the zeros", "%g", 100000.0L, "100000"},
        {"exponent from the seventh digit", "%g", 1e6L, "1e+06"},
        {"fixed down to 1e-4", "%g", 0.0001L, "0.0001"},
        {"exponent below 1e-4", "%g", 0.00001L, "1e-05"},
        {"four significant digits", "%0.4g", 3.14159L, "3.142"},
        {"rounding into the exponent form", "%0.4g", 12346.0L, "1.235e+04"},
        {"rounding up a digit", "%0.4g", 9999.5L, "1e+04"},
        {"precision zero means one", "%.0g", 2.7L, "3"},
        {"zero", "%g", 0.0L, "0"},
        {"negative zero", "%g", -0.0L, "-0"},
        {"three-digit exponent", "%g", 1e-300L, "1e-300"},
        {"four-digit exponent", "%g", LDBL_MAX, "1.18973e+4932"},
        {"upper-case exponent", "%G", 1e-10L, "1E-10"},
        {"hash keeps zeros", "%#g", 1.5L, "1.50000"},
        {"hash keeps zeros of a short precision", "%#.3g", 1.0L, "1.00"},
        {"hash keeps the point in the exponent form", "%#.0g", 1e10L, "1.e+10"},
        {"hash keeps the point in the upper-case exponent form", "%#.0G", 1e10L, "1.E+10"},
        {"hash keeps the point of a short fixed form", "%#.2g", 12.0L, "12."},
        {"hash with the exponent form", "%#g", 1.5e-7L, "1.50000e-07"},
        // glibc writes "1.e+06" for these exact halves; C says the zeros stay.
        {"hash keeps zeros when rounding carries into the exponent", "%#g", 999999.5L,
         "1.00000e+06"},
        {"hash keeps zeros when rounding carries, upper case", "%#12.5G", 99999.5L, "  1.0000E+05"},
        {"zero pads after the sign", "%010.3g", -1.5L, "-0000001.5"},
        {"plus sign", "%+g", 1.0L, "+1"},
        {"left aligned", "%-6g|", 2.5L, "2.5   |"},
    };
    for (const FloatRow& row : rows) {
        ExpectFormats(row);
    }
}

// printf in the C locale is the independent reference for the f and g conversions. The "#"
// forms of g are left to the table above: glibc drops their zeros on some exact halves.
TEST(FormatText, FloatConversionsMatchCPrintf) {
#ifdef __EMSCRIPTEN__
    // The literal tables above still run on this platform, since they don't depend on its printf.
    GTEST_SKIP() << "this C library's printf takes a long double at double precision";
#endif
    // Precisions such as 30 ask for more digits than a long double's mantissa determines, so the
    // digits must come from the exact binary value and not from a shortest or padded form.
    const char* formats[] = {
        "%f",      "%.0f", "%.1f", "%.3f",  "%.12f",   "%#.0f",   "%+.2f", "% .2f", "%012.4f",
        "%-12.4f", "%g",   "%.0g", "%.1g",  "%.2g",    "%.4g",    "%.6g",  "%.10g", "%.17g",
        "%.21g",   "%G",   "%+g",  "%012g", "%-12.3G", "% 08.3g", "%.30g",
    };
    // Several values sit where rounding changes the form. With "%.2g", 0.00009999 rounds to 1.0
    // times 10^-4 and is written fixed as "0.0001", though its own exponent is -5. The LDBL limits
    // cover the longest output and the smallest normal and subnormal inputs.
    const long double values[] = {
        0.0L,          -0.0L,          1.0L,        -1.0L,
        0.5L,          2.5L,           0.1L,        0.3333333333333333333L,
        35.0L,         12.34L,         -0.04L,      0.95L,
        9.995L,        99999.5L,       999999.5L,   1e-5L,
        1.5e-5L,       0.0001L,        0.00009999L, 123456789.0L,
        1e15L,         1e16L,          1e21L,       1e100L,
        -1e-300L,      6.02214076e23L, LDBL_MAX,    LDBL_MIN,
        LDBL_TRUE_MIN,
    };
    // The longest text here is LDBL_MAX with "%.12f": 4933 digits, the point and 12 decimals make
    // 4946 characters. A format with more decimals or a new value needs this size checked, as
    // snprintf would cut the reference without failing.
    std::vector<char> reference(6000);
    for (const char* format : formats) {
        // The same conversion for a long double argument.
        std::string cFormat = format;
        // snprintf needs the L modifier to read a long double, and it belongs just before the
        // conversion letter: "% 08.3g" becomes "% 08.3Lg". FormatText gets the unchanged format
        // because it refuses length modifiers.
        cFormat.insert(cFormat.size() - 1, 1, 'L');
        for (const long double value : values) {
            SCOPED_TRACE(std::string(format) + " of " + std::to_string(static_cast<double>(value)));
            std::snprintf(reference.data(), reference.size(), cFormat.c_str(), value);
            EXPECT_EQ(FormatText(format, {value}), reference.data());
        }
    }
}

// The integer method against printf in the C locale over what stresses its rounding: exact
// halves at each precision and their neighbours, the edges of its range (2^53, the shift of
// 110 bits, subnormals), and random doubles of every size it takes.
TEST(AppendFixed, GivesPrintfDigitsForEveryDouble) {
    // Besides ties such as 0.125 at two decimals, the list has near-ties such as 0.15, which
    // binary can't hold exactly, and carries such as 0.96, which at one decimal moves into the
    // whole part and gives "1.0".
    std::vector<double> values = {0.0,        0.05,       0.15,
                                  0.25,       0.35,       0.45,
                                  2.5,        3.5,        0.125,
                                  0.375,      1e-17,      5e-18,
                                  4.5e-18,    13.8,       35.00843,
                                  1e15,       0x1p52,     0x1p53,
                                  0x1p53 - 1, 0x1p53 + 2, 1e17,
                                  1e22,       0x1p-57,    0x1p-58,
                                  0x1p-60,    4.9e-324,   2.2250738585072014e-308,
                                  0.5,        9.95,       99.95,
                                  0.96,       1.0 / 3.0};
    // The fixed seed gives the same sequence on every run and platform, so a failing value can be
    // reproduced.
    std::mt19937_64 random(14);
    for (int i = 0; i < 2000; ++i) {
        const auto bits = random();
        // Random mantissas at binary exponents from 2^-70 to 2^60.
        const int exponent = static_cast<int>(bits % 131) - 70;
        // The top 52 bits fill the whole fraction of a double, giving a number from 1 up to but
        // not including 2. ldexp then scales it by a power of two without rounding.
        values.push_back(std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, exponent));
        // Exact halves of the last decimal: k/2 · 10^-p for small k.
        const int p = static_cast<int>(bits % 6);
        // For example, 12 with p = 1 gives 12.5 / 10 = 1.25, a tie at one decimal. Where the
        // quotient has no exact double it lands right beside the half, which tests the rounding
        // just as hard.
        values.push_back((static_cast<double>(bits % 20000) + 0.5) / std::pow(10.0, p));
    }
    // The longest reference is -1e22 with 20 decimals: sign, 23 digits, point and 20 more, 45
    // characters in all.
    std::array<char, 512> reference;
    for (const double value : values) {
        // Negating the leading 0.0 also gives negative zero, whose sign must be printed.
        for (const double signed_ : {value, -value}) {
            for (int decimals = 0; decimals <= 20; ++decimals) {
                std::snprintf(reference.data(), reference.size(), "%.*f", decimals, signed_);
                // The "x" already in the buffer proves that the digits are appended and earlier
                // content is kept.
                std::string out = "x";
                AppendFixed(out, signed_, decimals);
                // Fatal on purpose: the loops make about 170,000 combinations, and one rounding
                // error could otherwise flood the log.
                ASSERT_EQ(out, "x" + std::string(reference.data()))
                    << std::hexfloat << signed_ << " to " << decimals << " decimals";
                // Up to 9 decimals this format takes the route without parsing; from 10 on its
                // second digit sends it through the parser. Both must give the same digits.
                ASSERT_EQ(FormatText("%." + std::to_string(decimals) + "f", {signed_}),
                          reference.data());
                // Without a width the zero flag has nothing to pad, so the reference stays the
                // same.
                ASSERT_EQ(FormatText("%0." + std::to_string(decimals) + "f", {signed_}),
                          reference.data());
            }
        }
    }
}

// The formats FormatText writes without parsing them; a flag, a width or a second digit
// sends the format through the parser.
TEST(PlainFixedPrecision, OnlyOneDigitOfPrecisionAndNothingElse) {
    // -1 means the format has to be parsed. It doesn't mean the format is invalid: "%0.1F", "%.f"
    // and "%f" are all accepted by FormatText.
    const struct {
        const char* format;
        int precision;
    } rows[] = {
        {"%0.1f", 1},   {"%.1f", 1},    {"%0.0f", 0},   {"%.9f", 9},    {"%0.3f", 3},
        {"%0.12f", -1}, {"%01.1f", -1}, {"%00.1f", -1}, {"%1.1f", -1},  {"%0.1F", -1},
        {"%0.1g", -1},  {"%0.f", -1},   {"%.f", -1},    {"%0.1fx", -1}, {"x%0.1f", -1},
        {"%f", -1},     {"0.1f", -1},   {"", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(PlainFixedPrecision(row.format), row.precision);
    }
}

// The buffer must also be unchanged after the throws, so the value has to be rejected before
// anything is appended.
TEST(AppendFixed, RaisesForInfinityAndNaN) {
    std::string out = "kept";
    EXPECT_THROW(AppendFixed(out, std::numeric_limits<double>::infinity(), 1), EConvertError);
    EXPECT_THROW(AppendFixed(out, std::numeric_limits<double>::quiet_NaN(), 1), EConvertError);
    EXPECT_EQ(out, "kept");
}

TEST(AppendFormatText, AppendsAndLeavesTheBufferAsItWasOnFailure) {
    std::string out = "a,";
    AppendFormatText(out, "Ft(P %0.2f) = %0.3f", {0.2L, 0.851L});
    EXPECT_EQ(out, "a,Ft(P 0.20) = 0.851");
    // The first conversion has its argument and only the second fails, so text already produced
    // for "1.0 and " must not remain in the buffer.
    EXPECT_THROW(AppendFormatText(out, "%0.1f and %0.1f", {1.0L}), EConvertError);
    EXPECT_EQ(out, "a,Ft(P 0.20) = 0.851");
}

TEST(FormatText, IntegerConversion) {
    struct Row {
        const char* name;
        const char* format;
        std::int64_t value;
        const char* text;
    };
    // The most negative value needs care with its sign: its magnitude, 9223372036854775808, is one
    // more than an int64_t can hold, so it can't simply be negated. A precision also switches off
    // the zero flag, so "%08.3d" of 7 is five spaces and "007".
    const Row rows[] = {
        {"zero", "%d", 0, "0"},
        {"negative", "%d", -42, "-42"},
        {"upper case is the same", "%D", 12, "12"},
        {"width pads on the left", "%5d", 42, "   42"},
        {"minus pads on the right", "%-5d|", 42, "42   |"},
        {"zero pads after the sign", "%05d", -42, "-0042"},
        {"precision is the minimum digit count", "%.3d", 7, "007"},
        {"precision zero shows no zero", "%.0d", 0, ""},
        {"precision zero still shows other values", "%.0d", 5, "5"},
        {"precision turns off zero padding", "%08.3d", 7, "     007"},
        {"plus sign", "%+d", 5, "+5"},
        {"space sign", "% d", 5, " 5"},
        {"most negative", "%d", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"most positive", "%d", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatText(row.format, {row.value}), row.text);
    }
}

TEST(FormatText, TextConversion) {
    struct Row {
        const char* name;
        const char* format;
        const char* value;
        const char* text;
    };
    // Precision cuts the text while width only pads it, and the zero flag has no effect on text.
    // The argument is copied as it is and never read as a format.
    const Row rows[] = {
        {"copied", "%s", "abc", "abc"},
        {"upper case is the same", "%S", "abc", "abc"},
        {"empty", "[%s]", "", "[]"},
        {"precision truncates", "%.2s", "abc", "ab"},
        {"precision zero shows nothing", "[%.0s]", "abc", "[]"},
        {"width pads on the left", "%5s", "ab", "   ab"},
        {"minus pads on the right", "%-5s|", "ab", "ab   |"},
        {"zero flag still pads with spaces", "%05s", "ab", "   ab"},
        {"percent signs in the text are not conversions", "%s", "5 %d", "5 %d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatText(row.format, {std::string(row.value)}), row.text);
    }
}

TEST(FormatText, LiteralTextAndSeveralConversions) {
    EXPECT_EQ(FormatText("", {}), "");
    EXPECT_EQ(FormatText("plain text", {}), "plain text");
    EXPECT_EQ(FormatText("100%%", {}), "100%");
    // Read from the left: the first "%%" is a percent sign, "%0.1f" takes the argument, and the
    // last "%%" is a percent sign again.
    EXPECT_EQ(FormatText("%%%0.1f%%", {2.0L}), "%2.0%");
    EXPECT_EQ(FormatText("Cross-flow  Ft(P %0.2f, R %0.2f) = %0.3f", {0.5L, 1.25L, 0.875L}),
              "Cross-flow  Ft(P 0.50, R 1.25) = 0.875");
    EXPECT_EQ(FormatText("%0.1f/%0.1f", {3.0L, 4.5L}), "3.0/4.5");
    EXPECT_EQ(FormatText("%d of %s", {std::int64_t{3}, std::string("four")}), "3 of four");
    // Arguments left over are ignored, here and in the next check; only a missing one is an error.
    EXPECT_EQ(FormatText("%0.1f", {1.5L, 2.5L}), "1.5");
    EXPECT_EQ(FormatText("none", {1.5L}), "none");
}

TEST(FormatText, LargestLongDoubleInFull) {
    const std::string text = FormatText("%0.1f", {LDBL_MAX});
    // LDBL_MAX is about 1.19 times 10^4932, hence 4933 digits before the point, plus ".0". This
    // relies on a long double with a 15-bit exponent; a type with the range of double would give
    // only 309 digits.
    ASSERT_EQ(text.size(), 4933u + 2u);
    EXPECT_EQ(text.substr(0, 20), "11897314953572317650");
    EXPECT_EQ(text.find_first_not_of("0123456789"), 4933u);
    EXPECT_EQ(text.substr(4933), ".0");

    // Width is a minimum and cuts nothing: the sign, 4933 digits, the point and 1000 decimals make
    // 5935 characters, far beyond the width of 1000.
    const std::string widest = FormatText("%1000.1000f", {-LDBL_MAX});
    EXPECT_EQ(widest.size(), 1u + 4933u + 1u + 1000u);
    EXPECT_EQ(widest.front(), '-');
}

// 1000 is the largest width or precision accepted; the error table below has 1001 refused for
// both. The second size is 1002 because "1." comes before the 1000 decimals.
TEST(FormatText, WidthAndPrecisionUpToTheCap) {
    EXPECT_EQ(FormatText("%1000d", {std::int64_t{1}}).size(), 1000u);
    EXPECT_EQ(FormatText("%.1000f", {1.0L}).size(), 1002u);
    EXPECT_EQ(FormatText("%.1000s", {std::string(1500, 'x')}).size(), 1000u);
}

TEST(FormatText, RaisesWhenTheFormatCannotTakeTheArguments) {
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Row {
        const char* name;
        const char* format;
        // A vector because the rows differ in how many arguments they pass, from none to two.
        std::vector<FormatArg> args;
    };
    // Arguments are not converted between kinds, so an integer for "%0.1f" is an error and not
    // 1.0. Length modifiers, star widths and positional arguments are refused even where C or
    // POSIX printf takes them. The 20-digit width and precision exceed 2^64, so reading them must
    // stop at the cap and not wrap to a small number.
    const Row rows[] = {
        {"float conversion of an integer", "%0.1f", {std::int64_t{1}}},
        {"general conversion of text", "%g", {std::string("1")}},
        {"integer conversion of a float", "%d", {1.0L}},
        {"text conversion of a float", "%s", {1.0L}},
        {"text conversion of an integer", "%s", {std::int64_t{1}}},
        {"no argument", "%0.1f", {}},
        {"second conversion without argument", "%0.1f/%0.1f", {1.0L}},
        {"infinity", "%f", {inf}},
        {"negative infinity", "%g", {-inf}},
        {"not a number", "%0.1f", {std::numeric_limits<long double>::quiet_NaN()}},
        {"hex conversion", "%x", {std::int64_t{1}}},
        {"exponent conversion", "%e", {1.0L}},
        {"hex float conversion", "%a", {1.0L}},
        {"count conversion", "%n", {std::int64_t{1}}},
        {"pointer conversion", "%p", {std::int64_t{1}}},
        {"character conversion", "%c", {std::int64_t{65}}},
        {"unsigned conversion", "%u", {std::int64_t{1}}},
        {"i conversion", "%i", {std::int64_t{1}}},
        {"long modifier", "%lf", {1.0L}},
        {"long double modifier", "%Lf", {1.0L}},
        {"short modifier", "%hd", {std::int64_t{1}}},
        {"star width", "%*d", {std::int64_t{5}, std::int64_t{1}}},
        {"star precision", "%.*f", {std::int64_t{2}, 1.0L}},
        {"positional argument", "%1$f", {1.0L}},
        {"lone percent at the end", "abc%", {1.0L}},
        {"width without conversion", "%5", {1.0L}},
        {"point without conversion", "%0.", {1.0L}},
        {"width beyond the cap", "%1001d", {std::int64_t{1}}},
        {"precision beyond the cap", "%.1001f", {1.0L}},
        {"width beyond any integer", "%99999999999999999999d", {std::int64_t{1}}},
        {"precision beyond any integer", "%.99999999999999999999f", {1.0L}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // FormatText takes an initializer list; unpack the row's arguments.
        const auto call = [&]() {
            // The length of an initializer list is fixed when compiling, so each argument count
            // needs its own call. The default branch passes exactly two; a row with three would
            // silently lose the last.
            switch (row.args.size()) {
                case 0:
                    return FormatText(row.format, {});
                case 1:
                    return FormatText(row.format, {row.args[0]});
                default:
                    return FormatText(row.format, {row.args[0], row.args[1]});
            }
        };
        // A try block instead of EXPECT_THROW, because the message is checked as well. Returning
        // normally is reported together with the text that was produced.
        try {
            const std::string text = call();
            ADD_FAILURE() << "formatted as '" << text << "'";
        } catch (const EConvertError& e) {
            // The message quotes the whole format as given, not just the conversion that failed.
            EXPECT_EQ(e.Message(), std::string("Format '") + row.format +
                                       "' invalid or incompatible with argument");
        }
    }
}

}  // namespace
}  // namespace kestrine
