/*
 * Draws the temperature diagram and words its description and difference labels. DrawDiagram
 * clears the canvas, has MapTemperatures turn the four temperatures into pixel rows, then lays
 * each stream's line, end texts and end markers through Strokes, which holds the display scale.
 * DiagramDescription chooses the cold stream's sides by the same parallelFlow flag, so the two
 * must change together. DifferenceLabels stands apart and shares no state with the drawing.
 */
#include "draw/diagram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "numerics/checked_math.h"
#include "text/format_text.h"

namespace kestrine {

namespace {

// Keeps the band 10 units tall when all four temperatures are equal, so the scale's divisor is not
// zero at ordinary magnitudes.
constexpr double Headroom = 5.0;  // units of temperature above the top and below the bottom

// Rows count downward, so a warmer T is subtracted further from base, the row of the band's
// bottom.
std::int32_t Row(double base, double T, double bottom, double scale) {
    const double row = std::nearbyint(checked::Finite(base - (T - bottom) * scale));
    // Rows lie within the band by construction; the guard keeps the conversion defined.
    if (!(row >= std::numeric_limits<std::int32_t>::min() &&
          row <= std::numeric_limits<std::int32_t>::max())) {
        throw EMathError("Floating point overflow");
    }
    return static_cast<std::int32_t>(row);
}

}  // namespace

TemperatureRows MapTemperatures(double H1, double H2, double C1, double C2, int height,
                                int margin) {
    // Checked one by one first, because std::max and std::min can pass over a NaN, depending on
    // its place in the list.
    for (double T : {H1, H2, C1, C2})
        checked::Finite(T);
    const double top = checked::Finite(std::max({H1, H2, C1, C2}) + Headroom);
    const double bottom = checked::Finite(std::min({H1, H2, C1, C2}) - Headroom);
    // Pixels per unit. Temperatures 95, 60, 5 and 40 on height 240 with margin 20 give a band from
    // 0 to 100, scale 200 / 100 = 2 and base 220, so 95 lands on row 30 and 5 on row 210.
    const double scale =
        checked::Div(static_cast<double>(height) - 2.0 * margin, checked::Finite(top - bottom));
    const double base = static_cast<double>(height) - margin;
    return {Row(base, H1, bottom, scale), Row(base, H2, bottom, scale),
            Row(base, C1, bottom, scale), Row(base, C2, bottom, scale)};
}

namespace {

// The one-pixel drawing's lengths and strokes at a display scale; at 1 exactly its own.
class Strokes {
  public:
    explicit Strokes(double scale)
        : scale_(std::isfinite(scale) && scale > 0.0 && scale <= 64.0 ? scale : 1.0) {}

    // Halves round away from zero: 50 pixels at scale 1.25 are 62.5 and become 63.
    int Length(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

    void Line(DiagramCanvas& canvas, int x1, int y1, int x2, int y2, TColor color) const {
        if (scale_ == 1.0) {
            SmoothLine(canvas, x1, y1, x2, y2, color);
        } else {
            // Below scale 0.5 the length rounds to 0, so the width is held at 1.
            WideLine(canvas, x1, y1, x2, y2, std::max(1, Length(1)), color);
        }
    }

    // A marker's text, then the marker over the text's top-left corner.
    void EndMark(DiagramCanvas& canvas, int x, int y, const std::string& text, TColor color) const {
        // The text's box is opaque and starts at the marker's centre; written second, it would
        // cover part of the marker.
        canvas.WriteText(x, y, text, DiagramBackground);
        if (scale_ == 1.0) {
            PixelEllipse(canvas, x, y, DiagramMarkerRadius, DiagramMarkerRadius, color);
        } else {
            // The one-pixel outline, scaled about the centre of the scaled end pixel.
            const double centre = scale_ / 2.0;
            // At scale 2 the ring has radii 3 and 5 and its centre lies 1 pixel right of and below
            // (x, y).
            PixelRing(canvas, x + centre, y + centre, (DiagramMarkerRadius - 0.5) * scale_,
                      (DiagramMarkerRadius + 0.5) * scale_, color);
        }
    }

  private:
    double scale_;
};

}  // namespace

void DrawDiagram(DiagramCanvas& canvas, const DiagramInput& in, double scale) {
    const Strokes strokes(scale);
    const int W = canvas.Width();
    const int H = canvas.Height();
    canvas.FillRect(0, 0, W, H, DiagramBackground);

    const int xL = strokes.Length(DiagramEndMargin);
    const int xR = W - strokes.Length(DiagramEndMargin);
    // When this raises, the fill has already happened and the canvas stays blank.
    const TemperatureRows y =
        MapTemperatures(in.H1, in.H2, in.C1, in.C2, H, strokes.Length(DiagramBandMargin));

    strokes.Line(canvas, xL, y.yH1, xR, y.yH2, HotProfileColor);
    strokes.EndMark(canvas, xL, y.yH1, in.textH1, HotProfileColor);
    strokes.EndMark(canvas, xR, y.yH2, in.textH2, HotProfileColor);

    // Against the hot stream unless the streams run in parallel.
    const int xC1 = in.parallelFlow ? xL : xR;
    // On a canvas 400 wide at scale 1, counter-flow puts Cold 1 at column 350 and Cold 2 at 50.
    const int xC2 = in.parallelFlow ? xR : xL;
    strokes.Line(canvas, xC1, y.yC1, xC2, y.yC2, ColdProfileColor);
    strokes.EndMark(canvas, xC1, y.yC1, in.textC1, ColdProfileColor);
    strokes.EndMark(canvas, xC2, y.yC2, in.textC2, ColdProfileColor);
}

std::string DiagramDescription(const DiagramInput& in, std::string_view arrangement) {
    // As drawn: the cold stream runs against the hot one unless they run in parallel.
    const std::string_view cold1Side = in.parallelFlow ? " on the left" : " on the right";
    const std::string_view cold2Side = in.parallelFlow ? " on the right" : " on the left";
    std::string text(arrangement);
    for (const std::string_view part :
         {std::string_view(": the hot stream (red) runs from Hot 1 "), std::string_view(in.textH1),
          std::string_view(" on the left to Hot 2 "), std::string_view(in.textH2),
          std::string_view(" on the right; the cold stream (blue) runs from Cold 1 "),
          std::string_view(in.textC1), cold1Side, std::string_view(" to Cold 2 "),
          std::string_view(in.textC2), cold2Side, std::string_view(".")}) {
        text += part;
    }
    return text;
}

std::array<LabelLook, 5> DifferenceLabels(const std::array<double, 5>& values, TColor grayText,
                                          TColor negative) {
    std::array<LabelLook, 5> looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string format = std::string(DifferenceNames[i]) + " = %0.1f";
        looks[i].text = FormatText(format, {static_cast<long double>(values[i])});
        // Goes by the unrounded value: -0.04 takes the negative colour though it rounds to zero at
        // one decimal.
        looks[i].color = values[i] >= 0 ? grayText : negative;
    }
    return looks;
}

}  // namespace kestrine
