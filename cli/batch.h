#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/csv_rows.h"
#include "cli/row_results.h"

// The parts of `kestrine-cli batch` that know no input or output: what a header says, and
// one data row turned into its output fields.
namespace kestrine::cli {

// The columns batch reads (named in any case): the five values, the known list, the
// arrangement, the shell passes and the sizing inputs. A header must name at least one of
// the values.
inline constexpr std::array<const char*, 11> InputColumns = {
    "h1", "h2", "c1", "c2", "lmtd", "known", "flow", "shells", "duty", "ua", "u"};
inline constexpr std::size_t ValueColumns = 5;
inline constexpr std::size_t KnownColumn = 5;
inline constexpr std::size_t FlowColumn = 6;
inline constexpr std::size_t ShellsColumn = 7;
inline constexpr std::size_t DutyColumn = 8;  // then ua and u

struct BatchLayout : CsvLayout {
    BatchLayout() : CsvLayout(InputColumns) {}

    // What an empty cell or a missing column gives: the known list, the arrangement, the
    // shells and the sizing inputs; the five values come from the options only.
    CaseRequest defaults;
    // --h1, --h2, --c1, --c2, --lmtd: a value no column gives must come from these.
    std::array<std::optional<double>, ValueColumns> values;
    BoxFormat format;
    // Whether the results hold the sizing fields: a sizing column or default was given.
    bool sizing = false;
    // Whether the results hold the details (--details).
    bool details = false;
    // --units; a header that gives a column a unit chooses si's for what --units leaves.
    UnitsChoice units;
    // The unit each input column's header gives its cells, an index in its quantity's list.
    std::array<std::optional<int>, InputColumns.size()> cellUnits;
};

// What batch's input k is, for its unit.
Quantity BatchInputQuantity(std::size_t k);

// Takes the header into layout, with its results and suffix; returns what is wrong with it, or
// "". Every temperature must come from a column or an option: a pass always reads all four.
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout);

// The names of the result columns without their suffix, in output order.
std::vector<std::string> ResultColumns(const BatchLayout& layout);

// Appends a data row's output line to out: its fields as read (as many as the header's), then
// its results, computed by pass. Returns "" or, for a row that cannot be computed, what is wrong
// with it, as AppendErrorRow gives it.
std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowResults& pass, std::string& out);

}  // namespace kestrine::cli
