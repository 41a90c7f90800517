#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "entry/box_value.h"
#include "solve/details.h"
#include "solve/lmtd_state.h"
#include "solve/result_fields.h"
#include "solve/sizing.h"

// kestrine-cli: the solve pass without a window, one case at a time or a CSV batch.
namespace kestrine::cli {

// One case: the five numbers written into the boxes.
struct SolveRequest {
    std::array<double, 5> values = {StartupTemperatures[0], StartupTemperatures[1],
                                    StartupTemperatures[2], StartupTemperatures[3], 0};
    KnownMask known = AllTemperaturesKnown;
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;                // shell passes of the cross-flow exchanger
    SizingInput sizing;            // duty, UA, U; nothing is sized when none is given
    double ftMin = kDefaultFtMin;  // the floor shells_min and the reason measure Ft against
};

// What one pass left: enough for every result field.
struct SolveResult {
    std::array<std::string, 5> boxes;  // the box texts after the pass
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    std::string caption;
    std::optional<Differences> shown;  // the differences the pass displayed, if any
    PassOutcome outcome = PassOutcome::poBadData;
    Sizing sizing;
    Details details;
    // The first box that cannot hold its value: the format cannot show it, or the text shown
    // would read back as another number than it denotes; the pass is not run then.
    std::optional<std::size_t> unshown;
};

SolveResult RunPass(const SolveRequest& request, const BoxFormat& format);
// Whether a box showing text reads it back as the number the text denotes, so that the pass
// computes with the value as shown. False for an empty text (the format could not show the
// value) and for text the box's cleaning would change (an exponent beyond 300).
bool BoxTextReadsBack(const std::string& text, const BoxFormat& format);
// The result as the vocabulary of result fields reads it; sized: with the sizing fields.
PassView ViewOf(const SolveResult& r, bool sized);
// Name and text of every result field solve prints, in output order, the sizing ones when
// sized and the details when asked for. No text where a field has no value (a difference not
// shown, a quantity not computed).
std::vector<std::pair<std::string_view, std::optional<std::string>>> FieldTexts(
    const SolveResult& r, bool sized, bool details = false);
// --shells or a shells cell: a whole number from 1 into shells; returns what is wrong, or "".
std::string ParseShellsInto(std::string_view text, int& shells);
// --duty, --ua, --u or such a cell: a plain number into value; returns what is wrong, or "".
std::string ParseSizingInto(std::string_view text, std::optional<double>& value);

// Slot names h1, h2, c1, c2, lmtd (in any case) joined by separator; std::nullopt for an
// unknown name.
std::optional<KnownMask> ParseKnownList(std::string_view list, char separator);
// --h1, --h2, --c1, --c2 and --lmtd: a plain number each, handed to set with its slot.
std::vector<OptionRow> ValueOptions(const std::function<void(std::size_t, double)>& set);
// --flow and --format, as solve and batch take them.
OptionRow FlowOption(FlowArrangement& flow);
OptionRow FormatOption(BoxFormat& format);
// --shells, --duty, --ua and --u, as solve and batch take them.
OptionRow ShellsOption(int& shells);
// --ft-min, as solve and batch take it.
OptionRow FtMinOption(double& ftMin);
std::vector<OptionRow> SizingOptions(SizingInput& sizing);
// What is wrong with a display format for the boxes, or "" when numbers shown in it read
// back as themselves.
std::string FormatProblem(const std::string& format);

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);

// kestrine-cli rate: one exchanger from the options, or one per CSV row with --csv.
int RunRate(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);

// The whole command line after the program name.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace kestrine::cli
