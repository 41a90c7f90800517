/*
 * Checks the contrast ratio of two colours against reference numbers, then the function that
 * shifts a grey toward the text colour until it reads on its background. The tables are linked:
 * grey 109 on 239 falls just short of 4.5 in the first, so the second expects 108.
 */
#include "draw/text_contrast.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Reference ratios worked out with the sRGB formulas in Python's floating point.
TEST(TextContrast, RatioOfTwoColours) {
    struct Row {
        const char* name;
        TColor a, b;
        double ratio;
    };
    // The lighter colour goes on top of the fraction, so the arguments can be swapped. Black on
    // white is (1 + 0.05) / (0 + 0.05) = 21; red, with luminance 0.2126, gives 1.05 / 0.2626.
    const Row rows[] = {
        {"black on white", clBlack, clWhite, 21.0},
        {"a colour on itself", RgbColor(12, 200, 7), RgbColor(12, 200, 7), 1.0},
        {"disabled grey on the button face", RgbColor(190, 190, 190), RgbColor(239, 239, 239),
         1.6164430135946923},
        {"order does not matter", RgbColor(239, 239, 239), RgbColor(190, 190, 190),
         1.6164430135946923},
        {"mid grey 109 just misses 4.5", RgbColor(109, 109, 109), RgbColor(239, 239, 239),
         4.499948402271119},
        {"red on white", clRed, clWhite, 3.9984767707539985},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(ContrastRatio(row.a, row.b), row.ratio, 1e-12);
    }
}

TEST(TextContrast, GreyMovesTowardTheTextOnlyAsFarAsNeeded) {
    struct Row {
        const char* name;
        TColor grey, text, background;
        TColor readable;
    };
    // In the last row even the text colour 180 stays below 4.5 on 239, yet it is returned, so the
    // result does not promise the ratio.
    const Row rows[] = {
        {"the disabled grey of a light theme darkens to 108", RgbColor(190, 190, 190), clBlack,
         RgbColor(239, 239, 239), RgbColor(108, 108, 108)},
        {"a grey that reads already stays", RgbColor(100, 100, 100), clBlack,
         RgbColor(239, 239, 239), RgbColor(100, 100, 100)},
        {"on a dark theme it lightens", RgbColor(90, 90, 90), clWhite, RgbColor(30, 30, 30),
         RgbColor(133, 133, 133)},
        {"the text itself when nothing between reads", RgbColor(200, 200, 200),
         RgbColor(180, 180, 180), RgbColor(239, 239, 239), RgbColor(180, 180, 180)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadableTextColour(row.grey, row.text, row.background, 4.5), row.readable);
    }
}

}  // namespace
}  // namespace kestrine
