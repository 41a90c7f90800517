/*
 * Checks the contrast ratio between two colours and the two searches that shift a colour until it
 * reads against a background. Each test walks a table of rows and tags a failure with the row's
 * name. Ratios are compared within a tiny tolerance, but shifted colours must match exactly, so a
 * blend that stops a step early or late fails.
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
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, and a colour on itself gives 1.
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
    // Grey 109 on 239 gives 4.49995, just short of 4.5, so the blend from 190 toward black has to
    // go on to 108. In the last row the text colour itself, 180 on 239, stays below 4.5 and is
    // still returned, as the blend goes no further than the text.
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

// The steps worked out with the sRGB formulas in Python's floating point: the first blend toward
// black (or white) whose ratio reaches 4.5. Mixing with black or white keeps the hue: red stays
// above green and blue, which stay equal.
TEST(TextContrast, AColourDarkensInItsOwnHue) {
    struct Row {
        const char* name;
        TColor colour, background;
        TColor readable;
    };
    // A step is one 255th of the way to black or white, rounded per channel: step 75 gives 188 *
    // 180 / 255 = 132.7, so 133, and 143 * 180 / 255 = 100.9, so 101.
    const Row rows[] = {
        {"the negative label's colour on the light theme's window: step 75, ratio 4.513",
         RgbColor(188, 143, 143), RgbColor(239, 239, 239), RgbColor(133, 101, 101)},
        {"on white: step 58, ratio 4.507", RgbColor(188, 143, 143), clWhite,
         RgbColor(145, 110, 110)},
        {"on a dark window it reads already (5.93)", RgbColor(188, 143, 143), RgbColor(30, 30, 30),
         RgbColor(188, 143, 143)},
        {"on a mid-dark window it lightens: step 6, ratio 4.507", RgbColor(188, 143, 143),
         RgbColor(53, 53, 53), RgbColor(190, 146, 146)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadableInItsHue(row.colour, row.background, 4.5), row.readable);
    }
}

}  // namespace
}  // namespace kestrine
