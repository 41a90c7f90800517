/*
 * Solves a CSV table row by row and writes each row back with its results. RunBatch reads the
 * options into a BatchLayout, the state shared by everything after it, and hands BatchRows to
 * RunCsvRows. ReadBatchHeader then completes the layout with the columns and result names, which
 * the rows depend on. For a row, AppendBatchRow has BuildRequest merge cells and options into a
 * request and runs it on one reused pass. Problems travel as strings, an empty one meaning that
 * all went well.
 */
#include "cli/batch.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "cli/csv.h"
#include "cli/options.h"
#include "text/format_text.h"

namespace kestrine::cli {
namespace {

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
    "66 standard input could not be read (the rows before the failure are\n"
    "written), 64 usage error, 74 standard output could not be written.\n";

// The usage text with the result fields listed as the vocabulary holds them.
std::string BatchUsage() {
    // The fields are listed as if sizing and details were both on, so the help names the optional
    // ones too and marks them with * and +.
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
        // Wraps the list at 78 columns, with 3 allowed for the indent or space: after 70
        // characters an item of 5 still fits (70 + 5 + 3 = 78), while one of 6 starts a new line.
        if (list.size() - lineStart + item.size() + 3 > 78) {
            list += '\n';
            lineStart = list.size();
        }
        list += (list.size() == lineStart ? "  " : " ") + item;
    }
    // The 8 is the length of the marker. The marker has to stay in kBatchUsage, since replace
    // throws when find comes back with npos.
    usage.replace(usage.find("@FIELDS@"), 8, list + "\n");
    return usage;
}

// Reads the row's cells into a request; returns what is wrong, "" when the row is good.
std::string BuildRequest(const std::vector<std::string>& cells, const BatchLayout& layout,
                         CaseRequest& request) {
    // Starting from the options means that an empty cell needs no handling for known, flow, shells
    // and sizing; it also clears whatever the request held before.
    request = layout.defaults;
    const auto cell = [&](std::size_t k) { return Cell(layout, cells, k); };
    // Notes which values came from a cell or an option. A gap is no error yet: only the known
    // cell, read further down, settles whether the row uses the LMTD.
    std::array<bool, ValueColumns> given{};
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const std::string_view text = cell(k);
        request.values[k] = 0.0;  // a value no row uses
        if (text.empty()) {
            given[k] = layout.values[k].has_value();
            if (given[k]) request.values[k] = *layout.values[k];
            continue;
        }
        // A cell that is no number fails the row even if the pass would not use it, such as a bad
        // LMTD that known does not mark.
        const auto x = CellNumber(text, layout.separator);
        if (!x) return "column " + ColumnName(layout, k) + ": " + NotANumber(text);
        request.values[k] = *x;
        given[k] = true;
    }
    // The cell's list replaces the option's whole mask; the two are not merged.
    if (const std::string_view known = cell(KnownColumn); !known.empty()) {
        const auto mask = ParseKnownList(known, '+');
        if (!mask) {
            return "column " + ColumnName(layout, KnownColumn) + ": " + Quoted(known) +
                   " is not a '+' list of " + InputNameList(layout, ValueColumns);
        }
        request.known = *mask;
    }
    if (std::string problem = TakeFlowCell(layout, cells, FlowColumn, request.flow);
        !problem.empty())
        return problem;
    if (const std::string_view shells = cell(ShellsColumn); !shells.empty()) {
        if (std::string problem = ParseShellsInto(shells, request.shells); !problem.empty()) {
            return "column " + ColumnName(layout, ShellsColumn) + ": " + problem;
        }
    }
    // The order pairs each target with its column, counted from DutyColumn: 0 is duty, 1 is ua and
    // 2 is u. Reordering one without the other would store values in the wrong field.
    std::optional<double>* sizing[] = {&request.sizing.duty, &request.sizing.ua, &request.sizing.u};
    for (std::size_t k = 0; k < std::size(sizing); ++k) {
        const std::string_view text = cell(DutyColumn + k);
        if (text.empty()) continue;
        // A decimal comma only where it makes a number: a message quotes the cell as it is.
        const std::string point = DecimalPointText(text, layout.separator);
        // The view may refer to point, which therefore has to live until the parse is done.
        const std::string_view number = StrictNumber(point) ? std::string_view(point) : text;
        if (std::string problem = ParseSizingInto(number, *sizing[k]); !problem.empty()) {
            return "column " + ColumnName(layout, DutyColumn + k) + ": " + problem;
        }
    }
    // The values the pass uses: the four temperatures always (the one sought is where the
    // solve starts, and stays when there is no solution), the LMTD when it is known and a
    // temperature is sought.
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        // With known h2+c1+c2+lmtd, h1 is sought and the LMTD is required. With all four
        // temperatures and the LMTD known, nothing is sought, so a missing LMTD is accepted and
        // stays 0.
        const bool used = k < 4 || ((request.known & KnownBit(SlotId::DT)) != 0 &&
                                    (request.known & AllTemperaturesKnown) != AllTemperaturesKnown);
        if (!used || given[k]) continue;
        // Tells an empty cell from a column the header lacks. Past this point only the LMTD can be
        // missing, because ReadBatchHeader has already refused a header that leaves a temperature
        // to neither column nor option.
        if (layout.columns[k]) {
            return "column " + ColumnName(layout, k) + " is empty and no " + OptionName(layout, k) +
                   " is given";
        }
        return "the row solves with a known LMTD, but the header has no column " +
               MissingColumn(layout, k) + " and no " + OptionName(layout, k) + " is given";
    }
    // Flow and shells are checked together only now, since either may come from a cell and the
    // other from an option: a counter-flow row under an option of 2 shells becomes an error row.
    if (std::string problem = ShellsProblem(request.flow, request.shells); !problem.empty())
        return problem;
    return CheckSizingInput(request.sizing);
}

}  // namespace

// Returns what is wrong with the header, or an empty string once the layout is ready for rows.
// FindColumns goes first because the later checks read the columns it fills in.
std::string ReadBatchHeader(std::vector<std::string> header, BatchLayout& layout) {
    if (std::string problem = FindColumns(std::move(header), layout); !problem.empty())
        return problem;
    // Settled once for the whole table, so that all rows get the same width: a duty column brings
    // the sizing results even if its cells are all empty.
    layout.sizing = AsksForSizing(layout.defaults.sizing) ||
                    std::any_of(layout.columns.begin() + DutyColumn, layout.columns.end(),
                                [](const auto& column) { return column.has_value(); });
    // Options do not make up for this: a header with no value column is refused even when the
    // options supply all four temperatures.
    if (std::none_of(layout.columns.begin(), layout.columns.begin() + ValueColumns,
                     [](const auto& column) { return column.has_value(); })) {
        return NoInputColumnProblem(layout, ValueColumns);
    }
    // Every pass reads the four temperatures.
    std::string columns;
    // Gathers the missing temperatures, so that one message names them all. The LMTD is left to
    // BuildRequest, as only some rows need it.
    std::string options;
    for (std::size_t k = 0; k < 4; ++k) {
        if (layout.columns[k] || layout.values[k]) continue;
        columns += (columns.empty() ? "" : " or ") + MissingColumn(layout, k);
        options += (options.empty() ? "" : " or ") + OptionName(layout, k);
    }
    if (!columns.empty()) {
        return "the header has no column " + columns + ", and no " + options +
               " is given: every row needs h1, h2, c1 and c2";
    }
    if (std::string problem = UnreadNearMissProblem(layout); !problem.empty()) return problem;
    // Needs layout.sizing, settled above, and comes before the suffix is chosen for these names.
    layout.results = ResultColumns(layout);
    ChooseSuffix(layout);
    return {};
}

// The names have to match the fields that AppendBatchRow writes, so both go by the layout's same
// sizing and details flags.
std::vector<std::string> ResultColumns(const BatchLayout& layout) {
    std::vector<std::string> names;
    for (const ResultField& field : ResultFields()) {
        if (FieldIsPresent(field, layout.sizing, true, layout.details))
            names.emplace_back(field.name);
    }
    return names;
}

// Returns an empty string for a computed row, otherwise what AppendErrorRow returns. Nothing is
// appended to out until the request is good and the pass has run, so a refused row leaves no
// half-written fields before its error row.
std::string AppendBatchRow(const std::vector<std::string>& row, const BatchLayout& layout,
                           RowResults& pass, std::string& out) {
    CaseRequest request;
    if (std::string error = BuildRequest(row, layout, request); !error.empty())
        return AppendErrorRow(row, layout, std::move(error), out);
    // Holds the index of a value the format cannot show, such as 1e30 under %d; it picks both the
    // column's name and the number for the message.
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

// Reads the options into layout and options; returns "" or what is wrong, for a usage error.
// help is set when the user asks for the usage text.
std::string ReadBatchOptions(const std::vector<std::string>& args, BatchLayout& layout,
                             CsvOptions& options, bool& help) {
    // These rows write straight into the layout through references, so reading the options fills
    // it in place.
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
             SeparatorOption(options),
             DecimalOption(options),
         }) {
        // The loop variable is a copy because the elements of an initializer list are const; the
        // copy can then be moved.
        rows.push_back(std::move(row));
    }
    for (OptionRow& row : SizingOptions(layout.defaults.sizing))
        rows.push_back(std::move(row));
    const OptionsRead read = ReadOptions(args, rows);
    help = read.help;
    // Help comes before the error, so asking for it shows the usage text even when another option
    // is wrong.
    if (read.help) return {};
    if (!read.error.empty()) return read.error;
    if (std::string problem = CheckSizingInput(layout.defaults.sizing, false); !problem.empty())
        return problem;
    // Waits until all options are read, because the format may come after the value it applies to:
    // a 1e30 given before a format of %d is still refused.
    for (std::size_t k = 0; k < ValueColumns; ++k) {
        const auto& x = layout.values[k];
        if (x && !BoxTextReadsBack(WriteBoxValue(Value{*x}, layout.format, ""), layout.format)) {
            return OptionName(layout, k) + ": the format " + Quoted(layout.format.FormatStr) +
                   " cannot show " + FormatText("%0.6g", {static_cast<long double>(*x)});
        }
    }
    return {};
}

// Rows computed on one reused pass.
class BatchRows : public CsvRows {
  public:
    // The layout must already hold the options, since the pass takes its starting values and
    // format from it here. It is kept by reference and must outlive this object.
    explicit BatchRows(BatchLayout& layout)
        : layout_(layout), pass_(Defaults(layout), layout.format) {}

    CsvLayout& Layout() override { return layout_; }
    std::string TakeHeader(std::vector<std::string> header) override {
        return ReadBatchHeader(std::move(header), layout_);
    }
    // True for the value columns and for those from DutyColumn on, false for the ones between.
    bool IsNumber(std::size_t k) const override { return k < ValueColumns || k >= DutyColumn; }
    std::string AppendRow(const std::vector<std::string>& row, std::string& out) override {
        return AppendBatchRow(row, layout_, pass_, out);
    }

  private:
    // A value with no option becomes 0 just to fill the array; BuildRequest refuses a row that
    // uses a value it was not given, so this 0 does not pass for input.
    static std::array<double, 5> Defaults(const BatchLayout& layout) {
        std::array<double, 5> defaults{};
        for (std::size_t k = 0; k < ValueColumns; ++k)
            defaults[k] = layout.values[k].value_or(0.0);
        return defaults;
    }

    BatchLayout& layout_;
    RowResults pass_;
};

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    BatchLayout layout;
    CsvOptions options;
    bool help = false;
    // Also empty when help was asked for, which is why help is tested separately afterwards.
    if (std::string problem = ReadBatchOptions(args, layout, options, help); !problem.empty())
        return Usage(err, "batch: " + problem);
    if (help) {
        out << BatchUsage();
        return ExitSolved;
    }
    // Built only after the options have been read and accepted, as its constructor copies values
    // out of the layout.
    BatchRows rows(layout);
    return RunCsvRows("batch", rows, options, in, out, err);
}

}  // namespace kestrine::cli
