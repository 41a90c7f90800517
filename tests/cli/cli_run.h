#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace kestrine::cli {

// One in-process run of kestrine-cli with its exit status and both outputs.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace kestrine::cli
