#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/message_text.h"

// The command-line tool's option table (the strict reading of values given to it is in
// text/message_text.h).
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

}  // namespace kestrine::cli
