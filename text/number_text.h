#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/exception.h"

// Number text of the entry boxes: display-format classification, decimal counts,
// normalising typed text and strict, locale-independent parsing. Text is a byte string;
// "." is the decimal point whatever the locale.
namespace kestrine {

// Substring tests on the whole format (literal text included); a format may satisfy several.
bool IsStringFormat(std::string_view format);    // "s" or "S"
bool IsIntegerFormat(std::string_view format);   // "d" or "D"
bool IsGeneralFormat(std::string_view format);   // "g" or "G"
bool IsFloatFormat(std::string_view format);     // "f" or "F", or a general format
bool IsFractionFormat(std::string_view format);  // "/"

// All five tests in one look at the format.
struct FormatKinds {
    bool text = false;      // IsStringFormat
    bool integer = false;   // IsIntegerFormat
    bool general = false;   // IsGeneralFormat
    bool floating = false;  // IsFloatFormat
    bool fraction = false;  // IsFractionFormat
};
FormatKinds ClassifyFormat(std::string_view format);

// The single digit after the first "." (or the first character when there is none); 0 when
// that character is not a digit. Never fails.
int FormatDecimals(std::string_view format);

// Decimals that show x to about sigDigits significant digits, at most maxDecimals.
int SigDigitDecimals(int sigDigits, int maxDecimals, long double x);
// "%0.<SigDigitDecimals>f".
std::string SigDigitFormat(int sigDigits, int maxDecimals, long double x);

std::string StripSpaces(std::string_view text);

// Normalises typed number text for ParseFloat ("1e5e6" -> "1E56", "--5" -> "-5",
// "1/2/3" -> "1/23"). Raises EConvertError when an exponent is not an integer ("1E-").
std::string CleanNumberText(std::string_view text);

// One number, or two joined by "/". Returns true and sets both when there is a "/";
// otherwise sets only a and returns false. Raises EConvertError.
bool ParseFraction(std::string_view text, double& a, double& b);

// Strict decimal parsers: blanks, optional sign, digits with an optional "." and fraction
// (ParseFloat only, with an optional exponent "E"/"e" and sign), blanks. Nothing else:
// no "inf", "nan", hex, grouping or locale. Raise EConvertError, also when the value is out
// of range; a float too small for a double reads as 0.
double ParseFloat(std::string_view text);
// ParseFloat's quick path, for text such as "35.0" or "-12" that boxes hold almost always: an
// optional sign and digits with at most one point, nothing else, and not too many digits.
// std::nullopt for any other text. Cleaning leaves such text as it is.
std::optional<double> ParsePlainNumber(std::string_view text);
std::int32_t ParseInt(std::string_view text);

// The floating-point conversions of <charconv>, done the same way on every target (some
// standard libraries lack them): the bytes std::to_chars writes, the value std::from_chars
// reads. Every number text goes through these.
// std::to_chars(first, last, x): the shortest text that reads back as the finite x.
void AppendShortestChars(std::string& out, double x);
// std::to_chars(first, last, x, style, precision) of a finite x, precision >= 0.
void AppendFloatChars(std::string& out, double x, std::chars_format style, int precision);
void AppendFloatChars(std::string& out, long double x, std::chars_format style, int precision);
// std::from_chars(first, last, value) for decimal text (general format, no sign).
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

}  // namespace kestrine
