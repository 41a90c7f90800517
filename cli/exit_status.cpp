/*
 * Turns the way a command ended into the process's exit status, printing on the error stream the
 * one line that explains a failure, so that a caller can return a report's result directly.
 */
#include "cli/exit_status.h"

#include <cstring>
#include <ostream>

#include "cli/output_file.h"

namespace kestrine::cli {

int ExitStatus(PassOutcome outcome) {
    switch (outcome) {
        case PassOutcome::poSolved:
            return ExitSolved;
        case PassOutcome::poImpossible:
            return ExitImpossible;
        case PassOutcome::poBadData:
            return ExitBadData;
        case PassOutcome::poNoTarget:
            return ExitNoTarget;
    }
    // A value outside the four cases ends as Bad data, never as Solved.
    return ExitBadData;
}

int Usage(std::ostream& err, const std::string& message) {
    err << "kestrine-cli: " << message << '\n';
    return ExitUsage;
}

int OutputError(const std::ostream& out, std::ostream& err) {
    const int reason = OutputErrorReason(out);
    err << "kestrine-cli: cannot write standard output";
    // Without a known errno value the line ends after its first part.
    if (reason != 0) err << ": " << std::strerror(reason);
    err << '\n';
    return ExitIoErr;
}

int InputError(std::ostream& err, std::string_view command, std::string_view what, int reason) {
    err << "kestrine-cli: " << command << ": cannot read " << what;
    if (reason > 0) err << ": " << std::strerror(reason);
    err << '\n';
    return ExitNoInput;
}

}  // namespace kestrine::cli
