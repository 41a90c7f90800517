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
#include "solve/case.h"
#include "solve/case_file.h"
#include "solve/case_text.h"
#include "solve/details.h"
#include "solve/lmtd_state.h"
#include "solve/result_fields.h"
#include "solve/sizing.h"
#include "solve/units_choice.h"

// kestrine-cli: the solve pass without a window, one case at a time or a CSV batch.
namespace kestrine::cli {

// --h1, --h2, --c1, --c2 and --lmtd: a plain number each, handed to set with its slot.
std::vector<OptionRow> ValueOptions(const std::function<void(std::size_t, double)>& set);
// --flow and --format, as solve and batch take them.
OptionRow FlowOption(FlowArrangement& flow);
OptionRow FormatOption(BoxFormat& format);
// --shells, --duty, --ua and --u, as solve and batch take them.
OptionRow ShellsOption(int& shells);
// The options of one case, as solve and chart take them: the five values, --known, --flow,
// --shells, the sizing, --format and --ft-min.
std::vector<OptionRow> CaseOptions(CaseRequest& request, BoxFormat& format);
// --ft-min, as solve and batch take it.
OptionRow FtMinOption(double& ftMin);
std::vector<OptionRow> SizingOptions(SizingInput& sizing);
// --units, as solve, batch and rate take it.
OptionRow UnitsOption(UnitsChoice& units);
// A number given in the chosen unit of the quantity (or in unit fromIndex of its kind, where a
// CSV header names one) into base units; returns what is wrong ("too large"), or "".
std::string ToBaseUnits(const UnitsChoice& units, Quantity q, double& x,
                        std::optional<int> fromIndex = std::nullopt);
// The sizing inputs given in the chosen units into base units; returns what is wrong, or "".
std::string SizingToBaseUnits(const UnitsChoice& units, SizingInput& sizing);
// What stops a case given on the command line: its sizing (then taken into base units) or its
// shells; "" for none.
std::string CaseOptionsProblem(CaseRequest& request, const UnitsChoice& units);
// The unit a CSV header gives input column name of quantity q ("" for none): its index in the
// kind's list, none for no unit; what is wrong goes into problem.
std::optional<int> HeaderUnit(std::string_view column, std::string_view unit, Quantity q,
                              std::string& problem);
// Each quantity --units names, with the identifiers of its units, wrapped for a help text.
std::string UnitsHelpList(std::size_t indent);
// The help texts' paragraph on --units.
std::string UnitsHelpParagraph();
// The text output's " °F" after a value; "" without units.
std::string UnitSuffix(const UnitsChoice& units, Quantity q);

// --case FILE among args, read as rows read them: the document it names is loaded before the
// other options are applied, so that they replace what it holds. Returns 0, or the exit status
// after a message on err where the file cannot be read or is refused.
int TakeCaseArgument(std::string_view command, const std::vector<std::string>& args,
                     const std::vector<OptionRow>& rows, std::optional<CaseDocument>& document,
                     std::ostream& err);
// The --case row itself, taken by TakeCaseArgument before the others.
OptionRow CaseOption();
// Appends "case": the document to a JSON object's text "{...}".
void AppendCaseMember(std::string& object, const CaseDocument& document);

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);

// kestrine-cli rate: one exchanger from the options, or one per CSV row with --csv.
int RunRate(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);

// kestrine-cli chart tq|fchart: a chart of one case as SVG.
int RunChart(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole command line after the program name.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace kestrine::cli
