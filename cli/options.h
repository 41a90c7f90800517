#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command-line tool's option table and the strict reading of values given to it.
namespace kestrine::cli {

// One option of a command. A value may start with "-" (--h1 -5) and may be joined with "="
// (--h1=-5). apply returns what is wrong with the value, or "" when it is taken.
struct OptionRow {
    std::string_view name;  // "--h1"
    bool takesValue;
    std::function<std::string(const std::string& value)> apply;
};

struct OptionsRead {
    bool help = false;  // --help or -h was given; nothing after it is read
    std::string error;  // the first problem, "" when every argument was taken
};

OptionsRead ReadOptions(const std::vector<std::string>& args, const std::vector<OptionRow>& rows);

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

}  // namespace kestrine::cli
