#pragma once

#include <iosfwd>
#include <string>

#include "solve/lmtd_state.h"

// kestrine-cli's exit statuses and the two reports every command can end with.
namespace kestrine::cli {

inline constexpr int ExitSolved = 0;
inline constexpr int ExitImpossible = 1;
inline constexpr int ExitBadData = 2;
inline constexpr int ExitNoTarget = 3;
inline constexpr int ExitUsage = 64;    // EX_USAGE
inline constexpr int ExitDataErr = 65;  // EX_DATAERR: a batch with malformed rows or header
inline constexpr int ExitIoErr = 74;    // EX_IOERR: standard output could not be written

// A pass's outcome as solve's exit status.
int ExitStatus(PassOutcome outcome);

// Prints "kestrine-cli: message" on err; returns ExitUsage.
int Usage(std::ostream& err, const std::string& message);
// Reports on err that out (standard output) could not be written; returns ExitIoErr.
int OutputError(const std::ostream& out, std::ostream& err);

}  // namespace kestrine::cli
