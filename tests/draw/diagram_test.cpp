/*
 * Checks the diagram's geometry, raster output and texts against figures worked by hand.
 * Temperatures are first mapped to pixel rows; whole pictures are then drawn on a RecordingCanvas,
 * which is read back both as final pixels and as the ordered list of calls made on it. Most cases
 * share the StartUp input, whose rows 45, 161, 196 and 166 from the first table recur in the
 * picture tests, so a change to the mapping shows up in several tests at once. The last tests
 * cover the sentence describing the picture and the five difference labels.
 */
#include "draw/diagram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numerics/exception.h"
#include "tests/draw/recording_canvas.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Pins the scaling, the headroom of 5 above the hottest and below the coldest temperature, and the
// rounding. Exact halves go to the even row: 120.5 gives 120 and 27.5 gives 28, so rounding halves
// up would fail on the first and rounding them down on the second.
TEST(MapTemperatures, Rows) {
    // A row that leaves out the margin gets the default through the member initializer, so only
    // the scaled pictures at the end of the table spell it out.
    struct Row {
        const char* name;
        double H1, H2, C1, C2;
        int height;
        TemperatureRows rows;
        int margin = DiagramBandMargin;
    };
    // Worked by hand: row = (H - m) - (T - bottom) · (H - 2m) / (top - bottom), m = 20 unless
    // the row gives it.
    const Row rows[] = {
        // top 40, bottom 0, 5.025 pixels per unit: 45.125, 160.7, 195.875, 165.725.
        {"start-up values", 35, 12, 5, 11, 241, {45, 161, 196, 166}},
        // 10.025 per unit from row 421: 70.125, 300.7, 370.875, 310.725.
        {"a taller picture", 35, 12, 5, 11, 441, {70, 301, 371, 311}},
        // top 0, bottom -35, 201/35 per unit: 48.71, 106.14, 192.29, 134.86.
        {"below zero", -5, -15, -30, -20, 241, {49, 106, 192, 135}},
        // 221 - 5 · 20.1 = 120.5 exactly.
        {"four equal: mid-band, the tie going down to even",
         20,
         20,
         20,
         20,
         241,
         {120, 120, 120, 120}},
        // 35 - 5 · 1.5 = 27.5.
        {"four equal: the tie going up to even", 7, 7, 7, 7, 55, {28, 28, 28, 28}},
        // 25 - 5 · 0.5 = 22.5.
        {"four equal on a short picture", -3, -3, -3, -3, 45, {22, 22, 22, 22}},
        // The start-up picture at twice the pixels: 10.05 per unit from row 442: 90.25, 321.4,
        // 391.75, 331.45.
        {"twice the pixels, twice the margin", 35, 12, 5, 11, 482, {90, 321, 392, 331}, 40},
        // At 1.5: 7.55 per unit from row 332: 67.75, 241.4, 294.25, 248.95.
        {"one and a half times", 35, 12, 5, 11, 362, {68, 241, 294, 249}, 30},
    };
    for (const Row& row : rows) {
        // The trace adds the row's name to a failure message; without it a failure inside the loop
        // would not tell which row it came from.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MapTemperatures(row.H1, row.H2, row.C1, row.C2, row.height, row.margin),
                  row.rows);
    }
}

// Each row breaks the band in its own way. The finite ones need the headroom and the subtraction
// to be checked after computing: 1e308 - (-1e308) overflows to infinity, and doubles near 1e17 are
// 16 apart, so adding 5 changes nothing and the division would be by zero.
TEST(MapTemperatures, NoBandRaises) {
    struct Row {
        const char* name;
        double H1, H2, C1, C2;
    };
    const Row rows[] = {
        {"not a number", 35, NaN, 5, 11},
        {"an infinity", 35, 12, -Inf, 11},
        {"a band wider than double precision", 1e308, 12, -1e308, 11},
        // 1e17 ± 5 rounds back to 1e17: the band has no height.
        {"equal temperatures too large for the headroom", 1e17, 1e17, 1e17, 1e17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(MapTemperatures(row.H1, row.H2, row.C1, row.C2, 241), EMathError);
    }
}

// The numbers and their texts are separate fields, in the order H1, H2, C1, C2. A test that
// changes a number afterwards leaves its text as it was.
DiagramInput StartUp(bool parallelFlow) {
    return {35.0, 12.0, 5.0, 11.0, "35.0", "12.0", "5.0", "11.0", parallelFlow};
}

struct Pixel {
    int x, y;
    // The blue byte is the highest and red the lowest, so 0x6A6AFE is red 254 with green and blue
    // 106: a light red, not a light blue.
    TColor color;
};

// The blended pixels lie one column inside an end, within the marker's ring but not on it, so the
// marker drawn later does not overwrite them. The cold line's first blend is beside its upper end
// in both cases: column 51 in counter-flow and, mirrored, column 326 in parallel-flow.
TEST(DrawDiagram, StartUpPicture) {
    struct Row {
        const char* name;
        bool parallelFlow;
        std::vector<Pixel> pixels;
    };
    // The hot line (50, 45)-(327, 161) steps 116·65536 div 277 = 27444 per column: its
    // first blends have weight 107, near $6A6AFE and far $9393FE. The cold line rises 30
    // over 277 columns: step 7097, weight 27, near $FE1A1A and far $FEE3E3.
    const Row rows[] = {
        {"counter-flow: cold from the right",
         false,
         {{50, 45, clRed},
          {327, 161, clRed},
          {51, 45, 0x6A6AFE},
          {51, 46, 0x9393FE},
          {52, 45, clRed},  // the end marker
          {327, 196, clBlue},
          {50, 166, clBlue},
          {51, 166, 0xFE1A1A},
          {51, 167, 0xFEE3E3},
          {50, 196, clWhite},
          {327, 166, clWhite},
          {0, 0, clWhite},
          {376, 240, clWhite}}},
        {"parallel-flow: cold from the left",
         true,
         {{50, 45, clRed},
          {327, 161, clRed},
          {50, 196, clBlue},
          {327, 166, clBlue},
          {326, 166, 0xFE1A1A},
          {326, 167, 0xFEE3E3},
          {327, 196, clWhite},
          {50, 166, clWhite}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The canvas is given black, so the white expected in the corners (0, 0) and (376, 240)
        // has to come from the drawing's own fill.
        RecordingCanvas canvas(clBlack);
        DrawDiagram(canvas, StartUp(row.parallelFlow));
        for (const Pixel& p : row.pixels) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(canvas.ReadPixel(p.x, p.y), p.color);
        }
    }
}

TEST(DrawDiagram, EqualTemperaturesDrawPlainHorizontalLines) {
    RecordingCanvas canvas;
    // With all four at 20 the band runs from 15 to 25 and each end falls on row 120.5, which
    // rounds to 120. Both lines are therefore level and coincide.
    DrawDiagram(canvas, {20.0, 20.0, 20.0, 20.0, "20.0", "20.0", "20.0", "20.0", false});
    // The cold line covers the hot one on row 120; no blend spills onto the rows beside it
    // (clear of the end markers, which reach two pixels round each end).
    for (int x = 50; x <= 327; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(canvas.ReadPixel(x, 120), clBlue);
        // The ends are at columns 50 and 327, so the markers occupy columns 48 to 52 and 325 to
        // 329. Row 120 itself needs no such gap, since the cold stream's markers are blue as well.
        if (x > 52 && x < 325) {
            EXPECT_EQ(canvas.ReadPixel(x, 119), clWhite);
            EXPECT_EQ(canvas.ReadPixel(x, 121), clWhite);
        }
    }
}

// One step of the expected drawing: the whole-picture fill, a line between two ends, a text
// at a point, or an end marker round a point.
struct Step {
    enum Kind { kFill, kLine, kText, kMarker } kind;
    // A fill uses these as left, top, right and bottom, a line as its two ends. A text or marker
    // uses only the first pair, and the second stays zero and is not compared.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TColor color = 0;
    const char* text = "";
};

Step Fill() {
    // Right and bottom are one past the last pixel, which is why they equal the picture's size,
    // 377 by 241.
    return {Step::kFill, 0, 0, 377, 241, clWhite};
}
Step Line(int x1, int y1, int x2, int y2, TColor c) {
    return {Step::kLine, x1, y1, x2, y2, c};
}
Step Text(int x, int y, const char* text) {
    // The colour expected with a text is clWhite for both streams, not the colour of the stream's
    // line.
    return {Step::kText, x, y, 0, 0, clWhite, text};
}
Step Marker(int x, int y, TColor c) {
    return {Step::kMarker, x, y, 0, 0, c};
}

// The radius-2 outline written four ways: 16 writes on these 12 places.
const std::set<std::pair<int, int>> MarkerRing = {{0, 2},  {0, -2},  {1, 2}, {-1, 2},
                                                  {1, -2}, {-1, -2}, {2, 1}, {-2, 1},
                                                  {2, -1}, {-2, -1}, {2, 0}, {-2, 0}};
// The four places on the axes are written twice and the other eight once: 4 · 2 + 8 = 16. An
// outline routine that avoided the repeats would draw the same ring but need a new count here.
constexpr std::size_t MarkerWrites = 16;

// Walks the recorded calls with one index, each step consuming the calls that belong to it. A
// failed ASSERT leaves only this function, not the test that called it, and it is there to stop
// the index running past the recorded calls.
void ExpectSteps(const std::vector<CanvasCall>& calls, const std::vector<Step>& steps) {
    std::size_t i = 0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        SCOPED_TRACE("step " + std::to_string(s));
        ASSERT_LT(i, calls.size());
        switch (step.kind) {
            case Step::kFill: {
                const CanvasCall& c = calls[i++];
                EXPECT_EQ(c.kind, CanvasCall::kFill);
                // The extra parentheses keep the commas inside the braces from being taken as
                // separators of the macro's arguments.
                EXPECT_EQ((std::array{c.x, c.y, c.right, c.bottom}),
                          (std::array{step.x1, step.y1, step.x2, step.y2}));
                EXPECT_EQ(c.color, step.color);
                break;
            }
            case Step::kLine: {
                const std::size_t first = i;
                // A line's length in calls is not fixed, so it takes every pixel write up to the
                // next call of another kind. A line step must therefore be followed by a text or a
                // fill, or end the list; a marker straight after it would be swallowed.
                while (i < calls.size() && calls[i].kind == CanvasCall::kPixel)
                    ++i;
                // Two writes are the least that can show two different ends, and the check also
                // keeps the index i - 1 below from falling before the line's first call.
                ASSERT_GE(i - first, 2u);
                const CanvasCall& a = calls[first];
                const CanvasCall& b = calls[i - 1];
                // Held as a set, the ends match whichever one is drawn first, so a cold line given
                // from right to left may still be plotted from left to right. Only these two
                // writes are checked; the blends between them are left to the pixel tests.
                const std::set<std::pair<int, int>> ends = {{a.x, a.y}, {b.x, b.y}};
                EXPECT_EQ(ends,
                          (std::set<std::pair<int, int>>{{step.x1, step.y1}, {step.x2, step.y2}}));
                EXPECT_EQ(a.color, step.color);
                EXPECT_EQ(b.color, step.color);
                break;
            }
            case Step::kText: {
                const CanvasCall& c = calls[i++];
                EXPECT_EQ(c.kind, CanvasCall::kText);
                EXPECT_EQ(c.text, step.text);
                EXPECT_EQ((std::array{c.x, c.y}), (std::array{step.x1, step.y1}));
                EXPECT_EQ(c.color, step.color);
                break;
            }
            case Step::kMarker: {
                // A marker is taken by count, because the next stream's line may follow it at once
                // and is made of pixel writes too.
                ASSERT_LE(i + MarkerWrites, calls.size());
                std::set<std::pair<int, int>> ring;
                for (std::size_t k = 0; k < MarkerWrites; ++k, ++i) {
                    EXPECT_EQ(calls[i].kind, CanvasCall::kPixel);
                    EXPECT_EQ(calls[i].color, step.color);
                    // Offsets from the centre let one ring serve all the markers, and the set
                    // drops the repeated writes before the comparison.
                    ring.insert({calls[i].x - step.x1, calls[i].y - step.y1});
                }
                EXPECT_EQ(ring, MarkerRing);
                break;
            }
        }
    }
    // Without this, surplus drawing after the expected steps would pass unnoticed.
    EXPECT_EQ(i, calls.size()) << "calls after the last step";
}

// The order decides what ends up on top: each line comes before its own markers, and the cold
// stream after the hot one, so that blue covers red where they meet. Within a stream the inlet's
// text and marker come first, which in counter-flow means the right-hand end for the cold stream.
TEST(DrawDiagram, DrawingOrder) {
    struct Row {
        const char* name;
        bool parallelFlow;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"counter-flow",
         false,
         {Fill(), Line(50, 45, 327, 161, clRed), Text(50, 45, "35.0"), Marker(50, 45, clRed),
          Text(327, 161, "12.0"), Marker(327, 161, clRed), Line(327, 196, 50, 166, clBlue),
          Text(327, 196, "5.0"), Marker(327, 196, clBlue), Text(50, 166, "11.0"),
          Marker(50, 166, clBlue)}},
        {"parallel-flow",
         true,
         {Fill(), Line(50, 45, 327, 161, clRed), Text(50, 45, "35.0"), Marker(50, 45, clRed),
          Text(327, 161, "12.0"), Marker(327, 161, clRed), Line(50, 196, 327, 166, clBlue),
          Text(50, 196, "5.0"), Marker(50, 196, clBlue), Text(327, 166, "11.0"),
          Marker(327, 166, clBlue)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas;
        DrawDiagram(canvas, StartUp(row.parallelFlow));
        ExpectSteps(canvas.Calls(), row.steps);
    }
}

TEST(DrawDiagram, FailureLeavesTheFill) {
    RecordingCanvas canvas(clBlack);
    DiagramInput in = StartUp(false);
    // Only the number is spoiled, so the exception comes from mapping the temperatures, after the
    // fill and before any line.
    in.C1 = NaN;
    EXPECT_THROW(DrawDiagram(canvas, in), EMathError);
    ExpectSteps(canvas.Calls(), {Fill()});
    // This is the hot inlet's pixel, red in a finished picture, so white here shows that the old
    // contents were cleared and nothing was drawn over them.
    EXPECT_EQ(canvas.ReadPixel(50, 45), clWhite);
}

// The texts of a drawing: where each went, in order.
std::vector<std::pair<std::string, std::pair<int, int>>> Texts(const RecordingCanvas& canvas) {
    std::vector<std::pair<std::string, std::pair<int, int>>> texts;
    for (const CanvasCall& c : canvas.Calls()) {
        if (c.kind == CanvasCall::kText) texts.push_back({c.text, {c.x, c.y}});
    }
    return texts;
}

// On a screen of more device pixels per pixel the picture is drawn on as many more: the ends,
// the band and the texts' corners move with the scale (the texts' size is the canvas's).
TEST(DrawDiagram, AtADisplayScale) {
    // The sizes are 377 and 241 times the scale with halves rounded up: at 1.5, 565.5 gives 566
    // and 361.5 gives 362. The right-hand end follows from the rounded width, 566 - 75 = 491.
    struct Row {
        const char* name;
        double scale;
        int width, height;
        bool parallelFlow;
        std::vector<std::pair<std::string, std::pair<int, int>>> texts;
    };
    // Ends at x = 50 · scale and W - 50 · scale; rows as MapTemperatures' table gives them.
    const Row rows[] = {
        {"2, counter-flow",
         2.0,
         754,
         482,
         false,
         {{"35.0", {100, 90}}, {"12.0", {654, 321}}, {"5.0", {654, 392}}, {"11.0", {100, 331}}}},
        {"2, parallel-flow",
         2.0,
         754,
         482,
         true,
         {{"35.0", {100, 90}}, {"12.0", {654, 321}}, {"5.0", {100, 392}}, {"11.0", {654, 331}}}},
        {"1.5, counter-flow",
         1.5,
         566,
         362,
         false,
         {{"35.0", {75, 68}}, {"12.0", {491, 241}}, {"5.0", {491, 294}}, {"11.0", {75, 249}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas(clBlack, row.width, row.height);
        DrawDiagram(canvas, StartUp(row.parallelFlow), row.scale);
        // Taking the first call relies on the drawing having made at least one, and also checks
        // that the fill comes before everything else.
        const CanvasCall& fill = canvas.Calls().front();
        EXPECT_EQ(fill.kind, CanvasCall::kFill);
        EXPECT_EQ((std::array{fill.x, fill.y, fill.right, fill.bottom}),
                  (std::array{0, 0, row.width, row.height}));
        EXPECT_EQ(Texts(canvas), row.texts);
    }
}

// At 2 a line is two pixels thick and a marker a ring two pixels thick round the centre of the
// doubled end pixel, (101, 91) for the hot inlet's (100, 90).
TEST(DrawDiagram, AtTwiceThePixelsLinesAndMarkersAreTwiceAsThick) {
    constexpr TColor HalfRed = 0x8080FF;   // half of red over white: 255 - 127.5, rounded up
    constexpr TColor HalfBlue = 0xFF8080;  // likewise for blue
    // A band two pixels thick that starts at row 205.5 covers half of row 205, all of 206 and half
    // of 207, hence the half colours on either side of a full one.
    struct Row {
        const char* name;
        bool parallelFlow;
        std::vector<Pixel> pixels;
    };
    // The hot line (100, 90)-(654, 321) falls 231 over 554 columns: at column 377 its band
    // starts at row 90 + 115.5. The cold one, 61 over 554 between rows 331 and 392, starts there
    // at 361.5 either way round.
    const std::vector<Pixel> common = {
        {100, 90, clRed},    {100, 91, clRed},     {100, 92, clWhite},  {377, 204, clWhite},
        {377, 205, HalfRed}, {377, 206, clRed},    {377, 207, HalfRed}, {377, 208, clWhite},
        {377, 360, clWhite}, {377, 361, HalfBlue}, {377, 362, clBlue},  {377, 363, HalfBlue},
        {377, 364, clWhite}, {101, 86, clRed},     {101, 87, clRed},    {101, 88, clWhite},
        {105, 91, clRed},    {106, 91, clWhite},   {96, 91, clRed},     {95, 91, clWhite},
        {654, 321, clRed},   {655, 318, clRed},    {653, 321, clRed},
    };
    const Row rows[] = {
        {"counter-flow: cold from the right",
         false,
         {{654, 392, clBlue},
          {654, 393, clBlue},
          {100, 331, clBlue},
          {100, 332, clBlue},
          {100, 392, clWhite}}},
        {"parallel-flow: cold from the left",
         true,
         {{100, 392, clBlue},
          {100, 393, clBlue},
          {654, 331, clBlue},
          {654, 332, clBlue},
          {100, 331, clWhite}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas(clBlack, 754, 482);
        DrawDiagram(canvas, StartUp(row.parallelFlow), 2.0);
        // The shared pixels hold for both arrangements, as the cold line crosses column 377 at the
        // same height in either direction; the row then adds the ends that tell the two apart.
        std::vector<Pixel> pixels = common;
        pixels.insert(pixels.end(), row.pixels.begin(), row.pixels.end());
        // The ring's centre (101, 91) is a corner between pixels, not a pixel's middle. With an
        // outer radius of 5 it spans columns 96 to 105, so 95 and 106 are the first white ones
        // although they are not equally far from 101.
        for (const Pixel& p : pixels) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(canvas.ReadPixel(p.x, p.y), p.color);
        }
    }
}

TEST(DrawDiagram, AScaleThatIsNoUsableNumberDrawsTheOnePixelPicture) {
    RecordingCanvas plain;
    DrawDiagram(plain, StartUp(false));
    // The 1.0 shows that leaving the scale out means the same as passing 1. The 100.0 is finite
    // and positive yet draws the plain picture too, so testing for those two properties alone
    // would not be enough.
    for (const double scale : {1.0, 0.0, -2.0, NaN, Inf, 100.0}) {
        SCOPED_TRACE(scale);
        RecordingCanvas canvas;
        DrawDiagram(canvas, StartUp(false), scale);
        EXPECT_EQ(canvas.Writes(), plain.Writes());
        EXPECT_EQ(Texts(canvas), Texts(plain));
    }
}

// The arrangement's name only opens the sentence; the flag decides on which side the cold stream
// starts. The cross-flow row shows this, with its own name but the counter-flow sides.
TEST(DiagramDescription, SaysWhatThePictureShows) {
    struct Row {
        const char* name;
        bool parallelFlow;
        const char* arrangement;
        const char* description;
    };
    const Row rows[] = {
        {"counter-flow: the cold stream runs the other way", false, "Counter-flow",
         "Counter-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 on "
         "the right; the cold stream (blue) runs from Cold 1 5.0 on the right to Cold 2 11.0 on "
         "the left."},
        {"parallel-flow: both run left to right", true, "Parallel-flow",
         "Parallel-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 on "
         "the right; the cold stream (blue) runs from Cold 1 5.0 on the left to Cold 2 11.0 on "
         "the right."},
        {"cross-flow is drawn as counter-flow", false, "Cross-flow",
         "Cross-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 on "
         "the right; the cold stream (blue) runs from Cold 1 5.0 on the right to Cold 2 11.0 on "
         "the left."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DiagramDescription(StartUp(row.parallelFlow), row.arrangement), row.description);
    }
}

// Passed in as the ordinary label colour, whereas the colour below is the function's own choice
// for a negative value.
constexpr TColor GrayText = 0x6D6D6D;
constexpr TColor Negative = 0x8F8FBC;  // red 188, green 143, blue 143

// The start-up values follow from the temperatures used above: 35 - 11 = 24, 12 - 5 = 7, 35 - 12 =
// 23, 11 - 5 = 6 and 35 - 5 = 30. The sign is judged before rounding, so -0.04 is coloured as
// negative although its text reads -0.0.
TEST(DifferenceLabels, TextsAndColours) {
    struct Row {
        const char* name;
        std::array<double, 5> values;
        std::array<LabelLook, 5> looks;
    };
    const Row rows[] = {
        {"start-up pass",
         {24.0, 7.0, 23.0, 6.0, 30.0},
         {{{"dta = 24.0", GrayText},
           {"dtb = 7.0", GrayText},
           {"dth = 23.0", GrayText},
           {"dtc = 6.0", GrayText},
           {"itd = 30.0", GrayText}}}},
        {"a negative difference",
         {24.0, 7.0, -10.0, 6.0, 30.0},
         {{{"dta = 24.0", GrayText},
           {"dtb = 7.0", GrayText},
           {"dth = -10.0", Negative},
           {"dtc = 6.0", GrayText},
           {"itd = 30.0", GrayText}}}},
        {"zero is not negative, a tiny negative is",
         {0.0, -0.04, 0.0, 0.0, 0.0},
         {{{"dta = 0.0", GrayText},
           {"dtb = -0.0", Negative},
           {"dth = 0.0", GrayText},
           {"dtc = 0.0", GrayText},
           {"itd = 0.0", GrayText}}}},
        {"one decimal",
         {13.849, 0.06, 1234.56, 99.96, -7.26},
         {{{"dta = 13.8", GrayText},
           {"dtb = 0.1", GrayText},
           {"dth = 1234.6", GrayText},
           {"dtc = 100.0", GrayText},
           {"itd = -7.3", Negative}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DifferenceLabels(row.values, GrayText), row.looks);
    }
}

TEST(DifferenceLabels, NoInfinityReachesALabel) {
    // One infinite value makes the whole call throw, so the four good values yield no labels
    // either. The type is EConvertError, not the EMathError that mapping the temperatures raises.
    EXPECT_THROW(DifferenceLabels({24.0, Inf, 23.0, 6.0, 30.0}, GrayText), EConvertError);
}

}  // namespace
}  // namespace kestrine
