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

// Result columns are named after the result fields + suffix; the suffix grows to "_out2", "_out3",
// ... while an input column already has one of those names (compared without regard to case).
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
    // What an empty cell or a missing column gives: the known list, the arrangement, the
    // shells and the sizing inputs; the five values come from the options only.
    SolveRequest defaults;
    // --h1, --h2, --c1, --c2, --lmtd: a value no column gives must come from these.
    std::array<std::optional<double>, ValueColumns> values;
    BoxFormat format;
    // Whether the results hold the sizing fields: a sizing column or default was given.
    bool sizing = false;
    // The decimal mark of the numbers written, '.' or ','.
    char decimal = '.';
    // Whether the results hold the details (--details).
    bool details = false;
};

// Takes the header into layout; returns what is wrong with it, or "". Every temperature
// must come from a column or an option: a pass always reads all four.
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout);

// The names of the result columns without their suffix, in output order.
std::vector<std::string> ResultColumns(const BatchLayout& layout);

// The input's column names, then the result names with the layout's suffix.
std::vector<std::string> BatchOutputHeader(const BatchLayout& layout);

// Appends a data row's output line to out: its fields as read, then its results, computed by
// pass. Returns "" or, for a row that cannot be computed, what is wrong with it, as
// AppendErrorRow gives it.
std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowPass& pass, std::string& out);

// Appends the output line of a row that could not be computed, as wide as every other: its
// fields in place (empty where it has too few), empty results, the message and the status
// "error". Fields beyond the header's width go into the message, which is returned.
std::string AppendErrorRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           std::string message, std::string& out);

// The decimal mark ('.' or ',') of the first value cell of the row that has one and reads as
// a number; std::nullopt when none has.
std::optional<char> DecimalMarkOf(const std::vector<std::string>& row, const BatchLayout& layout);

}  // namespace kestrine::cli
