#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calculator window's rules that need no widgets: arrow stepping, track-bar scaling,
// command-line values and the text of an error report.
namespace kestrine {

enum class StepKey { Up, Down };

struct StepModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// 1, or 10 with Ctrl, 0.1 with Shift, 2 with Alt (tested in that order, later ones winning);
// Up adds it, Down subtracts it.
double KeyStep(StepKey key, StepModifiers modifiers, double value);

// The track bar runs from -10 (top) to 10 (bottom): 1.5 at the top, 0.5 at the bottom.
double TrackFactor(int position);

// The four temperatures given on the command line (the arguments after the program name),
// used only when more than three are given.
std::optional<std::array<std::string, 4>> CommandLineTemperatures(
    const std::vector<std::string>& args);

// An error's message as the report shows it: a full stop appended when the last character
// sorts after ".".
std::string ErrorReportText(std::string_view message);

}  // namespace kestrine
