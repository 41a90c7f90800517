// Runs under LC_ALL=de_DE.UTF-8, where the C library writes and reads "12,5".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

class GermanLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // What QCoreApplication does on Unix before any of our code runs.
        ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the environment's locale is missing";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "run with LC_ALL=de_DE.UTF-8 (scripts/deps generates it)";
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 12.5);
        ASSERT_STREQ(printed, "12,5");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(GermanLocale, FormattingWritesAPoint) {
    EXPECT_EQ(FormatText("%0.1f", {12.5L}), "12.5");
    EXPECT_EQ(FormatText("%0.4g", {12.5L}), "12.5");
    EXPECT_EQ(FormatText("%g", {1.5e-7L}), "1.5e-07");
    EXPECT_EQ(FormatText("%0.1f/%0.1f", {3.0L, 4.5L}), "3.0/4.5");
    EXPECT_EQ(FormatText("%d", {std::int64_t{1234567}}), "1234567");
}

TEST_F(GermanLocale, ParsingReadsAPoint) {
    EXPECT_EQ(ParseFloat("12.5"), 12.5);
    EXPECT_EQ(ParseFloat("1.5e3"), 1500.0);
    EXPECT_THROW(ParseFloat("12,5"), EConvertError);
    EXPECT_EQ(ParseInt("1234567"), 1234567);
    double a = 0.0;
    double b = 0.0;
    EXPECT_TRUE(ParseFraction("1.5/2.5", a, b));
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.5);
}

TEST_F(GermanLocale, DecimalsAndCleaningUseThePoint) {
    EXPECT_EQ(SigDigitDecimals(5, 12, 0.00123L), 5);
    EXPECT_EQ(SigDigitDecimals(5, 12, 123.456L), 2);
    EXPECT_EQ(SigDigitFormat(5, 12, 12.5L), "%0.3f");
    EXPECT_EQ(CleanNumberText(" 1 2.5 "), "12.5");
    EXPECT_EQ(CleanNumberText("1.2.3"), "1.23");
    EXPECT_EQ(CleanNumberText("1e-5"), "1E-5");
}

}  // namespace
}  // namespace kestrine
