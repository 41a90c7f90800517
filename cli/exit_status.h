#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "solve/lmtd_state.h"

// kestrine-cli's exit statuses and the two reports every command can end with.
namespace kestrine::cli {

inline constexpr int ExitSolved = 0;
inline constexpr int ExitImpossible = 1;
inline constexpr int ExitBadData = 2;
inline constexpr int ExitNoTarget = 3;
inline constexpr int ExitUsage = 64;    // EX_USAGE
inline constexpr int ExitDataErr = 65;  // EX_DATAERR: a batch with malformed rows or header
// EX_NOINPUT: an input (standard input, a FILE argument) that does not exist or cannot be read
inline constexpr int ExitNoInput = 66;
inline constexpr int ExitIoErr = 74;  // EX_IOERR: standard output could not be written

// A pass's outcome as solve's exit status.
int ExitStatus(PassOutcome outcome);

// Prints "kestrine-cli: message" on err; returns ExitUsage.
int Usage(std::ostream& err, const std::string& message);
// Reports on err that out (standard output) could not be written; returns ExitIoErr.
int OutputError(const std::ostream& out, std::ostream& err);
// Reports on err that command could not read what ("standard input", a file) and why (an errno
// value; none when not above 0); returns ExitNoInput.
int InputError(std::ostream& err, std::string_view command, std::string_view what, int reason);

}  // namespace kestrine::cli
