#pragma once

#include "draw/raster.h"

// How readable a text colour is on its background, by the sRGB relative-luminance measure.
namespace kestrine {

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(TColor a, TColor b);

// The least change of grey toward text (in steps of 1/255 of the way) whose contrast on
// background reaches minimum: grey itself when it already does, text when nothing short of
// it does.
TColor ReadableTextColour(TColor grey, TColor text, TColor background, double minimum);

// The colour in its own hue, darkened toward black (lightened toward white, where white reads
// better on the background) just as far as its contrast on background needs to reach minimum.
TColor ReadableInItsHue(TColor colour, TColor background, double minimum);

}  // namespace kestrine
