#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "solve/lmtd_state.h"

// What the tool's CSV commands (batch, rate --csv) share: a header that names the columns a
// command reads, in any case, among others that are carried through; one output line per row,
// its fields as read and then the results; the error row of a row that cannot be computed; the
// separator and decimal mark taken from the input.
namespace kestrine::cli {

// Result columns are named after the results + suffix; the suffix grows to "_out2", "_out3",
// ... while an input column already has one of those names (compared without regard to case).
inline constexpr const char* ResultSuffix = "_out";

struct CsvLayout {
    explicit CsvLayout(std::span<const char* const> inputNames)
        : inputs(inputNames), columns(inputNames.size()) {}

    std::span<const char* const> inputs;  // the columns the command reads, in lower case
    std::vector<std::string> header;      // the input's column names as read
    // Where each of the inputs sits in the header.
    std::vector<std::optional<std::size_t>> columns;
    // The result names without their suffix, in output order; a row's message and status
    // among them (MessageField, StatusField).
    std::vector<std::string> results;
    std::string suffix = ResultSuffix;
    char separator = ',';
    char decimal = '.';  // of the numbers written, '.' or ','
};

std::string_view Trim(std::string_view s);
std::string QuotedList(const std::vector<std::string>& names);
// "tab", or the separator quoted.
std::string SeparatorName(char separator);

// Takes the header into the layout and finds the inputs in it (named in any case, blanks
// around); returns "" or what is wrong: an input named twice.
std::string FindColumns(std::vector<std::string> header, CsvLayout& layout);
// Sets the suffix so that no result name clashes with a header name. Needs the results.
void ChooseSuffix(CsvLayout& layout);

// The first count input names, joined by ", ".
std::string InputNameList(const CsvLayout& layout, std::size_t count);
// What the header calls input k, quoted; its own name where the header has no such column.
std::string ColumnName(const CsvLayout& layout, std::size_t k);
// The first header name not recognised that is probably a typo for input k.
std::optional<std::string> NearMiss(const CsvLayout& layout, std::size_t k);
// What is wrong with a header column not read that looks like an input's name but for case,
// blanks, unseen characters, '_', '-' and the letters that look like 1 and 0 ("c_1", "C1\0",
// "cl" for c1): its values would be carried through unread while every row took the input from
// elsewhere. "" when there is none.
std::string UnreadNearMissProblem(const CsvLayout& layout);
// "c1 ('cl' may be meant)": input k with the first header name not recognised that is
// probably a typo for it.
std::string MissingColumn(const CsvLayout& layout, std::size_t k);
// "--c1".
std::string OptionName(const CsvLayout& layout, std::size_t k);

// The row's cell of input k without surrounding blanks; empty when there is no such column.
inline std::string_view Cell(const CsvLayout& layout, const std::vector<std::string>& row,
                             std::size_t k) {
    return layout.columns[k] ? Trim(row[*layout.columns[k]]) : std::string_view();
}
// A number cell's text as a plain number: under a separator other than the comma, a decimal
// comma ("150,5") is the decimal point.
std::string DecimalPointText(std::string_view text, char separator);
// A number cell as StrictNumber reads it; under a separator other than the comma a decimal
// comma ("150,5") is read as the point.
std::optional<double> CellNumber(std::string_view text, char separator);

// What is wrong with a header that names none of the first count inputs.
std::string NoInputColumnProblem(const CsvLayout& layout, std::size_t count);

// Reads the row's arrangement from input k's cell into flow, which an empty cell leaves as it
// is; returns "" or what is wrong with the cell.
std::string TakeFlowCell(const CsvLayout& layout, const std::vector<std::string>& row,
                         std::size_t k, FlowArrangement& flow);

// Gives the number text appended to out from start the decimal mark. A number holds no
// separator and no quote: the decimal comma comes only with another separator.
void UseDecimalMark(std::string& out, std::size_t start, char decimal);

// The input's column names, then the result names with the layout's suffix.
std::vector<std::string> OutputHeader(const CsvLayout& layout);

// Appends the output line of a row that could not be computed, as wide as every other: its
// fields in place (empty where it has too few), empty results, the message and the status
// "error". Fields beyond the header's width go into the message, which is returned.
std::string AppendErrorRow(const std::vector<std::string>& row, const CsvLayout& layout,
                           std::string message, std::string& out);

// The separator and the decimal mark as options give them; what they leave is taken from the
// input.
struct CsvOptions {
    std::optional<char> separator;
    std::optional<char> decimal;
};
OptionRow SeparatorOption(CsvOptions& options);
OptionRow DecimalOption(CsvOptions& options);

// One command's part in reading and writing the rows.
class CsvRows {
  public:
    virtual ~CsvRows() = default;
    virtual CsvLayout& Layout() = 0;
    // Takes the header's fields, read with the layout's separator; returns "" or what is
    // wrong with the header. Sets the layout's results and suffix.
    virtual std::string TakeHeader(std::vector<std::string> header) = 0;
    // Whether input k holds numbers, whose cells tell the input's decimal mark.
    virtual bool IsNumber(std::size_t k) const = 0;
    // Appends the output line of a record read without fault and as wide as the header (the
    // others are error rows); returns "" or, for a row that cannot be computed, the message of
    // the error row appended instead.
    virtual std::string AppendRow(const std::vector<std::string>& row, std::string& out) = 0;
};

// Reads the header and every row from in, writes the output to out and reports the rows not
// computed on err ("kestrine-cli: <command>: line N: ..."). Returns ExitSolved when every row
// was computed, ExitDataErr for a bad header or some rows not computed, ExitUsage for a decimal
// comma under commas, ExitNoInput when in could not be read, ExitIoErr when out could not be
// written.
int RunCsvRows(std::string_view command, CsvRows& rows, CsvOptions options, std::istream& in,
               std::ostream& out, std::ostream& err);

}  // namespace kestrine::cli
