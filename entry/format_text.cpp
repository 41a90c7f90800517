#include "entry/format_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "entry/number_text.h"

namespace kestrine {
namespace {

// Beyond this a width or precision is a typing accident, not a display format.
constexpr int kMaxWidthOrPrecision = 1000;

// The largest long double has 4933 integer digits; sign, point and slack on top.
constexpr std::size_t kFixedIntegerRoom = 4933 + 16;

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
    // Almost every value fits a small buffer; only huge magnitudes need the full room.
    std::array<char, 128> small;
    // Both conversions are exact, so a value that is a double prints the same either way;
    // the double one is several times faster.
    const auto asDouble = static_cast<double>(value);
    auto result =
        static_cast<long double>(asDouble) == value
            ? std::to_chars(small.data(), small.data() + small.size(), asDouble, style, precision)
            : std::to_chars(small.data(), small.data() + small.size(), value, style, precision);
    if (result.ec == std::errc()) return std::string(small.data(), result.ptr);
    std::vector<char> buffer(kFixedIntegerRoom + static_cast<std::size_t>(precision));
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style, precision);
    // The buffer is sized for every finite long double; this would be a bug, not user input.
    if (result.ec != std::errc()) throw EConvertError("Number too long to format");
    return std::string(buffer.data(), result.ptr);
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

void EnsurePoint(std::string& digits) {
    if (digits.find('.') != std::string::npos) return;
    const std::size_t e = digits.find('e');
    digits.insert(e == std::string::npos ? digits.size() : e, 1, '.');
}

// Sign and width for a magnitude already in digits, alike for every numeric conversion.
std::string Pad(const Conversion& c, bool negative, const std::string& digits,
                bool zeroPadAllowed) {
    std::string sign;
    if (negative) {
        sign = "-";
    } else if (c.plusSign) {
        sign = "+";
    } else if (c.spaceSign) {
        sign = " ";
    }
    const std::size_t length = sign.size() + digits.size();
    const std::size_t width = static_cast<std::size_t>(c.width);
    if (length >= width) return sign + digits;
    const std::size_t fill = width - length;
    if (c.leftAlign) return sign + digits + std::string(fill, ' ');
    if (c.zeroPad && zeroPadAllowed) return sign + std::string(fill, '0') + digits;
    return std::string(fill, ' ') + sign + digits;
}

std::string FormatFloat(const Conversion& c, long double value, std::string_view format) {
    if (!std::isfinite(value)) Fail(format);
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(value);
    std::string digits;
    const char lower = static_cast<char>(c.letter | 0x20);
    if (lower == 'f') {
        digits = ToChars(magnitude, std::chars_format::fixed, c.precision < 0 ? 6 : c.precision);
    } else {
        const int precision = c.precision < 0 ? 6 : c.precision;
        digits = c.alternate ? AlternateGeneral(magnitude, precision)
                             : ToChars(magnitude, std::chars_format::general,
                                       precision == 0 ? 1 : precision);
    }
    if (c.alternate) EnsurePoint(digits);
    if (c.letter == 'G') {
        for (char& ch : digits) {
            if (ch == 'e') ch = 'E';
        }
    }
    return Pad(c, negative, std::move(digits), true);
}

std::string FormatInteger(const Conversion& c, std::int64_t value) {
    const bool negative = value < 0;
    // Unsigned so that the most negative value has a magnitude.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    std::string digits;
    if (!(magnitude == 0 && c.precision == 0)) digits = std::to_string(magnitude);
    if (c.precision > 0 && digits.size() < static_cast<std::size_t>(c.precision)) {
        digits.insert(0, static_cast<std::size_t>(c.precision) - digits.size(), '0');
    }
    // As printf: a precision overrides the "0" flag.
    return Pad(c, negative, std::move(digits), c.precision < 0);
}

std::string FormatString(const Conversion& c, const std::string& text) {
    std::string shown = text;
    if (c.precision >= 0 && shown.size() > static_cast<std::size_t>(c.precision)) {
        shown.resize(static_cast<std::size_t>(c.precision));
    }
    const std::size_t width = static_cast<std::size_t>(c.width);
    if (shown.size() >= width) return shown;
    const std::string fill(width - shown.size(), ' ');
    return c.leftAlign ? shown + fill : fill + shown;
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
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
                if (!std::holds_alternative<long double>(arg)) Fail(format);
                out += FormatFloat(c, std::get<long double>(arg), format);
                break;
            case 'd':
            case 'D':
                if (!std::holds_alternative<std::int64_t>(arg)) Fail(format);
                out += FormatInteger(c, std::get<std::int64_t>(arg));
                break;
            case 's':
            case 'S':
                if (!std::holds_alternative<std::string>(arg)) Fail(format);
                out += FormatString(c, std::get<std::string>(arg));
                break;
            default:
                Fail(format);
        }
    }
    return out;
}

}  // namespace kestrine
