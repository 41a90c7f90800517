#include "text/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "text/format_text.h"

namespace kestrine {
namespace {

bool Contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void KeepFirst(std::string& s, char c) {
    const std::size_t first = s.find(c);
    if (first == std::string::npos) return;
    std::size_t out = first + 1;
    for (std::size_t i = first + 1; i < s.size(); ++i) {
        if (s[i] != c) s[out++] = s[i];
    }
    s.resize(out);
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

[[noreturn]] void FailFloat(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void FailInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

// Digits that make an integer below 2^53 with at most 16 decimals: that integer and the power
// of ten are exact doubles, so one division rounds as a full conversion does.
std::optional<double> ParsePlainNumber(std::string_view text) {
    static constexpr std::array<double, 17> kPowers = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
    if (text.empty() || text.size() > kPowers.size()) return std::nullopt;
    std::uint64_t integer = 0;
    std::size_t point = text.size();  // none
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(text[i] - '0');
        if (digit < 10) {
            integer = integer * 10 + digit;
        } else if (text[i] == '.' && point == text.size()) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (point < text.size() && text.size() == 1) return std::nullopt;  // a point is no number
    const std::size_t decimals = point < text.size() ? text.size() - point - 1 : 0;
    if (integer >= kExactLimit) return std::nullopt;
    const double magnitude = static_cast<double>(integer) / kPowers[decimals];
    return negative ? -magnitude : magnitude;
}

namespace {

std::string CleanPart(std::string s) {
    if (s.empty()) s = "0";
    for (char& c : s) {
        if (c == 'e') c = 'E';
    }
    KeepFirst(s, 'E');
    if (s.size() >= 2) {
        // A minus survives only as the exponent's sign.
        std::size_t out = 1;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '-' && !(i >= 2 && s[i - 1] == 'E')) continue;
            s[out++] = s[i];
        }
        s.resize(out);
    }
    if (s == "-") s = "0";
    KeepFirst(s, '.');
    if (s.front() == 'E') s.insert(0, 1, '1');
    const std::size_t e = s.find('E');
    if (e == std::string::npos || e + 1 == s.size()) return s;
    const std::string exponent = s.substr(e + 1);
    std::string integer = exponent;
    const std::size_t point = integer.find('.');
    if (point != std::string::npos) integer.erase(point, 1);
    const std::int64_t value = ParseInt(integer);
    // Out-of-range exponents are cut to their first two characters, as typed.
    const std::string kept = std::llabs(value) > 300 ? exponent.substr(0, 2) : integer;
    return s.substr(0, e + 1) + kept;
}

}  // namespace

bool IsStringFormat(std::string_view format) {
    return Contains(format, 's') || Contains(format, 'S');
}
bool IsIntegerFormat(std::string_view format) {
    return Contains(format, 'd') || Contains(format, 'D');
}
bool IsGeneralFormat(std::string_view format) {
    return Contains(format, 'g') || Contains(format, 'G');
}
bool IsFloatFormat(std::string_view format) {
    return Contains(format, 'f') || Contains(format, 'F') || IsGeneralFormat(format);
}
bool IsFractionFormat(std::string_view format) {
    return Contains(format, '/');
}

FormatKinds ClassifyFormat(std::string_view format) {
    // One table look-up a character instead of five searches of the format.
    enum : std::uint8_t { kText = 1, kInteger = 2, kGeneral = 4, kFloat = 8, kFraction = 16 };
    static constexpr auto kKinds = [] {
        std::array<std::uint8_t, 256> t{};
        t['s'] = t['S'] = kText;
        t['d'] = t['D'] = kInteger;
        t['g'] = t['G'] = kGeneral;
        t['f'] = t['F'] = kFloat;
        t['/'] = kFraction;
        return t;
    }();
    std::uint8_t seen = 0;
    for (const char c : format)
        seen |= kKinds[static_cast<unsigned char>(c)];
    FormatKinds k;
    k.text = (seen & kText) != 0;
    k.integer = (seen & kInteger) != 0;
    k.general = (seen & kGeneral) != 0;
    k.floating = (seen & (kFloat | kGeneral)) != 0;
    k.fraction = (seen & kFraction) != 0;
    return k;
}

int FormatDecimals(std::string_view format) {
    const std::size_t point = format.find('.');
    const std::size_t at = point == std::string_view::npos ? 0 : point + 1;
    if (at >= format.size() || !IsDigit(format[at])) return 0;
    return format[at] - '0';
}

int SigDigitDecimals(int sigDigits, int maxDecimals, long double x) {
    const std::string text = FormatText("%0." + std::to_string(maxDecimals) + "f", {x});
    const std::size_t point = text.find('.');
    const std::size_t integerChars = point == std::string::npos ? text.size() : point;
    int decimals = 0;
    if (integerChars == 1) {
        decimals = 3;
        for (std::size_t i = 2; i < text.size(); ++i) {
            if (text[i] != '0') {
                // 1-based position of the first significant decimal.
                decimals = static_cast<int>(i) + 1;
                break;
            }
        }
    } else if (sigDigits > 0 && static_cast<std::size_t>(sigDigits) > integerChars) {
        decimals = sigDigits - static_cast<int>(integerChars);
    }
    return decimals < maxDecimals ? decimals : maxDecimals;
}

std::string SigDigitFormat(int sigDigits, int maxDecimals, long double x) {
    return "%0." + std::to_string(SigDigitDecimals(sigDigits, maxDecimals, x)) + "f";
}

std::string StripSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

namespace {

// Text such as "35.0" or "-12" that cleaning leaves as it is: digits with at most one
// point and an optional leading minus.
bool IsCleanNumberText(std::string_view text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

}  // namespace

std::string CleanNumberText(std::string_view text) {
    if (IsCleanNumberText(text)) return std::string(text);
    std::string s = StripSpaces(text);
    if (!Contains(s, '/')) return CleanPart(std::move(s));
    KeepFirst(s, '/');
    const std::size_t slash = s.find('/');
    return CleanPart(s.substr(0, slash)) + "/" + CleanPart(s.substr(slash + 1));
}

bool ParseFraction(std::string_view text, double& a, double& b) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        a = ParseFloat(text);
        return false;
    }
    a = ParseFloat(text.substr(0, slash));
    b = ParseFloat(text.substr(slash + 1));
    return true;
}

double ParseFloat(std::string_view text) {
    if (const auto plain = ParsePlainNumber(text)) return *plain;
    const std::string_view body = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    const std::size_t mantissa = i;
    const std::size_t integerEnd = SkipDigits(body, i);
    std::size_t fractionBegin = integerEnd;
    std::size_t fractionEnd = integerEnd;
    if (integerEnd < body.size() && body[integerEnd] == '.') {
        fractionBegin = integerEnd + 1;
        fractionEnd = SkipDigits(body, fractionBegin);
    }
    if (integerEnd == mantissa && fractionEnd == fractionBegin) FailFloat(text);
    i = fractionEnd;

    // The exponent saturates: far beyond any double, but with room to add the mantissa's order.
    constexpr std::int64_t kExponentCap = std::int64_t{1} << 50;
    std::int64_t exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            negativeExponent = body[i++] == '-';
        }
        const std::size_t digits = i;
        for (; i < body.size() && IsDigit(body[i]); ++i) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (body[i] - '0');
        }
        if (i == digits) FailFloat(text);
        if (negativeExponent) exponent = -exponent;
    }
    if (i != body.size()) FailFloat(text);

    const double zero = negative ? -0.0 : 0.0;
    // Decimal order of the first significant digit, so that out-of-range text is settled
    // before the converter has to take its exponent.
    std::int64_t order = 0;
    const std::size_t firstInteger = body.find_first_not_of('0', mantissa);
    if (firstInteger < integerEnd) {
        order = static_cast<std::int64_t>(integerEnd - firstInteger) - 1;
    } else {
        const std::size_t firstFraction = body.find_first_not_of('0', fractionBegin);
        if (firstFraction >= fractionEnd) return zero;
        order = -static_cast<std::int64_t>(firstFraction - fractionBegin) - 1;
    }
    order += exponent;
    if (order > 400) FailFloat(text);
    if (order < -400) return zero;

    double value = 0.0;
    const auto result = std::from_chars(body.data() + mantissa, body.data() + body.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (order > 0) FailFloat(text);
        return zero;
    }
    if (result.ec != std::errc() || result.ptr != body.data() + body.size() ||
        !std::isfinite(value)) {
        FailFloat(text);
    }
    return negative ? -value : value;
}

std::int32_t ParseInt(std::string_view text) {
    const std::string_view body = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    if (i == body.size()) FailInteger(text);
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (; i < body.size(); ++i) {
        if (!IsDigit(body[i])) FailInteger(text);
        magnitude = magnitude * 10 + (body[i] - '0');
        if (magnitude > limit) FailInteger(text);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kestrine
