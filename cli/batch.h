#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/row_pass.h"

// The parts of `kestrine-cli batch` that know no input or output: what a header says, and
// one data row turned into its output fields.
namespace kestrine::cli {

// Result columns are named ResultNames + suffix; the suffix grows to "_out2", "_out3", ...
// while an input column already has one of those names (compared without regard to case).
inline constexpr const char* ResultSuffix = "_out";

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

struct BatchLayout {
    std::vector<std::string> header;  // the input's column names as read
    // Where each of InputColumns sits in the header.
    std::array<std::optional<std::size_t>, InputColumns.size()> columns;
    std::string suffix = ResultSuffix;
    char separator = ',';
    SolveRequest defaults;  // what an empty cell or a missing column gives
    BoxFormat format;
    // Whether the results hold the sizing fields: a sizing column or default was given.
    bool sizing = false;
};

// Takes the header into layout; returns what is wrong with it, or "".
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout);

// The names of the result columns without their suffix, in output order.
std::vector<std::string> ResultColumns(const BatchLayout& layout);

// The input's column names, then the result names with the layout's suffix.
std::vector<std::string> BatchOutputHeader(const BatchLayout& layout);

// Appends a data row's output line to out: its fields as read, then its results, computed by
// pass. Returns "" or, for a row that cannot be computed, what is wrong with it; its results
// are then empty and its status "error".
std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowPass& pass, std::string& out);

// The output line of a row that could not be read: its fields as read, empty results and the
// status "error".
void AppendErrorRow(const std::vector<std::string>& row, const BatchLayout& layout,
                    std::string& out);

}  // namespace kestrine::cli
