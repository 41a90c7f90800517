/*
 * Turns typed text into numbers and numbers into text, and reads what a printf-style format asks
 * for. Typed text can first go through CleanNumberText, which repairs it without converting;
 * ParseFloat, ParseFraction and ParseInt then convert and raise EConvertError for text they
 * refuse. In the other direction, a float is expanded by ExactDecimalOf into its full decimal
 * digits, RoundedDigits cuts these to the wanted length, and the Append functions lay them out in
 * fixed, scientific or general style. The functions share no changing state, and output is
 * appended to a string the caller owns.
 */
#include "text/number_text.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "text/format_text.h"

namespace kestrine {
namespace {

bool Contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compacts in place: out trails i, so nothing is overwritten before it is read. With '.', "1.2.3"
// becomes "1.23".
void KeepFirst(std::string& s, char c) {
    const std::size_t first = s.find(c);
    if (first == std::string::npos) return;
    std::size_t out = first + 1;
    for (std::size_t i = first + 1; i < s.size(); ++i) {
        if (s[i] != c) s[out++] = s[i];
    }
    s.resize(out);
}

// Trims spaces only; a tab stays and makes the parsers fail. The result is a view into the
// caller's characters, and the early return keeps npos out of the arithmetic.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Returns i itself when no digit stands there, which is how ParseFloat recognises an empty run of
// digits.
std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// ParseFloat passes the text as it was given, not the trimmed body, so the message shows the
// blanks too.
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
    // With the sign gone, 17 characters at most remain: 17 digits fit 64 bits, and a point leaves
    // at most 16 decimals, the last index of kPowers.
    if (text.empty() || text.size() > kPowers.size()) return std::nullopt;
    std::uint64_t integer = 0;
    std::size_t point = text.size();  // none
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character below '0' wraps to a huge unsigned value, so the one comparison with 10
        // rejects both sides of the digit range.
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
    // An empty result means only that this short way does not apply; ParseFloat then examines the
    // text in full.
    if (integer >= kExactLimit) return std::nullopt;
    // "12.50" arrives here as 1250 with 2 decimals and gives 1250 / 100 = 12.5. Negating
    // afterwards lets "-0" keep its sign.
    const double magnitude = static_cast<double>(integer) / kPowers[decimals];
    return negative ? -magnitude : magnitude;
}

namespace {

// Repairs one number, or one side of a fraction, in an order that matters: surplus E's go first,
// then minus signs judged by their place next to the E, then points, and last the exponent. Other
// stray characters in the mantissa stay, for ParseFloat to refuse.
std::string CleanPart(std::string s) {
    // An empty side counts as zero, so "/2" cleans to "0/2"; s.front() below also needs a
    // character to look at.
    if (s.empty()) s = "0";
    for (char& c : s) {
        if (c == 'e') c = 'E';
    }
    KeepFirst(s, 'E');
    if (s.size() >= 2) {
        // A minus survives only as the exponent's sign.
        std::size_t out = 1;
        // Starting at 1 leaves a leading minus alone. "-1-2E--5" becomes "-12E-5": the minus right
        // after the E stays, the one after that goes.
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '-' && !(i >= 2 && s[i - 1] == 'E')) continue;
            s[out++] = s[i];
        }
        s.resize(out);
    }
    if (s == "-") s = "0";
    KeepFirst(s, '.');
    // An exponent without a mantissa gets 1, so "E5" becomes "1E5".
    if (s.front() == 'E') s.insert(0, 1, '1');
    const std::size_t e = s.find('E');
    // With no exponent, or an E with nothing behind it, there is nothing to limit and the text is
    // returned as it stands.
    if (e == std::string::npos || e + 1 == s.size()) return s;
    const std::string exponent = s.substr(e + 1);
    std::string integer = exponent;
    // A point is left in the exponent only if the mantissa has none, since one at most survived
    // above. It is dropped, not rounded at: "1E2.5" becomes "1E25".
    const std::size_t point = integer.find('.');
    if (point != std::string::npos) integer.erase(point, 1);
    // Raises EConvertError when the exponent is no 32-bit integer, so cleaning "1E-" fails instead
    // of returning text.
    const std::int64_t value = ParseInt(integer);
    // Out-of-range exponents are cut to their first two characters, as typed.
    const std::string kept = std::llabs(value) > 300 ? exponent.substr(0, 2) : integer;
    // "1E350" gives "1E35", while "1E-350" gives "1E-3" because the sign is one of the two
    // characters.
    return s.substr(0, e + 1) + kept;
}

}  // namespace

// This test and those below look for a letter anywhere in the format, not just behind a '%', so
// literal text counts as well.
bool IsStringFormat(std::string_view format) {
    return Contains(format, 's') || Contains(format, 'S');
}
bool IsIntegerFormat(std::string_view format) {
    return Contains(format, 'd') || Contains(format, 'D');
}
bool IsGeneralFormat(std::string_view format) {
    return Contains(format, 'g') || Contains(format, 'G');
}
// A general format is a float format too; code that treats g differently has to ask
// IsGeneralFormat first.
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
    // The unsigned cast keeps the index within the 256 entries where char is signed. Bits are only
    // ever added, so order and repeats do not matter.
    for (const char c : format)
        seen |= kKinds[static_cast<unsigned char>(c)];
    FormatKinds k;
    k.text = (seen & kText) != 0;
    k.integer = (seen & kInteger) != 0;
    k.general = (seen & kGeneral) != 0;
    // Has to agree with IsFloatFormat, where g counts as floating as well.
    k.floating = (seen & (kFloat | kGeneral)) != 0;
    k.fraction = (seen & kFraction) != 0;
    return k;
}

// Reads a single digit: "%0.3f" gives 3 and "%.12f" gives 1. Without a point the first character
// is tried, so "%f" gives 0 and a bare "3" gives 3.
int FormatDecimals(std::string_view format) {
    const std::size_t point = format.find('.');
    const std::size_t at = point == std::string_view::npos ? 0 : point + 1;
    if (at >= format.size() || !IsDigit(format[at])) return 0;
    return format[at] - '0';
}

// Measures the number as printed with maxDecimals, so rounding is already in the count. With
// sigDigits 5 and maxDecimals 6, 123.4 has three integer characters and gets 2 decimals. A
// non-finite x raises EConvertError in FormatText.
int SigDigitDecimals(int sigDigits, int maxDecimals, long double x) {
    const std::string text = FormatText("%0." + std::to_string(maxDecimals) + "f", {x});
    const std::size_t point = text.find('.');
    const std::size_t integerChars = point == std::string::npos ? text.size() : point;
    int decimals = 0;
    if (integerChars == 1) {
        // One integer character: sigDigits plays no part, and the decimals reach two places past
        // the first non-zero one. "0.012300" has it at index 3, which gives 4 decimals; if there
        // is none, 3 stands.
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
    // The cap also covers maxDecimals 0, where the text has no point and the loop finds nothing.
    return decimals < maxDecimals ? decimals : maxDecimals;
}

std::string SigDigitFormat(int sigDigits, int maxDecimals, long double x) {
    return "%0." + std::to_string(SigDigitDecimals(sigDigits, maxDecimals, x)) + "f";
}

// Inner spaces go too, so "1 000" becomes "1000"; tabs and other white space stay.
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
    // Text without a digit is not clean, so that a lone "-" still reaches CleanPart and becomes
    // "0".
    return digit;
}

}  // namespace

std::string CleanNumberText(std::string_view text) {
    // The common case returns here without the passes below, which would leave such text
    // unchanged.
    if (IsCleanNumberText(text)) return std::string(text);
    std::string s = StripSpaces(text);
    if (!Contains(s, '/')) return CleanPart(std::move(s));
    // Only the surplus slash goes, not what follows it: "1/2/3" becomes "1/23". Each side is then
    // cleaned alone and may have its own sign, point and exponent.
    KeepFirst(s, '/');
    const std::size_t slash = s.find('/');
    return CleanPart(s.substr(0, slash)) + "/" + CleanPart(s.substr(slash + 1));
}

// Returns whether there was a slash; without one, b is left untouched. Nothing is divided here, so
// b may come back as zero. A second slash ends up in the denominator's text and makes ParseFloat
// raise EConvertError.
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

// Checks the whole syntax itself, settles values far out of range by their decimal order and
// leaves the rounding to FloatFromChars. A value too large raises EConvertError; one too small
// becomes a zero with the sign of the text.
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
    // Digits may be missing on one side of the point but not on both: "5." and ".5" pass, "." and
    // blank text fail.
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
            // Digits past the cap are still consumed, so that i ends behind the exponent. The
            // value stays below about 1.2·10^16, far from overflow.
            if (exponent < kExponentCap) exponent = exponent * 10 + (body[i] - '0');
        }
        // "1e" and "1e+" are refused, not read as 1.
        if (i == digits) FailFloat(text);
        if (negativeExponent) exponent = -exponent;
    }
    if (i != body.size()) FailFloat(text);

    const double zero = negative ? -0.0 : 0.0;
    // Decimal order of the first significant digit, so that out-of-range text is settled
    // before the converter has to take its exponent.
    std::int64_t order = 0;
    // If the integer part is empty or all zeros, the search stops at integerEnd or later, or gives
    // npos, and the fraction is examined instead. "1234" has order 3, "0.00012" order -4.
    const std::size_t firstInteger = body.find_first_not_of('0', mantissa);
    if (firstInteger < integerEnd) {
        order = static_cast<std::int64_t>(integerEnd - firstInteger) - 1;
    } else {
        const std::size_t firstFraction = body.find_first_not_of('0', fractionBegin);
        // No significant digit at all: the value is zero whatever the exponent says, so "0e999" is
        // accepted.
        if (firstFraction >= fractionEnd) return zero;
        order = -static_cast<std::int64_t>(firstFraction - fractionBegin) - 1;
    }
    order += exponent;
    // Doubles span roughly 10^-324 to 10^308, so 400 leaves a margin; text near the real limits is
    // still decided by the converter.
    if (order > 400) FailFloat(text);
    if (order < -400) return zero;

    double value = 0.0;
    // Starts behind the sign, because the converter does not take a leading '+'; the sign is put
    // back on return.
    const auto result = FloatFromChars(body.data() + mantissa, body.data() + body.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // The converter reports too large and too small alike; the decimal order tells them apart.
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
    // The largest magnitude allowed: 2147483648 after a minus, otherwise 2147483647. It is taken
    // in 64 bits because the negated minimum does not fit 32.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (; i < body.size(); ++i) {
        if (!IsDigit(body[i])) FailInteger(text);
        magnitude = magnitude * 10 + (body[i] - '0');
        // Testing after each digit keeps magnitude small enough that the next step cannot
        // overflow, however long the text is.
        if (magnitude > limit) FailInteger(text);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

namespace {

// Wide enough for the mantissa of any Float that passes the assertion in ExactDecimalOf;
// __extension__ keeps pedantic builds from warning about the type.
__extension__ typedef unsigned __int128 UInt128;

// A finite, non-negative binary float's exact decimal value: digits · 10^-fraction, the
// digits without leading zeros ("0" for zero). Every binary fraction ends in decimal, so
// this is integer arithmetic only and gives the same digits on every target.
struct ExactDecimal {
    std::string digits;
    // How many of the digits are decimals. 12.5 is "125" with 1, so its Exponent() is 3 - 1 - 1 =
    // 1; 0.0625 is "625" with 4, which gives -2.
    int fraction = 0;
    // The power of ten of the first digit.
    int Exponent() const { return static_cast<int>(digits.size()) - 1 - fraction; }
};

// Base 10^9, least significant limb first: decimal text falls out limb by limb.
class DecimalNumber {
  public:
    explicit DecimalNumber(UInt128 n) {
        // Runs at least once, so even zero has a limb and Text() can rely on limbs_.back().
        do {
            limbs_.push_back(static_cast<std::uint32_t>(n % kBase));
            n /= kBase;
        } while (n != 0);
    }
    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t v = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(v % kBase);
            carry = v / kBase;
        }
        // The carry can be as large as factor - 1, which may exceed one limb, hence a loop and not
        // a single push.
        for (; carry != 0; carry /= kBase)
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
    }
    std::string Text() const {
        std::string text = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs_[i]);
            // Limbs below the top one need their leading zeros: limbs 5 and 1 read "1000000005",
            // not "15".
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

  private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

template <typename Float>
ExactDecimal ExactDecimalOf(Float x) {
    // Zero has to leave here, as the loop that strips zero bits would not end on a zero mantissa.
    if (x == 0) return {"0", 0};
    constexpr int kDigits = std::numeric_limits<Float>::digits;
    static_assert(kDigits <= 128);
    int exponent = 0;
    const Float fraction = std::frexp(x, &exponent);
    // x = mantissa · 2^power with an integer mantissa, exact in Float.
    auto mantissa = static_cast<UInt128>(std::ldexp(fraction, kDigits));
    int power = exponent - kDigits;
    // An odd mantissa gives the smallest power of five and so no surplus decimals. 12.5 becomes 25
    // · 2^-1, then 25 · 5 = 125 with fraction 1.
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++power;
    }
    DecimalNumber n(mantissa);
    ExactDecimal result;
    if (power >= 0) {
        for (; power >= 29; power -= 29)
            n.Multiply(std::uint32_t{1} << 29);
        n.Multiply(std::uint32_t{1} << power);
    } else {
        // m · 2^-k = m · 5^k · 10^-k
        result.fraction = -power;
        int k = -power;
        // 5^13 is the largest power of five that fits the 32-bit factor; the remaining 12 or fewer
        // are gathered into one last multiplication.
        for (; k >= 13; k -= 13)
            n.Multiply(1220703125);  // 5^13
        std::uint32_t rest = 1;
        for (; k > 0; --k)
            rest *= 5;
        n.Multiply(rest);
    }
    result.digits = n.Text();
    return result;
}

// The first `keep` digits of the exact value, rounded to nearest (an exact half to even) at
// the last of them; keep may be 0 or negative (the value is below the kept place). Returns
// the kept digits as an integer's text ("0" when nothing is kept and it rounds down); a carry
// may make it one digit longer.
std::string RoundedDigits(const std::string& digits, int keep) {
    const auto size = static_cast<int>(digits.size());
    if (keep >= size) return digits + std::string(static_cast<std::size_t>(keep - size), '0');
    std::string kept = keep > 0 ? digits.substr(0, static_cast<std::size_t>(keep)) : "0";
    // A negative keep means less than a tenth of the kept place, which rounds to 0. With keep 0
    // the first digit still decides: "7" gives "1", a lone "5" ties and stays at the even "0".
    if (keep < 0) return kept;
    const auto first = static_cast<std::size_t>(keep);
    const char next = digits[first];
    const bool restNonZero = digits.find_first_not_of('0', first + 1) != std::string::npos;
    const bool odd = (kept.back() - '0') % 2 != 0;
    // Keeping one digit, "25" gives "2", "35" gives "4" and "251" gives "3", since a digit after
    // the 5 breaks the tie.
    if (next > '5' || (next == '5' && (restNonZero || odd))) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        // All kept digits were nines: "999" cut to two becomes "100".
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    return kept;
}

// printf's %.<precision>f of the exact value.
void AppendFixedDigits(std::string& out, const ExactDecimal& x, int precision) {
    // The point is counted from the right, so a carry needs no extra care. 0.0625 with precision 2
    // keeps -2 + 1 + 2 = 1 digit, "6", which is padded to "006" and written as "0.06".
    std::string kept = RoundedDigits(x.digits, x.Exponent() + 1 + precision);
    const std::size_t p = static_cast<std::size_t>(precision);
    if (kept.size() < p + 1) kept.insert(0, p + 1 - kept.size(), '0');
    const std::size_t integer = kept.size() - p;
    out.append(kept, 0, integer);
    if (precision > 0) {
        out += '.';
        out.append(kept, integer, p);
    }
}

// The digits of %.<precision>e and the exponent they go with.
std::string ScientificDigits(const ExactDecimal& x, int precision, int& exponent) {
    exponent = x.digits == "0" ? 0 : x.Exponent();
    std::string kept = RoundedDigits(x.digits, precision + 1);
    // A carry made the text one digit longer, and its last digit is a zero. 99.5 with precision 1
    // rounds to "100", kept as "10" with the exponent raised from 1 to 2.
    if (static_cast<int>(kept.size()) > precision + 1) {
        kept.pop_back();
        ++exponent;
    }
    return kept;
}

void AppendScientific(std::string& out, const std::string& kept, int exponent) {
    out += kept[0];
    if (kept.size() > 1) {
        out += '.';
        out.append(kept, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
}

template <typename Float>
void AppendFloat(std::string& out, Float x, std::chars_format style, int precision) {
    if (!std::isfinite(x) || precision < 0) throw EConvertError("Invalid floating point value");
    // signbit also catches -0.0, and negative values that round to zero keep their minus, as in
    // printf.
    if (std::signbit(x)) out += '-';
    const ExactDecimal exact = ExactDecimalOf(std::fabs(x));
    int exponent = 0;
    switch (style) {
        case std::chars_format::fixed:
            AppendFixedDigits(out, exact, precision);
            return;
        case std::chars_format::scientific: {
            const std::string kept = ScientificDigits(exact, precision, exponent);
            AppendScientific(out, kept, exponent);
            return;
        }
        case std::chars_format::general: {
            // C's %g: the style the exponent calls for, without trailing zeros.
            const int significant = precision == 0 ? 1 : precision;
            // Rounding comes before the choice of style: 99.5 with two significant digits becomes
            // "10" with exponent 2 and is therefore written "1e+02".
            std::string kept = ScientificDigits(exact, significant - 1, exponent);
            const std::size_t last = kept.find_last_not_of('0');
            kept.resize(last == std::string::npos ? 1 : last + 1);
            if (exponent < -4 || exponent >= significant) {
                AppendScientific(out, kept, exponent);
            } else {
                const std::size_t from = out.size();
                AppendFixedDigits(out, exact, significant - 1 - exponent);
                // Zeros are stripped only behind a point, or "100" would shrink to "1". The search
                // starts at from because out may already hold other text with a point.
                if (out.find('.', from) != std::string::npos) {
                    while (out.back() == '0')
                        out.pop_back();
                    if (out.back() == '.') out.pop_back();
                }
            }
            return;
        }
        case std::chars_format::hex:
            break;
    }
    throw EConvertError("Invalid floating point format");
}

}  // namespace

// Requires a finite x, which is not checked here. The shorter of the two forms wins and a tie goes
// to fixed: 0.001 stays "0.001", while 100000 becomes "1e+05".
void AppendShortestChars(std::string& out, double x) {
    // fmt's own shortest digits (Dragonbox, as "{}" takes them): significand · 10^exponent.
    // std::to_chars then writes the fixed form unless the scientific one is shorter.
    if (std::signbit(x)) out += '-';
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) {
        out += '0';
        return;
    }
    const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
    std::array<char, 24> digitBuffer;
    const char* const digitsEnd =
        std::to_chars(digitBuffer.data(), digitBuffer.data() + digitBuffer.size(),
                      decimal.significand)
            .ptr;
    const std::string_view digits(digitBuffer.data(),
                                  static_cast<std::size_t>(digitsEnd - digitBuffer.data()));
    const int count = static_cast<int>(digits.size());
    const int exponent = decimal.exponent + count - 1;  // of the first digit

    std::string scientific(digits.substr(0, 1));
    if (count > 1) {
        scientific += '.';
        scientific += digits.substr(1);
    }
    scientific += exponent < 0 ? "e-" : "e+";
    const int absExponent = exponent < 0 ? -exponent : exponent;
    if (absExponent < 10) scientific += '0';
    scientific += std::to_string(absExponent);

    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number in fixed form is written with its exact digits (beyond 2^53 they
        // are not the shortest ones padded with zeros), at the padded length.
        fixed = digits;
        fixed.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
        if (fixed.size() <= scientific.size()) {
            AppendFixedDigits(out, ExactDecimalOf(magnitude), 0);
            return;
        }
    } else if (exponent >= 0) {
        fixed = digits;
        // 12.5 has digits "125" and exponent 1, so the point goes in at index 2.
        fixed.insert(static_cast<std::size_t>(exponent + 1), 1, '.');
    } else {
        fixed = "0.";
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += digits;
    }
    out += fixed.size() <= scientific.size() ? fixed : scientific;
}

// Both overloads run the same template and raise EConvertError for a non-finite x, a negative
// precision or the hex style.
void AppendFloatChars(std::string& out, double x, std::chars_format style, int precision) {
    AppendFloat(out, x, style, precision);
}

void AppendFloatChars(std::string& out, long double x, std::chars_format style, int precision) {
    AppendFloat(out, x, style, precision);
}

// Writes value only on success; on failure the caller's variable keeps what it held.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    double read = 0.0;
    const auto result = fast_float::from_chars(first, last, read);
    if (result.ec != std::errc()) return {result.ptr, result.ec};
    // As std::from_chars: a value beyond the range of a double is no value.
    // As std::from_chars: a value beyond the range of a double is no value, nor is a
    // non-zero one that reads as zero.
    if (std::isinf(read)) return {result.ptr, std::errc::result_out_of_range};
    if (read == 0.0) {
        // Looks at the mantissa alone: "1e-999" has a non-zero digit and is out of range, while
        // "0e5" is a true zero, its 5 belonging to the exponent.
        for (const char* p = first; p != result.ptr && *p != 'e' && *p != 'E'; ++p) {
            if (*p >= '1' && *p <= '9') return {result.ptr, std::errc::result_out_of_range};
        }
    }
    value = read;
    return {result.ptr, std::errc()};
}

}  // namespace kestrine
