#include "draw/diagram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "numerics/checked_math.h"
#include "text/format_text.h"

namespace kestrine {

namespace {

constexpr double Headroom = 5.0;  // units of temperature above the top and below the bottom
constexpr int BandMargin = 20;    // pixels above and below the band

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

TemperatureRows MapTemperatures(double H1, double H2, double C1, double C2, int height) {
    for (double T : {H1, H2, C1, C2})
        checked::Finite(T);
    const double top = checked::Finite(std::max({H1, H2, C1, C2}) + Headroom);
    const double bottom = checked::Finite(std::min({H1, H2, C1, C2}) - Headroom);
    const double scale =
        checked::Div(static_cast<double>(height) - 2 * BandMargin, checked::Finite(top - bottom));
    const double base = static_cast<double>(height) - BandMargin;
    return {Row(base, H1, bottom, scale), Row(base, H2, bottom, scale),
            Row(base, C1, bottom, scale), Row(base, C2, bottom, scale)};
}

namespace {

void EndMark(DiagramCanvas& canvas, int x, int y, const std::string& text, TColor color) {
    canvas.WriteText(x, y, text, DiagramBackground);
    PixelEllipse(canvas, x, y, DiagramMarkerRadius, DiagramMarkerRadius, color);
}

}  // namespace

void DrawDiagram(DiagramCanvas& canvas, const DiagramInput& in) {
    const int W = canvas.Width();
    const int H = canvas.Height();
    canvas.FillRect(0, 0, W, H, DiagramBackground);

    const int xL = DiagramEndMargin;
    const int xR = W - DiagramEndMargin;
    const TemperatureRows y = MapTemperatures(in.H1, in.H2, in.C1, in.C2, H);

    SmoothLine(canvas, xL, y.yH1, xR, y.yH2, HotProfileColor);
    EndMark(canvas, xL, y.yH1, in.textH1, HotProfileColor);
    EndMark(canvas, xR, y.yH2, in.textH2, HotProfileColor);

    // Against the hot stream unless the streams run in parallel.
    const int xC1 = in.parallelFlow ? xL : xR;
    const int xC2 = in.parallelFlow ? xR : xL;
    SmoothLine(canvas, xC1, y.yC1, xC2, y.yC2, ColdProfileColor);
    EndMark(canvas, xC1, y.yC1, in.textC1, ColdProfileColor);
    EndMark(canvas, xC2, y.yC2, in.textC2, ColdProfileColor);
}

std::array<LabelLook, 5> DifferenceLabels(const std::array<double, 5>& values, TColor grayText) {
    std::array<LabelLook, 5> looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string format = std::string(DifferenceNames[i]) + " = %0.1f";
        looks[i].text = FormatText(format, {static_cast<long double>(values[i])});
        looks[i].color = values[i] >= 0 ? grayText : NegativeLabelColor;
    }
    return looks;
}

}  // namespace kestrine
