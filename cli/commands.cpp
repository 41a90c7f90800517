#include "cli/commands.h"

#include <istream>
#include <ostream>
#include <string_view>

#include "app/plain_state.h"
#include "cli/csv.h"
#include "cli/env_commands.h"
#include "entry/format_text.h"
#include "entry/number_text.h"

namespace kestrine::cli {
namespace {

using enum SlotId;

constexpr std::array<const char*, 5> kSlotNames = {"h1", "h2", "c1", "c2", "lmtd"};
constexpr std::array<const char*, 5> kDifferenceNames = {"dta", "dtb", "dth", "dtc", "itd"};

constexpr const char* kTopUsage =
    "Usage: kestrine-cli <command> [options]\n"
    "\n"
    "Commands:\n"
    "  solve   one calculation, as the calculator window makes it\n"
    "  batch   one calculation per CSV row from standard input\n"
    "  info    what the calculator resolves at start-up: folders, settings, records\n"
    "  version-info FILE\n"
    "          the version information of an executable\n"
    "\n"
    "Run 'kestrine-cli <command> --help' for the options of a command.\n";

constexpr const char* kSolveUsage =
    "Usage: kestrine-cli solve [--h1 T] [--h2 T] [--c1 T] [--c2 T] [--lmtd T]\n"
    "                          [--known LIST] [--flow counter|parallel|cross]\n"
    "                          [--format FMT] [--json]\n"
    "\n"
    "Runs one solve pass over five value boxes, as the calculator window does.\n"
    "\n"
    "  --h1, --h2, --c1, --c2  hot inlet, hot outlet, cold inlet, cold outlet\n"
    "                          (defaults 35, 12, 5, 11); text that is no number\n"
    "                          leaves the box empty, which reads as 0\n"
    "  --lmtd T                the LMTD box (default 0)\n"
    "  --known LIST            values marked known, a comma list of h1,h2,c1,c2,lmtd\n"
    "                          (default h1,h2,c1,c2); with the LMTD known and a\n"
    "                          temperature not, that temperature is solved\n"
    "  --flow F                counter (default), parallel or cross\n"
    "  --format FMT            display format of the boxes (default %0.1f)\n"
    "  --json                  print one JSON object instead of name: value lines\n"
    "\n"
    "Values may be negative: --h1 -5 and --h1=-5 both work.\n"
    "Exit status: 0 Solved, 1 Impossible, 2 Bad data, 3 nothing to calculate,\n"
    "64 usage error.\n";

constexpr const char* kBatchUsage =
    "Usage: kestrine-cli batch [--format FMT] [--flow counter|parallel|cross] < in.csv > out.csv\n"
    "\n"
    "Reads CSV from standard input. The header names any of the columns\n"
    "h1, h2, c1, c2, lmtd, known (names joined by '+', e.g. h2+c1+c2+lmtd) and\n"
    "flow; other columns are carried through. An empty cell keeps the default\n"
    "(35, 12, 5, 11, 0, h1+h2+c1+c2, the --flow value). Each row is one\n"
    "independent solve pass.\n"
    "\n"
    "Writes CSV to standard output: every input column, then h1, h2, c1, c2,\n"
    "lmtd as the boxes show them, flow, caption, dta, dtb, dth, dtc, itd and\n"
    "status. A malformed row is reported on standard error with its line number\n"
    "and written with empty results and the status 'error'.\n"
    "\n"
    "Exit status: 0 every row read, 65 some rows malformed, 64 usage error.\n";

// Options of the form --name VALUE or --name=VALUE; a value may start with "-".
class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string>& args) : args_(args) {}

    bool Done() const { return i_ >= args_.size(); }

    // Splits the next argument into its option name and inline value.
    std::string_view NextName() {
        arg_ = args_[i_++];
        const auto eq = arg_.find('=');
        inlineValue_.reset();
        if (arg_.starts_with("--") && eq != std::string_view::npos) {
            inlineValue_ = arg_.substr(eq + 1);
            return arg_.substr(0, eq);
        }
        return arg_;
    }
    bool HasInlineValue() const { return inlineValue_.has_value(); }
    std::optional<std::string> Value() {
        if (inlineValue_) return std::string(*inlineValue_);
        if (Done()) return std::nullopt;
        return args_[i_++];
    }

  private:
    const std::vector<std::string>& args_;
    std::size_t i_ = 0;
    std::string_view arg_;
    std::optional<std::string_view> inlineValue_;
};

// A display format the boxes can show numbers with.
bool IsUsableFormat(const std::string& format) {
    // A fraction or text box holds text the pass cannot compute with.
    if (IsStringFormat(format) || IsFractionFormat(format) ||
        !(IsFloatFormat(format) || IsIntegerFormat(format))) {
        return false;
    }
    BoxFormat fmt;
    fmt.FormatStr = format;
    return !WriteBoxValue(Value{35.0}, fmt, "").empty();
}

// --flow or --format, taken by both commands. Returns what is wrong with the value, or "".
std::string ApplyFlowOrFormat(const std::string& name, const std::string& value,
                              FlowArrangement& flow, BoxFormat& format) {
    if (name == "--flow") {
        const auto fa = ParseFlow(value);
        if (!fa) return "--flow takes counter, parallel or cross, not '" + value + "'";
        flow = *fa;
    } else {
        if (!IsUsableFormat(value)) {
            return "'" + value + "' is not a numeric display format such as %0.1f";
        }
        format.FormatStr = value;
    }
    return {};
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// The result fields in output order: h1..lmtd, flow, caption, dta..itd, status.
std::vector<std::pair<const char*, std::string>> ResultFields(const SolveResult& r) {
    std::vector<std::pair<const char*, std::string>> fields;
    for (std::size_t i = 0; i < 5; ++i)
        fields.emplace_back(kSlotNames[i], r.boxes[i]);
    fields.emplace_back("flow", FlowName(r.flow));
    fields.emplace_back("caption", r.caption);
    for (std::size_t i = 0; i < 5; ++i)
        fields.emplace_back(kDifferenceNames[i], r.differences[i]);
    fields.emplace_back("status", std::string(StatusText(r.outcome)));
    return fields;
}

}  // namespace

const char* FlowName(FlowArrangement flow) {
    switch (flow) {
        case FlowArrangement::faCounterFlow:
            return "counter";
        case FlowArrangement::faParallelFlow:
            return "parallel";
        case FlowArrangement::faCrossFlow:
            return "cross";
    }
    return "";
}

std::optional<FlowArrangement> ParseFlow(std::string_view name) {
    for (auto fa : {FlowArrangement::faCounterFlow, FlowArrangement::faParallelFlow,
                    FlowArrangement::faCrossFlow}) {
        if (name == FlowName(fa)) return fa;
    }
    return std::nullopt;
}

std::optional<KnownMask> ParseKnownList(std::string_view list, char separator) {
    KnownMask mask = 0;
    while (!list.empty()) {
        const auto end = list.find(separator);
        const std::string_view name = list.substr(0, end);
        bool found = false;
        for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
            if (name == kSlotNames[i]) {
                mask |= KnownMask{1} << i;
                found = true;
            }
        }
        if (!found) return std::nullopt;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
        if (list.empty()) return std::nullopt;  // a trailing separator names nothing
    }
    return mask;
}

int ExitStatus(PassOutcome outcome) {
    switch (outcome) {
        case PassOutcome::poSolved:
            return ExitSolved;
        case PassOutcome::poImpossible:
            return ExitImpossible;
        case PassOutcome::poBadData:
            return ExitBadData;
        case PassOutcome::poNoTarget:
            return ExitNoTarget;
    }
    return ExitBadData;
}

SolveResult RunPass(const SolveRequest& request, const BoxFormat& format) {
    PlainLmtdState state(format);
    for (SlotId id : AllSlots) {
        state.Box(id).SetValue(request.values[static_cast<std::size_t>(id)]);
    }
    state.SetMarks(request.known);
    state.SetArrangement(request.flow);
    state.Recalculate();

    SolveResult r;
    for (SlotId id : AllSlots)
        r.boxes[static_cast<std::size_t>(id)] = state.Box(id).Text();
    r.flow = state.Arrangement();
    r.caption = state.CrossFlowCaptionText();
    if (const auto& d = state.Shown()) {
        r.shown = true;
        const std::array<double, 5> values = {d->dta, d->dtb, d->dth, d->dtc, d->itd};
        for (std::size_t i = 0; i < 5; ++i) {
            r.differences[i] = FormatText("%0.1f", {static_cast<long double>(values[i])});
        }
    }
    r.outcome = state.Status().value_or(PassOutcome::poBadData);
    return r;
}

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SolveRequest request;
    BoxFormat format;
    bool json = false;
    OptionReader options(args);
    while (!options.Done()) {
        const std::string name(options.NextName());
        if (name == "--help" || name == "-h") {
            out << kSolveUsage;
            return ExitSolved;
        }
        if (name == "--json" && !options.HasInlineValue()) {
            json = true;
            continue;
        }
        std::size_t slot = kSlotNames.size();
        for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
            if (name == std::string("--") + kSlotNames[i]) slot = i;
        }
        if (slot == kSlotNames.size() && name != "--known" && name != "--flow" &&
            name != "--format") {
            return Usage(err, "solve: unknown option '" + name + "'", kSolveUsage);
        }
        const auto value = options.Value();
        if (!value) return Usage(err, "solve: " + name + " needs a value", kSolveUsage);
        if (slot < kSlotNames.size()) {
            request.values[slot] = *value;
        } else if (name == "--known") {
            const auto mask = ParseKnownList(*value, ',');
            if (!mask) {
                return Usage(err,
                             "solve: --known takes a comma list of h1, h2, c1, c2, lmtd, not '" +
                                 *value + "'",
                             kSolveUsage);
            }
            request.known = *mask;
        } else if (const std::string error = ApplyFlowOrFormat(name, *value, request.flow, format);
                   !error.empty()) {
            return Usage(err, "solve: " + error, kSolveUsage);
        }
    }

    const SolveResult result = RunPass(request, format);
    const auto fields = ResultFields(result);
    if (json) {
        out << '{';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& [key, text] = fields[i];
            const bool isDifference = i >= 7 && i < 12;
            out << (i ? ", " : "") << JsonString(key) << ": "
                << (isDifference && !result.shown ? "null" : JsonString(text));
        }
        out << "}\n";
    } else {
        for (const auto& [key, text] : fields)
            out << key << ": " << text << '\n';
    }
    return ExitStatus(result.outcome);
}

namespace {

// Where the recognised columns sit in a batch header.
struct BatchColumns {
    std::array<std::optional<std::size_t>, 5> values;
    std::optional<std::size_t> known;
    std::optional<std::size_t> flow;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// Reads the row's cells into a request; returns an error message, empty when the row is good.
std::string BuildRequest(const std::vector<std::string>& cells, const BatchColumns& cols,
                         FlowArrangement defaultFlow, SolveRequest& request) {
    request = SolveRequest{};
    request.flow = defaultFlow;
    for (std::size_t i = 0; i < 5; ++i) {
        if (cols.values[i] && !cells[*cols.values[i]].empty()) {
            request.values[i] = cells[*cols.values[i]];
        }
    }
    if (cols.known) {
        const std::string known = Trim(cells[*cols.known]);
        if (!known.empty()) {
            const auto mask = ParseKnownList(known, '+');
            if (!mask) return "known: '" + known + "' is not a '+' list of h1, h2, c1, c2, lmtd";
            request.known = *mask;
        }
    }
    if (cols.flow) {
        const std::string flow = Trim(cells[*cols.flow]);
        if (!flow.empty()) {
            const auto fa = ParseFlow(flow);
            if (!fa) return "flow: '" + flow + "' is not counter, parallel or cross";
            request.flow = *fa;
        }
    }
    return {};
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    BoxFormat format;
    FlowArrangement defaultFlow = FlowArrangement::faCounterFlow;
    OptionReader options(args);
    while (!options.Done()) {
        const std::string name(options.NextName());
        if (name == "--help" || name == "-h") {
            out << kBatchUsage;
            return ExitSolved;
        }
        if (name != "--format" && name != "--flow") {
            return Usage(err, "batch: unknown option '" + name + "'", kBatchUsage);
        }
        const auto value = options.Value();
        if (!value) return Usage(err, "batch: " + name + " needs a value", kBatchUsage);
        if (const std::string error = ApplyFlowOrFormat(name, *value, defaultFlow, format);
            !error.empty()) {
            return Usage(err, "batch: " + error, kBatchUsage);
        }
    }

    CsvReader reader(in);
    CsvRecord record;
    bool haveHeader = false;
    while (!haveHeader) {
        if (!reader.Next(record)) {
            err << "kestrine-cli: batch: no header line on standard input\n";
            return ExitDataErr;
        }
        if (!record.error.empty()) {
            err << "kestrine-cli: batch: line " << record.line << ": " << record.error << '\n';
            return ExitDataErr;
        }
        haveHeader = !record.Blank();
    }

    const std::vector<std::string> header = record.fields;
    BatchColumns cols;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lower(Trim(header[i]));
        std::optional<std::size_t>* column = nullptr;
        for (std::size_t s = 0; s < 5; ++s) {
            if (name == kSlotNames[s]) column = &cols.values[s];
        }
        if (name == "known") column = &cols.known;
        if (name == "flow") column = &cols.flow;
        if (!column) continue;  // carried through
        if (column->has_value()) {
            err << "kestrine-cli: batch: line " << record.line << ": column '" << name
                << "' named twice\n";
            return ExitDataErr;
        }
        *column = i;
    }

    std::vector<std::string> outHeader = header;
    for (const char* name : kSlotNames)
        outHeader.emplace_back(name);
    for (const char* name : {"flow", "caption"})
        outHeader.emplace_back(name);
    for (const char* name : kDifferenceNames)
        outHeader.emplace_back(name);
    outHeader.emplace_back("status");
    WriteCsvRecord(out, outHeader);

    int status = ExitSolved;
    std::vector<std::string> row;
    SolveRequest request;
    while (reader.Next(record)) {
        if (record.Blank()) continue;
        std::string error = record.error;
        if (error.empty() && record.fields.size() != header.size()) {
            error = "expected " + std::to_string(header.size()) + " fields, found " +
                    std::to_string(record.fields.size());
        }
        record.fields.resize(header.size());
        if (error.empty()) error = BuildRequest(record.fields, cols, defaultFlow, request);

        row = record.fields;
        if (error.empty()) {
            for (auto& field : ResultFields(RunPass(request, format))) {
                row.push_back(std::move(field.second));
            }
        } else {
            err << "kestrine-cli: batch: line " << record.line << ": " << error << '\n';
            status = ExitDataErr;
            row.resize(outHeader.size());
            row.back() = "error";
        }
        WriteCsvRecord(out, row);
    }
    out.flush();
    return status;
}

int Usage(std::ostream& err, const std::string& message, const char* usage) {
    err << "kestrine-cli: " << message << "\n\n" << usage;
    return ExitUsage;
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (args.empty()) return Usage(err, "no command given", kTopUsage);
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "solve") return RunSolve(rest, out, err);
    if (command == "batch") return RunBatch(rest, in, out, err);
    if (command == "info") {
        return RunInfo(rest, PosixPathsPlatform(), DefaultSettingsPaths(), out, err);
    }
    if (command == "version-info") return RunVersionInfo(rest, out, err);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kTopUsage;
        return ExitSolved;
    }
    return Usage(err, "unknown command '" + command + "'", kTopUsage);
}

}  // namespace kestrine::cli
