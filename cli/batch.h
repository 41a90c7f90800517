#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"

// The parts of `kestrine-cli batch` that know no input or output: what a header says, and
// one data row turned into its output fields.
namespace kestrine::cli {

// Result columns are named ResultNames + suffix; the suffix grows to "_out2", "_out3", ...
// while an input column already has one of those names (compared without regard to case).
inline constexpr const char* ResultSuffix = "_out";

// The columns batch reads (named in any case): the five values, the known list, the
// arrangement. A header must name at least one of the values.
inline constexpr std::array<const char*, 7> InputColumns = {"h1",   "h2",    "c1",  "c2",
                                                            "lmtd", "known", "flow"};
inline constexpr std::size_t ValueColumns = 5;
inline constexpr std::size_t KnownColumn = 5;
inline constexpr std::size_t FlowColumn = 6;

struct BatchLayout {
    std::vector<std::string> header;  // the input's column names as read
    // Where each of InputColumns sits in the header.
    std::array<std::optional<std::size_t>, InputColumns.size()> columns;
    std::string suffix = ResultSuffix;
    char separator = ',';
    SolveRequest defaults;  // what an empty cell or a missing column gives
    BoxFormat format;
};

// Takes the header into layout; returns what is wrong with it, or "".
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout);

// The input's column names, then the result names with the layout's suffix.
std::vector<std::string> BatchOutputHeader(const BatchLayout& layout);

// row holds a data row's fields; appends its results. Returns "" or, for a row that cannot be
// computed, what is wrong with it; the results are then empty and the status "error".
std::string SolveBatchRow(std::vector<std::string>& row, const BatchLayout& layout);

// Empty results and the status "error" after a row's own fields.
void AppendErrorResults(std::vector<std::string>& row);

}  // namespace kestrine::cli
