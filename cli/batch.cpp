#include "cli/batch.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "cli/csv.h"
#include "cli/options.h"
#include "text/ascii_case.h"
#include "text/format_text.h"

namespace kestrine::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr const char* kBatchUsage =
    "Usage: kestrine-cli batch [--h1 T] [--h2 T] [--c1 T] [--c2 T] [--lmtd T]\n"
    "                          [--format FMT] [--flow F]\n"
    "                          [--shells N] [--duty Q | --ua UA] [--u U]\n"
    "                          [--separator ,|;|tab] [--decimal point|comma]\n"
    "                          [--details] [--ft-min F]\n"
    "                          < in.csv > out.csv\n"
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
    "Each row is one independent solve pass. Every value it uses comes from its\n"
    "cell or, for an empty cell or a missing column, from the option of the same\n"
    "name; nothing else is assumed. A pass uses h1, h2, c1 and c2 always (a\n"
    "temperature sought is where the solve starts, and stays when there is no\n"
    "solution), and the LMTD when known marks it and leaves a temperature out.\n"
    "A header that leaves a temperature to neither column nor option stops the\n"
    "run (exit 65), naming the column and a header name that may be a typo for\n"
    "it ('cl' for c1); a row missing a value it uses is an error row. known\n"
    "(default h1+h2+c1+c2), flow (default counter or --flow; the names of solve's\n"
    "--flow), shells, duty, ua and u default to their options. A value must be a plain decimal "
    "number\n"
    "(-5, 12.5, 1e3), finite in double precision; under a separator other than a\n"
    "comma a decimal comma (12,5) is read too. shells is a whole number from 1,\n"
    "other than 1 only where the row's flow is cross (else an error row);\n"
    "known and flow are read in any case. A value whose box text would read back\n"
    "as another number (1e301 under %0.17g: the box cuts an exponent beyond 300)\n"
    "or that the format cannot show (1e30 under %d) is refused: an error row, or\n"
    "for an option exit 64.\n"
    "\n"
    "Writes CSV to standard output: every input column unchanged, then the result\n"
    "fields, each as a column named after it with _out (numbers as the boxes show\n"
    "them; * only with a sizing column or option; + only with --details, whose\n"
    "numbers are computed from the boxes as they read back, with the fewest digits\n"
    "that read back exactly, and whose --ft-min (default 0.75) is the floor of Ft\n"
    "for shells_min and the reason; see 'kestrine-cli solve --help'; the status\n"
    "always last):\n"
    "@FIELDS@"
    "When the input already has a column of such a name, the results are named\n"
    "with _out2 (then _out3, ...) instead.\n"
    "Numbers are written with a decimal comma when the separator is not a comma\n"
    "and the first value cell with a decimal mark (within the first 1000 rows)\n"
    "has a comma; otherwise with a point. --decimal sets it.\n"
    "A row that cannot be computed (a cell that is no number, a value missing, a\n"
    "wrong field count, broken quoting) is reported on standard error with its\n"
    "line number and written as wide as the header: its fields in place (empty\n"
    "where it has too few), empty results, the same message as standard error in\n"
    "message_out (with any fields beyond the header's width and the text after\n"
    "broken quoting) and the status 'error'; its reason_out is empty.\n"
    "\n"
    "Exit status: 0 every row computed, 65 a bad header or some rows not computed,\n"
    "64 usage error, 74 standard output could not be written.\n";

// The usage text with the result fields listed as the vocabulary holds them.
std::string BatchUsage() {
    std::string usage = kBatchUsage;
    std::string list;
    std::size_t lineStart = 0;
    const auto fields = ResultFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!FieldIsPresent(fields[i], true, true, true)) continue;
        std::string item = std::string(fields[i].name) + "_out";
        if (fields[i].presence == FieldPresence::WithSizing) item += '*';
        if (fields[i].presence == FieldPresence::Details) item += '+';
        if (i + 1 < fields.size()) item += ',';
        if (list.size() - lineStart + item.size() + 3 > 78) {
            list += '\n';
            lineStart = list.size();
        }
        list += (list.size() == lineStart ? "  " : " ") + item;
    }
    usage.replace(usage.find("@FIELDS@"), 8, list + "\n");
    return usage;
}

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

std::string SeparatorName(char separator) {
    return separator == '\t' ? "tab" : Quoted(std::string(1, separator));
}

// Semicolons or tabs separate a header that has no comma; the more frequent one wins.
char DetectSeparator(std::string_view line) {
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
    return Quoted(layout.columns[k] ? layout.header[*layout.columns[k]] : InputColumns[k]);
}

// A header name as a typo may have made it: no case, blanks, control bytes, '_' or '-', and
// the letters that look like 1 and 0 taken as those digits.
std::string Folded(std::string_view name) {
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7f || c == '_' || c == '-') continue;
        char f = AsciiLower(ch);
        if (f == 'l' || f == 'i' || f == '|') f = '1';
        if (f == 'o') f = '0';
        out += f;
    }
    return out;
}

// Whether a and b are equal but for one character changed, added, dropped or swapped with
// its neighbour.
bool WithinOneEdit(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (i == a.size()) return true;  // equal, or b has one character more at the end
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

// The first header name not recognised that is probably a typo for input column k.
std::optional<std::string> NearMiss(const BatchLayout& layout, std::size_t k) {
    const std::string wanted = Folded(InputColumns[k]);
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        const bool recognised =
            std::find(layout.columns.begin(), layout.columns.end(), i) != layout.columns.end();
        if (!recognised && WithinOneEdit(Folded(layout.header[i]), wanted)) return layout.header[i];
    }
    return std::nullopt;
}

// "c1 ('cl' may be meant)".
std::string MissingColumn(const BatchLayout& layout, std::size_t k) {
    std::string text = InputColumns[k];
    if (const auto near = NearMiss(layout, k)) text += " (" + Quoted(*near) + " may be meant)";
    return text;
}

std::string OptionName(std::size_t k) {
    return std::string("--") + InputColumns[k];
}

// A value cell's text as a plain number: under a separator other than the comma, a decimal
// comma ("150,5") is the decimal point.
std::string DecimalPointText(std::string_view text, char separator) {
    std::string out(text);
    if (separator != ',' && std::count(out.begin(), out.end(), ',') == 1 &&
        out.find('.') == std::string::npos) {
        out[out.find(',')] = '.';
    }
    return out;
}

std::optional<double> CellNumber(std::string_view text, char separator) {
    if (separator == ',' || text.find(',') == std::string_view::npos) return StrictNumber(text);
    return StrictNumber(DecimalPointText(text, separator));
}

// Reads the row's cells into a request; returns what is wrong, "" when the row is good.
std::string BuildRequest(const std::vector<std::string>& cells, const BatchLayout& layout,
                         SolveRequest& request) {
    request = layout.defaults;
    // The cell of input column k without surrounding blanks; empty when there is no column.
    const auto cell = [&](std::size_t k) {
        return layout.columns[k] ? Trim(cells[*layout.columns[k]]) : std::string_view();
    };
    std::array<bool, ValueColumns> given{};
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const std::string_view text = cell(k);
        request.values[k] = 0.0;  // a value no row uses
        if (text.empty()) {
            given[k] = layout.values[k].has_value();
            if (given[k]) request.values[k] = *layout.values[k];
            continue;
        }
        const auto x = CellNumber(text, layout.separator);
        if (!x) return "column " + ColumnName(layout, k) + ": " + NotANumber(text);
        request.values[k] = *x;
        given[k] = true;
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
            return "column " + ColumnName(layout, FlowColumn) + ": " + Quoted(flow) + " is not " +
                   FlowNameList();
        }
        request.flow = *fa;
    }
    if (const std::string_view shells = cell(ShellsColumn); !shells.empty()) {
        if (std::string problem = ParseShellsInto(shells, request.shells); !problem.empty()) {
            return "column " + ColumnName(layout, ShellsColumn) + ": " + problem;
        }
    }
    std::optional<double>* sizing[] = {&request.sizing.duty, &request.sizing.ua, &request.sizing.u};
    for (std::size_t k = 0; k < std::size(sizing); ++k) {
        const std::string_view text = cell(DutyColumn + k);
        if (text.empty()) continue;
        // A decimal comma only where it makes a number: a message quotes the cell as it is.
        const std::string point = DecimalPointText(text, layout.separator);
        const std::string_view number = StrictNumber(point) ? std::string_view(point) : text;
        if (std::string problem = ParseSizingInto(number, *sizing[k]); !problem.empty()) {
            return "column " + ColumnName(layout, DutyColumn + k) + ": " + problem;
        }
    }
    // The values the pass uses: the four temperatures always (the one sought is where the
    // solve starts, and stays when there is no solution), the LMTD when it is known and a
    // temperature is sought.
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const bool used = k < 4 || ((request.known & KnownBit(SlotId::DT)) != 0 &&
                                    (request.known & AllTemperaturesKnown) != AllTemperaturesKnown);
        if (!used || given[k]) continue;
        if (layout.columns[k]) {
            return "column " + ColumnName(layout, k) + " is empty and no " + OptionName(k) +
                   " is given";
        }
        return "the row solves with a known LMTD, but the header has no column " +
               MissingColumn(layout, k) + " and no " + OptionName(k) + " is given";
    }
    if (std::string problem = ShellsProblem(request.flow, request.shells); !problem.empty())
        return problem;
    return CheckSizingInput(request.sizing);
}

}  // namespace

std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout) {
    layout.header = std::move(header);
    std::vector<std::string> lower;
    lower.reserve(layout.header.size());
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        lower.push_back(AsciiLowered(Trim(layout.header[i])));
        const auto recognised = std::find(InputColumns.begin(), InputColumns.end(), lower.back());
        if (recognised == InputColumns.end()) continue;  // carried through
        auto& column = layout.columns[static_cast<std::size_t>(recognised - InputColumns.begin())];
        if (column) return "column " + Quoted(lower.back()) + " named twice";
        column = i;
    }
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
    // Every pass reads the four temperatures.
    std::string columns;
    std::string options;
    for (std::size_t k = 0; k < 4; ++k) {
        if (layout.columns[k] || layout.values[k]) continue;
        columns += (columns.empty() ? "" : " or ") + MissingColumn(layout, k);
        options += (options.empty() ? "" : " or ") + OptionName(k);
    }
    if (!columns.empty()) {
        return "the header has no column " + columns + ", and no " + options +
               " is given: every row needs h1, h2, c1 and c2";
    }
    // One look per result name and suffix: a header of many columns named like results
    // costs no more than its width.
    const std::unordered_set<std::string> names(lower.begin(), lower.end());
    const std::vector<std::string> results = ResultColumns(layout);
    const auto clashes = [&](const std::string& suffix) {
        return std::any_of(results.begin(), results.end(), [&](const std::string& result) {
            return names.count(result + suffix) != 0;
        });
    };
    layout.suffix = ResultSuffix;
    for (int n = 2; clashes(layout.suffix); ++n)
        layout.suffix = ResultSuffix + std::to_string(n);
    return {};
}

std::vector<std::string> ResultColumns(const BatchLayout& layout) {
    std::vector<std::string> names;
    for (const ResultField& field : ResultFields()) {
        if (FieldIsPresent(field, layout.sizing, true, layout.details))
            names.emplace_back(field.name);
    }
    return names;
}

std::vector<std::string> BatchOutputHeader(const BatchLayout& layout) {
    std::vector<std::string> names = layout.header;
    for (const std::string& result : ResultColumns(layout))
        names.push_back(result + layout.suffix);
    return names;
}

std::string AppendErrorRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           std::string message, std::string& out) {
    const std::size_t width = layout.header.size();
    if (row.size() > width) {
        std::string beyond;
        for (std::size_t i = width; i < row.size(); ++i) {
            if (i > width) beyond += layout.separator;
            AppendCsvField(beyond, row[i], layout.separator);
        }
        message +=
            "; beyond the header's " + std::to_string(width) + " fields: '" + Escaped(beyond) + "'";
    }
    for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) out += layout.separator;
        if (i < row.size()) AppendCsvField(out, row[i], layout.separator);
    }
    // Every result but the message and the status is empty.
    for (const ResultField& field : ResultFields()) {
        if (!FieldIsPresent(field, layout.sizing, true, layout.details)) continue;
        out += layout.separator;
        if (field.name == MessageField) AppendCsvField(out, message, layout.separator);
        if (field.name == StatusField) out += "error";
    }
    out += '\n';
    return message;
}

std::optional<char> DecimalMarkOf(const std::vector<std::string>& row, const BatchLayout& layout) {
    for (std::size_t k = 0; k < InputColumns.size(); ++k) {
        const bool numeric = k < ValueColumns || k >= DutyColumn;
        if (!numeric || !layout.columns[k] || *layout.columns[k] >= row.size()) continue;
        const std::string_view text = Trim(row[*layout.columns[k]]);
        for (const char mark : {',', '.'}) {
            if (text.find(mark) != std::string_view::npos && CellNumber(text, layout.separator))
                return mark;
        }
    }
    return std::nullopt;
}

std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowPass& pass, std::string& out) {
    if (row.size() != layout.header.size()) {
        return AppendErrorRow(row, layout,
                              "expected " + std::to_string(layout.header.size()) +
                                  " fields, found " + std::to_string(row.size()),
                              out);
    }
    SolveRequest request;
    if (std::string error = BuildRequest(row, layout, request); !error.empty())
        return AppendErrorRow(row, layout, std::move(error), out);
    const auto unshown = pass.Run(request);
    if (unshown) {
        return AppendErrorRow(row, layout,
                              "column " + ColumnName(layout, *unshown) + ": the format " +
                                  Quoted(layout.format.FormatStr) + " cannot show " +
                                  FormatText("%0.6g", {request.values[*unshown]}),
                              out);
    }
    AppendCsvFields(out, row, layout.separator);
    pass.AppendResults(out, layout.separator, layout.sizing, layout.decimal, layout.details);
    out += '\n';
    return {};
}

namespace {

// The run's settings as the options give them; the separator and the decimal mark may still
// be left to the input.
struct BatchOptions {
    std::optional<char> separator;
    std::optional<char> decimal;
};

// Reads the options into layout and options; returns "" or what is wrong, for a usage error.
// help is set when the user asks for the usage text.
std::string ReadBatchOptions(const std::vector<std::string>& args, BatchLayout& layout,
                             BatchOptions& options, bool& help) {
    std::vector<OptionRow> rows =
        ValueOptions([&layout](std::size_t i, double x) { layout.values[i] = x; });
    for (OptionRow row : {
             FormatOption(layout.format),
             FlowOption(layout.defaults.flow),
             ShellsOption(layout.defaults.shells),
             FtMinOption(layout.defaults.ftMin),
             OptionRow{"--details", false,
                       [&](const std::string&) {
                           layout.details = true;
                           return std::string();
                       }},
             OptionRow{"--separator", true,
                       [&](const std::string& value) {
                           if (value == "," || value == ";")
                               options.separator = value[0];
                           else if (value == "tab" || value == "\t")
                               options.separator = '\t';
                           else
                               return "takes ',', ';' or tab, not " + Quoted(value);
                           return std::string();
                       }},
             OptionRow{"--decimal", true,
                       [&](const std::string& value) {
                           if (value == "point")
                               options.decimal = '.';
                           else if (value == "comma")
                               options.decimal = ',';
                           else
                               return "takes point or comma, not " + Quoted(value);
                           return std::string();
                       }},
         }) {
        rows.push_back(std::move(row));
    }
    for (OptionRow& row : SizingOptions(layout.defaults.sizing))
        rows.push_back(std::move(row));
    const OptionsRead read = ReadOptions(args, rows);
    help = read.help;
    if (read.help) return {};
    if (!read.error.empty()) return read.error;
    if (std::string problem = CheckSizingInput(layout.defaults.sizing, false); !problem.empty())
        return problem;
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const auto& x = layout.values[k];
        if (x && !BoxTextReadsBack(WriteBoxValue(Value{*x}, layout.format, ""), layout.format)) {
            return OptionName(k) + ": the format " + Quoted(layout.format.FormatStr) +
                   " cannot show " + FormatText("%0.6g", {static_cast<long double>(*x)});
        }
    }
    return {};
}

// A data error on err with the line it is on; returns ExitDataErr.
int DataError(std::ostream& err, std::size_t line, const std::string& message) {
    err << "kestrine-cli: batch: line " << line << ": " << message << '\n';
    return ExitDataErr;
}

// Reads the header (the first line that is not blank) into layout and sets the reader to its
// separator. Returns ExitSolved, or the exit status after reporting what is wrong.
int ReadHeader(CsvReader& reader, BatchLayout& layout, BatchOptions& options, std::ostream& err) {
    std::string line;
    std::size_t headerLine = 0;
    bool tooLong = false;
    do {
        headerLine = reader.Line();
        if (!reader.NextLine(line, tooLong)) {
            err << "kestrine-cli: batch: no header line on standard input\n";
            return ExitDataErr;
        }
        if (headerLine == 1 && line.starts_with(kByteOrderMark))
            line.erase(0, kByteOrderMark.size());
    } while (line.empty() && !tooLong);
    if (tooLong) return DataError(err, headerLine, "header too long");

    layout.separator = options.separator.value_or(DetectSeparator(line));
    if (options.decimal == ',' && layout.separator == ',') {
        return Usage(err, "batch: --decimal comma needs a separator other than ','");
    }
    // Under commas a number has a decimal point.
    if (layout.separator == ',') options.decimal = '.';
    std::istringstream headerText(line);
    CsvReader headerReader(headerText, CsvReader::DefaultMaxRecordBytes, layout.separator);
    CsvRecord header;
    headerReader.Next(header);
    if (!header.error.empty()) return DataError(err, headerLine, "header: " + header.error);
    if (std::string problem = ReadBatchHeader(std::move(header.fields), layout); !problem.empty())
        return DataError(err, headerLine, problem);
    reader.SetSeparator(layout.separator);
    return ExitSolved;
}

// Computes and writes every data row after the header. Returns ExitSolved, ExitDataErr when
// some rows were not computed, or ExitIoErr after reporting that out could not be written.
int WriteRows(CsvReader& reader, BatchLayout& layout, std::optional<char> decimal,
              std::ostream& out, std::ostream& err) {
    // Rows go out in chunks of about this size: one write for many rows, and memory that does
    // not grow with the input.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    std::array<double, 5> defaults{};
    for (std::size_t k = 0; k < ValueColumns; ++k)
        defaults[k] = layout.values[k].value_or(0.0);
    RowPass pass(defaults, layout.format);
    std::string chunk;
    chunk.reserve(2 * kChunk);
    const auto writeChunk = [&] {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
        return static_cast<bool>(out);
    };
    int status = ExitSolved;
    // Appends a record's output line; false when a full chunk could not be written.
    const auto process = [&](const CsvRecord& record) {
        std::string error = record.error;
        if (error.empty()) {
            error = AppendBatchRow(record.fields, layout, pass, chunk);
        } else {
            // What the reader could not split stays in the message.
            if (!record.rest.empty())
                error += "; the record from there on: '" + Escaped(record.rest) + "'";
            error = AppendErrorRow(record.fields, layout, std::move(error), chunk);
        }
        if (!error.empty()) status = DataError(err, record.line, error);
        return chunk.size() < kChunk || writeChunk();
    };
    // Until a value cell shows the input's decimal mark, rows are held back (a bounded number)
    // so that every row is written with the same one.
    constexpr std::size_t kHeldRows = 1000;
    constexpr std::size_t kHeldBytes = std::size_t{16} << 20;
    std::vector<CsvRecord> held;
    std::size_t heldBytes = 0;
    const auto release = [&](char mark) {
        decimal = mark;
        layout.decimal = mark;
        for (const CsvRecord& record : held) {
            if (!process(record)) return false;
        }
        held.clear();
        return true;
    };
    if (decimal) layout.decimal = *decimal;
    CsvRecord record;
    while (reader.Next(record)) {
        if (record.Blank()) continue;
        if (!decimal) {
            const std::optional<char> mark = DecimalMarkOf(record.fields, layout);
            if (!mark && held.size() < kHeldRows && heldBytes < kHeldBytes) {
                for (const std::string& field : record.fields)
                    heldBytes += field.size() + 1;
                held.push_back(std::move(record));
                record = CsvRecord();
                continue;
            }
            if (!release(mark.value_or('.'))) return OutputError(out, err);
        }
        if (!process(record)) return OutputError(out, err);
    }
    if (!decimal && !release('.')) return OutputError(out, err);
    if (!writeChunk()) return OutputError(out, err);
    out.flush();
    if (!out) return OutputError(out, err);
    return status;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    BatchLayout layout;
    BatchOptions options;
    bool help = false;
    if (std::string problem = ReadBatchOptions(args, layout, options, help); !problem.empty())
        return Usage(err, "batch: " + problem);
    if (help) {
        out << BatchUsage();
        return ExitSolved;
    }
    CsvReader reader(in);
    if (const int status = ReadHeader(reader, layout, options, err); status != ExitSolved)
        return status;
    WriteCsvRecord(out, BatchOutputHeader(layout), layout.separator);
    if (!out) return OutputError(out, err);
    return WriteRows(reader, layout, options.decimal, out, err);
}

}  // namespace kestrine::cli
