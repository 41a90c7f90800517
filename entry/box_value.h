#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "entry/value.h"

// How an entry box turns its text into a value and a value into its text. Shared by the
// edit control and by the plain text slots of the command-line tool and the tests.
namespace kestrine {

enum class TFormatType : std::uint8_t {
    ft_Auto = 0,          // decimals chosen from the significant digits
    ft_Fixed = 1,         // the display format itself
    ft_AutoOverride = 2,  // ft_Auto below 10^(2 - Decimals), the display format from there up
    ft_Manual = 3,        // the display format; applying units never replaces it
};

struct BoxFormat {
    std::string FormatStr = "%0.1f";
    TFormatType FormatType = TFormatType::ft_Fixed;
    int SigDigs = 5;
    int Decimals = 0;
    // display = base * Factor + Offset; values cross the box boundary in base units.
    double Factor = 1.0;
    double Offset = 0.0;
};

// Base value to display value and back, in extended precision and stored as a double.
// Raise EMathError when the result does not fit a double.
double BaseToDisplay(long double base, const BoxFormat& fmt);
double DisplayToBase(long double display, const BoxFormat& fmt);

// Text of display value x by the box's display rule. Raises EConvertError when the format
// cannot take the value.
std::string DisplayText(long double x, const BoxFormat& fmt);

// The value a box with this text denotes; never fails: text that is no number comes back as
// a text value.
Value ReadBoxValue(std::string_view text, const BoxFormat& fmt);

// The text a box shows after being given v. Never fails: a value or format that cannot be
// shown gives "", and a format that is neither numeric nor text keeps currentText.
std::string WriteBoxValue(const Value& v, const BoxFormat& fmt, std::string_view currentText);

// Whether a box showing text reads it back as the number the text denotes, so that a pass
// computes with the value as shown. False for an empty text (the format could not show the
// value) and for text the box's cleaning would change (an exponent beyond 300). For boxes
// without a unit, whose display value is the value.
bool BoxTextReadsBack(const std::string& text, const BoxFormat& format);

// What is wrong with a display format for boxes the tool computes with, or "" when numbers
// shown in it read back as themselves.
std::string FormatProblem(const std::string& format);

}  // namespace kestrine
