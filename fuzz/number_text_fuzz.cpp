// Arbitrary bytes into every number-text entry point. EConvertError is the only error allowed
// out (anything else escapes and aborts), no output shows an infinity or a NaN, and the
// parsers agree with the C library's, read in the "C" locale, on text made of their characters.
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/format_text.h"
#include "text/number_text.h"

namespace {

using kestrine::EConvertError;

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Only(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool HasAny(std::string_view text, std::string_view letters) {
    return text.find_first_of(letters) != std::string_view::npos;
}

bool RestIsBlank(const char* end) {
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

bool SameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckParseFloat(const std::string& text) {
    bool parsed = true;
    double ours = 0.0;
    try {
        ours = kestrine::ParseFloat(text);
        Require(std::isfinite(ours));
    } catch (const EConvertError&) {
        parsed = false;
    }
    if (!Only(text, " 0123456789+-.eE")) {
        // inf, nan, hex, commas, tabs and the like.
        Require(!parsed);
        return;
    }
    errno = 0;
    char* end = nullptr;
    const double reference = strtod_l(text.c_str(), &end, CLocale());
    const bool overflow = errno == ERANGE && std::isinf(reference);
    const bool referenceParsed = end != text.c_str() && RestIsBlank(end) && !overflow;
    Require(parsed == referenceParsed);
    if (parsed) Require(SameDouble(ours, reference));
}

void CheckParseInt(const std::string& text) {
    bool parsed = true;
    std::int32_t ours = 0;
    try {
        ours = kestrine::ParseInt(text);
    } catch (const EConvertError&) {
        parsed = false;
    }
    if (!Only(text, " 0123456789+-")) {
        Require(!parsed);
        return;
    }
    errno = 0;
    char* end = nullptr;
    const long long reference = std::strtoll(text.c_str(), &end, 10);
    const bool referenceParsed = end != text.c_str() && RestIsBlank(end) && errno != ERANGE &&
                                 reference >= INT32_MIN && reference <= INT32_MAX;
    Require(parsed == referenceParsed);
    if (parsed) Require(ours == reference);
}

void CheckCleanPart(std::string_view part) {
    Require(!part.empty());
    Require(!HasAny(part, " e/"));
    Require(part.find('E') == part.rfind('E'));
    Require(part.find('.') == part.rfind('.'));
    Require(part != "-");
}

void CheckCleanNumberText(const std::string& text) {
    std::string cleaned;
    try {
        cleaned = kestrine::CleanNumberText(text);
    } catch (const EConvertError&) {
        return;
    }
    const std::size_t slash = cleaned.find('/');
    if (slash == std::string::npos) {
        CheckCleanPart(cleaned);
    } else {
        CheckCleanPart(std::string_view(cleaned).substr(0, slash));
        CheckCleanPart(std::string_view(cleaned).substr(slash + 1));
    }
    try {
        double a = 0.0;
        double b = 0.0;
        kestrine::ParseFraction(cleaned, a, b);
        Require(std::isfinite(a) && std::isfinite(b));
    } catch (const EConvertError&) {
    }
}

void CheckParseFraction(const std::string& text) {
    try {
        double a = 0.0;
        double b = 0.0;
        const bool fraction = kestrine::ParseFraction(text, a, b);
        Require(fraction == (text.find('/') != std::string::npos));
        Require(std::isfinite(a) && std::isfinite(b));
    } catch (const EConvertError&) {
    }
}

// A value over the whole long double range, including infinities and NaNs.
long double ValueFrom(const std::uint8_t* data, std::size_t size) {
    double bits = 0.0;
    std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
    const int scale = size > sizeof bits ? static_cast<std::int8_t>(data[sizeof bits]) * 64 : 0;
    return std::ldexp(static_cast<long double>(bits), scale);
}

void CheckSigDigits(const std::uint8_t* data, std::size_t size, long double x) {
    const int sigDigits = size > 0 ? static_cast<std::int8_t>(data[0]) : 5;
    const int maxDecimals = size > 1 ? data[1] % 24 - 2 : 12;
    try {
        const int decimals = kestrine::SigDigitDecimals(sigDigits, maxDecimals, x);
        Require(std::isfinite(x) && maxDecimals >= 0);
        Require(decimals >= 0 && decimals <= maxDecimals);
        Require(kestrine::SigDigitFormat(sigDigits, maxDecimals, x) ==
                "%0." + std::to_string(decimals) + "f");
    } catch (const EConvertError&) {
        Require(!std::isfinite(x) || maxDecimals < 0);
    }
}

void CheckFormatText(const std::string& format, long double x, std::int64_t n) {
    std::string out;
    try {
        out = kestrine::FormatText(format, {x, n, std::string("txt"), x});
    } catch (const EConvertError&) {
        return;
    }
    // A value that cannot be shown may only pass when no conversion took it.
    if (!std::isfinite(x)) Require(kestrine::FormatText(format, {}) == out);
    // Conversions write digits, signs, points, blanks, "e" and the text "txt": any "i" or "n"
    // would be an infinity or a NaN unless the format itself holds one.
    if (!HasAny(format, "iInN")) Require(!HasAny(out, "iInN"));
}

void CheckRoundTrip(long double x) {
    const double d = static_cast<double>(x);
    if (!std::isfinite(d)) return;
    const std::string text = kestrine::FormatText("%.17g", {static_cast<long double>(d)});
    Require(SameDouble(kestrine::ParseFloat(text), d));
}

// One conversion built from the bytes against snprintf in the "C" locale (the fuzzer never
// sets a locale). Left out: "#" on g, where glibc drops zeros on some exact halves, and the
// flags that C leaves undefined for d and s.
void CheckAgainstPrintf(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    const char letter = "fFgGdDsS"[data[0] % 8];
    const char lower = static_cast<char>(letter | 0x20);
    std::string flags;
    for (int i = 0; i < 5; ++i) {
        if ((data[1] >> i & 1) == 0) continue;
        const char flag = "-+ 0#"[i];
        if (flag == '#' && lower != 'f') continue;
        if (lower == 's' && flag != '-') continue;
        flags += flag;
    }
    std::string conversion = flags;
    if (data[2] % 41 != 0) conversion += std::to_string(data[2] % 41);
    if (data[3] >= 128) conversion += "." + std::to_string(data[3] % 60);
    const std::string format = "%" + conversion + letter;
    data += 4;
    size -= 4;

    static char reference[8192];
    std::string ours;
    if (lower == 'f' || lower == 'g') {
        const long double x = ValueFrom(data, size);
        try {
            ours = kestrine::FormatText(format, {x});
        } catch (const EConvertError&) {
            Require(!std::isfinite(x));
            return;
        }
        Require(std::isfinite(x));
        const std::string cFormat = "%" + conversion + "L" + letter;
        std::snprintf(reference, sizeof reference, cFormat.c_str(), x);
    } else if (lower == 'd') {
        std::int64_t n = 0;
        std::memcpy(&n, data, size < sizeof n ? size : sizeof n);
        ours = kestrine::FormatText(format, {n});
        const std::string cFormat = "%" + conversion + "lld";
        std::snprintf(reference, sizeof reference, cFormat.c_str(), static_cast<long long>(n));
    } else {
        const std::string text(reinterpret_cast<const char*>(data), size);
        ours = kestrine::FormatText(format, {text});
        const std::string cFormat = "%" + conversion + "s";
        // snprintf stops at a NUL; compare up to the first one.
        if (text.find('\0') != std::string::npos) return;
        std::snprintf(reference, sizeof reference, cFormat.c_str(), text.c_str());
    }
    Require(ours == reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckParseFloat(text);
    CheckParseInt(text);
    CheckCleanNumberText(text);
    CheckParseFraction(text);

    long double x = ValueFrom(data, size);
    try {
        x = kestrine::ParseFloat(text);
    } catch (const EConvertError&) {
    }
    CheckSigDigits(data, size, x);
    CheckRoundTrip(x);
    std::int64_t n = 0;
    std::memcpy(&n, data, size < sizeof n ? size : sizeof n);
    CheckFormatText(text, x, n);
    CheckFormatText(text, ValueFrom(data, size), n);
    CheckAgainstPrintf(data, size);
    return 0;
}
