/*
 * Copies a CSV table from one stream to another and adds result columns, with one solve pass per
 * row. RunBatch reads the options into a BatchLayout, finds the header line and settles the
 * separator, and ReadBatchHeader then maps the columns and picks the result names. All of this has
 * to be done before the first row, since rows are read, computed and written by that layout.
 * AppendBatchRow turns a row into a SolveRequest, runs the shared RowPass and appends a line to a
 * chunk of text. A bad row becomes an error line and a message, and the run goes on.
 */
#include "cli/batch.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/csv.h"
#include "cli/options.h"
#include "entry/format_text.h"

namespace kestrine::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr const char* kBatchUsage =
    "Usage: kestrine-cli batch [--format FMT] [--flow counter|parallel|cross]\n"
    "                          [--shells N] [--duty Q | --ua UA] [--u U]\n"
    "                          [--separator ,|;|tab] < in.csv > out.csv\n"
    "\n"
    "Reads CSV from standard input. The header names any of the columns\n"
    "h1, h2, c1, c2, lmtd (at least one of these), known (names joined by '+',\n"
    "e.g. h2+c1+c2+lmtd), flow, shells, duty, ua and u, in any case (see\n"
    "'kestrine-cli solve --help' for the last four); other columns are carried\n"
    "through.\n"
    "A header without commas but with semicolons or tabs is read with that\n"
    "separator; --separator sets it. The output uses the same separator. A UTF-8\n"
    "byte-order mark before the header is skipped.\n"
    "\n"
    "Each row is one independent solve pass. An empty cell keeps the default\n"
    "(35, 12, 5, 11, 0, h1+h2+c1+c2, or the value of --flow, --shells, --duty,\n"
    "--ua, --u); any other value must be a plain decimal number (-5, 12.5, 1e3),\n"
    "finite in double precision, and shells a whole number from 1.\n"
    "\n"
    "Writes CSV to standard output: every input column unchanged, then the results\n"
    "h1_out, h2_out, c1_out, c2_out, lmtd_out (as the boxes show them), flow_out,\n"
    "caption_out, dta_out, dtb_out, dth_out, dtc_out, itd_out, with a sizing column\n"
    "or option duty_out, ua_out, u_out and area_out, and status_out. When\n"
    "the input already has a column of such a name, the results are named with\n"
    "_out2 (then _out3, ...) instead. A row that cannot be computed (a cell that is\n"
    "no number, a wrong field count, broken quoting) is reported on standard error\n"
    "with its line number and written as it was read, followed by empty results and\n"
    "the status 'error'; the status is always a row's last field.\n"
    "\n"
    "Exit status: 0 every row computed, 65 a bad header or some rows not computed,\n"
    "64 usage error, 74 standard output could not be written.\n";

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters pass
// through.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The result is a view into the argument, whose text must outlive it. Blanks and tabs alone give
// an empty view.
std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + Quoted(name);
    return list;
}

// A tab could not be seen in a message, so it is given by name.
std::string SeparatorName(char separator) {
    return separator == '\t' ? "tab" : Quoted(std::string(1, separator));
}

// Semicolons or tabs separate a header that has no comma; the more frequent one wins.
char DetectSeparator(std::string_view line) {
    // A single comma decides, however many semicolons there are. Without one, "a;b" gives a
    // semicolon, a tie between semicolons and tabs goes to the semicolon, and a header with
    // neither falls back to the comma.
    if (line.find(',') != std::string_view::npos) return ',';
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    if (semicolons == 0 && tabs == 0) return ',';
    return tabs > semicolons ? '\t' : ';';
}

std::string NameList(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + std::string(InputColumns[i]);
    return list;
}

// What the header calls input column k.
std::string ColumnName(const BatchLayout& layout, std::size_t k) {
    // The header's own spelling is used when the column is there. The built-in name is for a value
    // that came from a default.
    return Quoted(layout.columns[k] ? layout.header[*layout.columns[k]] : InputColumns[k]);
}

// Reads the row's cells into a request; returns what is wrong, "" when the row is good.
std::string BuildRequest(const std::vector<std::string>& cells, const BatchLayout& layout,
                         SolveRequest& request) {
    // Starting from the defaults is what lets an empty cell or an absent column keep the option's
    // value, and nothing carries over from the row before.
    request = layout.defaults;
    // The cell of input column k without surrounding blanks; empty when there is no column.
    const auto cell = [&](std::size_t k) {
        // The index is in range only because AppendBatchRow has already compared the row's length
        // with the header's.
        return layout.columns[k] ? Trim(cells[*layout.columns[k]]) : std::string_view();
    };
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const std::string_view text = cell(k);
        if (text.empty()) continue;
        const auto x = StrictNumber(text);
        if (!x) return "column " + ColumnName(layout, k) + ": " + NotANumber(text);
        request.values[k] = *x;
    }
    if (const std::string_view known = cell(KnownColumn); !known.empty()) {
        const auto mask = ParseKnownList(known, '+');
        if (!mask) {
            return "column " + ColumnName(layout, KnownColumn) + ": " + Quoted(known) +
                   " is not a '+' list of " + NameList(ValueColumns);
        }
        request.known = *mask;
    }
    if (const std::string_view flow = cell(FlowColumn); !flow.empty()) {
        const auto fa = ParseFlow(flow);
        if (!fa) {
            return "column " + ColumnName(layout, FlowColumn) + ": " + Quoted(flow) +
                   " is not counter, parallel or cross";
        }
        request.flow = *fa;
    }
    if (const std::string_view shells = cell(ShellsColumn); !shells.empty()) {
        if (std::string problem = ParseShellsInto(shells, request.shells); !problem.empty()) {
            return "column " + ColumnName(layout, ShellsColumn) + ": " + problem;
        }
    }
    // The order here must match that of the input columns from DutyColumn on, because the loop
    // pairs them by position.
    std::optional<double>* sizing[] = {&request.sizing.duty, &request.sizing.ua, &request.sizing.u};
    for (std::size_t k = 0; k < std::size(sizing); ++k) {
        const std::string_view text = cell(DutyColumn + k);
        if (text.empty()) continue;
        if (std::string problem = ParseSizingInto(text, *sizing[k]); !problem.empty()) {
            return "column " + ColumnName(layout, DutyColumn + k) + ": " + problem;
        }
    }
    // This comes last because the parts may have different sources, for instance the duty from a
    // cell and u from an option.
    return CheckSizingInput(request.sizing);
}

}  // namespace

// Returns what is wrong with the header, or an empty text. The defaults and the separator must be
// set in the layout beforehand, as the sizing test and the messages use them.
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout) {
    layout.header = std::move(header);
    std::vector<std::string> lower;
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        // Matching uses the trimmed lower-case name, so " H1 " is taken as h1, while layout.header
        // keeps the original text for the output.
        lower.push_back(Lower(Trim(layout.header[i])));
        const auto recognised = std::find(InputColumns.begin(), InputColumns.end(), lower.back());
        if (recognised == InputColumns.end()) continue;  // carried through
        auto& column = layout.columns[static_cast<std::size_t>(recognised - InputColumns.begin())];
        // Only a recognised name is refused the second time; columns that are merely carried
        // through may share a name.
        if (column) return "column " + Quoted(lower.back()) + " named twice";
        column = i;
    }
    // Sizing is settled for the whole table, so that the header and the rows agree on the number
    // of result columns. A sizing column counts even if its cells are all empty.
    layout.sizing = AsksForSizing(layout.defaults.sizing) ||
                    std::any_of(layout.columns.begin() + DutyColumn, layout.columns.end(),
                                [](const auto& column) { return column.has_value(); });
    if (std::none_of(layout.columns.begin(), layout.columns.begin() + ValueColumns,
                     [](const auto& column) { return column.has_value(); })) {
        return "the header names none of " + NameList(ValueColumns) +
               " (columns recognised: " + NameList(InputColumns.size()) +
               "); header as read, separator " + SeparatorName(layout.separator) + ": " +
               QuotedList(layout.header);
    }
    // ResultColumns looks at layout.sizing, so this call has to follow the assignment above.
    const std::vector<std::string> results = ResultColumns(layout);
    const auto clashes = [&](const std::string& suffix) {
        return std::any_of(results.begin(), results.end(), [&](const std::string& result) {
            return std::find(lower.begin(), lower.end(), result + suffix) != lower.end();
        });
    };
    layout.suffix = ResultSuffix;
    // All results share one suffix. A single h1_out in the input moves every result to _out2, and
    // if h1_out2 is there as well, to _out3.
    for (int n = 2; clashes(layout.suffix); ++n)
        layout.suffix = ResultSuffix + std::to_string(n);
    return {};
}

std::vector<std::string> ResultColumns(const BatchLayout& layout) {
    // The last name, the status, is held back and added after the sizing names, so it stays the
    // last column either way.
    std::vector<std::string> names(ResultNames.begin(), ResultNames.end() - 1);
    if (layout.sizing) names.insert(names.end(), SizingNames.begin(), SizingNames.end());
    names.emplace_back(ResultNames.back());
    return names;
}

std::vector<std::string> BatchOutputHeader(const BatchLayout& layout) {
    std::vector<std::string> names = layout.header;
    for (const std::string& result : ResultColumns(layout))
        names.push_back(result + layout.suffix);
    return names;
}

void AppendErrorRow(const std::vector<std::string>& row, const BatchLayout& layout,
                    std::string& out) {
    // This count has to equal the number of names ResultColumns returns, or error rows would not
    // line up with the header.
    const std::size_t results = ResultNames.size() + (layout.sizing ? SizingNames.size() : 0);
    AppendCsvFields(out, row, layout.separator);
    // With three result columns the row "a,b" becomes "a,b,,,error": two empty results, then the
    // status. A row with a wrong field count keeps its own number of fields.
    out.append(results, layout.separator);
    out += "error\n";
}

// Appends exactly one line to out, computed or marked as an error, and returns the problem, or an
// empty text on success.
std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowPass& pass, std::string& out) {
    std::string error;
    SolveRequest request;
    if (row.size() != layout.header.size()) {
        error = "expected " + std::to_string(layout.header.size()) + " fields, found " +
                std::to_string(row.size());
    } else {
        error = BuildRequest(row, layout, request);
    }
    if (error.empty()) {
        const auto unshown = pass.Run(request);
        // A value here is the index of an input that the format cannot show. Nothing has been
        // appended yet, so the error row still begins a new line.
        if (!unshown) {
            AppendCsvFields(out, row, layout.separator);
            pass.AppendResults(out, layout.separator, layout.sizing);
            out += '\n';
            return {};
        }
        error = "column " + ColumnName(layout, *unshown) + ": the format " +
                Quoted(layout.format.FormatStr) + " cannot show " +
                FormatText("%0.6g", {request.values[*unshown]});
    }
    AppendErrorRow(row, layout, out);
    return error;
}

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    BatchLayout layout;
    std::optional<char> separator;
    // The option only notes a separator; without it, the choice has to wait until the header line
    // has been read.
    std::vector<OptionRow> rows = {
        FormatOption(layout.format),
        FlowOption(layout.defaults.flow),
        ShellsOption(layout.defaults.shells),
        {"--separator", true,
         [&](const std::string& value) {
             if (value == "," || value == ";")
                 separator = value[0];
             else if (value == "tab" || value == "\t")
                 separator = '\t';
             else
                 return "takes ',', ';' or tab, not " + Quoted(value);
             return std::string();
         }},
    };
    for (OptionRow& row : SizingOptions(layout.defaults.sizing))
        rows.push_back(std::move(row));
    const OptionsRead read = ReadOptions(args, rows);
    if (read.help) {
        out << kBatchUsage;
        return ExitSolved;
    }
    if (!read.error.empty()) return Usage(err, "batch: " + read.error);
    // The options are checked alone here, so a bad set ends the run before any input is read.
    // BuildRequest checks again with the cells filled in.
    if (std::string problem = CheckSizingInput(layout.defaults.sizing, false); !problem.empty()) {
        return Usage(err, "batch: " + problem);
    }

    // The status is returned so that a caller can report and leave, or report and remember it, in
    // one statement.
    const auto dataError = [&](std::size_t line, const std::string& message) {
        err << "kestrine-cli: batch: line " << line << ": " << message << '\n';
        return ExitDataErr;
    };

    // The header is the first line that is not blank.
    CsvReader reader(in);
    std::string line;
    std::size_t headerLine = 0;
    bool tooLong = false;
    do {
        // Taken before the read, so that it is the number of the line about to be read.
        headerLine = reader.Line();
        if (!reader.NextLine(line, tooLong)) {
            err << "kestrine-cli: batch: no header line on standard input\n";
            return ExitDataErr;
        }
        // A first line that holds nothing but the mark becomes empty here and is passed over like
        // a blank one.
        if (headerLine == 1 && line.starts_with(kByteOrderMark))
            line.erase(0, kByteOrderMark.size());
    } while (line.empty() && !tooLong);
    if (tooLong) return dataError(headerLine, "header too long");

    layout.separator = separator.value_or(DetectSeparator(line));
    // The separator is known only after the header line has been read as plain text, so a second
    // reader splits that text. Seeing this one line only, it cannot continue a quoted name on the
    // next.
    std::istringstream headerText(line);
    CsvReader headerReader(headerText, CsvReader::DefaultMaxRecordBytes, layout.separator);
    CsvRecord header;
    headerReader.Next(header);
    if (!header.error.empty()) return dataError(headerLine, "header: " + header.error);
    if (std::string problem = ReadBatchHeader(std::move(header.fields), layout); !problem.empty()) {
        return dataError(headerLine, problem);
    }
    // The main reader now stands after the header and needs the separator before it splits the
    // first row.
    reader.SetSeparator(layout.separator);

    WriteCsvRecord(out, BatchOutputHeader(layout), layout.separator);
    if (!out) return OutputError(out, err);

    // Rows go out in chunks of about this size: one write for many rows, and memory that does
    // not grow with the input.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    RowPass pass(layout.defaults.values, layout.format);
    std::string chunk;
    // The chunk is below 65,536 bytes before a row is added, so a row of up to that size fits
    // without the string growing.
    chunk.reserve(2 * kChunk);
    const auto writeChunk = [&] {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
        return static_cast<bool>(out);
    };
    int status = ExitSolved;
    CsvRecord record;
    while (reader.Next(record)) {
        // Blank records are dropped, not copied, so the output can have fewer lines than the
        // input.
        if (record.Blank()) continue;
        std::string error = record.error;
        if (error.empty()) {
            error = AppendBatchRow(record.fields, layout, pass, chunk);
        } else {
            // A record the reader could not split properly is not computed, but its fields are
            // still written out.
            AppendErrorRow(record.fields, layout, chunk);
        }
        // One bad row settles the exit status, since later good rows do not reset it, and the loop
        // goes on to the next record.
        if (!error.empty()) status = dataError(record.line, error);
        if (chunk.size() >= kChunk && !writeChunk()) return OutputError(out, err);
    }
    // Writes the rows left since the last full chunk, possibly none.
    if (!writeChunk()) return OutputError(out, err);
    // Text held in the stream's buffer can still fail to reach its target, so the flush comes
    // before the last test and a failure is not reported as success.
    out.flush();
    if (!out) return OutputError(out, err);
    return status;
}

}  // namespace kestrine::cli
