#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/lmtd_state.h"
#include "entry/box_value.h"

// kestrine-cli: the solve pass without a window, one case at a time or a CSV batch.
namespace kestrine::cli {

// Exit statuses.
inline constexpr int ExitSolved = 0;
inline constexpr int ExitImpossible = 1;
inline constexpr int ExitBadData = 2;
inline constexpr int ExitNoTarget = 3;
inline constexpr int ExitUsage = 64;    // EX_USAGE
inline constexpr int ExitDataErr = 65;  // EX_DATAERR: a batch with malformed rows

// One case: the texts written into the five boxes as the window writes command-line values.
struct SolveRequest {
    std::array<std::string, 5> values = {"35", "12", "5", "11", "0"};
    KnownMask known = AllTemperaturesKnown;
    FlowArrangement flow = FlowArrangement::faCounterFlow;
};

struct SolveResult {
    std::array<std::string, 5> boxes;  // the box texts after the pass
    FlowArrangement flow;
    std::string caption;
    std::array<std::string, 5> differences;  // dta dtb dth dtc itd as the labels show them
    bool shown = false;                      // whether the pass displayed differences
    PassOutcome outcome;
};

SolveResult RunPass(const SolveRequest& request, const BoxFormat& format);

int ExitStatus(PassOutcome outcome);

// "counter", "parallel", "cross".
const char* FlowName(FlowArrangement flow);
std::optional<FlowArrangement> ParseFlow(std::string_view name);
// Slot names h1, h2, c1, c2, lmtd joined by separator; std::nullopt for an unknown name.
std::optional<KnownMask> ParseKnownList(std::string_view list, char separator);

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);
// Prints message and usage on err; returns ExitUsage.
int Usage(std::ostream& err, const std::string& message, const char* usage);

// The whole command line after the program name.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace kestrine::cli
