#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draw/diagram.h"
#include "draw/raster.h"

// A chart as plain data: axes, curves, shaded areas, marks and labels in the units of its axes,
// and the one layout that turns them into picture coordinates. Every back-end (SVG text, a
// canvas, a plotting library) draws from the same description and, where it has pixels, from
// the same layout, so the window, the tool and the module show the same chart.
namespace kestrine {

struct ChartPoint {
    double x = 0.0, y = 0.0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartAxis {
    std::string title;  // "Ft"
    std::string unit;   // shown after the title in brackets; empty for none
    double min = 0.0, max = 1.0;
    std::vector<double> ticks;
    int decimals = 0;  // of the tick texts
};

struct ChartLine {
    std::string name;
    std::vector<ChartPoint> points;
    TColor color = clBlack;
    double width = 1.5;  // in picture pixels
    bool dashed = false;
};

struct ChartArea {
    std::string name;
    std::vector<ChartPoint> points;  // a closed polygon
    TColor color = clBlack;
    double opacity = 0.3;
};

enum class MarkShape { Dot, Ring };

struct ChartMark {
    std::string name;
    ChartPoint at;
    TColor color = clBlack;
    MarkShape shape = MarkShape::Dot;
};

// Where a label's box goes from its anchor, before the layout moves it clear of others.
enum class LabelSide { Right, Left, Above, Below };

struct ChartLabel {
    std::string text;
    ChartPoint anchor;
    LabelSide side = LabelSide::Right;
    TColor color = clBlack;  // of its text (SVG) or its frame (canvas)
};

struct ChartPicture {
    std::string title;
    std::vector<std::string> notes;  // lines under the title
    ChartAxis x, y;
    std::vector<ChartArea> areas;  // drawn first
    std::vector<ChartLine> lines;
    std::vector<ChartMark> marks;
    std::vector<ChartLabel> labels;
    std::string description;  // what the chart shows, for a screen reader
};

// A rectangle in picture pixels, y downward.
struct ChartBox {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    bool Overlaps(const ChartBox& other) const;
    bool operator==(const ChartBox&) const = default;
};

// Picture pixels of a chart of a given size. The text sizes are those of a 12-pixel sans-serif
// font times the scale, with an average advance that errs on the wide side, so that the boxes
// hold the text in any back-end's font.
struct ChartLayout {
    int width = 0, height = 0;
    double scale = 1.0;
    double fontSize = 12.0;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;  // the axes' ends
    ChartBox plot;                                          // the area inside the axes
    std::vector<ChartBox> labelBoxes;  // one per label, none overlapping another or the title
    std::vector<ChartBox> titleBoxes;  // the title, then each note
    double PixelX(double x) const;
    double PixelY(double y) const;
};

// Nice tick values from min to max: steps of 1, 2 or 5 times a power of ten, about `count` of
// them, and the decimals that show the step.
ChartAxis TickedAxis(std::string title, std::string unit, double min, double max, int count = 6);

// The width of text in the layout's font, counted in characters of its average advance.
double ChartTextWidth(std::string_view text, double fontSize);

// Lays the chart out on width x height picture pixels; scale multiplies every margin, line and
// font size, for a screen of that many device pixels per pixel. A label is moved up or down
// from its place until it is clear of every label before it.
ChartLayout LayOutChart(const ChartPicture& chart, int width, int height, double scale = 1.0);

// The chart as an SVG document (UTF-8), with the layout's geometry; the texts are escaped.
std::string ChartSvg(const ChartPicture& chart, const ChartLayout& layout);

// Paints the chart on the canvas with the layout's geometry: white ground, areas blended at
// their opacity, lines, marks, then the labels as text in boxes framed in their colour.
void PaintChart(DiagramCanvas& canvas, const ChartPicture& chart, const ChartLayout& layout);

// "#rrggbb".
std::string ChartColorText(TColor color);

// The label boxes of the layout back in the units of the axes: their left edges and their
// middles, for a back-end that places text by the axes' units (a plotting library).
std::vector<ChartPoint> LabelPlaces(const ChartLayout& layout);

}  // namespace kestrine
