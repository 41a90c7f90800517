#include "entry/box_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "entry/units.h"
#include "text/format_text.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// Nearest integer, halves to even (the default rounding mode).
std::int64_t RoundToInt64(long double x) {
    const long double r = std::nearbyint(x);
    // 2^63 is exact in long double; anything at or beyond it does not fit.
    constexpr long double limit = 9223372036854775808.0L;
    if (!(r >= -limit && r < limit)) throw EConvertError("Integer value out of range");
    return static_cast<std::int64_t>(r);
}

// The number typed text denotes; raises EConvertError when it denotes none.
double ParseTyped(std::string_view text) {
    if (const auto plain = ParsePlainNumber(text)) return *plain;
    // Cleaning makes a bare sign "0"; as a value it is no number (an empty box is 0).
    const std::string bare = StripSpaces(text);
    if (!bare.empty() && bare.find_first_not_of('-') == std::string::npos) {
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return ParseFloat(CleanNumberText(text));
}

double StoredDouble(long double x) {
    // A finite long double beyond the double range would round to an infinity.
    constexpr long double max = std::numeric_limits<double>::max();
    if (!(x >= -max && x <= max)) throw EMathError("Floating point overflow");
    return static_cast<double>(x);
}

}  // namespace

double BaseToDisplay(long double base, const BoxFormat& fmt) {
    return StoredDouble(ToDisplay(base, fmt.Factor, fmt.Offset));
}

double DisplayToBase(long double display, const BoxFormat& fmt) {
    if (fmt.Factor == 0.0) throw EMathError("Floating point division by zero");
    return StoredDouble(ToBase(display, fmt.Factor, fmt.Offset));
}

namespace {

// A box without a unit (factor 1, offset 0) converts a double to itself, but for a negative
// zero, which the display's "+ 0" makes positive; its values skip extended precision.
bool WithoutUnit(const BoxFormat& fmt) {
    return fmt.Factor == 1.0 && fmt.Offset == 0.0;
}
double ShownValue(double base, const BoxFormat& fmt) {
    return WithoutUnit(fmt) ? base + 0.0 : BaseToDisplay(base, fmt);
}
double BaseValue(double display, const BoxFormat& fmt) {
    return WithoutUnit(fmt) ? display : DisplayToBase(display, fmt);
}

}  // namespace

namespace {

// For a double or a long double: a double is formatted without extended precision.
template <typename Float>
std::string DisplayText(Float x, const BoxFormat& fmt, const FormatKinds& kinds) {
    using enum TFormatType;
    if (kinds.integer) return FormatText(fmt.FormatStr, {RoundToInt64(x)});
    const auto autoText = [&] { return FormatText(SigDigitFormat(fmt.SigDigs, 12, x), {x}); };
    switch (fmt.FormatType) {
        case ft_Auto:
            return autoText();
        case ft_AutoOverride:
            // The test is on the signed value, so every negative value takes the auto form.
            if (std::pow(10.0L, 2 - fmt.Decimals) > x) return autoText();
            return FormatText(fmt.FormatStr, {x});
        case ft_Fixed:
        case ft_Manual:
            break;
    }
    return FormatText(fmt.FormatStr, {x});
}

}  // namespace

std::string DisplayText(long double x, const BoxFormat& fmt) {
    return DisplayText(x, fmt, ClassifyFormat(fmt.FormatStr));
}

Value ReadBoxValue(std::string_view text, const BoxFormat& fmt) {
    // Each branch fails before its only result is made, so a failure leaves the raw text.
    try {
        const FormatKinds kinds = ClassifyFormat(fmt.FormatStr);
        if (kinds.text) return FormatText(fmt.FormatStr, {std::string(text)});
        if (kinds.fraction) {
            double a = 0.0;
            double b = 0.0;
            if (ParseFraction(text, a, b)) {
                return FormatText(fmt.FormatStr, {static_cast<long double>(DisplayToBase(a, fmt)),
                                                  static_cast<long double>(DisplayToBase(b, fmt))});
            }
            return FormatText("%0.4g", {static_cast<long double>(DisplayToBase(a, fmt))});
        }
        const double x = BaseValue(ParseTyped(text), fmt);
        if (kinds.integer) {
            const long double r = std::nearbyint(static_cast<long double>(x));
            if (r >= std::numeric_limits<std::int32_t>::min() &&
                r <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(r);
            }
        }
        return x;
    } catch (const Exception&) {
        return std::string(text);
    }
}

std::string WriteBoxValue(const Value& v, const BoxFormat& fmt, std::string_view currentText) {
    try {
        const FormatKinds kinds = ClassifyFormat(fmt.FormatStr);
        if (kinds.text) return FormatText(fmt.FormatStr, {ValueToText(v)});
        if (kinds.fraction) {
            double a = 0.0;
            double b = 0.0;  // a text without "/" shows 0 as its second part
            ParseFraction(ValueToText(v), a, b);
            return FormatText(fmt.FormatStr, {static_cast<long double>(BaseToDisplay(a, fmt)),
                                              static_cast<long double>(BaseToDisplay(b, fmt))});
        }
        const double x = ShownValue(ValueToDouble(v), fmt);
        if (kinds.integer || kinds.floating) return DisplayText(x, fmt, kinds);
        return std::string(currentText);
    } catch (const Exception&) {
        return {};
    }
}

bool BoxTextReadsBack(const std::string& text, const BoxFormat& format) {
    if (text.empty()) return false;
    // Cleaning leaves a plain number as it is; most boxes show digits with one point, which
    // need no full parse to tell.
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    const std::size_t digits =
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t points = std::count(text.begin(), text.end(), '.');
    if (digits > 0 && points <= 1 && sign + digits + points == text.size()) return true;
    if (ParsePlainNumber(text)) return true;
    double denoted = 0.0;
    try {
        denoted = ParseFloat(text);
    } catch (const EConvertError&) {
        return false;
    }
    // The tool's boxes have no unit: the display value is the value.
    const Value read = ReadBoxValue(text, format);
    return !std::holds_alternative<std::string>(read) && ValueToDouble(read) == denoted;
}

std::string FormatProblem(const std::string& format) {
    // A fraction or text box holds text the pass cannot compute with.
    if (IsStringFormat(format) || IsFractionFormat(format) ||
        !(IsFloatFormat(format) || IsIntegerFormat(format))) {
        return Quoted(format) + " is not a numeric display format such as %0.1f";
    }
    BoxFormat fmt;
    fmt.FormatStr = format;
    // Shown, read back and shown again, a number must keep its text; literal text around the
    // conversion ("x%0.1fy", "%0.1fe5") makes the box unreadable or another number.
    for (const double probe : {35.0, -12.25, 0.5, 1234.0}) {
        const std::string shown = WriteBoxValue(Value{probe}, fmt, "");
        const Value back = ReadBoxValue(shown, fmt);
        if (shown.empty() || std::holds_alternative<std::string>(back) ||
            WriteBoxValue(back, fmt, "") != shown) {
            return "the format " + Quoted(format) + " shows " + Quoted(shown) +
                   ", which does not read back as the number";
        }
    }
    return {};
}

}  // namespace kestrine
