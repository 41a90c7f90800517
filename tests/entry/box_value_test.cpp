/*
 * Checks the conversion between a stored value and the text of an entry box, in both directions.
 * Writing takes the value, the box's format and the present text and gives the new text; reading
 * gives a number, or the text itself where it cannot make one. A last test joins the two and shows
 * that a round trip keeps only the digits on display.
 */
#include "entry/box_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace kestrine {
namespace {

using enum TFormatType;

BoxFormat Format(const char* f, TFormatType type = ft_Fixed, int decimals = 0) {
    BoxFormat fmt;
    fmt.FormatStr = f;
    fmt.FormatType = type;
    fmt.Decimals = decimals;
    return fmt;
}

struct WriteCase {
    const char* name;
    Value value;
    BoxFormat format;
    const char* text;
};

// GoogleTest finds this overload through the namespace of WriteCase and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteBox : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteBox, ShowsTheValueInTheBoxFormat) {
    const WriteCase& c = GetParam();
    // Passing "old" as the present text lets a row tell a text that was kept from one that was
    // emptied.
    EXPECT_EQ(WriteBoxValue(c.value, c.format, "old"), c.text);
}

// Under ft_AutoOverride the box's own format applies from a threshold up, 10 with decimals 1 and
// 100 with decimals 0; below it, and for negative values, significant digits decide. So 50 gives
// 50.0 or 50.000. Halves round to the even integer, 2.5 to 2 and 3.5 to 4. The closing lambda
// names the tests, and GoogleTest accepts only letters and digits there, without repeats.
INSTANTIATE_TEST_SUITE_P(
    Values, WriteBox,
    testing::Values(
        WriteCase{"Integer", std::int32_t{35}, Format("%0.1f"), "35.0"},
        WriteCase{"DoubleRounded", 12.34, Format("%0.1f"), "12.3"},
        WriteCase{"NumberText", std::string("7"), Format("%0.1f"), "7.0"},
        WriteCase{"NegativeText", std::string("-5"), Format("%0.1f"), "-5.0"},
        WriteCase{"TextThatIsNoNumberEmpties", std::string("abc"), Format("%0.1f"), ""},
        WriteCase{"CommaTextEmpties", std::string("12,5"), Format("%0.1f"), ""},
        WriteCase{"UnassignedIsZero", Value{}, Format("%0.1f"), "0.0"},
        WriteCase{"NullEmpties", NullValue{}, Format("%0.1f"), ""},
        WriteCase{"SixDecimals", 13.797, Format("%0.6f"), "13.797000"},
        WriteCase{"IntegerFormatHalfDown", 2.5, Format("%d"), "2"},
        WriteCase{"IntegerFormatHalfUp", 3.5, Format("%d"), "4"},
        WriteCase{"IntegerFormatOutOfRangeEmpties", 1e30, Format("%d"), ""},
        WriteCase{"FractionOfOneNumber", std::string("3"), Format("%0.1f/%0.1f"), "3.0/0.0"},
        WriteCase{"FractionOfTwo", std::string("3/4"), Format("%0.1f/%0.1f"), "3.0/4.0"},
        WriteCase{"AutoSmall", 0.00123, Format("%0.1f", ft_Auto), "0.00123"},
        WriteCase{"AutoMiddle", 12.5, Format("%0.1f", ft_Auto), "12.500"},
        WriteCase{"AutoLarge", 123456.0, Format("%0.1f", ft_Auto), "123456"},
        WriteCase{"AutoNegative", -0.5, Format("%0.1f", ft_Auto), "-0.500"},
        WriteCase{"OverrideBelowTen", 5.0, Format("%0.1f", ft_AutoOverride, 1), "5.000"},
        WriteCase{"OverrideFromTen", 50.0, Format("%0.1f", ft_AutoOverride, 1), "50.0"},
        WriteCase{"OverrideNegative", -50.0, Format("%0.1f", ft_AutoOverride, 1), "-50.00"},
        WriteCase{"OverrideUnappliedUnitsThreshold100", 50.0, Format("%0.1f", ft_AutoOverride, 0),
                  "50.000"},
        WriteCase{"NeitherNumericNorTextKeepsText", 5.0, Format("abc"), "old"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

struct ReadCase {
    const char* name;
    const char* text;
    BoxFormat format;
    Value value;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadBox : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadBox, GivesTheValueTheTextDenotes) {
    const ReadCase& c = GetParam();
    // Comparing two Values also compares the type they hold: 7 read under %d must be a 32-bit
    // integer, not the double 7.0.
    EXPECT_EQ(ReadBoxValue(c.text, c.format), c.value);
}

// Blanks are removed only for parsing: " 1 2.5 " gives 12.5, while " 1 2,5" fails to parse and
// comes back with its blanks. Two parts of a fraction are reformatted, but a lone 3 is returned as
// typed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadBox,
    testing::Values(ReadCase{"Plain", "13.8", Format("%0.1f"), 13.8},
                    ReadCase{"EmptyIsZero", "", Format("%0.1f"), 0.0},
                    ReadCase{"Exponent", "1e3", Format("%0.1f"), 1000.0},
                    ReadCase{"CleanedBeforeParsing", " 1 2.5 ", Format("%0.1f"), 12.5},
                    ReadCase{"CommaStaysText", " 1 2,5", Format("%0.1f"), std::string(" 1 2,5")},
                    ReadCase{"LoneMinusIsNoNumber", " - ", Format("%0.1f"), std::string(" - ")},
                    ReadCase{"MinusesAreNoNumber", "--", Format("%0.1f"), std::string("--")},
                    ReadCase{"LettersStayText", "abc", Format("%0.1f"), std::string("abc")},
                    ReadCase{"IntegerFormat", "7", Format("%d"), std::int32_t{7}},
                    ReadCase{"IntegerFormatBeyondInt32StaysDouble", "3e10", Format("%d"), 3e10},
                    ReadCase{"FractionOfTwo", "3/4", Format("%0.1f/%0.1f"), std::string("3.0/4.0")},
                    ReadCase{"FractionOfOne", "3", Format("%0.1f/%0.1f"), std::string("3")},
                    ReadCase{"StringFormat", "abc", Format("%s"), std::string("abc")}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(BoxValue, WrittenValueReadsBackRounded) {
    const BoxFormat fmt = Format("%0.1f");
    const std::string text = WriteBoxValue(35.00843, fmt, "");
    EXPECT_EQ(ReadBoxValue(text, fmt), Value{35.0});
}

}  // namespace
}  // namespace kestrine
