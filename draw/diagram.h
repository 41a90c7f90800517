#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "draw/raster.h"
#include "numerics/lmtd.h"

// The result display: the five difference labels and the temperature profile diagram, the hot
// stream in red and the cold one in blue between their end temperatures.
namespace kestrine {

// A canvas that can also fill rectangles and write text, as the diagram needs.
class DiagramCanvas : public Canvas {
  public:
    // Fills columns left .. right - 1 and rows top .. bottom - 1.
    virtual void FillRect(int left, int top, int right, int bottom, TColor color) = 0;
    // Writes text with its top-left corner at (x, y), in the surface's own font and text
    // colour, on an opaque box of the given colour.
    virtual void WriteText(int x, int y, std::string_view text, TColor box) = 0;
};

inline constexpr int DiagramBandMargin = 20;  // pixels above and below the band

// Pixel rows of the four temperatures on a picture `height` pixels high: the band runs from
// 5 units above the highest to 5 below the lowest, mapped onto rows margin .. height - margin,
// warmer higher, rounded to nearest with ties to even. Raises EMathError when a temperature is not
// finite or the band's height is no usable double: wider than the range, or lost entirely
// when temperatures of 1e17 and more swallow the headroom in rounding.
struct TemperatureRows {
    std::int32_t yH1, yH2, yC1, yC2;
    bool operator==(const TemperatureRows&) const = default;
};
TemperatureRows MapTemperatures(double H1, double H2, double C1, double C2, int height,
                                int margin = DiagramBandMargin);

// What the diagram reads at drawing time: the temperatures as numbers and as their boxes
// show them, and whether the streams run in parallel (counter-flow and cross-flow draw alike).
struct DiagramInput {
    double H1 = 0.0, H2 = 0.0, C1 = 0.0, C2 = 0.0;
    std::string textH1, textH2, textC1, textC2;
    bool parallelFlow = false;
};

inline constexpr int DiagramEndMargin = 50;  // pixels from each side to a profile's end
inline constexpr int DiagramMarkerRadius = 2;
inline constexpr TColor DiagramBackground = clWhite;
inline constexpr TColor HotProfileColor = clRed;
inline constexpr TColor ColdProfileColor = clBlue;

// Redraws the whole picture on the canvas, W x H being the canvas's size: white fill, hot
// profile with its two end texts and markers, then the cold one likewise; each marker goes on
// after its text. A failure part-way leaves what was drawn.
//
// scale is the screen's device pixels per pixel of the picture (the canvas then has that many
// more): margins, markers and lines grow with it, and the texts are the canvas's to scale, so
// that a HiDPI screen gets a sharp picture of the same look. At 1 (and for a scale that is no
// number above 0 and up to 64) the picture is the one-pixel drawing, pixel for pixel.
void DrawDiagram(DiagramCanvas& canvas, const DiagramInput& in, double scale = 1.0);

// What the picture shows, for a screen reader: the arrangement's name, then each profile with
// its end temperatures as their boxes show them and the side each end is drawn on.
std::string DiagramDescription(const DiagramInput& in, std::string_view arrangement);

// The hue of a label whose value is below zero (188, 143, 143). Too light to read on the
// window colour by itself, the window shows it in the tone ReadableInItsHue gives.
inline constexpr TColor NegativeLabelColor = RgbColor(188, 143, 143);

struct LabelLook {
    std::string text;
    TColor color;
    bool operator==(const LabelLook&) const = default;
};

// "dta = 24.0" and so on, one decimal, "." whatever the locale; grayText (the window system's
// grey-text colour) for a value >= 0, negative otherwise. Raises EConvertError for a value that
// is not finite.
std::array<LabelLook, 5> DifferenceLabels(const std::array<double, 5>& values, TColor grayText,
                                          TColor negative = NegativeLabelColor);

}  // namespace kestrine
