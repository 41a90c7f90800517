#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of messages about outside input: numbers read strictly, and what was given, quoted
// so that it cannot disturb a terminal. Every host's messages use these.
namespace kestrine {

// A plain decimal number: optional sign, digits with at most one decimal point, an optional
// exponent, and finite as a double. No blanks, no "inf", "nan", hex, grouping or "5,5".
std::optional<double> StrictNumber(std::string_view text);

// text as it may reach a terminal: control characters (C0, DEL and the C1 controls such as
// CSI, U+009B), Unicode's bidirectional controls (U+202E, which would show the rest of a line
// reversed), the byte-order mark U+FEFF and bytes that are not UTF-8 as \xNN, one per byte;
// the rest as it is.
std::string Escaped(std::string_view text);

// 'text' for a one-line message: escaped as above, a long text shortened.
std::string Quoted(std::string_view text);

// "'abc' is not a number"; empty text is named as such.
std::string NotANumber(std::string_view text);

}  // namespace kestrine
