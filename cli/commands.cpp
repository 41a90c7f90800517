/*
 * Runs the solve command, dispatches the other commands and supplies the option rows, unit
 * conversions and help texts that commands share. An option row pairs a name with a callback that
 * checks the typed value, stores it through a reference and returns a problem text, empty when all
 * is well. RunSolve reads its arguments twice: first to load a case file, then to let the options
 * replace what the file gave. The request is then checked, its sizing converted to base units,
 * run, and printed as text lines or one JSON object.
 */
#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <tuple>
#include <variant>

#include "cli/csv_rows.h"
#include "cli/env_commands.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "env/ver_info.h"
#include "solve/case.h"
#include "solve/case_text.h"
#include "solve/solve_pass.h"
#include "text/ascii_case.h"
#include "text/format_text.h"
#include "text/number_text.h"
#include "text/wrapped.h"

namespace kestrine::cli {
namespace {

using enum SlotId;

// The order is that of CaseRequest's values: ValueOptions passes the position here as the index to
// store under, and RunSolve turns the index of an unshown value back into its option name.
constexpr std::array<const char*, 5> kSlotOptions = {"--h1", "--h2", "--c1", "--c2", "--lmtd"};

constexpr const char* kTopUsage =
    "Usage: kestrine-cli <command> [options]\n"
    "       kestrine-cli --version | --help\n"
    "\n"
    "Commands:\n"
    "  solve   one calculation, as the calculator window makes it\n"
    "  batch   one calculation per CSV row from standard input\n"
    "  rate    the outlets and duty of an exchanger of known UA and flows, by\n"
    "          effectiveness-NTU; one exchanger, or one per CSV row\n"
    "  chart   a chart of one case as SVG: tq, temperature against duty, or fchart,\n"
    "          the correction factor against P\n"
    "  info    what the calculator resolves at start-up: folders, settings, records\n"
    "  version-info FILE\n"
    "          the version information of an executable\n"
    "\n"
    "Run 'kestrine-cli <command> --help' for the options of a command.\n"
    "Exit status: 64 usage error, 74 standard output could not be written; the\n"
    "commands tell their own.\n";

// The @ markers are filled in by SolveUsage. It searches for each one and replaces a fixed number
// of characters, so each must stay in the text, spelled as it is there.
constexpr const char* kSolveUsage =
    "Usage: kestrine-cli solve [--h1 T] [--h2 T] [--c1 T] [--c2 T] [--lmtd T]\n"
    "                          [--known LIST] [--flow F]\n"
    "                          [--shells N] [--duty Q | --ua UA] [--u U]\n"
    "                          [--format FMT] [--json] [--details] [--ft-min F]\n"
    "                          [--units LIST]\n"
    "                          [--case FILE]\n"
    "\n"
    "Runs one solve pass over five value boxes, as the calculator window does.\n"
    "\n"
    "  --h1, --h2, --c1, --c2  hot inlet, hot outlet, cold inlet, cold outlet\n"
    "                          (defaults 35, 12, 5, 11)\n"
    "  --lmtd T                the LMTD box (default 0)\n"
    "  --known LIST            values marked known, a comma list of h1,h2,c1,c2,lmtd\n"
    "                          in any case (default h1,h2,c1,c2); with the LMTD\n"
    "                          known and a temperature not, that temperature is\n"
    "                          solved, to the double nearest the root; an LMTD of\n"
    "                          0 or less solves nothing and is Impossible...\n"
    "                          unless the temperatures give that LMTD\n"
    "  --flow F                the arrangement, in any case (default counter):\n"
    "@FLOWS@"
    "  --shells N              shell passes of the cross-flow exchanger, a whole\n"
    "                          number from 1 (default 1); the caption names them\n"
    "                          when there is more than one; other than 1 only with\n"
    "                          --flow cross (also where a known LMTD makes the pass\n"
    "                          solve in counter-flow), else a usage error\n"
    "  --duty Q                the heat duty: adds the fields duty, ua = Q / LMTD,\n"
    "                          u and area\n"
    "  --ua UA                 instead of the duty: duty = UA x LMTD\n"
    "  --u U                   with --duty or --ua: area = Q / (U x LMTD)\n"
    "  --format FMT            display format of the boxes (default %0.1f); a format\n"
    "                          whose text does not read back as the number is refused\n"
    "  --json                  print one JSON object instead of name: value lines;\n"
    "                          it always holds the details below\n"
    "  --details               add the numbers around the LMTD and the reason:\n"
    "@DETAILS@"
    "  --ft-min F              the floor of the correction factor Ft for\n"
    "                          shells_min and the reason, from 0 to 1 (default 0.75)\n"
    "  --units LIST            the units of the numbers (default none), a comma\n"
    "                          list of the sets si and us and quantity=unit\n"
    "                          items applied from left to right on si, e.g. us or\n"
    "                          temperature=degF,duty=Btuperhr,ua=BtuperhrdegF:\n"
    "@UNITS@"
    "  --case FILE             start from the case document FILE (a file the window\n"
    "                          saved, or the --json output of solve --case): its\n"
    "                          values, marks, arrangement, shells, sizing, floor and\n"
    "                          format; the options given replace what it holds. With\n"
    "                          --json the object ends with the member \"case\": the\n"
    "                          document as run. A file that cannot be read is exit\n"
    "                          status 66, one refused (not such a document, a newer\n"
    "                          version, a value out of range) 65, naming the field\n"
    "\n"
    "A value must be a plain decimal number: a sign, digits with at most one\n"
    "decimal point and an optional exponent (-5, 12.5, 1e3), finite in double\n"
    "precision. Anything else (an empty value, 'abc', '5,5', 'inf', '0x5') is a\n"
    "usage error; the window, by contrast, takes its arguments as typed text.\n"
    "Values may be negative: --h1 -5 and --h1=-5 both work.\n"
    "The pass computes with a value as its box shows it, rounded to the format.\n"
    "A value the box cannot hold is a usage error, never replaced: one the format\n"
    "cannot show (1e30 under %d) and one whose box text would read back as\n"
    "another number (1e301 or 1e-305 under %0.17g: the box cuts an exponent\n"
    "beyond 300 and would read 1e+301 as 1000).\n"
    "\n"
    "Sizing and the details use the LMTD the temperatures in the boxes give, in\n"
    "full precision, not rounded as the LMTD box shows it (for cross-flow with its\n"
    "correction factor; after a solve, the LMTD asked for), in whatever units you\n"
    "keep consistent, e.g. W, W/K, W/(m2 K), m2, or in those --units chooses.\n"
    "The duty and UA must not be negative and U must be above 0. Where the pass is\n"
    "not Solved... or the LMTD is 0, the derived fields are empty and the status\n"
    "says why. They are written with the fewest digits that read back exactly.\n"
    "\n"
    "@UNITSTEXT@"
    "\n"
    "Exit status: 0 Solved, 1 Impossible, 2 Bad data, 3 nothing to calculate,\n"
    "64 usage error, 74 standard output could not be written.\n";

// The usage text with the details listed as the vocabulary describes them.
std::string SolveUsage() {
    // Works on a copy of the template, replacing the first occurrence of each marker.
    std::string usage = kSolveUsage;
    std::string list;
    for (const ResultField& field : ResultFields()) {
        if (field.presence != FieldPresence::Details) continue;
        AppendWrapped(list, std::string(28, ' ') + std::string(field.name) + ": ", field.doc, 30);
    }
    // The numbers are the lengths of the markers, @ signs included: @DETAILS@ has 9 characters,
    // @UNITSTEXT@ has 11. A marker missing from the template makes find return npos, and replace
    // then throws std::out_of_range. The search for @UNITS@ does not stop at @UNITSTEXT@, because
    // the seventh character differs.
    usage.replace(usage.find("@DETAILS@"), 9, list);
    usage.replace(usage.find("@FLOWS@"), 7, FlowHelpList(26));
    usage.replace(usage.find("@UNITS@"), 7, UnitsHelpList(26));
    usage.replace(usage.find("@UNITSTEXT@"), 11, UnitsHelpParagraph());
    return usage;
}

}  // namespace

// The row keeps a reference to flow, so flow must live as long as the row is in use. The same
// holds for the other rows built here from a reference.
OptionRow FlowOption(FlowArrangement& flow) {
    return {"--flow", true,
            [&flow](const std::string& value) { return ParseFlowInto(value, flow); }};
}

OptionRow FormatOption(BoxFormat& format) {
    return {"--format", true, [&format](const std::string& value) {
                // The format is stored once it has passed the check, so a refused one leaves the
                // earlier format in place.
                std::string problem = FormatProblem(value);
                if (problem.empty()) format.FormatStr = value;
                return problem;
            }};
}

// Each row holds its own copy of set and its index i, so a caller may pass a temporary function.
// Whatever that function refers to must still outlive the rows.
std::vector<OptionRow> ValueOptions(const std::function<void(std::size_t, double)>& set) {
    std::vector<OptionRow> rows;
    for (std::size_t i = 0; i < kSlotOptions.size(); ++i) {
        rows.push_back({kSlotOptions[i], true, [set, i](const std::string& value) {
                            // A text that is no strict number returns before set is called, so the
                            // stored value stays as it was.
                            const auto x = StrictNumber(value);
                            if (!x) return NotANumber(value);
                            set(i, *x);
                            return std::string();
                        }});
    }
    return rows;
}

OptionRow ShellsOption(int& shells) {
    return {"--shells", true,
            [&shells](const std::string& v) { return ParseShellsInto(v, shells); }};
}

OptionRow FtMinOption(double& ftMin) {
    return {"--ft-min", true, [&ftMin](const std::string& value) {
                const auto x = StrictNumber(value);
                if (!x) return NotANumber(value);
                // Two checks come before the store: the text must be a number, then the number
                // must be an allowed floor. The second message ends with the text as typed, not
                // with the parsed number.
                if (std::string problem = FtMinProblem(*x); !problem.empty())
                    return problem + ", not " + Quoted(value);
                ftMin = *x;
                return std::string();
            }};
}

std::vector<OptionRow> SizingOptions(SizingInput& sizing) {
    std::vector<OptionRow> rows;
    const std::pair<std::string_view, std::optional<double>*> options[] = {
        {"--duty", &sizing.duty}, {"--ua", &sizing.ua}, {"--u", &sizing.u}};
    for (const auto& option : options) {
        // The pointer is copied out of the table so that the callback can hold it by value. The
        // table itself is gone when this function returns, while the optional it points to belongs
        // to the caller's sizing.
        std::optional<double>* value = option.second;
        rows.push_back({option.first, true,
                        [value](const std::string& v) { return ParseSizingInto(v, *value); }});
    }
    return rows;
}

// Makes the first of the two readings, looking for --case alone. Returns 0 when the option is
// absent or its file was loaded into document, and otherwise an exit status, with the message
// already written to err. The file has to be loaded ahead of the real reading, because options
// given before --case on the command line must replace its values too.
int TakeCaseArgument(std::string_view command, const std::vector<std::string>& args,
                     const std::vector<OptionRow>& rows, std::optional<CaseDocument>& document,
                     std::ostream& err) {
    std::optional<std::string> path;
    std::vector<OptionRow> scan;
    for (const OptionRow& row : rows) {
        if (row.name == "--case") {
            scan.push_back({row.name, true, [&path](const std::string& value) {
                                path = value;
                                return std::string();
                            }});
        } else {
            // The other options keep their name and whether they take a value, so this reading
            // divides the arguments as the second one does. Their callbacks accept anything and
            // store nothing.
            scan.push_back({row.name, row.takesValue, [](const std::string&) { return ""; }});
        }
    }
    // Problems with the other options are the second reading's to report.
    (void)ReadOptions(args, scan);
    // An unset path means there was no --case. An empty file name does set it and goes on to the
    // loader.
    if (!path) return 0;
    try {
        document = LoadCaseFile(*path);
        return 0;
    } catch (const CaseFileError& e) {
        err << "kestrine-cli: " << command << ": --case: " << e.what() << '\n';
        // A file that could not be read and a file whose content was refused give different
        // statuses, 66 and 65 in the usage text.
        return e.Unreadable() ? ExitNoInput : ExitDataErr;
    }
}

// The callback ignores the value because TakeCaseArgument has already loaded the file. The row is
// still needed: that function finds the option by this name among the rows, and the second reading
// must accept it.
OptionRow CaseOption() {
    return {"--case", true, [](const std::string&) { return std::string(); }};
}

// Inserts the member before the last character, so object must end with its closing brace, with no
// newline after it, and must already have a member, since the new text starts with a comma. For
// example {"a":1} becomes {"a":1,"case":{...}}. Parsing into ordered_json keeps the members in the
// order CaseText wrote them, and dumping again puts them on one line.
void AppendCaseMember(std::string& object, const CaseDocument& document) {
    const auto json = nlohmann::ordered_json::parse(CaseText(document));
    object.insert(
        object.size() - 1,
        ",\"case\":" + json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

OptionRow UnitsOption(UnitsChoice& units) {
    return {"--units", true,
            [&units](const std::string& value) { return ParseUnitsChoice(value, units, Quoted); }};
}

// Replaces x by its value in the base unit and returns "", or returns the problem and leaves x
// alone. A fromIndex, such as the unit a column header names, takes precedence over the unit
// chosen for the quantity.
std::string ToBaseUnits(const UnitsChoice& units, Quantity q, double& x,
                        std::optional<int> fromIndex) {
    const auto base = fromIndex ? ConvertUnit(q, *fromIndex, UnitsChoice::Si().Index(q), x)
                                : FromChosenUnit(units, q, x);
    if (!base) return TooLargeInBaseUnit(q, x);
    x = *base;
    return {};
}

// Puts dashes before the name of the refused input, so that the message names the option the user
// typed.
std::string SizingToBaseUnits(const UnitsChoice& units, SizingInput& sizing) {
    const auto refused = SizingIntoBaseUnits(units, sizing);
    return refused ? "--" + std::string(refused->input) + ": " + refused->why : std::string();
}

// Checks the sizing inputs as given, then converts them in place, then checks the shells against
// the arrangement. The first problem found is returned. Call it once per request: with duty=kW a
// duty of 2 becomes 2000 W, and a second call would take the 2000 for kW again.
std::string CaseOptionsProblem(CaseRequest& request, const UnitsChoice& units) {
    if (std::string problem = CheckSizingInput(request.sizing); !problem.empty()) return problem;
    if (std::string problem = SizingToBaseUnits(units, request.sizing); !problem.empty())
        return problem;
    return ShellsProblem(request.flow, request.shells);
}

// An empty result has two meanings: the header gives no unit, or the unit was refused. In the
// second case alone problem is written, so the caller should pass it in empty and test it
// afterwards.
std::optional<int> HeaderUnit(std::string_view column, std::string_view unit, Quantity q,
                              std::string& problem) {
    if (unit.empty()) return std::nullopt;
    if (q == Quantity::None) {
        problem = "column " + Quoted(column) + ": " + Quoted(unit) + " is a unit, but " +
                  Quoted(SplitUnit(column).first) + " takes none";
        return std::nullopt;
    }
    // The lookup is limited to the units of q, so the name of another quantity's unit is refused
    // as well, and the message lists the names that would do.
    const auto index = FindUnit(q, unit);
    if (!index) {
        problem = "column " + Quoted(column) + ": " + Quoted(unit) + " is no unit of " +
                  std::string(QuantityKey(q)) + "; its units are " + UnitNameList(q);
    }
    return index;
}

// Builds the list from the unit tables, so a unit added there appears in the help without a change
// here. The remarks on temperature and conductance tell which further results follow those two
// choices.
std::string UnitsHelpList(std::size_t indent) {
    std::string list;
    for (const ChoosableQuantity& q : ChoosableQuantities()) {
        std::string units;
        for (const UnitDef& unit : UnitList(q.kind))
            units += (units.empty() ? "" : ", ") + std::string(unit.Identifier);
        if (q.quantity == Quantity::Temperature)
            units += "; also the LMTD and every difference, without the offset";
        if (q.quantity == Quantity::Conductance) units += "; also the capacity rates";
        AppendWrapped(list, std::string(indent, ' ') + std::string(q.key) + ": ", units,
                      indent + 2);
    }
    return list;
}

// Unlike the list above, this text is fixed: the units of si and us and the conversion figures in
// it must be kept in step with the tables by hand. Its example takes the scale without the zero
// point: 9 degF of difference times 5/9 is 5 K.
std::string UnitsHelpParagraph() {
    std::string paragraph;
    AppendWrapped(
        paragraph, "",
        "With --units every number is given and written in its quantity's unit: si is degC, "
        "Watts, WperdegC, sqm, W/sqmdegC and sqmdegCperW, us is degF, Btuperhr, BtuperhrdegF, "
        "sqft, Btu/hrsqftdegF and sqfthrdegFperBtu, and a quantity not named takes si's. A unit "
        "is named by its identifier or its label (kW, Btu/hr, MBh), in any case. The "
        "calculation runs in si's units: a value is converted in extended precision, a "
        "temperature with the unit's zero point and every temperature difference (the LMTD, the "
        "differences, the approach, the cross) without it, so 9 degF of difference is 5 K. A "
        "box shows its value in its unit as typed, rounded to the format, and the pass reads "
        "what it shows; every other result is converted back, to 15 significant digits. Text "
        "lines end in the unit's label and --json adds an object 'units' with each field's "
        "unit identifier. Btu is the catalogue's 1055.056 J; its factor for U is 1/5.678 W/m2K "
        "per Btu/hr ft2 F. Without --units the numbers are plain, in whatever units you keep "
        "consistent.",
        0);
    return paragraph;
}

// The space is part of the suffix, so a quantity without a label leaves no trailing blank on the
// line.
std::string UnitSuffix(const UnitsChoice& units, Quantity q) {
    const std::string label = units.Label(q);
    return label.empty() ? label : " " + label;
}

// The rows write straight into request and format, and an option that is not given leaves its
// member untouched. Defaults, or the values of a case file, therefore stay in force if they are
// stored before the options are read.
std::vector<OptionRow> CaseOptions(CaseRequest& request, BoxFormat& format) {
    std::vector<OptionRow> rows =
        ValueOptions([&request](std::size_t i, double x) { request.values[i] = x; });
    rows.push_back({"--known", true, [&request](const std::string& value) {
                        const auto mask = ParseKnownList(value, ',');
                        if (!mask) {
                            return "takes a comma list of h1, h2, c1, c2, lmtd, not " +
                                   Quoted(value);
                        }
                        // The list replaces the marks instead of adding to them: --known h1,lmtd
                        // leaves h1 and the LMTD as the known values, whatever a case file had
                        // marked.
                        request.known = *mask;
                        return std::string();
                    }});
    rows.push_back(FlowOption(request.flow));
    rows.push_back(ShellsOption(request.shells));
    for (OptionRow& row : SizingOptions(request.sizing))
        rows.push_back(std::move(row));
    rows.push_back(FormatOption(format));
    rows.push_back(FtMinOption(request.ftMin));
    return rows;
}

int RunSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CaseRequest request;
    BoxFormat format;
    bool json = false;
    bool details = false;
    std::vector<OptionRow> rows = CaseOptions(request, format);
    rows.push_back({"--json", false, [&json](const std::string&) {
                        json = true;
                        return std::string();
                    }});
    rows.push_back({"--details", false, [&details](const std::string&) {
                        details = true;
                        return std::string();
                    }});
    UnitsChoice units;
    rows.push_back(UnitsOption(units));
    rows.push_back(CaseOption());
    std::optional<CaseDocument> document;
    // This must come after the rows are complete, since the scan is built from them, and before
    // the second reading. If the file gives h1 as 40 and the command line has --h1 50, the copy
    // below stores 40 first and the reading then replaces it by 50.
    if (const int status = TakeCaseArgument("solve", args, rows, document, err)) return status;
    if (document) {
        request = document->solve;
        // A case without a format leaves the default one, which --format can still replace.
        if (document->format) format.FormatStr = *document->format;
    }
    const OptionsRead read = ReadOptions(args, rows);
    if (read.help) {
        out << SolveUsage();
        return ExitSolved;
    }
    if (!read.error.empty()) return Usage(err, "solve: " + read.error);
    // The case's own units, unless --units gives others: its numbers are in them.
    if (document && document->units && !units.Active()) {
        // The text goes through the same parser as --units, but a problem here lies in the file,
        // so it ends with the status for bad data instead of a usage error.
        if (std::string problem = ParseUnitsChoice(*document->units, units, Quoted);
            !problem.empty()) {
            err << "kestrine-cli: solve: --case: field units: " << problem << '\n';
            return ExitDataErr;
        }
    }
    const SizingInput givenSizing = request.sizing;  // in the chosen units, as the case keeps it
    if (const std::string problem = CaseOptionsProblem(request, units); !problem.empty())
        return Usage(err, "solve: " + problem);

    const CaseResult result = RunCase(request, format, units);
    if (result.unshown) {
        const std::size_t i = *result.unshown;
        return Usage(err, std::string("solve: ") + kSlotOptions[i] + ": the format " +
                              Quoted(format.FormatStr) + " cannot show " +
                              FormatText("%0.6g", {static_cast<long double>(request.values[i])}));
    }
    // A field without a value is null in JSON and empty otherwise.
    const auto fields = FieldTexts(result, json || details);
    const auto quantity = ResultFieldQuantity;
    if (json) {
        nlohmann::ordered_json object;
        nlohmann::ordered_json unitNames = nlohmann::ordered_json::object();
        for (const auto& [name, text] : fields) {
            if (text) {
                // The text is stored as it is, so a number becomes a JSON string with the same
                // digits the text lines show. ordered_json keeps the fields in the order of
                // FieldTexts.
                object[std::string(name)] = *text;
            } else {
                object[std::string(name)] = nullptr;
            }
            // This stands outside the test for a value, so a field that is null still has its unit
            // named. Fields whose quantity has no unit identifier are left out.
            if (const std::string unit = units.Identifier(quantity(name)); !unit.empty())
                unitNames[std::string(name)] = unit;
        }
        if (units.Active()) object["units"] = unitNames;
        // The replace handler puts the Unicode replacement character for bytes that are not valid
        // UTF-8, where the default handler would throw.
        std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The case as it ran, options and all: saved, it runs again to the same result.
        if (document) {
            document->solve = request;
            // By now request.sizing is in base units, while the units stored below are the chosen
            // ones. With duty=kW and a duty of 2, keeping the converted 2000 would make the saved
            // case run as 2000 kW.
            document->solve.sizing = givenSizing;
            document->format = format.FormatStr;
            if (units.Active()) document->units = UnitsChoiceText(units);
            // This has to precede the newline, because the member goes in before the last
            // character of text.
            AppendCaseMember(text, *document);
        }
        out << text << '\n';
    } else {
        for (const auto& [name, text] : fields) {
            // A field without a value prints its name and colon and no unit, so the lines keep the
            // same names whether or not the pass was solved.
            out << name << ": " << text.value_or("");
            if (text) out << UnitSuffix(units, quantity(name));
            out << '\n';
        }
    }
    return ExitStatus(result.outcome);
}

// Passes each command the arguments after its name, and the input stream to batch and rate, the
// two that take it. The status a command returns becomes the result unchanged.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (args.empty()) return Usage(err, "no command given; see 'kestrine-cli --help'");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "solve") return RunSolve(rest, out, err);
    if (command == "batch") return RunBatch(rest, in, out, err);
    if (command == "rate") return RunRate(rest, in, out, err);
    if (command == "chart") return RunChart(rest, out, err);
    if (command == "info") {
        return RunInfo(rest, PosixPathsPlatform(), DefaultSettingsPaths(), out, err);
    }
    if (command == "version-info") return RunVersionInfo(rest, out, err);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kTopUsage;
        return ExitSolved;
    }
    if (command == "--version") {
        if (!rest.empty()) return Usage(err, "--version takes no arguments");
        // Reading the version information can throw, so the failure is reported here with status
        // 1, which for this option does not mean Impossible.
        try {
            out << VersionCaption(PosixPathsPlatform().ExecutablePath()) << '\n';
            return ExitSolved;
        } catch (const Exception& e) {
            err << "kestrine-cli: --version: " << e.what() << '\n';
            return 1;
        }
    }
    return Usage(err, "unknown command " + Quoted(command) + "; see 'kestrine-cli --help'");
}

}  // namespace kestrine::cli
