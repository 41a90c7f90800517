#include "text/format_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "numerics/exception.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// Beyond this a width or precision is a typing accident, not a display format.
constexpr int kMaxWidthOrPrecision = 1000;

struct Conversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char letter = 0;
};

[[noreturn]] void Fail(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) +
                        "' invalid or incompatible with argument");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits; false when the number exceeds the cap.
bool ReadCount(std::string_view format, std::size_t& i, int& count) {
    count = 0;
    while (i < format.size() && IsDigit(format[i])) {
        count = count * 10 + (format[i] - '0');
        if (count > kMaxWidthOrPrecision) return false;
        ++i;
    }
    return true;
}

std::string ToChars(long double value, std::chars_format style, int precision) {
    std::string text;
    // Both conversions are exact, so a value that is a double prints the same either way;
    // the double one is several times faster.
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value) {
        AppendFloatChars(text, asDouble, style, precision);
    } else {
        AppendFloatChars(text, value, style, precision);
    }
    return text;
}

__extension__ typedef unsigned __int128 UInt128;

// Writes the digits of n backwards, ending at end (at least minDigits, zeros in front);
// returns where they begin.
char* DigitsBefore(char* end, std::uint64_t n, int minDigits = 1) {
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (end - p < minDigits)
        *--p = '0';
    return p;
}

char* DigitsBefore(char* end, UInt128 n) {
    constexpr std::uint64_t kTen19 = 10000000000000000000u;
    if (n <= std::numeric_limits<std::uint64_t>::max()) {
        return DigitsBefore(end, static_cast<std::uint64_t>(n));
    }
    char* p = DigitsBefore(end, static_cast<std::uint64_t>(n % kTen19), 19);
    return DigitsBefore(p, static_cast<std::uint64_t>(n / kTen19));
}

void AppendDecimal(std::string& out, std::uint64_t n) {
    std::array<char, 20> digits;
    char* const end = digits.data() + digits.size();
    const char* begin = DigitsBefore(end, n);
    out.append(begin, static_cast<std::size_t>(end - begin));
}

// printf's "%.<decimals>f" of a finite, non-negative double, rounded from its exact binary
// value (to nearest, an exact half to even) in integer arithmetic: with the value m·2^-k, the
// text without its point is m·10^decimals·2^-k rounded. False when the value or the precision
// is too large for 128 bits; the caller then takes the general conversion.
bool AppendFixedExact(std::string& out, double magnitude, int decimals) {
    // 10^17 · 2^53 < 2^110, so the product fits and a shift beyond 110 leaves less than half.
    static constexpr std::array<std::uint64_t, 18> kPowersOfTen = {1u,
                                                                   10u,
                                                                   100u,
                                                                   1000u,
                                                                   10000u,
                                                                   100000u,
                                                                   1000000u,
                                                                   10000000u,
                                                                   100000000u,
                                                                   1000000000u,
                                                                   10000000000u,
                                                                   100000000000u,
                                                                   1000000000000u,
                                                                   10000000000000u,
                                                                   100000000000000u,
                                                                   1000000000000000u,
                                                                   10000000000000000u,
                                                                   100000000000000000u};
    if (decimals >= static_cast<int>(kPowersOfTen.size())) return false;
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof magnitude);
    std::memcpy(&bits, &magnitude, sizeof bits);
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int k = biased == 0 ? 1074 : 1075 - biased;
    if (k < 0) return false;  // 2^53 and above: whole numbers beyond this method
    const UInt128 scaled =
        static_cast<UInt128>(m) * kPowersOfTen[static_cast<std::size_t>(decimals)];
    UInt128 rounded = 0;
    if (k == 0) {
        rounded = scaled;
    } else if (k <= 110) {
        rounded = scaled >> k;
        const UInt128 rest = scaled - (rounded << k);
        const UInt128 half = static_cast<UInt128>(1) << (k - 1);
        if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }  // else below half a unit of the last decimal: 0
    // The text is built backwards in one buffer and appended at once: the decimals, the point,
    // the integer digits (at least a zero). Below 2^110 there are at most 34 digits.
    std::array<char, 40> text;
    char* const end = text.data() + text.size();
    char* begin = end;
    if (rounded <= std::numeric_limits<std::uint64_t>::max()) {
        const auto n = static_cast<std::uint64_t>(rounded);
        const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(decimals)];
        if (decimals > 0) {
            begin = DigitsBefore(end, n % scale, decimals);
            *--begin = '.';
        }
        begin = DigitsBefore(begin, n / scale);
    } else {
        // Twenty digits or more: more than the decimals, so the point goes between digits.
        begin = DigitsBefore(end, rounded);
        if (decimals > 0) {
            char* const point = end - decimals;
            std::copy(begin, point, begin - 1);
            --begin;
            *(point - 1) = '.';
        }
    }
    out.append(begin, static_cast<std::size_t>(end - begin));
    return true;
}

// printf's "#" on g: keep the zeros that the precision asks for, and always show the point.
std::string AlternateGeneral(long double value, int precision) {
    const int significant = precision == 0 ? 1 : precision;
    std::string scientific = ToChars(value, std::chars_format::scientific, significant - 1);
    const std::size_t e = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent < -4 || exponent >= significant) return scientific;
    return ToChars(value, std::chars_format::fixed, significant - 1 - exponent);
}

void EnsurePoint(std::string& out, std::size_t from) {
    const std::string_view digits = std::string_view(out).substr(from);
    if (digits.find('.') != std::string_view::npos) return;
    const std::size_t e = digits.find('e');
    out.insert(from + (e == std::string_view::npos ? digits.size() : e), 1, '.');
}

// Sign and width around the magnitude's digits, which are out from digitsFrom on; alike for
// every numeric conversion.
void Pad(std::string& out, std::size_t digitsFrom, const Conversion& c, bool negative,
         bool zeroPadAllowed) {
    const char sign = negative ? '-' : c.plusSign ? '+' : c.spaceSign ? ' ' : 0;
    if (sign != 0) out.insert(out.begin() + static_cast<std::ptrdiff_t>(digitsFrom), sign);
    const std::size_t length = out.size() - digitsFrom;
    const std::size_t width = static_cast<std::size_t>(c.width);
    if (length >= width) return;
    const std::size_t fill = width - length;
    if (c.leftAlign) {
        out.append(fill, ' ');
    } else if (c.zeroPad && zeroPadAllowed) {
        out.insert(digitsFrom + (sign != 0 ? 1 : 0), fill, '0');
    } else {
        out.insert(digitsFrom, fill, ' ');
    }
}

// Doubles are most values; they take the integer method without extended precision.
template <typename Float>
void FormatFloat(std::string& out, const Conversion& c, Float value, std::string_view format) {
    if (!std::isfinite(value)) Fail(format);
    const bool negative = std::signbit(value);
    const Float magnitude = std::fabs(value);
    const std::size_t from = out.size();
    const char lower = static_cast<char>(c.letter | 0x20);
    const int precision = c.precision < 0 ? 6 : c.precision;
    if (lower == 'f') {
        const auto asDouble = static_cast<double>(magnitude);
        if (static_cast<Float>(asDouble) != magnitude ||
            !AppendFixedExact(out, asDouble, precision)) {
            out += ToChars(magnitude, std::chars_format::fixed, precision);
        }
    } else {
        out += c.alternate
                   ? AlternateGeneral(magnitude, precision)
                   : ToChars(magnitude, std::chars_format::general, precision == 0 ? 1 : precision);
    }
    if (c.alternate) EnsurePoint(out, from);
    if (c.letter == 'G') {
        for (std::size_t i = from; i < out.size(); ++i) {
            if (out[i] == 'e') out[i] = 'E';
        }
    }
    Pad(out, from, c, negative, true);
}

void FormatInteger(std::string& out, const Conversion& c, std::int64_t value) {
    const bool negative = value < 0;
    // Unsigned so that the most negative value has a magnitude.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    const std::size_t from = out.size();
    if (!(magnitude == 0 && c.precision == 0)) AppendDecimal(out, magnitude);
    const std::size_t digits = out.size() - from;
    if (c.precision > 0 && digits < static_cast<std::size_t>(c.precision)) {
        out.insert(from, static_cast<std::size_t>(c.precision) - digits, '0');
    }
    // As printf: a precision overrides the "0" flag.
    Pad(out, from, c, negative, c.precision < 0);
}

void FormatString(std::string& out, const Conversion& c, const std::string& text) {
    std::string_view shown = text;
    if (c.precision >= 0 && shown.size() > static_cast<std::size_t>(c.precision)) {
        shown = shown.substr(0, static_cast<std::size_t>(c.precision));
    }
    const std::size_t width = static_cast<std::size_t>(c.width);
    const std::size_t fill = shown.size() >= width ? 0 : width - shown.size();
    if (!c.leftAlign) out.append(fill, ' ');
    out += shown;
    if (c.leftAlign) out.append(fill, ' ');
}

}  // namespace

int PlainFixedPrecision(std::string_view format) {
    // Without a width the "0" flag pads nothing: "%0.1f" is "%.1f".
    if (format.starts_with("%0.")) {
        format.remove_prefix(3);
    } else if (format.starts_with("%.")) {
        format.remove_prefix(2);
    } else {
        return -1;
    }
    if (format.size() != 2 || !IsDigit(format[0]) || format[1] != 'f') return -1;
    return format[0] - '0';
}

namespace {

void AppendFormatted(std::string& out, std::string_view format,
                     std::initializer_list<FormatArg> args) {
    // The common case without parsing: one double in a plain fixed format.
    if (const int precision = PlainFixedPrecision(format); precision >= 0 && args.size() == 1) {
        if (const auto* x = std::get_if<double>(args.begin()); x && std::isfinite(*x)) {
            if (std::signbit(*x)) out += '-';
            if (AppendFixedExact(out, std::fabs(*x), precision)) return;
            out.resize(out.size() - (std::signbit(*x) ? 1 : 0));
        }
    }
    auto next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i++];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Conversion c;
        for (; i < format.size(); ++i) {
            const char flag = format[i];
            if (flag == '-') {
                c.leftAlign = true;
            } else if (flag == '+') {
                c.plusSign = true;
            } else if (flag == ' ') {
                c.spaceSign = true;
            } else if (flag == '0') {
                c.zeroPad = true;
            } else if (flag == '#') {
                c.alternate = true;
            } else {
                break;
            }
        }
        if (!ReadCount(format, i, c.width)) Fail(format);
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!ReadCount(format, i, c.precision)) Fail(format);
        }
        if (i >= format.size()) Fail(format);
        c.letter = format[i++];
        if (next == args.end()) Fail(format);
        const FormatArg& arg = *next++;
        switch (c.letter) {
            case 'f':
            case 'F':
            case 'g':
            case 'G':
                if (const auto* x = std::get_if<double>(&arg)) {
                    FormatFloat(out, c, *x, format);
                } else if (const auto* y = std::get_if<long double>(&arg)) {
                    FormatFloat(out, c, *y, format);
                } else {
                    Fail(format);
                }
                break;
            case 'd':
            case 'D':
                if (!std::holds_alternative<std::int64_t>(arg)) Fail(format);
                FormatInteger(out, c, std::get<std::int64_t>(arg));
                break;
            case 's':
            case 'S':
                if (!std::holds_alternative<std::string>(arg)) Fail(format);
                FormatString(out, c, std::get<std::string>(arg));
                break;
            default:
                Fail(format);
        }
    }
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    AppendFormatted(out, format, args);
    return out;
}

void AppendFormatText(std::string& out, std::string_view format,
                      std::initializer_list<FormatArg> args) {
    const std::size_t before = out.size();
    try {
        AppendFormatted(out, format, args);
    } catch (...) {
        out.resize(before);
        throw;
    }
}

void AppendFixed(std::string& out, double x, int decimals) {
    if (!std::isfinite(x) || decimals < 0 || decimals > kMaxWidthOrPrecision) {
        throw EConvertError("Invalid floating point value");
    }
    if (std::signbit(x)) out += '-';
    const double magnitude = std::fabs(x);
    if (!AppendFixedExact(out, magnitude, decimals)) {
        out += ToChars(magnitude, std::chars_format::fixed, decimals);
    }
}

}  // namespace kestrine
