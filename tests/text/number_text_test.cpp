#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace kestrine {
namespace {

TEST(FormatClassification, SubstringTestsOnTheWholeFormat) {
    struct Row {
        const char* name;
        const char* format;
        bool string, integer, general, floating, fraction;
    };
    const Row rows[] = {
        {"fixed", "%0.1f", false, false, false, true, false},
        {"fixed upper case", "%0.1F", false, false, false, true, false},
        {"general is also float", "%0.4g", false, false, true, true, false},
        {"general upper case", "%0.4G", false, false, true, true, false},
        {"integer", "%d", false, true, false, false, false},
        {"integer upper case", "%D", false, true, false, false, false},
        {"text", "%s", true, false, false, false, false},
        {"text upper case", "%S", true, false, false, false, false},
        {"fraction of fixed", "%0.1f/%0.1f", false, false, false, true, true},
        {"literal s counts as text", "%0.2f s", true, false, false, true, false},
        {"literal d counts as integer", "dia %0.1f", false, true, false, true, false},
        {"empty", "", false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsStringFormat(row.format), row.string);
        EXPECT_EQ(IsIntegerFormat(row.format), row.integer);
        EXPECT_EQ(IsGeneralFormat(row.format), row.general);
        EXPECT_EQ(IsFloatFormat(row.format), row.floating);
        EXPECT_EQ(IsFractionFormat(row.format), row.fraction);
    }
}

TEST(FormatDecimals, ReadsOneCharacterAfterThePoint) {
    struct Row {
        const char* name;
        const char* format;
        int decimals;
    };
    const Row rows[] = {
        {"one decimal", "%0.1f", 1},
        {"general precision", "%0.4g", 4},
        {"two-digit precision reads only its first digit", "%0.12f", 1},
        {"integer has no point", "%d", 0},
        {"text has no point", "%s", 0},
        {"upper-case text", "%S", 0},
        {"fraction reads the first conversion", "%0.1f/%0.3f", 1},
        {"no point: first character is a digit", "7 items", 7},
        {"point at the end", "%0.", 0},
        {"non-digit after the point", "%.f", 0},
        {"empty", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatDecimals(row.format), row.decimals);
    }
}

TEST(SigDigitDecimals, FiveSignificantDigitsAtMostTwelveDecimals) {
    struct Row {
        const char* name;
        long double x;
        int decimals;
    };
    const Row rows[] = {
        {"zero", 0.0L, 3},
        {"below ten, first decimal significant", 9.99L, 3},
        {"ten", 10.0L, 3},
        {"five integer digits", 99999.0L, 0},
        {"more integer digits than significant", 123456.0L, 0},
        {"smallest shown value", 1e-12L, 12},
        {"below the smallest, rounds up to it", 9e-13L, 12},
        {"below the smallest, rounds to zero", 4e-13L, 3},
        {"minus sign counts as an integer character", -0.5L, 3},
        {"negative below ten", -5.123L, 3},
        {"third decimal significant", 0.00123L, 5},
        {"first decimal significant", 5.1L, 3},
        {"half", 0.5L, 3},
        {"two integer digits", 12.5L, 3},
        {"three integer digits", 123.456L, 2},
        {"tenth decimal significant", 3e-10L, 12},
        {"integer characters counted after rounding", 99.9999999999999L, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SigDigitDecimals(5, 12, row.x), row.decimals);
    }
}

TEST(SigDigitDecimals, CappedAtTheMaximumDecimals) {
    struct Row {
        const char* name;
        int sigDigits, maxDecimals;
        long double x;
        int decimals;
    };
    const Row rows[] = {
        {"small value, two decimals at most", 5, 2, 0.00123L, 2},
        {"no decimals allowed", 5, 0, 5.0L, 0},
        {"more significant digits than decimals", 10, 4, 12.5L, 4},
        {"few significant digits", 2, 12, 12.5L, 0},
        {"largest long double", 5, 12, LDBL_MAX, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SigDigitDecimals(row.sigDigits, row.maxDecimals, row.x), row.decimals);
    }
}

TEST(SigDigitDecimals, NonFiniteValueOrImpossibleMaximumRaises) {
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_THROW(SigDigitDecimals(5, 12, inf), EConvertError);
    EXPECT_THROW(SigDigitDecimals(5, 12, -inf), EConvertError);
    EXPECT_THROW(SigDigitDecimals(5, 12, std::numeric_limits<long double>::quiet_NaN()),
                 EConvertError);
    EXPECT_THROW(SigDigitDecimals(5, -1, 1.0L), EConvertError);
}

TEST(SigDigitFormat, FixedFormatWithTheDecimals) {
    EXPECT_EQ(SigDigitFormat(5, 12, 12.5L), "%0.3f");
    EXPECT_EQ(SigDigitFormat(5, 12, 1e-12L), "%0.12f");
    EXPECT_EQ(SigDigitFormat(5, 12, 123456.0L), "%0.0f");
}

TEST(StripSpaces, RemovesEverySpaceAndNothingElse) {
    struct Row {
        const char* name;
        std::string text, stripped;
    };
    const Row rows[] = {
        {"spaces anywhere", " 1 2.5  ", "12.5"},
        {"tabs and newlines stay", "\t1 \n2", "\t1\n2"},
        {"only spaces", "   ", ""},
        {"empty", "", ""},
        {"long text", std::string(300, ' ') + "7" + std::string(300, ' '), "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StripSpaces(row.text), row.stripped);
    }
}

TEST(CleanNumberText, NormalisesTypedText) {
    struct Row {
        const char* name;
        const char* text;
        const char* cleaned;
    };
    const Row rows[] = {
        {"empty becomes zero", "", "0"},
        {"only spaces become zero", "   ", "0"},
        {"lone minus becomes zero", "-", "0"},
        {"double minus becomes zero", "--", "0"},
        {"spaces removed", " 1 2.5 ", "12.5"},
        {"later points removed", "1.2.3", "1.23"},
        {"later minus removed", "--5", "-5"},
        {"trailing minus removed", "5-", "5"},
        {"inner minus removed", "1-2", "12"},
        {"lower-case exponent", "1e-5", "1E-5"},
        {"exponent sign kept with a leading sign", "-1e-5", "-1E-5"},
        {"second exponent sign removed", "1E--5", "1E-5"},
        {"later exponent markers removed", "1e5e6", "1E56"},
        {"missing mantissa", "E3", "1E3"},
        {"minus right after a leading marker removed", "E-3", "1E3"},
        {"plus exponent kept", "1E+5", "1E+5"},
        {"largest exponent kept", "1E300", "1E300"},
        {"smallest exponent kept", "1E-300", "1E-300"},
        {"huge exponent cut to two characters", "1E400", "1E40"},
        {"just too large exponent cut", "1E301", "1E30"},
        {"huge negative exponent cut", "1E-400", "1E-4"},
        {"huge signed exponent cut", "1E+400", "1E+4"},
        {"point in the exponent dropped", "1E3.5", "1E35"},
        {"cut exponent keeps its point", "1E4.00", "1E4."},
        {"empty exponent left alone", "1E", "1E"},
        {"later slashes removed", "1/2/3", "1/23"},
        {"each side cleaned", " 3 / -4 ", "3/-4"},
        {"empty sides become zero", "/", "0/0"},
        {"empty denominator becomes zero", "3/", "3/0"},
        {"each side has its own exponent", "1e2/2e-3", "1E2/2E-3"},
        {"letters left for the parser", "abc", "abc"},
        {"comma left for the parser", "1,5", "1,5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CleanNumberText(row.text), row.cleaned);
    }
}

TEST(CleanNumberText, RaisesWhenTheExponentIsNotAnInteger) {
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"sign only", "1E-"},
        {"point only", "1E."},
        {"sign and point", "1E-."},
        {"letters", "1Ex"},
        {"beyond 32 bits", "1E99999999999"},
        {"in a denominator", "3/1E-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(CleanNumberText(row.text), EConvertError);
    }
}

TEST(CleanNumberText, CleanedTextThatStillFailsToParse) {
    EXPECT_THROW(ParseFloat(CleanNumberText("1E")), EConvertError);
    EXPECT_THROW(ParseFloat(CleanNumberText("abc")), EConvertError);
    EXPECT_THROW(ParseFloat(CleanNumberText("1E4.00")), EConvertError);
}

TEST(ParseFraction, OneNumberOrTwoJoinedBySlash) {
    double a = -1.0;
    double b = -1.0;
    EXPECT_FALSE(ParseFraction("3", a, b));
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, -1.0);

    EXPECT_TRUE(ParseFraction("3/4", a, b));
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 4.0);

    EXPECT_TRUE(ParseFraction(" 1.5 / -2e1 ", a, b));
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, -20.0);
}

TEST(ParseFraction, RaisesWhenEitherSideIsNotANumber) {
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"empty denominator", "3/"},
        {"empty numerator", "/4"},
        {"second slash", "3/4/5"},
        {"single bad number", "abc"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double a = 0.0;
        double b = 0.0;
        EXPECT_THROW(ParseFraction(row.text, a, b), EConvertError);
    }
}

TEST(ParseFloat, AcceptsDecimalText) {
    struct Row {
        const char* name;
        std::string text;
        double value;
    };
    const Row rows[] = {
        {"plain", "12.5", 12.5},
        {"surrounding blanks", "  12.5 ", 12.5},
        {"plus sign", "+5", 5.0},
        {"minus sign", "-5", -5.0},
        {"no integer digits", ".5", 0.5},
        {"no fraction digits", "5.", 5.0},
        {"exponent", "1e3", 1000.0},
        {"upper-case exponent", "1E3", 1000.0},
        {"signed exponent", "2.5E+2", 250.0},
        {"negative exponent", "1e-3", 0.001},
        {"no fraction before exponent", "1.e2", 100.0},
        {"leading zeros", "000012.50000", 12.5},
        {"zero exponent digits", "1e000000000000000000000003", 1000.0},
        {"largest double", "1.7976931348623157e308", DBL_MAX},
        {"smallest normal", "2.2250738585072014e-308", DBL_MIN},
        {"smallest subnormal", "4.9406564584124654e-324",
         std::numeric_limits<double>::denorm_min()},
        {"many digits", "1" + std::string(400, '0') + "e-400", 1.0},
        {"many fraction zeros", "0." + std::string(400, '0') + "1e401", 1.0},
        {"underflow reads as zero", "1e-400", 0.0},
        {"huge negative exponent reads as zero", "1e-999999999999", 0.0},
        {"zero with huge exponent", "0e999999999999", 0.0},
        {"exponent beyond 64 bits", "0.5e-99999999999999999999999999", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseFloat(row.text), row.value);
    }
}

// The quick path against the C library's strtod (C locale) on plain decimal texts of every
// length it takes and just beyond.
TEST(ParsePlainNumber, AgreesWithStrtod) {
    std::mt19937_64 random(14);
    for (int i = 0; i < 20000; ++i) {
        const auto bits = random();
        std::string text = (bits & 1) ? "-" : "";
        const int digits = 1 + static_cast<int>((bits >> 1) % 19);
        const int point = static_cast<int>((bits >> 8) % (digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + (random() % 10));
        }
        SCOPED_TRACE(text);
        const double expected = std::strtod(text.c_str(), nullptr);
        const auto quick = ParsePlainNumber(text);
        if (quick) {
            EXPECT_EQ(std::memcmp(&*quick, &expected, sizeof expected), 0) << *quick;
        }
        EXPECT_EQ(ParseFloat(text), expected);
    }
}

TEST(ParsePlainNumber, TakesOnlyASignDigitsAndOnePoint) {
    struct Row {
        const char* text;
        std::optional<double> value;
    };
    const Row rows[] = {
        {"35.0", 35.0},
        {"-12", -12.0},
        {"+5", 5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-0", -0.0},
        {"13.8", 13.8},
        {"9007199254740991", 9007199254740991.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-.", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        {"1,5", std::nullopt},
        // ':' follows '9' in ASCII and is no digit.
        {"12:30", std::nullopt},
        {"4:", std::nullopt},
        {"9007199254740993", std::nullopt},  // beyond 2^53: the full converter rounds it
        {"0.000000000000000001", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto value = ParsePlainNumber(row.text);
        ASSERT_EQ(value.has_value(), row.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *row.value);
            EXPECT_EQ(std::signbit(*value), std::signbit(*row.value));
        }
    }
}

TEST(ParseFloat, ZeroKeepsItsSign) {
    EXPECT_TRUE(std::signbit(ParseFloat("-0")));
    EXPECT_TRUE(std::signbit(ParseFloat("-1e-400")));
    EXPECT_TRUE(std::signbit(ParseFloat("-2e-324")));
    EXPECT_FALSE(std::signbit(ParseFloat("1e-400")));
}

TEST(ParseFloat, RefusesAnythingElse) {
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"blanks only", "   "},
        {"sign only", "-"},
        {"plus only", "+"},
        {"point only", "."},
        {"sign and point", "-."},
        {"exponent without digits", "1e"},
        {"exponent sign without digits", "1e+"},
        {"exponent without mantissa", "e5"},
        {"infinity", "inf"},
        {"signed infinity", "-inf"},
        {"spelled infinity", "infinity"},
        {"not a number", "nan"},
        {"hex float", "0x1p3"},
        {"hex integer", "0x10"},
        {"decimal comma", "1,5"},
        {"digit grouping", "1_000"},
        {"inner blank", "1 000"},
        {"leading tab", "\t1"},
        {"trailing newline", "1\n"},
        {"overflow", "1e400"},
        {"negative overflow", "-1e400"},
        {"huge exponent", "1e999999999999"},
        {"rounds to infinity", "1.7976931348623159e308"},
        {"two points", "1..5"},
        {"trailing point after fraction", "1.5."},
        {"two signs", "+-5"},
        {"trailing sign", "5-"},
        {"fractional exponent", "1e5.5"},
        {"letters", "abc"},
        {"trailing letter", "12.5x"},
        {"clock time", "12:30"},
        {"colon after the digits", "4:"},
        {"colon in the fraction", "1.:5"},
        {"colon in the exponent", "1e:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(ParseFloat(row.text), EConvertError);
    }
}

TEST(ParseFloat, MessageQuotesTheTextAsGiven) {
    try {
        ParseFloat(" 1,5 ");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "' 1,5 ' is not a valid floating point value");
    }
}

TEST(ParseInt, AcceptsThirtyTwoBitIntegers) {
    struct Row {
        const char* name;
        const char* text;
        std::int32_t value;
    };
    const Row rows[] = {
        {"zero", "0", 0},
        {"plain", "42", 42},
        {"blanks and minus", "  -42 ", -42},
        {"plus sign", "+7", 7},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"leading zeros", "0000000000000000000012", 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseInt(row.text), row.value);
    }
}

TEST(ParseInt, RefusesAnythingElse) {
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"blanks only", "  "},
        {"sign only", "-"},
        {"just above the largest", "2147483648"},
        {"just below the smallest", "-2147483649"},
        {"far beyond 64 bits", "99999999999999999999999"},
        {"fraction", "1.0"},
        {"exponent", "1e3"},
        {"hex", "0x10"},
        {"grouping", "1,000"},
        {"trailing letter", "12a"},
        {"clock time", "12:30"},
        {"colon after the digits", "4:"},
        {"two signs", "--1"},
        {"inner blank", "1 2"},
        {"leading tab", "\t1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(ParseInt(row.text), EConvertError);
    }
}

TEST(ParseInt, MessageQuotesTheTextAsGiven) {
    try {
        ParseInt("abc");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

}  // namespace
}  // namespace kestrine
