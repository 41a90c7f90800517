#include "draw/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace kestrine {
namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor color) {
    const TColorBytes b = ColorToBytes(color);
    return 0.2126 * Linear(b.Red) + 0.7152 * Linear(b.Green) + 0.0722 * Linear(b.Blue);
}

std::uint8_t Blend(std::uint8_t from, std::uint8_t to, int step) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * step / 255.0));
}

}  // namespace

double ContrastRatio(TColor a, TColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableTextColour(TColor grey, TColor text, TColor background, double minimum) {
    const TColorBytes g = ColorToBytes(grey);
    const TColorBytes t = ColorToBytes(text);
    for (int step = 0; step < 255; ++step) {
        const TColor mixed = RgbColor(Blend(g.Red, t.Red, step), Blend(g.Green, t.Green, step),
                                      Blend(g.Blue, t.Blue, step));
        if (ContrastRatio(mixed, background) >= minimum) return mixed;
    }
    return text;
}

TColor ReadableInItsHue(TColor colour, TColor background, double minimum) {
    // Mixing with black or white scales the channels' differences alike: the hue stays.
    const TColor toward = ContrastRatio(clBlack, background) >= ContrastRatio(clWhite, background)
                              ? clBlack
                              : clWhite;
    return ReadableTextColour(colour, toward, background, minimum);
}

}  // namespace kestrine
