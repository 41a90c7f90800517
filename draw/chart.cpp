/*
 * Turns a ChartPicture into SVG text or canvas pixels in two stages. LayOutChart first fixes the
 * plot rectangle, the title lines and one box for each label; ChartSvg and PaintChart then draw
 * from that ChartLayout, mapping data through PixelX and PixelY, so both outputs share one
 * geometry. The layout must come from the picture being drawn, because boxes are matched to labels
 * and notes by index. SVG leaves the cutting at the plot's edge to a clip path, while the painter
 * clips its lines and polygons itself.
 */
#include "draw/chart.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/format_text.h"
#include "text/markup_text.h"

namespace kestrine {
namespace {

// The lengths here are pixels at scale 1; wherever they are used they are multiplied by the
// layout's scale.
constexpr double kFontSize = 12.0;
constexpr double kPad = 2.0;  // between a label's text and its box
constexpr double kGap = 6.0;  // between an anchor and its label's box
constexpr double kMarkRadius = 4.0;
constexpr double kTickLength = 4.0;
constexpr TColor kGridColor = RgbColor(228, 228, 228);
constexpr TColor kFrameColor = RgbColor(64, 64, 64);

// Font size, padding above and below, and two pixels to spare: 12 + 4 + 2 = 18 at scale 1. Titles,
// notes and label boxes share this height.
double LineHeight(double scale) {
    return (kFontSize + 2 * kPad + 2) * scale;
}

std::string AxisTitle(const ChartAxis& axis) {
    return axis.unit.empty() ? axis.title : axis.title + " [" + axis.unit + "]";
}

std::string TickText(double value, int decimals) {
    std::string text;
    // No "-0.0" for a tick that lands a rounding error below zero.
    const double step = std::pow(10.0, -decimals);
    if (std::fabs(value) < step / 2) value = 0.0;
    AppendFixed(text, value, decimals);
    return text;
}

// Gives the label's preferred box, which LayOutChart may then shift up or down. At scale 1 a Right
// label anchored at pixel 100 has its box start at 106 and its text at 108.
ChartBox LabelBox(const ChartLayout& layout, const ChartLabel& label) {
    const double s = layout.scale;
    const double w = ChartTextWidth(label.text, layout.fontSize) + 2 * kPad * s;
    const double h = LineHeight(s);
    const double ax = layout.PixelX(label.anchor.x);
    const double ay = layout.PixelY(label.anchor.y);
    ChartBox box;
    switch (label.side) {
        case LabelSide::Right:
            box = {ax + kGap * s, ay - h / 2, ax + kGap * s + w, ay + h / 2};
            break;
        case LabelSide::Left:
            box = {ax - kGap * s - w, ay - h / 2, ax - kGap * s, ay + h / 2};
            break;
        case LabelSide::Above:
            box = {ax - w / 2, ay - kGap * s - h, ax + w / 2, ay - kGap * s};
            break;
        case LabelSide::Below:
            box = {ax - w / 2, ay + kGap * s, ax + w / 2, ay + kGap * s + h};
            break;
    }
    // Inside the picture across; a box wider than the picture keeps its left edge.
    const double shiftLeft = std::max(0.0, box.right - layout.width);
    box.left -= shiftLeft;
    box.right -= shiftLeft;
    // Comes after the shift from the right edge, so the left edge wins when both overflow. Taking
    // the negative left from right keeps the width: -5 to 40 becomes 0 to 45.
    if (box.left < 0) {
        box.right -= box.left;
        box.left = 0;
    }
    return box;
}

ChartBox Shifted(ChartBox box, double dy) {
    box.top += dy;
    box.bottom += dy;
    return box;
}

}  // namespace

std::string ChartColorText(TColor color) {
    static constexpr char kHex[] = "0123456789abcdef";
    const TColorBytes b = ColorToBytes(color);
    std::string text = "#";
    // Reads the channels by name, so TColor's own byte order plays no part. Each byte gives its
    // high half first: 208 is 13 * 16 + 0 and becomes "d0".
    for (const std::uint8_t byte : {b.Red, b.Green, b.Blue}) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

namespace {

std::string ColorText(TColor color) {
    return ChartColorText(color);
}

// An infinity or NaN would make the SVG attribute unreadable, so 0 is written in its place.
void AppendNumber(std::string& out, double x) {
    AppendFixed(out, std::isfinite(x) ? x : 0.0, 2);
}

// Liang-Barsky: the part of the segment inside the box, or false when none is.
bool ClipSegment(const ChartBox& box, double& x1, double& y1, double& x2, double& y2) {
    // The segment is walked with t from 0 at its first end to 1 at its second; t0 and t1 bound the
    // part that is still inside.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    // One entry for each edge: left, right, top, bottom. A negative p means that the segment
    // enters across that edge, a positive one that it leaves; q is the distance from the first end
    // to the edge, negative outside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment lies wholly outside it or is not limited by it.
        // Skipping also avoids a division by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        // For a box from 0 to 100 and x from -50 to 150, the left edge gives -50 / -200 = 0.25 and
        // the right edge 150 / 200 = 0.75, which leaves x from 0 to 100.
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        // Leaving before entering means that the segment passes the box by.
        if (t0 > t1) return false;
    }
    // The start is saved because x1 and y1 are overwritten before the second end is computed from
    // it.
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

// Moves each channel from under towards over by the share alpha: 200 under 100 at 0.25 gives 175.
// Alpha has to lie in 0 to 1 for the result to fit a byte; PaintChart clamps it beforehand.
TColor Blend(TColor under, TColor over, double alpha) {
    const TColorBytes a = ColorToBytes(under);
    const TColorBytes b = ColorToBytes(over);
    const auto mix = [alpha](std::uint8_t u, std::uint8_t o) {
        return static_cast<std::uint8_t>(std::lround(u + (o - u) * alpha));
    };
    // The braces fill the fields by position, blue first, so this order must follow that of
    // TColorBytes.
    return BytesToColor({mix(a.Blue, b.Blue), mix(a.Green, b.Green), mix(a.Red, b.Red)});
}

// Clamping first keeps the cast within int, however far outside the picture a point was mapped.
int Round(double v) {
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

void Segment(Canvas& canvas, double x1, double y1, double x2, double y2, int width, TColor color) {
    if (width <= 1) {
        SmoothLine(canvas, Round(x1), Round(y1), Round(x2), Round(y2), color);
    } else {
        // WideLine's band lies below (right of) the line through its corners: centre it.
        const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
        const double half = width / 2.0;
        const double ox = steep ? half : 0.0, oy = steep ? 0.0 : half;
        WideLine(canvas, Round(x1 - ox), Round(y1 - oy), Round(x2 - ox), Round(y2 - oy), width,
                 color);
    }
}

// Fills by scan lines: for each pixel row it collects where the polygon's edges cross the row's
// centre, sorts these positions and blends the pixels between each pair. Fewer than three points
// enclose nothing.
void FillPolygon(Canvas& canvas, const std::vector<std::pair<double, double>>& pts,
                 const ChartBox& clip, TColor color, double alpha) {
    if (pts.size() < 3) return;
    // Rows are limited by the canvas as well as the clip box, so a plot larger than the canvas
    // causes no writes outside it.
    const int top = std::max(0, Round(std::ceil(clip.top)));
    const int bottom = std::min(canvas.Height(), Round(std::floor(clip.bottom)));
    for (int y = top; y < bottom; ++y) {
        const double sy = y + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto [x1, y1] = pts[i];
            const auto [x2, y2] = pts[(i + 1) % pts.size()];
            // One comparison includes equality and the other does not, so a corner exactly on the
            // row's centre is not counted twice when an outline passes through it. A level edge
            // never qualifies, which keeps y2 - y1 from being zero in the division.
            if ((y1 <= sy && y2 > sy) || (y2 <= sy && y1 > sy)) {
                xs.push_back(x1 + (sy - y1) / (y2 - y1) * (x2 - x1));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // The left end is included and the right end is not, so spans that touch do not blend
            // the shared pixel twice and leave a darker seam.
            const int from = std::max({0, Round(std::ceil(clip.left)), Round(xs[i])});
            const int to =
                std::min({canvas.Width(), Round(std::floor(clip.right)), Round(xs[i + 1])});
            for (int x = from; x < to; ++x)
                canvas.WritePixel(x, y, Blend(canvas.ReadPixel(x, y), color, alpha));
        }
    }
}

// Right and bottom are exclusive, hence the - 1: a box from 10 to 20 has its sides in columns 10
// and 19.
void FrameBox(Canvas& canvas, const ChartBox& box, TColor color) {
    const int l = Round(box.left), t = Round(box.top);
    const int r = Round(box.right) - 1, b = Round(box.bottom) - 1;
    PixelLine(canvas, l, t, r, t, color);
    PixelLine(canvas, r, t, r, b, color);
    PixelLine(canvas, r, b, l, b, color);
    PixelLine(canvas, l, b, l, t, color);
}

}  // namespace

// The strict comparisons let boxes share an edge without overlapping, so labels may be stacked
// directly against each other.
bool ChartBox::Overlaps(const ChartBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// A linear map without clamping: a value off the axis lands outside the plot, and the drawing code
// cuts it there. With the plot from 64 to 380 and an axis from 0 to 1, 0.5 maps to 222.
double ChartLayout::PixelX(double x) const {
    // In halves, so that axes from -DBL_MAX to DBL_MAX do not overflow.
    return plot.left + (x / 2 - xMin / 2) / (xMax / 2 - xMin / 2) * (plot.right - plot.left);
}

// Measured up from the plot's bottom, because pixel rows count downwards: yMin falls on
// plot.bottom and yMax on plot.top.
double ChartLayout::PixelY(double y) const {
    return plot.bottom - (y / 2 - yMin / 2) / (yMax / 2 - yMin / 2) * (plot.bottom - plot.top);
}

// Picks a step of 1, 2 or 5 times a power of ten and widens both ends to whole steps, so count is
// a target and not a promise. For 13.6 to 106.4 and a count of 6, raw is 18.56 and the step 20;
// the axis runs from 0 to 120 with seven ticks.
ChartAxis TickedAxis(std::string title, std::string unit, double min, double max, int count) {
    ChartAxis axis;
    axis.title = std::move(title);
    axis.unit = std::move(unit);
    // An unusable range becomes one that is two wide around min, or around 0 when min is not
    // finite. The negated comparison covers equal ends as well as reversed ones.
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) {
        const double mid = std::isfinite(min) ? min : 0.0;
        min = mid - 1;
        max = mid + 1;
    }
    const double raw = (max - min) / std::max(count - 1, 1);
    // The difference of two huge ends can overflow to infinity, and a min near 1e300 swallows the
    // 1 added above and leaves raw at 0. Neither has a usable logarithm.
    if (!std::isfinite(raw) || !(raw > 0)) {
        // A range beyond doubles (or lost in their rounding): its ends alone.
        axis.min = min;
        axis.max = max;
        axis.ticks = {min, max};
        return axis;
    }
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // raw is 1 to 10 times power; the loop takes the first of 1, 2 and 5 that is large enough, and
    // this value remains for anything above 5, such as a raw of 7.
    double step = 10 * power;
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    }
    // The 1e-9 absorbs division error: 0.3 / 0.1 comes out just under 3, and a plain floor would
    // start the axis one step too low, at 0.2.
    axis.min = std::floor(min / step + 1e-9) * step;
    axis.max = std::ceil(max / step - 1e-9) * step;
    // Each tick is a whole number times the step, so rounding errors do not add up along the axis;
    // the margin keeps the last tick from being lost.
    for (double k = std::round(axis.min / step); k * step <= axis.max + step * 1e-9; k += 1)
        axis.ticks.push_back(k * step);
    // As many decimals as the step needs: 0.05 has a logarithm of about -1.3, whose floor of -2
    // gives two, while a step of 20 needs none.
    axis.decimals = static_cast<int>(std::clamp(-std::floor(std::log10(step) + 1e-9), 0.0, 17.0));
    return axis;
}

// An estimate that consults no font: characters times 0.62 of the font size, so ten characters at
// size 12 take 74.4 pixels. UTF-8 continuation bytes are skipped, so a degree sign counts once.
double ChartTextWidth(std::string_view text, double fontSize) {
    std::size_t chars = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    }
    return static_cast<double>(chars) * fontSize * 0.62;
}

// Stacks title, notes and the y axis's title from the top, keeps two lines at the foot for tick
// texts and the x axis's title, and gives the plot the rest. Labels come last, since their anchors
// need the finished plot and axis ranges.
ChartLayout LayOutChart(const ChartPicture& chart, int width, int height, double scale) {
    ChartLayout layout;
    if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
    layout.width = width;
    layout.height = height;
    layout.scale = scale;
    layout.fontSize = kFontSize * scale;
    layout.xMin = chart.x.min;
    // Equal or reversed ends would make PixelX divide by zero or run backwards, so the axis is
    // then taken as one unit long.
    layout.xMax = chart.x.max > chart.x.min ? chart.x.max : chart.x.min + 1;
    layout.yMin = chart.y.min;
    layout.yMax = chart.y.max > chart.y.min ? chart.y.max : chart.y.min + 1;
    const double line = LineHeight(scale);

    double top = 4 * scale;
    // Index 0 is the title and index i the note i - 1; both drawing functions rely on this order.
    for (std::size_t i = 0; i <= chart.notes.size(); ++i) {
        const std::string& text = i == 0 ? chart.title : chart.notes[i - 1];
        const double w = ChartTextWidth(text, layout.fontSize);
        layout.titleBoxes.push_back({(width - w) / 2, top, (width + w) / 2, top + line});
        top += line;
    }
    // The y axis's title sits above the axis, level with the notes' foot.
    top += line;
    // At scale 1, with 400 x 300 pixels and no notes, the title ends at 22 and the y axis's title
    // at 40; the plot spans 64 to 380 across and 44 to 260 down.
    layout.plot = {64 * scale, top + 4 * scale, width - 20 * scale, height - 2 * line - 4 * scale};
    // In a very small picture the margins exceed the size; one pixel is kept so that the plot does
    // not turn inside out.
    if (layout.plot.right <= layout.plot.left) layout.plot.right = layout.plot.left + 1;
    if (layout.plot.bottom <= layout.plot.top) layout.plot.bottom = layout.plot.top + 1;

    // A label must not hide a mark either.
    std::vector<ChartBox> placed = layout.titleBoxes;
    const double r = (kMarkRadius + 1) * scale;
    for (const ChartMark& mark : chart.marks) {
        const double x = layout.PixelX(mark.at.x), y = layout.PixelY(mark.at.y);
        placed.push_back({x - r, y - r, x + r, y + r});
    }
    const double step = 2 * scale;
    // Labels are placed one by one and never moved again, so an earlier label in the list keeps
    // its preferred place and a later one gives way.
    for (const ChartLabel& label : chart.labels) {
        const ChartBox home = LabelBox(layout, label);
        ChartBox chosen = home;
        // Tries the preferred place and then alternates below and above it: 0, +2, -2, +4, -4
        // pixels at scale 1, up to 400 either way.
        for (int k = 0; k <= 400; ++k) {
            const double dy = (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2) * step;
            const ChartBox box = Shifted(home, dy);
            // Skips the try instead of ending the search, since there may still be room in the
            // other direction.
            if (box.top < 0 || box.bottom > height) continue;
            const bool clear = std::none_of(placed.begin(), placed.end(),
                                            [&box](const ChartBox& b) { return b.Overlaps(box); });
            if (clear) {
                chosen = box;
                break;
            }
        }
        // One box is stored for each label even when no free place was found; it then stays at its
        // preferred place, overlapping or not, and the indices still match.
        layout.labelBoxes.push_back(chosen);
        placed.push_back(chosen);
    }
    return layout;
}

// Reverses PixelX and PixelY for the left edge and the middle height of each label box, giving the
// places in the axes' own units.
std::vector<ChartPoint> LabelPlaces(const ChartLayout& layout) {
    std::vector<ChartPoint> places;
    const double w = layout.plot.right - layout.plot.left;
    const double h = layout.plot.bottom - layout.plot.top;
    for (const ChartBox& box : layout.labelBoxes) {
        places.push_back(
            {layout.xMin + (box.left - layout.plot.left) / w * (layout.xMax - layout.xMin),
             layout.yMin + (layout.plot.bottom - (box.top + box.bottom) / 2) / h *
                               (layout.yMax - layout.yMin)});
    }
    return places;
}

// Appends elements in drawing order, since in SVG a later element covers an earlier one: grid,
// frame, areas and lines, marks, labels, titles. The small lambdas all write to the same string.
std::string ChartSvg(const ChartPicture& chart, const ChartLayout& layout) {
    const double s = layout.scale;
    std::string out;
    const auto num = [&out](double x) { AppendNumber(out, x); };
    const auto attr = [&out, &num](const char* name, double x) {
        out += ' ';
        out += name;
        out += "=\"";
        num(x);
        out += '"';
    };
    const auto text = [&](double x, double y, std::string_view anchor, std::string_view body,
                          TColor color) {
        out += "<text";
        attr("x", x);
        attr("y", y);
        out += " text-anchor=\"";
        out += anchor;
        // The body is escaped because titles and labels may contain characters such as & or <,
        // which would break the markup.
        out += "\" fill=\"" + ColorText(color) + "\">" + MarkupEscaped(body) + "</text>\n";
    };
    const auto points = [&](const std::vector<ChartPoint>& pts) {
        out += " points=\"";
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (i) out += ' ';
            num(layout.PixelX(pts[i].x));
            out += ',';
            num(layout.PixelY(pts[i].y));
        }
        out += '"';
    };
    const ChartBox& p = layout.plot;

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(layout.width) +
           "\" height=\"" + std::to_string(layout.height) + "\" viewBox=\"0 0 " +
           std::to_string(layout.width) + ' ' + std::to_string(layout.height) +
           "\" font-family=\"sans-serif\"";
    attr("font-size", layout.fontSize);
    out += ">\n<title>" + MarkupEscaped(chart.title) + "</title>\n";
    out += "<desc>" + MarkupEscaped(chart.description) + "</desc>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out += "<defs><clipPath id=\"plot\"><rect";
    attr("x", p.left);
    attr("y", p.top);
    attr("width", p.right - p.left);
    attr("height", p.bottom - p.top);
    out += "/></clipPath></defs>\n";

    // Grid, ticks and their texts.
    const double baseline = layout.fontSize * 0.35;
    for (const double t : chart.x.ticks) {
        const double x = layout.PixelX(t);
        out += "<line";
        attr("x1", x);
        attr("y1", p.top);
        attr("x2", x);
        attr("y2", p.bottom + kTickLength * s);
        out += " stroke=\"" + ColorText(kGridColor) + "\"/>\n";
        text(x, p.bottom + kTickLength * s + layout.fontSize, "middle",
             TickText(t, chart.x.decimals), clBlack);
    }
    for (const double t : chart.y.ticks) {
        const double y = layout.PixelY(t);
        out += "<line";
        attr("x1", p.left - kTickLength * s);
        attr("y1", y);
        attr("x2", p.right);
        attr("y2", y);
        out += " stroke=\"" + ColorText(kGridColor) + "\"/>\n";
        text(p.left - (kTickLength + 2) * s, y + baseline, "end", TickText(t, chart.y.decimals),
             clBlack);
    }
    out += "<rect";
    attr("x", p.left);
    attr("y", p.top);
    attr("width", p.right - p.left);
    attr("height", p.bottom - p.top);
    out += " fill=\"none\" stroke=\"" + ColorText(kFrameColor) + "\"/>\n";
    text((p.left + p.right) / 2, layout.height - 6 * s, "middle", AxisTitle(chart.x), clBlack);
    text(4 * s, p.top - 6 * s, "start", AxisTitle(chart.y), clBlack);

    // Areas and lines alone sit inside the clipped group; marks and labels follow outside it, so
    // that a mark on the plot's edge is not cut in half.
    out += "<g clip-path=\"url(#plot)\">\n";
    for (const ChartArea& area : chart.areas) {
        out += "<polygon";
        points(area.points);
        out += " fill=\"" + ColorText(area.color) + "\"";
        attr("fill-opacity", area.opacity);
        out += " stroke=\"none\"><title>" + MarkupEscaped(area.name) + "</title></polygon>\n";
    }
    for (const ChartLine& line : chart.lines) {
        out += "<polyline";
        points(line.points);
        out += " fill=\"none\" stroke=\"" + ColorText(line.color) + "\"";
        attr("stroke-width", line.width * s);
        // Six on and four off, the same pattern that PaintChart draws by hand.
        if (line.dashed) {
            out += " stroke-dasharray=\"";
            num(6 * s);
            out += ' ';
            num(4 * s);
            out += '"';
        }
        out += "><title>" + MarkupEscaped(line.name) + "</title></polyline>\n";
    }
    out += "</g>\n";
    for (const ChartMark& mark : chart.marks) {
        out += "<circle";
        attr("cx", layout.PixelX(mark.at.x));
        attr("cy", layout.PixelY(mark.at.y));
        if (mark.shape == MarkShape::Dot) {
            attr("r", kMarkRadius * s);
            out += " fill=\"" + ColorText(mark.color) + "\"";
        } else {
            // A stroke 2 wide around radius 3.5 covers 2.5 to 4.5, the same band as PaintChart's
            // ring.
            attr("r", 3.5 * s);
            out += " fill=\"none\" stroke=\"" + ColorText(mark.color) + "\"";
            attr("stroke-width", 2 * s);
        }
        out += "><title>" + MarkupEscaped(mark.name) + "</title></circle>\n";
    }
    // Stops at the shorter of the two lists, so a layout with too few boxes leaves labels out
    // instead of reading past the end.
    for (std::size_t i = 0; i < chart.labels.size() && i < layout.labelBoxes.size(); ++i) {
        const ChartBox& b = layout.labelBoxes[i];
        out += "<rect";
        attr("x", b.left);
        attr("y", b.top);
        attr("width", b.right - b.left);
        attr("height", b.bottom - b.top);
        out += " fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"" +
               ColorText(chart.labels[i].color) + "\"/>\n";
        text(b.left + kPad * s, (b.top + b.bottom) / 2 + baseline, "start", chart.labels[i].text,
             chart.labels[i].color);
    }
    for (std::size_t i = 0; i < layout.titleBoxes.size(); ++i) {
        const ChartBox& b = layout.titleBoxes[i];
        const std::string& body = i == 0 ? chart.title : chart.notes[i - 1];
        text(layout.width / 2.0, (b.top + b.bottom) / 2 + baseline, "middle", body, clBlack);
    }
    out += "</svg>\n";
    return out;
}

// Draws the same layout onto pixels, shapes first and texts after them. Where SVG anchors text by
// its middle or end, positions here are worked out from ChartTextWidth's estimate.
void PaintChart(DiagramCanvas& canvas, const ChartPicture& chart, const ChartLayout& layout) {
    const double s = layout.scale;
    const ChartBox& p = layout.plot;
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height(), clWhite);

    for (const double t : chart.x.ticks) {
        const int x = Round(layout.PixelX(t));
        PixelLine(canvas, x, Round(p.top), x, Round(p.bottom + kTickLength * s), kGridColor);
    }
    for (const double t : chart.y.ticks) {
        const int y = Round(layout.PixelY(t));
        PixelLine(canvas, Round(p.left - kTickLength * s), y, Round(p.right), y, kGridColor);
    }
    for (const ChartArea& area : chart.areas) {
        std::vector<std::pair<double, double>> pts;
        for (const ChartPoint& pt : area.points)
            pts.emplace_back(layout.PixelX(pt.x), layout.PixelY(pt.y));
        FillPolygon(canvas, pts, p, area.color, std::clamp(area.opacity, 0.0, 1.0));
    }
    // The added 1 offsets the - 1 in FrameBox, so the frame's right and bottom sides fall on the
    // plot's own edges, where the axis ends are mapped.
    FrameBox(canvas, {p.left, p.top, p.right + 1, p.bottom + 1}, kFrameColor);
    for (const ChartLine& line : chart.lines) {
        // A thin line at a small scale would round to width 0, so one pixel is the least.
        const int width = std::max(1, Round(line.width * s));
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
            double x1 = layout.PixelX(line.points[i].x), y1 = layout.PixelY(line.points[i].y);
            double x2 = layout.PixelX(line.points[i + 1].x);
            double y2 = layout.PixelY(line.points[i + 1].y);
            // Cuts each piece to the plot before drawing and skips it when no part is inside,
            // since the canvas has no clip region set here.
            if (!ClipSegment(p, x1, y1, x2, y2)) continue;
            if (!line.dashed) {
                Segment(canvas, x1, y1, x2, y2, width, line.color);
                continue;
            }
            // The pattern starts afresh with each piece: at scale 1 a length of 25 gives dashes at
            // 0 to 6, 10 to 16 and 20 to 25. At length 0 the loop does not run, so the divisions
            // by length are never reached.
            const double length = std::hypot(x2 - x1, y2 - y1);
            const double on = 6 * s, period = 10 * s;
            for (double d = 0; d < length; d += period) {
                const double e = std::min(length, d + on);
                Segment(canvas, x1 + (x2 - x1) * d / length, y1 + (y2 - y1) * d / length,
                        x1 + (x2 - x1) * e / length, y1 + (y2 - y1) * e / length, width,
                        line.color);
            }
        }
    }
    for (const ChartMark& mark : chart.marks) {
        const double cx = layout.PixelX(mark.at.x), cy = layout.PixelY(mark.at.y);
        if (mark.shape == MarkShape::Dot) {
            // A dot is a ring whose inner radius is 0.
            PixelRing(canvas, cx, cy, 0.0, kMarkRadius * s, mark.color);
        } else {
            PixelRing(canvas, cx, cy, 2.5 * s, 4.5 * s, mark.color);
        }
    }

    const double line = LineHeight(s);
    for (const double t : chart.x.ticks) {
        const std::string body = TickText(t, chart.x.decimals);
        const double w = ChartTextWidth(body, layout.fontSize);
        canvas.WriteText(Round(layout.PixelX(t) - w / 2), Round(p.bottom + kTickLength * s + s),
                         body, clWhite);
    }
    // Right-aligned against the tick marks by subtracting the estimated width, and centred on the
    // tick by half a line's height.
    for (const double t : chart.y.ticks) {
        const std::string body = TickText(t, chart.y.decimals);
        const double w = ChartTextWidth(body, layout.fontSize);
        canvas.WriteText(Round(p.left - (kTickLength + 2) * s - w),
                         Round(layout.PixelY(t) - line / 2), body, clWhite);
    }
    const std::string xTitle = AxisTitle(chart.x);
    canvas.WriteText(Round((p.left + p.right - ChartTextWidth(xTitle, layout.fontSize)) / 2),
                     Round(layout.height - line), xTitle, clWhite);
    canvas.WriteText(Round(4 * s), Round(p.top - line - 2 * s), AxisTitle(chart.y), clWhite);
    for (std::size_t i = 0; i < chart.labels.size() && i < layout.labelBoxes.size(); ++i) {
        const ChartBox& b = layout.labelBoxes[i];
        // Blanks the box first, so that curves beneath do not run through the text. Here the white
        // is solid, while ChartSvg uses an opacity of 0.85.
        canvas.FillRect(Round(b.left), Round(b.top), Round(b.right), Round(b.bottom), clWhite);
        FrameBox(canvas, b, chart.labels[i].color);
        canvas.WriteText(Round(b.left + kPad * s), Round(b.top + kPad * s), chart.labels[i].text,
                         clWhite);
    }
    for (std::size_t i = 0; i < layout.titleBoxes.size(); ++i) {
        const ChartBox& b = layout.titleBoxes[i];
        const std::string& body = i == 0 ? chart.title : chart.notes[i - 1];
        canvas.WriteText(Round(b.left), Round(b.top + kPad * s), body, clWhite);
    }
}

}  // namespace kestrine
