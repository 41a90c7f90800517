#include "draw/text_contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrine {
namespace {

// The sRGB transfer function for each of the 256 channel values, worked out once: a search for
// a readable colour asks for hundreds of them, and it runs as the window is made.
const std::array<double, 256>& LinearValues() {
    static const std::array<double, 256> values = [] {
        std::array<double, 256> v{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double c = static_cast<double>(i) / 255.0;
            v[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return v;
    }();
    return values;
}

double Linear(std::uint8_t channel) {
    return LinearValues()[channel];
}

double Luminance(TColor color) {
    const TColorBytes b = ColorToBytes(color);
    return 0.2126 * Linear(b.Red) + 0.7152 * Linear(b.Green) + 0.0722 * Linear(b.Blue);
}

// Rounds to the nearest channel value: from 190 to 0 at step 51 gives 190 - 38 = 152.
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
    // Step 0 is grey itself. Step 255 would be text, which is returned below even if it misses the
    // minimum.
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
