#include "cli/csv_rows.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "solve/result_fields.h"
#include "text/ascii_case.h"
#include "text/utf8.h"

namespace kestrine::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Semicolons or tabs separate a header that has no comma; the more frequent one wins.
char DetectSeparator(std::string_view line) {
    if (line.find(',') != std::string_view::npos) return ',';
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    if (semicolons == 0 && tabs == 0) return ',';
    return tabs > semicolons ? '\t' : ';';
}

// Characters a name can hold unseen: blanks, controls, a byte-order mark (a second one, or one
// that an editor put before a later field), zero-width and bidirectional formatting ones.
bool IsUnseen(char32_t cp) {
    return cp <= ' ' || (cp >= 0x7f && cp <= 0xa0) || cp == 0xad || IsBidiControl(cp) ||
           (cp >= 0x200b && cp <= 0x200d) || cp == 0x2060 || cp == 0xfeff;
}

// A header name as a typo may have made it: no case, unseen characters, '_' or '-', and the
// letters that look like 1 and 0 taken as those digits. Bytes that are no UTF-8 stay.
std::string Folded(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t at = i;
        char32_t cp = 0;
        const bool valid = NextUtf8(name, i, cp);
        if (valid && (IsUnseen(cp) || cp == '_' || cp == '-')) continue;
        if (!valid || cp >= 0x80) {
            out += name.substr(at, i - at);
            continue;
        }
        char f = AsciiLower(static_cast<char>(cp));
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

std::optional<char> DecimalMarkOf(const std::vector<std::string>& row, const CsvRows& rows,
                                  const CsvLayout& layout) {
    for (std::size_t k = 0; k < layout.inputs.size(); ++k) {
        if (!rows.IsNumber(k) || !layout.columns[k] || *layout.columns[k] >= row.size()) continue;
        const std::string_view text = Trim(row[*layout.columns[k]]);
        for (const char mark : {',', '.'}) {
            if (text.find(mark) != std::string_view::npos && CellNumber(text, layout.separator))
                return mark;
        }
    }
    return std::nullopt;
}

// A data error on err with the line it is on; returns ExitDataErr.
int DataError(std::ostream& err, std::string_view command, std::size_t line,
              const std::string& message) {
    err << "kestrine-cli: " << command << ": line " << line << ": " << message << '\n';
    return ExitDataErr;
}

// Reads the header (the first line that is not blank) into the rows' layout and sets the
// reader to its separator. Returns ExitSolved, or the exit status after reporting what is wrong.
int ReadHeader(std::string_view command, CsvReader& reader, CsvRows& rows, CsvOptions& options,
               std::ostream& err) {
    CsvLayout& layout = rows.Layout();
    std::string line;
    std::size_t headerLine = 0;
    bool tooLong = false;
    do {
        headerLine = reader.Line();
        const bool read = reader.NextLine(line, tooLong);
        // A header cut short by the failure is no header.
        if (reader.ReadError() != 0)
            return InputError(err, command, "standard input", reader.ReadError());
        if (!read) {
            err << "kestrine-cli: " << command << ": no header line on standard input\n";
            return ExitDataErr;
        }
        if (headerLine == 1 && line.starts_with(kByteOrderMark))
            line.erase(0, kByteOrderMark.size());
    } while (line.empty() && !tooLong);
    if (tooLong) return DataError(err, command, headerLine, "header too long");

    layout.separator = options.separator.value_or(DetectSeparator(line));
    if (options.decimal == ',' && layout.separator == ',') {
        return Usage(err,
                     std::string(command) + ": --decimal comma needs a separator other than ','");
    }
    // Under commas a number has a decimal point.
    if (layout.separator == ',') options.decimal = '.';
    std::istringstream headerText(line);
    CsvReader headerReader(headerText, CsvReader::DefaultMaxRecordBytes, layout.separator);
    CsvRecord header;
    headerReader.Next(header);
    if (!header.error.empty())
        return DataError(err, command, headerLine, "header: " + header.error);
    if (std::string problem = rows.TakeHeader(std::move(header.fields)); !problem.empty())
        return DataError(err, command, headerLine, problem);
    reader.SetSeparator(layout.separator);
    return ExitSolved;
}

// Computes and writes every data row after the header. Returns ExitSolved, ExitDataErr when
// some rows were not computed, ExitIoErr after reporting that out could not be written, or
// ExitNoInput after reporting that the input could not be read to its end.
int WriteRows(std::string_view command, CsvReader& reader, CsvRows& rows,
              std::optional<char> decimal, std::ostream& out, std::ostream& err) {
    CsvLayout& layout = rows.Layout();
    // Rows go out in chunks of about this size: one write for many rows, and memory that does
    // not grow with the input.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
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
        if (error.empty() && record.fields.size() != layout.header.size()) {
            error = AppendErrorRow(record.fields, layout,
                                   "expected " + std::to_string(layout.header.size()) +
                                       " fields, found " + std::to_string(record.fields.size()),
                                   chunk);
        } else if (error.empty()) {
            error = rows.AppendRow(record.fields, chunk);
        } else {
            // What the reader could not split stays in the message.
            if (!record.rest.empty())
                error += "; the record from there on: '" + Escaped(record.rest) + "'";
            error = AppendErrorRow(record.fields, layout, std::move(error), chunk);
        }
        if (!error.empty()) status = DataError(err, command, record.line, error);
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
        // A record the failure cut short is not the row its writer meant.
        if (reader.ReadError() != 0) break;
        if (record.Blank()) continue;
        if (!decimal) {
            const std::optional<char> mark = DecimalMarkOf(record.fields, rows, layout);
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
    // The rows read before the failure are written; what follows it is lost, so the run fails.
    if (reader.ReadError() != 0)
        return InputError(err, command, "standard input", reader.ReadError());
    return status;
}

}  // namespace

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

std::string FindColumns(std::vector<std::string> header, CsvLayout& layout) {
    layout.header = std::move(header);
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        const std::string lower = AsciiLowered(Trim(layout.header[i]));
        const auto recognised = std::find(layout.inputs.begin(), layout.inputs.end(), lower);
        if (recognised == layout.inputs.end()) continue;  // carried through
        auto& column = layout.columns[static_cast<std::size_t>(recognised - layout.inputs.begin())];
        if (column) return "column " + Quoted(lower) + " named twice";
        column = i;
    }
    return {};
}

void ChooseSuffix(CsvLayout& layout) {
    // One look per result name and suffix: a header of many columns named like results
    // costs no more than its width.
    std::unordered_set<std::string> names;
    for (const std::string& name : layout.header)
        names.insert(AsciiLowered(Trim(name)));
    const auto clashes = [&](const std::string& suffix) {
        return std::any_of(
            layout.results.begin(), layout.results.end(),
            [&](const std::string& result) { return names.count(result + suffix) != 0; });
    };
    layout.suffix = ResultSuffix;
    for (int n = 2; clashes(layout.suffix); ++n)
        layout.suffix = ResultSuffix + std::to_string(n);
}

std::string InputNameList(const CsvLayout& layout, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + std::string(layout.inputs[i]);
    return list;
}

std::string ColumnName(const CsvLayout& layout, std::size_t k) {
    return Quoted(layout.columns[k] ? layout.header[*layout.columns[k]] : layout.inputs[k]);
}

std::optional<std::string> NearMiss(const CsvLayout& layout, std::size_t k) {
    const std::string wanted = Folded(layout.inputs[k]);
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        const bool recognised =
            std::find(layout.columns.begin(), layout.columns.end(), i) != layout.columns.end();
        if (!recognised && WithinOneEdit(Folded(layout.header[i]), wanted)) return layout.header[i];
    }
    return std::nullopt;
}

std::string UnreadNearMissProblem(const CsvLayout& layout) {
    std::vector<std::string> inputs;
    for (const char* input : layout.inputs)
        inputs.push_back(Folded(input));
    for (std::size_t i = 0; i < layout.header.size(); ++i) {
        if (std::find(layout.columns.begin(), layout.columns.end(), i) != layout.columns.end())
            continue;
        const auto k = std::find(inputs.begin(), inputs.end(), Folded(layout.header[i]));
        if (k == inputs.end()) continue;
        const std::string input = layout.inputs[static_cast<std::size_t>(k - inputs.begin())];
        return "column " + Quoted(layout.header[i]) + " may be meant as " + input +
               ", but only a column named " + input + " is read as it";
    }
    return {};
}

std::string MissingColumn(const CsvLayout& layout, std::size_t k) {
    std::string text = layout.inputs[k];
    if (const auto near = NearMiss(layout, k)) text += " (" + Quoted(*near) + " may be meant)";
    return text;
}

std::string OptionName(const CsvLayout& layout, std::size_t k) {
    return std::string("--") + layout.inputs[k];
}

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

std::string NoInputColumnProblem(const CsvLayout& layout, std::size_t count) {
    return "the header names none of " + InputNameList(layout, count) +
           " (columns recognised: " + InputNameList(layout, layout.inputs.size()) +
           "); header as read, separator " + SeparatorName(layout.separator) + ": " +
           QuotedList(layout.header);
}

std::string TakeFlowCell(const CsvLayout& layout, const std::vector<std::string>& row,
                         std::size_t k, FlowArrangement& flow) {
    const std::string_view name = Cell(layout, row, k);
    if (name.empty()) return {};
    const auto fa = ParseFlow(name);
    if (!fa)
        return "column " + ColumnName(layout, k) + ": " + Quoted(name) + " is not " +
               FlowNameList();
    flow = *fa;
    return {};
}

void UseDecimalMark(std::string& out, std::size_t start, char decimal) {
    if (decimal != '.')
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', decimal);
}

std::vector<std::string> OutputHeader(const CsvLayout& layout) {
    std::vector<std::string> names = layout.header;
    for (const std::string& result : layout.results)
        names.push_back(result + layout.suffix);
    return names;
}

std::string AppendErrorRow(const std::vector<std::string>& row, const CsvLayout& layout,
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
    for (const std::string& result : layout.results) {
        out += layout.separator;
        if (result == MessageField) AppendCsvField(out, message, layout.separator);
        if (result == StatusField) out += "error";
    }
    out += '\n';
    return message;
}

OptionRow SeparatorOption(CsvOptions& options) {
    return {"--separator", true, [&options](const std::string& value) {
                if (value == "," || value == ";")
                    options.separator = value[0];
                else if (value == "tab" || value == "\t")
                    options.separator = '\t';
                else
                    return "takes ',', ';' or tab, not " + Quoted(value);
                return std::string();
            }};
}

OptionRow DecimalOption(CsvOptions& options) {
    return {"--decimal", true, [&options](const std::string& value) {
                if (value == "point")
                    options.decimal = '.';
                else if (value == "comma")
                    options.decimal = ',';
                else
                    return "takes point or comma, not " + Quoted(value);
                return std::string();
            }};
}

int RunCsvRows(std::string_view command, CsvRows& rows, CsvOptions options, std::istream& in,
               std::ostream& out, std::ostream& err) {
    CsvReader reader(in);
    if (const int status = ReadHeader(command, reader, rows, options, err); status != ExitSolved)
        return status;
    WriteCsvRecord(out, OutputHeader(rows.Layout()), rows.Layout().separator);
    if (!out) return OutputError(out, err);
    return WriteRows(command, reader, rows, options.decimal, out, err);
}

}  // namespace kestrine::cli
