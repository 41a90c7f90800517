/*
 * Pins down, pixel by pixel, what the raster routines write: thin, blended and wide lines,
 * ellipses, rings and the rectangles of a frame. A recording canvas keeps the writes in sequence
 * where order and repeats matter, and a small pixel buffer is turned into rows of characters where
 * the final picture is enough. Blends read what is already on the canvas, so expected colours
 * depend on the background and on anything drawn before. Tables of named rows feed a loop that
 * gives each row a fresh canvas, and the row's name is shown when a check fails.
 */
#include "draw/raster.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/draw/recording_canvas.h"

namespace kestrine {
namespace {

// Blends of a red line into white, worked out by hand from (L·(255 − w) + B·w) >> 8 (near) and
// (B·(255 − w) + L·w) >> 8 (far): the red byte always becomes 254, green and blue the rest.
constexpr TColor Near0 = 0x0000FE, Far0 = 0xFEFEFE;
// At weight 51 the near green is (0·204 + 255·51) >> 8 = 50 = $32 and the far green (255·204 +
// 0·51) >> 8 = 203 = $CB. Red is (255·255) >> 8 = 254 in both, since dividing by 256 after weights
// that add up to 255 loses one.
constexpr TColor Near51 = 0x3232FE, Far51 = 0xCBCBFE;
constexpr TColor Near102 = 0x6565FE, Far102 = 0x9898FE;
// The weights are 128 and 127, not two equal halves, so near and far differ by one: 32640 >> 8 =
// 127 and 32385 >> 8 = 126.
constexpr TColor Near128 = 0x7F7FFE, Far128 = 0x7E7EFE;
constexpr TColor Near153 = 0x9898FE, Far153 = 0x6565FE;
// The same pair as for 51 with near and far exchanged, because 204 = 255 − 51; 153 and 102 pair up
// likewise.
constexpr TColor Near204 = 0xCBCBFE, Far204 = 0x3232FE;

TEST(ColorBytes, SplitAndJoin) {
    struct Row {
        const char* name;
        TColor color;
        TColorBytes bytes;
    };
    // The bytes are listed blue, green, red, from the third byte of the colour down to the lowest.
    const Row rows[] = {
        {"pure red is the low byte", 0x0000FF, {0, 0, 255}},
        {"pure blue is the third byte", 0xFF0000, {255, 0, 0}},
        {"each byte keeps its place", 0x123456, {0x12, 0x34, 0x56}},
        {"white", 0xFFFFFF, {255, 255, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ColorToBytes(row.color), row.bytes);
        EXPECT_EQ(BytesToColor(row.bytes), row.color);
    }
}

TEST(ColorBytes, TopByteIsDropped) {
    // Only the split is checked, as the dropped $AB cannot come back when the bytes are joined.
    EXPECT_EQ(ColorToBytes(0xAB123456), (TColorBytes{0x12, 0x34, 0x56}));
}

// One line and the exact writes expected of it, repeats included.
struct LineRow {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<Write> writes;  // in the order written
};

// Takes the routine as a pointer so that the same kind of table serves PixelLine and SmoothLine.
// The canvas starts out white, which the Near and Far constants rely on.
void ExpectLine(const LineRow& row, void (*draw)(Canvas&, int, int, int, int, TColor)) {
    SCOPED_TRACE(row.name);
    RecordingCanvas canvas;
    draw(canvas, row.x1, row.y1, row.x2, row.y2, clRed);
    EXPECT_EQ(canvas.Writes(), row.writes);
}

// Pairs each point with plain red and keeps the order, for lines that involve no blending.
std::vector<Write> Red(std::vector<std::pair<int, int>> points) {
    std::vector<Write> writes;
    for (auto [x, y] : points)
        writes.push_back({x, y, clRed});
    return writes;
}

TEST(PixelLine, WritesEachOctant) {
    // The first eight rows are one 5 by 2 line turned into each octant. Its ideal heights 0.4,
    // 0.8, 1.2 and 1.6 round to 0, 1, 1 and 2, and none lies half-way, so the eight results are
    // exact mirror images.
    const LineRow rows[] = {
        {"right, shallow", 0, 0, 5, 2, Red({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}})},
        {"down, steep", 0, 0, 2, 5, Red({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}})},
        {"down, steep, leftward", 0, 0, -2, 5,
         Red({{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}, {-2, 5}})},
        {"left, shallow, downward", 0, 0, -5, 2,
         Red({{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}, {-4, 2}, {-5, 2}})},
        {"left, shallow, upward", 0, 0, -5, -2,
         Red({{0, 0}, {-1, 0}, {-2, -1}, {-3, -1}, {-4, -2}, {-5, -2}})},
        {"up, steep, leftward", 0, 0, -2, -5,
         Red({{0, 0}, {0, -1}, {-1, -2}, {-1, -3}, {-2, -4}, {-2, -5}})},
        {"up, steep", 0, 0, 2, -5, Red({{0, 0}, {0, -1}, {1, -2}, {1, -3}, {2, -4}, {2, -5}})},
        {"right, shallow, upward", 0, 0, 5, -2,
         Red({{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}, {5, -2}})},
        {"exact diagonal", 0, 0, 3, 3, Red({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
        {"ends coincide: one pixel", 4, 7, 4, 7, Red({{4, 7}})},
        {"horizontal, leftward", 3, 1, 0, 1, Red({{3, 1}, {2, 1}, {1, 1}, {0, 1}})},
        {"vertical, upward", 1, 2, 1, -1, Red({{1, 2}, {1, 1}, {1, 0}, {1, -1}})},
    };
    for (const LineRow& row : rows)
        ExpectLine(row, PixelLine);
}

TEST(PixelLine, ZeroDecisionStepsTheMinorAxis) {
    // A 4 by 2 line passes exactly half-way between pixels at x = 1 and x = 3. The tie goes to the
    // step, in the direction of travel: forward, 0.5 becomes row 1; backward, the same place
    // becomes row 0. Exchanging the ends therefore changes the pixels.
    const LineRow rows[] = {
        {"forward: the first step already moves down", 0, 0, 4, 2,
         Red({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})},
        {"backward: the ties fall on other pixels", 4, 2, 0, 0,
         Red({{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}})},
    };
    for (const LineRow& row : rows)
        ExpectLine(row, PixelLine);
}

TEST(SmoothLine, BlendsAlongTheLine) {
    // Writes come as the upper end, then near and far for each step, then the lower end, with both
    // ends in the plain colour. In the first row the fraction grows by 2/4 of 65536 = 32768 a
    // step: weight 128, then it wraps to 0 and the row moves on, then 128 again. Weight 0 still
    // writes the far pixel and turns white into $FEFEFE. In the steep row 65536/5 = 13107 a step
    // gives weights 51, 102, 153 and 204, and the far pixel lies to the right instead of below.
    const LineRow rows[] = {
        {"shallow: weights 128, 0, 128",
         0,
         0,
         4,
         2,
         {{0, 0, clRed},
          {1, 0, Near128},
          {1, 1, Far128},
          {2, 1, Near0},
          {2, 2, Far0},
          {3, 1, Near128},
          {3, 2, Far128},
          {4, 2, clRed}}},
        {"shallow, mirrored",
         4,
         0,
         0,
         2,
         {{4, 0, clRed},
          {3, 0, Near128},
          {3, 1, Far128},
          {2, 1, Near0},
          {2, 2, Far0},
          {1, 1, Near128},
          {1, 2, Far128},
          {0, 2, clRed}}},
        {"steep: weights rise by a fifth",
         0,
         0,
         1,
         5,
         {{0, 0, clRed},
          {0, 1, Near51},
          {1, 1, Far51},
          {0, 2, Near102},
          {1, 2, Far102},
          {0, 3, Near153},
          {1, 3, Far153},
          {0, 4, Near204},
          {1, 4, Far204},
          {1, 5, clRed}}},
        {"exact diagonal: the wrapped step moves down every pixel",
         0,
         0,
         3,
         3,
         {{0, 0, clRed}, {1, 1, Near0}, {1, 2, Far0}, {2, 2, Near0}, {2, 3, Far0}, {3, 3, clRed}}},
        {"lower end given first: drawn from the upper one",
         3,
         3,
         0,
         0,
         {{0, 0, clRed}, {1, 1, Near0}, {1, 2, Far0}, {2, 2, Near0}, {2, 3, Far0}, {3, 3, clRed}}},
        {"one step across: only the ends", 0, 0, 1, 1, {{0, 0, clRed}, {1, 1, clRed}}},
    };
    for (const LineRow& row : rows)
        ExpectLine(row, SmoothLine);
}

TEST(SmoothLine, AxisLinesAreNotBlended) {
    // Unlike sloped lines, these start at the end given first even if it is the lower one, and
    // stay in plain red without the loss of one that blending brings.
    const LineRow rows[] = {
        {"horizontal, rightward", 1, 1, 4, 1, Red({{1, 1}, {2, 1}, {3, 1}, {4, 1}})},
        {"horizontal, leftward", 4, 1, 1, 1, Red({{4, 1}, {3, 1}, {2, 1}, {1, 1}})},
        {"vertical, downward", 2, 0, 2, 3, Red({{2, 0}, {2, 1}, {2, 2}, {2, 3}})},
        {"vertical, upward", 2, 3, 2, 0, Red({{2, 3}, {2, 2}, {2, 1}, {2, 0}})},
        {"a single point", 2, 2, 2, 2, Red({{2, 2}})},
    };
    for (const LineRow& row : rows)
        ExpectLine(row, SmoothLine);
}

TEST(SmoothLine, BlendsWithWhatIsAlreadyThere) {
    // Red over blue at weight 128, by hand: near (0·127 + 255·128) >> 8 = 127 blue,
    // (255·127) >> 8 = 126 red; far the other way round.
    RecordingCanvas canvas(clBlue);
    // Over blue the green byte stays 0, where over white it would be $7F: the blend uses the
    // colour it reads, not an assumed background.
    SmoothLine(canvas, 0, 0, 4, 2, clRed);
    EXPECT_EQ(canvas.ReadPixel(1, 0), 0x7F007Eu);
    EXPECT_EQ(canvas.ReadPixel(1, 1), 0x7E007Fu);
}

TEST(SmoothLine, CrossingLinesMix) {
    // The far pixel of the first line, (1, 1) = $7E7EFE, is the near pixel of the second
    // (blue, w = 128): blue (255·127 + 126·128) >> 8 = 189, green (126·128) >> 8 = 63,
    // red (254·128) >> 8 = 127.
    RecordingCanvas canvas;
    // The order of the two calls matters. With blue drawn first the shared pixel would come out as
    // $7E3FBE.
    SmoothLine(canvas, 0, 0, 4, 2, clRed);
    SmoothLine(canvas, 0, 1, 4, 3, clBlue);
    EXPECT_EQ(canvas.ReadPixel(1, 1), 0xBD3F7Fu);
}

// The outline is held as a set, so neither order nor repeated writes count here;
// PlotsFourWaysInOrder checks those.
struct EllipseRow {
    const char* name;
    int rx, ry;
    std::set<std::pair<int, int>> pixels;  // relative to the centre
};

TEST(PixelEllipse, WritesTheOutline) {
    const EllipseRow rows[] = {
        {"radius 2",
         2,
         2,
         {{0, 2},
          {0, -2},
          {1, 2},
          {-1, 2},
          {1, -2},
          {-1, -2},
          {2, 1},
          {-2, 1},
          {2, -1},
          {-2, -1},
          {2, 0},
          {-2, 0}}},
        {"radius 1", 1, 1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
        {"radius 0: the centre", 0, 0, {{0, 0}}},
        {"3 across, 2 down: the first region reaches the axis",
         3,
         2,
         {{0, 2},
          {0, -2},
          {1, 2},
          {-1, 2},
          {1, -2},
          {-1, -2},
          {2, 1},
          {-2, 1},
          {2, -1},
          {-2, -1},
          {3, 0},
          {-3, 0}}},
        {"2 across, 1 down",
         2,
         1,
         {{0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {2, 0}, {-2, 0}}},
        {"1 across, 3 down: the second region walks down the side",
         1,
         3,
         {{0, 3},
          {0, -3},
          {1, 2},
          {-1, 2},
          {1, -2},
          {-1, -2},
          {1, 1},
          {-1, 1},
          {1, -1},
          {-1, -1},
          {1, 0},
          {-1, 0}}},
        // The second region starts at (5, 3) from 25·5.5·5.5 + 36·2·2 − 900 = 0.25, which
        // rounds to 0: not above 0, so x steps to 6 at once.
        {"6 across, 5 down: the second region's start rounds 0.25 to 0",
         6,
         5,
         {{0, 5},  {0, -5},  {1, 5}, {-1, 5}, {1, -5}, {-1, -5}, {2, 5}, {-2, 5},
          {2, -5}, {-2, -5}, {3, 4}, {-3, 4}, {3, -4}, {-3, -4}, {4, 4}, {-4, 4},
          {4, -4}, {-4, -4}, {5, 3}, {-5, 3}, {5, -3}, {-5, -3}, {6, 2}, {-6, 2},
          {6, -2}, {-6, -2}, {6, 1}, {-6, 1}, {6, -1}, {-6, -1}, {6, 0}, {-6, 0}}},
        // Nothing across: the second region starts from 1·0.5·0.5 = 0.25, rounded to 0, and
        // so steps out to x = 1 on the axis.
        {"0 across, 1 down", 0, 1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
        {"1 across, 0 down: no second region", 1, 0, {{0, 0}}},
    };
    // Different values for the two coordinates, so that exchanging them would show.
    constexpr int cx = 10, cy = 20;
    for (const EllipseRow& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas;
        PixelEllipse(canvas, cx, cy, row.rx, row.ry, clBlue);
        std::set<std::pair<int, int>> written;
        for (const Write& w : canvas.Writes()) {
            EXPECT_EQ(w.color, clBlue);
            // Taken back to the centre, to match the offsets in the table.
            written.insert({w.x - cx, w.y - cy});
        }
        EXPECT_EQ(written, row.pixels);
    }
}

TEST(PixelEllipse, PlotsFourWaysInOrder) {
    RecordingCanvas canvas;
    PixelEllipse(canvas, 5, 5, 1, 1, clBlue);
    // Each point is plotted as (+x, +y), (−x, +y), (+x, −y), (−x, −y). On an axis two of these are
    // the same pixel, which is then written twice: (0, 1) gives (5, 6) twice and (5, 4) twice.
    const std::vector<Write> expected = {
        {5, 6, clBlue}, {5, 6, clBlue}, {5, 4, clBlue}, {5, 4, clBlue},
        {6, 5, clBlue}, {4, 5, clBlue}, {6, 5, clBlue}, {4, 5, clBlue},
    };
    EXPECT_EQ(canvas.Writes(), expected);
}

TEST(PixelEllipse, SizeLimit) {
    struct Row {
        const char* name;
        int rx, ry;
        bool drawn;
    };
    // The product rx²·ry² is 2136750625 for 215, just within the signed limit of 2147483647, and
    // 2176782336 for 216, just beyond it. With 1 << 20 across, the square of that radius alone is
    // 2 to the 40th.
    const Row rows[] = {
        {"215 fits in 32 bits", 215, 215, true},
        {"216 does not and draws nothing", 216, 216, false},
        {"a huge radius across does not fit", 1 << 20, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas;
        PixelEllipse(canvas, 0, 0, row.rx, row.ry, clBlue);
        EXPECT_EQ(!canvas.Writes().empty(), row.drawn);
    }
}

// Pictures: '#' a pixel in the drawing colour, '.' the untouched background.
std::vector<std::string> Picture(const PixelBuffer& buffer) {
    std::vector<std::string> rows;
    for (int y = 0; y < buffer.Height(); ++y) {
        std::string row;
        for (int x = 0; x < buffer.Width(); ++x) {
            const TColor c = buffer.ReadPixel(x, y);
            // Blends come out as '?', even one that misses pure red by a single step, such as
            // $0000FE.
            row += c == clWhite ? '.' : c == clRed ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PixelBuffer, OffSurfaceWritesChangeNothing) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*draw)(Canvas&);
        std::vector<std::string> picture;
    };
    // In a buffer three wide, a position worked out as y·3 + x without a check on x would put (3,
    // 0) on (0, 1). In the blended row the line from (-1, -1) to (3, 1) has both ends outside;
    // inside lie the far pixel at column 0 and both pixels at columns 1 and 2, which leaves five
    // blends.
    const Row rows[] = {
        {"line across the whole surface",
         [](Canvas& c) { PixelLine(c, -2, 1, 5, 1, clRed); },
         {"...", "###", "..."}},
        {"past the right edge does not wrap onto the next row",
         [](Canvas& c) { PixelLine(c, 1, 0, 6, 0, clRed); },
         {".##", "...", "..."}},
        {"before the left edge does not wrap onto the row above",
         [](Canvas& c) { PixelLine(c, -4, 1, 0, 1, clRed); },
         {"...", "#..", "..."}},
        {"below the bottom",
         [](Canvas& c) { PixelLine(c, 1, 1, 1, 9, clRed); },
         {"...", ".#.", ".#."}},
        {"ellipse round the corner",
         [](Canvas& c) { PixelEllipse(c, 0, 0, 2, 2, clRed); },
         {"..#", "..#", "##."}},
        {"blended line leaving the surface: only the blends inside",
         [](Canvas& c) { SmoothLine(c, -1, -1, 3, 1, clRed); },
         {"???", ".??", "..."}},
        {"entirely outside",
         [](Canvas& c) { SmoothLine(c, 3, 3, 9, 8, clRed); },
         {"...", "...", "..."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixelBuffer buffer(3, 3);
        row.draw(buffer);
        EXPECT_EQ(Picture(buffer), row.picture);
    }
}

TEST(PixelBuffer, OffSurfaceReadsGiveTheMarker) {
    const PixelBuffer buffer(3, 2, clBlue);
    // Columns run from 0 to 2 and rows from 0 to 1, so these are the nearest places outside, with
    // one past both limits.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(buffer.ReadPixel(x, y), ColorOffSurface);
    }
    // The last pixel inside still reads as itself, so the limits are not one too tight either.
    EXPECT_EQ(buffer.ReadPixel(2, 1), clBlue);
}

// '#' where the frame paints.
std::vector<std::string> FramePicture(int width, int height) {
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(width, '.'));
    for (const PixelRect& r : BevelFrame(width, height)) {
        for (int y = r.top; y < r.top + r.height; ++y) {
            for (int x = r.left; x < r.left + r.width; ++x) {
                // Keeps the indexing within the rows, but also hides any part of a segment that
                // lies outside; the exact rectangles are compared in SegmentsOfTheDiagramFrame.
                if (x >= 0 && y >= 0 && x < width && y < height) rows[y][x] = '#';
            }
        }
    }
    return rows;
}

TEST(BevelFrame, RingFromOneOneToTheLastPixel) {
    struct Row {
        const char* name;
        int width, height;
        std::vector<std::string> picture;
    };
    // At 4 x 2 the top and bottom segments share row 1: columns 1 to 2 and columns 2 to 3 together
    // give '.###', while both side segments have height 0.
    const Row rows[] = {
        {"5 x 4", 5, 4, {".....", ".####", ".#..#", ".####"}},
        {"3 x 3: a 2 x 2 block", 3, 3, {"...", ".##", ".##"}},
        {"2 x 2: every segment has no length", 2, 2, {"..", ".."}},
        {"4 x 2: one row", 4, 2, {"....", ".###"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FramePicture(row.width, row.height), row.picture);
    }
}

TEST(BevelFrame, SegmentsOfTheDiagramFrame) {
    // 378 x 242: column 1 from row 241 up to row 2, row 1 from column 1 to 376, column 377
    // from row 1 to 240, row 241 from column 377 back to 2.
    const std::vector<PixelRect> expected = {
        {1, 2, 1, 240}, {1, 1, 376, 1}, {377, 1, 1, 240}, {2, 241, 376, 1}};
    // Each corner belongs to exactly one segment, so no pixel is painted twice: (1, 1) to the top,
    // (377, 1) to the right, (377, 241) to the bottom and (1, 241) to the left.
    EXPECT_EQ(BevelFrame(378, 242), expected);
}

// '#' the drawing colour, '+' half of it over white, '.' white, '?' anything else.
std::vector<std::string> CoverPicture(const Canvas& canvas, int width, int height) {
    constexpr TColor HalfRed = 0x8080FF;  // 255 - 127.5, rounded up, in green and blue
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const TColor c = canvas.ReadPixel(x, y);
            // Compared exactly, so only full and half cover are recognised and a rounding the
            // other way shows as '?'.
            row += c == clRed ? '#' : c == HalfRed ? '+' : c == clWhite ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(WideLine, CoversTheBandBelowTheLine) {
    struct Row {
        const char* name;
        int x1, y1, x2, y2;
        std::vector<std::string> picture;
    };
    // Two pixels wide: the band runs from the line through the pixel corners to two pixels
    // below it (right of it, when steep); a pixel it half covers gets half the colour.
    const Row rows[] = {
        {"horizontal: two whole rows", 1, 1, 4, 1, {"......", ".####.", ".####.", "......"}},
        {"vertical: two whole columns to the right",
         1,
         0,
         1,
         2,
         {".##...", ".##...", ".##...", "......"}},
        {"diagonal: whole pixels only",
         0,
         0,
         3,
         3,
         {"#.....", "##....", ".##...", "..##..", "...#.."}},
        // Column 1 from row 0.5 to 2.5, column 3 from 1.5 to 3.5.
        {"half a row per column: the band's edges half covered",
         0,
         0,
         4,
         2,
         {"#+....", "###+..", ".+###.", "...+#.", "......"}},
        {"the same from the other end",
         4,
         2,
         0,
         0,
         {"#+....", "###+..", ".+###.", "...+#.", "......"}},
        {"steep: half a column per row",
         0,
         0,
         2,
         4,
         {"##....", "+#+...", ".##...", ".+#+..", "..##.."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lines end at column 4 at the furthest, so the sixth column stays white and would
        // show one that runs on. The height comes from the picture.
        PixelBuffer buffer(6, static_cast<int>(row.picture.size()));
        // For the line from (0, 0) to (4, 2), column 1 is covered from 0.5 to 2.5: row 0 half, row
        // 1 wholly, row 2 half, which reads '+', '#', '+' down that column.
        WideLine(buffer, row.x1, row.y1, row.x2, row.y2, 2, clRed);
        EXPECT_EQ(CoverPicture(buffer, 6, buffer.Height()), row.picture);
    }
}

TEST(WideLine, BlendsWithWhatIsThereAndIsSmoothLineAtWidthOne) {
    PixelBuffer black(6, 5, clBlack);
    WideLine(black, 0, 0, 4, 2, 2, clRed);
    // Half of 255 is 127.5 and rounds up to 128.
    EXPECT_EQ(black.ReadPixel(1, 0), RgbColor(128, 0, 0)) << "half of red over black";
    EXPECT_EQ(black.ReadPixel(1, 1), clRed);

    // A width of 1 or less, zero and negative included, must give the very same writes in the same
    // order as SmoothLine.
    for (const int width : {1, 0, -3}) {
        SCOPED_TRACE(width);
        RecordingCanvas wide;
        RecordingCanvas smooth;
        WideLine(wide, 0, 0, 40, 13, width, clRed);
        SmoothLine(smooth, 0, 0, 40, 13, clRed);
        EXPECT_EQ(wide.Writes(), smooth.Writes());
    }
}

TEST(WideLine, VisitsOnlyThePixelsOnTheSurface) {
    constexpr int Min = std::numeric_limits<int>::min();
    constexpr int Max = std::numeric_limits<int>::max();
    // A recording canvas with a surface of 5 by 3, so that the reach of the lines can be cut down
    // to it.
    RecordingCanvas canvas(clWhite, 5, 3);
    // The ends are 4294967295 columns apart, more than an int holds, so the length has to be
    // worked out in a wider type, and only the five columns of the surface may be walked.
    WideLine(canvas, Min, 1, Max, 1, 2, clRed);
    // Here the width is extreme as well: column 2 plus the largest int would overflow.
    WideLine(canvas, 2, Min, 2, Max, Max, clRed);
    // Rows 1 and 2 across, then columns 2 to the right edge down the whole height.
    EXPECT_EQ(canvas.Writes().size(), 5U * 2U + 3U * 3U);
    // The count above is of writes, 10 + 9 = 19. Six pixels lie under both lines and are written
    // twice, which leaves the 13 seen here.
    EXPECT_EQ(CoverPicture(canvas, 5, 3), (std::vector<std::string>{"..###", "#####", "#####"}));
}

TEST(PixelRing, KeepsItsThicknessAtAnyScale) {
    struct Row {
        const char* name;
        double cx, cy, inner, outer;
        std::vector<std::string> picture;
    };
    // Pixel centres lie at half-way places: from (5, 5) they are 0.5, 1.5, ... away along each
    // axis, and a pixel is written where their squares add up to between inner² and outer².
    const Row rows[] = {
        {"a marker at twice the pixels: from 3 to 5 round a pixel corner",
         5,
         5,
         3,
         5,
         {"...####...", ".########.", ".##....##.", "##......##", "##......##", "##......##",
          "##......##", ".##....##.", ".########.", "...####..."}},
        {"from 1.5 to 2.5 round a pixel's centre: the radius-2 marker",
         4.5,
         4.5,
         1.5,
         2.5,
         {"..........", "..........", "...###....", "..#...#...", "..#...#...", "..#...#...",
          "...###....", "..........", "..........", ".........."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PixelBuffer buffer(10, 10);
        // In the first row, pixel (3, 0) is 1.5 and 4.5 from the centre, and 2.25 + 20.25 = 22.5
        // lies between 9 and 25, so it is written; (2, 0) gives 26.5 and is not. Inside, (2, 3)
        // gives 8.5 and stays free, while (2, 2) gives 12.5 and is written.
        PixelRing(buffer, row.cx, row.cy, row.inner, row.outer, clRed);
        EXPECT_EQ(CoverPicture(buffer, 10, 10), row.picture);
    }
}

TEST(PixelRing, OnlyOnTheSurfaceAndNothingForNoRing) {
    PixelBuffer corner(3, 3);
    // With the centre on the surface's corner only a quarter can show: (1, 0) and (0, 1) give 2.5,
    // between 1 and 4, while (0, 0) gives 0.5 and (1, 1) gives 4.5.
    PixelRing(corner, 0, 0, 1, 2, clRed);
    EXPECT_EQ(CoverPicture(corner, 3, 3), (std::vector<std::string>{".#.", "#..", "..."}));

    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double cx, cy, inner, outer;
    };
    // Each row must end without a single write. Comparisons with NaN are false, so a test has to
    // be worded to turn it away and not let it through. An endless outer radius would otherwise
    // take in every pixel, and converting a bound near 1e300 to int is undefined, so bounds must
    // be limited before they are converted.
    const Row rows[] = {
        {"inner beyond outer", 5, 5, 4, 3}, {"a negative outer", 5, 5, -4, -3},
        {"no centre", NaN, 5, 1, 2},        {"an endless ring", 5, 5, 0, Inf},
        {"far away", 1e300, -1e300, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas;
        PixelRing(canvas, row.cx, row.cy, row.inner, row.outer, clRed);
        EXPECT_TRUE(canvas.Writes().empty());
    }
}

}  // namespace
}  // namespace kestrine
