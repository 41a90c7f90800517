/*
 * Walks a command's arguments from left to right, matching each against the option table and
 * handing its value to the row's apply, and stops at the first problem or at a request for help.
 */
#include "cli/options.h"

namespace kestrine::cli {

OptionsRead ReadOptions(const std::vector<std::string>& args, const std::vector<OptionRow>& rows) {
    OptionsRead read;
    for (std::size_t i = 0; i < args.size() && read.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            read.help = true;
            return read;
        }
        // "--h1=-5" splits at index 4 into "--h1" and "-5"; an argument without "--" in front is
        // never split.
        const auto eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, eq);
        const OptionRow* row = nullptr;
        for (const OptionRow& s : rows) {
            if (s.name == name) row = &s;
        }
        if (!row) {
            read.error =
                (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(arg);
        } else if (!row->takesValue) {
            if (eq != std::string::npos)
                read.error = name + " takes no value";
            else
                read.error = row->apply({});
        } else if (eq == std::string::npos && i + 1 == args.size()) {
            read.error = name + " needs a value";
        } else {
            // ++i consumes the next argument whatever it looks like, so in "--h1 -5" the -5 is not
            // taken for an option.
            const std::string value = eq != std::string::npos ? arg.substr(eq + 1) : args[++i];
            if (const std::string problem = row->apply(value); !problem.empty()) {
                read.error = name + ": " + problem;
            }
        }
    }
    return read;
}

}  // namespace kestrine::cli
