#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// printf-style formatting for display formats, done by hand: a format is parsed and only the
// conversions f, g (long double or double), d (64-bit integer) and s (text), in either case, with
// flags "-+ 0#", a width and a precision, and "%%" are accepted. Output never depends on the
// locale and never holds an infinity or a NaN.
namespace kestrine {

// f and g take a long double or a double (the same digits; a double skips extended precision).
using FormatArg = std::variant<long double, std::int64_t, std::string, double>;

// Raises EConvertError when the format is malformed, names another conversion, has more
// conversions than arguments (extra arguments are ignored), an argument of the wrong kind, or a
// non-finite value.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// FormatText appended to out, for callers that build one buffer from many values; on failure
// out is left as it was.
void AppendFormatText(std::string& out, std::string_view format,
                      std::initializer_list<FormatArg> args);

// The precision of a plain fixed format, "%.3f" or "%0.1f" (one digit), which every box and
// label uses and which FormatText writes without parsing; -1 for any other format.
int PlainFixedPrecision(std::string_view format);

// "%.<decimals>f" of x appended to out: printf's digits, rounded from the exact binary value
// (an exact half to even). Raises EConvertError for an infinity or a NaN.
void AppendFixed(std::string& out, double x, int decimals);

}  // namespace kestrine
