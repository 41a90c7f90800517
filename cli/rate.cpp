/*
 * Computes heat-exchanger ratings, either one from the command line or one for each computable CSV
 * row. Options and an optional case document are read into one set of optional numbers and
 * converted to base units once; the rating runs in those units, and results are converted back
 * only as they become text. For CSV, the shared reader first hands over the header, which fixes
 * columns, units and result names, and then rows, whose cells override the option values. One list
 * of output fields serves the text, JSON and CSV forms and the help, so their names and order
 * agree.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/csv_rows.h"
#include "cli/options.h"
#include "solve/rating_fields.h"
#include "text/joined_names.h"
#include "text/wrapped.h"

namespace kestrine::cli {
namespace {

// What rate reads, as options and as CSV columns: the numbers first.
constexpr std::array<const char*, 9> kInputs = {"h1", "c1", "ua",   "u",     "area",
                                                "ch", "cc", "flow", "shells"};
// Positions in kInputs; the first seven also index Numbers, kOptionNames, kQuantities and
// cellUnits_, so a change of order has to be made in all of them.
constexpr std::size_t kH1 = 0, kC1 = 1, kUa = 2, kU = 3, kArea = 4, kCh = 5, kCc = 6, kFlow = 7,
                      kShells = 8;
constexpr std::size_t kNumbers = 7;
constexpr std::array<const char*, kNumbers> kOptionNames = {"--h1",   "--c1", "--ua", "--u",
                                                            "--area", "--ch", "--cc"};
// What every rating needs, in the order of RatingInputNames; the UA may come as U and area.
constexpr std::array<std::size_t, 5> kNeeded = {kH1, kC1, kUa, kCh, kCc};

using Numbers = std::array<std::optional<double>, kNumbers>;
// What each number is, for its unit.
constexpr std::array<Quantity, kNumbers> kQuantities = {
    Quantity::Temperature, Quantity::Temperature,
    Quantity::Conductance, Quantity::HeatTransferCoefficient,
    Quantity::Area,        Quantity::Conductance,
    Quantity::Conductance};

// The numbers given in the chosen units (or in a header's units) into base units; returns what
// is wrong, or "". name names input k in the message.
std::string NumbersToBase(const UnitsChoice& units,
                          const std::array<std::optional<int>, kNumbers>& given, Numbers& numbers,
                          const std::function<std::string(std::size_t)>& name) {
    // Converts in place, one number after another, so a failure leaves the earlier ones converted:
    // the caller has to give up then, and a second call on the same numbers would convert them
    // twice. given[k] carries the unit a column header names; for the options it is empty
    // throughout and units decides alone.
    for (std::size_t k = 0; k < kNumbers; ++k) {
        if (!numbers[k]) continue;
        if (std::string problem = ToBaseUnits(units, kQuantities[k], *numbers[k], given[k]);
            !problem.empty())
            return name(k) + ": " + problem;
    }
    return {};
}

// The inputs as the output names them and RatingInput holds them.
static_assert(std::size(RatingInputNames) == 5 && RatingInputNames[0] == "h1" &&
              RatingInputNames[1] == "c1" && RatingInputNames[2] == "ua" &&
              RatingInputNames[3] == "ch" && RatingInputNames[4] == "cc");
// The order matches RatingInputNames, because OutputFields pairs the two by index; the
// static_assert above stops the build if the names move.
std::array<double, 5> InputValues(const RatingInput& in) {
    return {in.h1, in.c1, in.ua, in.ch, in.cc};
}

// Reads input k's number; returns what is wrong, or "". The UA, U, the area and the capacity
// rates are above 0: the exchanger exists and both streams flow.
std::string TakeNumber(std::size_t k, std::optional<double> x, std::string_view text,
                       Numbers& numbers) {
    if (!x) return NotANumber(text);
    // The test is written as !(x > 0) so that a NaN would fail it too. The temperatures are
    // exempt: an h1 of -5 is taken, a ua of 0 or -5 is not.
    if (k != kH1 && k != kC1 && !(*x > 0.0)) return Quoted(text) + " is not above 0";
    numbers[k] = x;
    return {};
}

// The UA from a complete set of numbers (the UA, or U and area), into in; returns what is
// wrong, or "".
std::string TakeUa(const Numbers& numbers, RatingInput& in) {
    if (numbers[kUa]) {
        if (numbers[kU] || numbers[kArea]) return "give the UA or U and area, not both";
        in.ua = *numbers[kUa];
        return {};
    }
    if (!numbers[kArea]) return "U gives the UA only with an area (UA = U x area)";
    if (!numbers[kU]) return "an area gives the UA only with U (UA = U x area)";
    in.ua = *numbers[kU] * *numbers[kArea];
    // Two finite factors above 0 can still leave the range of a double: 1e200 x 1e200 is infinite
    // and 1e-200 x 1e-200 rounds to 0, neither of which can serve as a UA.
    if (!std::isfinite(in.ua)) return "U x area is too large to compute with";
    if (in.ua == 0.0) return "U x area is too small to compute with";
    return {};
}

// The rating of complete numbers, flow and shells; returns what is wrong, or "".
std::string TakeInput(const Numbers& numbers, FlowArrangement flow, int shells, RatingInput& in) {
    // Dereferences h1, c1, ch and cc unchecked, so missing ones must have been refused before:
    // ReadRateOptions does so for a single rating and ReadRow for a row. When a problem is
    // returned, in is partly filled.
    in.flow = flow;
    in.shells = shells;
    in.h1 = *numbers[kH1];
    in.c1 = *numbers[kC1];
    in.ch = *numbers[kCh];
    in.cc = *numbers[kCc];
    if (std::string problem = TakeUa(numbers, in); !problem.empty()) return problem;
    // Beyond these, what the rating refuses is too large to compute with: Bad data.
    return ShellsProblem(flow, shells);
}

// One output line or column. A field without text is still written, as an empty value or as null
// in JSON, so that the set of fields stays the same.
struct OutputField {
    std::string_view name;
    std::optional<std::string> text;  // none where the field has no value
    bool number;                      // written with the output's decimal mark
    Quantity quantity = Quantity::None;
};

// Every field rate writes, in output order: the inputs as rated, the rated fields, the
// reason, in CSV rows the message, and the status last.
std::vector<OutputField> OutputFields(const RatingInput& in, const RatingResult& result, bool rows,
                                      const UnitsChoice& units = {}) {
    // Which fields there are depends on rows alone, not on the values, and that lets RateUsage and
    // TakeHeader call this with empty arguments just for the names. A field pushed only under some
    // condition of the result would shift a row's columns against the header.
    std::vector<OutputField> fields;
    // In the chosen units; none where the number does not fit a double in them.
    const auto number = [&units](double x, Quantity q) -> std::optional<std::string> {
        const auto shown = ToChosenUnit(units, q, x);
        if (!shown) return std::nullopt;
        std::string text;
        AppendRatingNumber(text, *shown);
        return text;
    };
    const std::array<double, 5> inputs = InputValues(in);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        fields.push_back({RatingInputNames[i], number(inputs[i], RatingInputQuantities[i]), true,
                          RatingInputQuantities[i]});
    }
    fields.push_back({"flow", std::string(FlowName(in.flow)), false});
    fields.push_back({"shells", std::to_string(in.shells), false});
    for (const RatingField& field : RatingFields()) {
        const std::optional<double> x = RatedValue(field, result);
        fields.push_back(
            {field.name, x ? number(*x, field.quantity) : std::nullopt, true, field.quantity});
    }
    fields.push_back({"reason", result.reason, false});
    if (rows) fields.push_back({MessageField, std::nullopt, false});
    fields.push_back({StatusField, std::string(StatusText(result.outcome)), false});
    return fields;
}

// The @...@ markers are filled in by RateUsage and must stay spelled as they are there, since a
// marker not found makes std::string::replace throw. The duty quoted in the solve example below is
// the one in kExample, so the two have to be changed together.
constexpr const char* kRateUsage =
    "Usage: kestrine-cli rate --h1 T --c1 T (--ua UA | --u U --area A)\n"
    "                         --ch C --cc C [--flow F] [--shells N] [--json]\n"
    "                         [--units LIST]\n"
    "       kestrine-cli rate --case FILE [options as above] [--json]\n"
    "       kestrine-cli rate --csv [--h1 T] [--c1 T] [--ua UA | --u U --area A]\n"
    "                         [--ch C] [--cc C] [--flow F] [--shells N]\n"
    "                         [--separator ,|;|tab] [--decimal point|comma]\n"
    "                         [--units LIST] < in.csv > out.csv\n"
    "\n"
    "Rates an exchanger by effectiveness-NTU: from the two inlet temperatures, its\n"
    "UA and the capacity rates of the two streams it computes the duty and both\n"
    "outlet temperatures.\n"
    "\n"
    "  --h1 T           hot inlet temperature\n"
    "  --c1 T           cold inlet temperature\n"
    "  --ua UA          UA, the overall heat-transfer coefficient times the area\n"
    "  --u U, --area A  instead of --ua, the two together: UA = U x A\n"
    "  --ch C           the hot stream's capacity rate: mass flow x specific heat\n"
    "  --cc C           the cold stream's capacity rate\n"
    "  --flow F         the arrangement, as solve takes it, in any case (default\n"
    "                   counter):\n"
    "@FLOWS@"
    "  --shells N       shell passes in series, a whole number from 1 (default 1);\n"
    "                   other than 1 only with --flow cross\n"
    "  --json           print one JSON object instead of name: value lines\n"
    "  --csv            rate one exchanger per CSV row from standard input (below)\n"
    "  --units LIST     the units of the numbers, as solve takes it (see\n"
    "                   'kestrine-cli solve --help'): the capacity rates take\n"
    "                   the unit of ua; --units us gives degF, Btu/hr, Btu/hr F\n"
    "                   and ft2\n"
    "  --case FILE      start from the rating of the case document FILE (its member\n"
    "                   \"rating\"; a capacity rate given there as mass_flow x cp);\n"
    "                   the options given replace what it holds, --ua or --u and\n"
    "                   --area its UA as a whole. With --json the object ends with\n"
    "                   the member \"case\": the document as rated. A file that cannot\n"
    "                   be read is exit status 66, one refused 65, naming the field\n"
    "\n"
    "Each of the temperatures, the UA (or U and area) and the capacity rates must\n"
    "be given: none has a default. A value is a plain decimal number as solve\n"
    "takes it (-5, 12.5, 1e3), finite in double precision; the UA, U, the area\n"
    "and the capacity rates must be above 0. Units are whatever you keep\n"
    "consistent: W/K for the UA and the capacity rates (kg/s x J/(kg K)) gives\n"
    "the duty in W, with temperatures in K or degC; or those --units chooses, in\n"
    "which every number is given and written (the rating runs in degC, W, W/K,\n"
    "m2 and W/m2K; the LMTD is a temperature difference, without an offset).\n"
    "\n"
    "Cmin and Cmax are the smaller and the larger capacity rate. NTU = UA / Cmin\n"
    "and cr = Cmin / Cmax give the effectiveness by the arrangement's\n"
    "effectiveness-NTU formula; duty = effectiveness x Cmin x (h1 - c1),\n"
    "h2 = h1 - duty / ch, c2 = c1 + duty / cc, and lmtd = duty / UA, which is\n"
    "ft times the counter-flow LMTD of the four temperatures. Where h1 = c1 no\n"
    "heat flows: the duty is 0, the outlets are the inlets, Solved... Where h1 is\n"
    "below c1, heat flows from the cold stream to the hot one: the numbers are\n"
    "still given, the duty and the LMTD below 0, the reason says so, and the\n"
    "status is Impossible...\n"
    "\n"
    "The output names the inputs as rated (h1, c1, ua, ch, cc, flow, shells),\n"
    "then the fields, with the fewest digits that read back exactly, empty (null\n"
    "in JSON) where a field has no value:\n"
    "@FIELDS@"
    "\n"
    "Example: kestrine-cli rate --h1 90 --c1 20 --ua 1000 --ch 800 --cc 1200\n"
    "prints\n"
    "@EXAMPLE@"
    "\n"
    "solve gives the same exchanger back: with H2 and C2 the outlets above,\n"
    "kestrine-cli solve --h1 90 --h2 H2 --c1 20 --c2 C2 --ua 1000 --format %0.17g\n"
    "gives the same LMTD and duty (to rounding; %0.17g keeps every digit in the\n"
    "boxes), and with --duty 34045.15975835853 instead of --ua the UA 1000.\n"
    "\n"
    "@CSV@"
    "\n"
    "Exit status: 0 Solved, 1 Impossible, 2 Bad data; with --csv 0 every row\n"
    "computed (whatever its status), 65 a bad header or some rows not computed,\n"
    "66 standard input could not be read (the rows before the failure are\n"
    "written); 64 usage error, 74 standard output could not be written.\n";

// The figures follow from one another: Cmin is 800, so ntu = 1000 / 800 = 1.25 and cr = 800 /
// 1200; the effectiveness 0.60795 gives duty = 0.60795 x 800 x 70 = 34045, h2 = 90 - 34045 / 800 =
// 47.44, c2 = 20 + 34045 / 1200 = 48.37 and lmtd = 34045 / 1000. Changing one input changes them
// together.
constexpr const char* kExample =
    "    h1: 90\n"
    "    c1: 20\n"
    "    ua: 1000\n"
    "    ch: 800\n"
    "    cc: 1200\n"
    "    flow: counter\n"
    "    shells: 1\n"
    "    h2: 47.44355030205184\n"
    "    c2: 48.37096646529877\n"
    "    duty: 34045.15975835853\n"
    "    effectiveness: 0.6079492813992594\n"
    "    ntu: 1.25\n"
    "    cr: 0.6666666666666666\n"
    "    lmtd: 34.04515975835853\n"
    "    ft: 1\n"
    "    reason: \n"
    "    status: Solved...\n";

// The CSV form's paragraph, wrapped when the result columns are in.
constexpr std::string_view kCsvText =
    "With --csv, the rows are read as batch reads them (see 'kestrine-cli batch --help'): a "
    "header naming any of the columns h1, c1, ua, u, area, ch, cc (at least one of these), "
    "flow and shells, in any case; other columns carried through; the separator found from the "
    "header or set by --separator; a UTF-8 byte-order mark skipped. Every value a row uses "
    "comes from its cell or, for an empty cell or a missing column, from the option of the "
    "same name; a row gives the UA or U and area, not both. A header that leaves h1, c1, ch, "
    "cc or the UA to neither column nor option stops the run (exit 65), naming the column and "
    "a header name that may be a typo for it. Under a separator other than a comma a decimal "
    "comma (12,5) is read too, and numbers are written with the decimal mark of the first "
    "value cell that has one (--decimal sets it). The output carries every input column "
    "unchanged, then the results @COLUMNS@ (_out2, then _out3, ... where an input column has "
    "such a name). A row that cannot be computed (a cell that is no number or not above 0, a "
    "value missing, a wrong field count, broken quoting) is reported on standard error with "
    "its line number and written as wide as the header: its fields, empty results, the "
    "message in message_out and the status 'error'. A row with h1 below c1 is computed, "
    "Impossible... A number column may give its unit in brackets after its name ('h1 [degF]', "
    "'ua [BtuperhrdegF]') for its cells alone; such a header chooses si's units for what "
    "--units leaves, and with units every result column with a unit names it after its name "
    "('h2_out [degF]'). A unit its column's quantity does not have stops the run (exit 65).";

std::string RateUsage() {
    std::string usage = kRateUsage;
    std::string fields;
    const auto entry = [&fields](std::string_view name, std::string_view doc) {
        std::string head = "  " + std::string(name);
        // The text starts in column 17, or two blanks after a longer name: "  h2" is padded from 4
        // to 17 characters, while a name of 16 letters makes a head of 20.
        head.resize(std::max<std::size_t>(head.size() + 2, 17), ' ');
        AppendWrapped(fields, head, doc, 17);
    };
    for (const RatingField& field : RatingFields())
        entry(field.name, field.doc);
    entry("reason", "Why the status is not a clean Solved..., in one sentence; empty otherwise.");
    entry("status",
          "Solved..., Impossible... (h1 below c1) or Bad data... (a result too large to "
          "compute with: inlets too far apart, an NTU beyond what the arrangement's formula "
          "takes).");
    // The number is the marker's length, "@FIELDS@" having 8 characters: a smaller one would leave
    // part of the marker standing, a larger one would eat the text after it.
    usage.replace(usage.find("@FIELDS@"), 8, fields);
    usage.replace(usage.find("@FLOWS@"), 7, FlowHelpList(19));
    usage.replace(usage.find("@EXAMPLE@"), 9, kExample);
    std::string columns;
    // Empty inputs suffice, as only the names are used. The list begins "h1_out, c1_out".
    const std::vector<OutputField> names = OutputFields({}, {}, true);
    for (std::size_t i = 0; i < names.size(); ++i)
        columns += (i ? ", " : "") + std::string(names[i].name) + ResultSuffix;
    std::string csv(kCsvText);
    csv.replace(csv.find("@COLUMNS@"), 9, columns);
    std::string paragraph;
    AppendWrapped(paragraph, "", csv, 0);
    usage.replace(usage.find("@CSV@"), 5, paragraph);
    return usage;
}

// What the options give: the exchanger, or with --csv the rows' defaults.
struct RateOptions {
    // In the units they were given in until ReadRateOptions has converted them, in base units
    // afterwards.
    Numbers numbers;
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;
    bool json = false;
    bool csv = false;
    CsvOptions table;
    UnitsChoice units;
    std::optional<CaseDocument> document;  // --case
    // Any value but 0 stops the run: RunRate returns it as the exit status without printing
    // anything more.
    int caseStatus = 0;                    // where the --case file is refused
    bool caseUa = false;                   // the UA (or U and area) is still the case's
    std::array<bool, kNumbers> given{};    // set by an option
};

// The case document's rating as the options' numbers, flow and shells.
void TakeRatingCase(const RatingCase& g, RateOptions& options) {
    // Overwrites the numbers, flow and shells whatever they held, so it has to run before the
    // options are read. caseUa lets the first option for the UA drop ua, u and area together
    // later.
    Numbers& n = options.numbers;
    n[kH1] = g.h1;
    n[kC1] = g.c1;
    n[kUa] = g.ua;
    n[kU] = g.u;
    n[kArea] = g.area;
    n[kCh] = g.hot.Capacity();
    n[kCc] = g.cold.Capacity();
    options.flow = g.flow;
    options.shells = g.shells;
    options.caseUa = true;
}

// The rating as run, for the case member of the JSON output: the streams as the case gave
// them unless an option replaced them.
RatingCase RunRatingCase(const RateOptions& options, const RatingInput& in) {
    RatingCase g =
        options.document && options.document->rating ? *options.document->rating : RatingCase{};
    const Numbers& n = options.numbers;
    g.flow = in.flow;
    g.shells = in.shells;
    g.h1 = in.h1;
    g.c1 = in.c1;
    // The UA goes back in the form it was given: a case with u = 50 and area = 20 keeps those two
    // and no ua, although it was rated with in.ua = 1000.
    g.ua = n[kUa];
    g.u = n[kU];
    g.area = n[kArea];
    // A replaced stream holds its capacity rate alone; the two parts beside it are emptied, since
    // what the case gave there need no longer agree with the new rate.
    if (options.given[kCh] || !options.document || !options.document->rating)
        g.hot = StreamFlow{in.ch, {}, {}};
    if (options.given[kCc] || !options.document || !options.document->rating)
        g.cold = StreamFlow{in.cc, {}, {}};
    return g;
}

// Reads the options; returns "" or what is wrong, for a usage error. help is set when the user
// asks for the usage text.
std::string ReadRateOptions(const std::vector<std::string>& args, RateOptions& options, bool& help,
                            std::ostream& err) {
    std::vector<OptionRow> rows;
    for (std::size_t k = 0; k < kNumbers; ++k) {
        // The function writes into options through a reference, so options must outlive rows. k is
        // captured by value, because the loop variable is gone when the function runs.
        rows.push_back({kOptionNames[k], true, [&options, k](const std::string& value) {
                            // An option for the UA replaces the case's UA, U and area together.
                            if (options.caseUa && (k == kUa || k == kU || k == kArea)) {
                                // Take a case with ua = 1000 and the options --u 50 --area 20: --u
                                // empties all three and stores 50; caseUa is then false, so --area
                                // leaves the 50 alone and the UA becomes 50 x 20 = 1000. Clearing
                                // at every such option would lose the first of the pair.
                                options.numbers[kUa] = options.numbers[kU] =
                                    options.numbers[kArea] = std::nullopt;
                                options.caseUa = false;
                            }
                            options.given[k] = true;
                            return TakeNumber(k, StrictNumber(value), value, options.numbers);
                        }});
    }
    // set is bound to the caller's bool, a member of options, so the reference captured here stays
    // valid after flag has returned.
    const auto flag = [](std::string_view name, bool& set) {
        return OptionRow{name, false, [&set](const std::string&) {
                             set = true;
                             return std::string();
                         }};
    };
    for (OptionRow row :
         {FlowOption(options.flow), ShellsOption(options.shells), flag("--json", options.json),
          flag("--csv", options.csv), SeparatorOption(options.table), DecimalOption(options.table),
          UnitsOption(options.units)}) {
        rows.push_back(std::move(row));
    }
    rows.push_back(CaseOption());
    // The case is taken before the options, so its values are in place when ReadOptions runs and
    // an option overwrites its own value wherever --case stands among the arguments.
    options.caseStatus = TakeCaseArgument("rate", args, rows, options.document, err);
    if (options.caseStatus) return {};
    if (options.document) {
        if (!options.document->rating) {
            err << "kestrine-cli: rate: --case: the case has no rating inputs (its member "
                   "\"rating\")\n";
            options.caseStatus = ExitDataErr;
            return {};
        }
        TakeRatingCase(*options.document->rating, options);
    }
    const OptionsRead read = ReadOptions(args, rows);
    help = read.help;
    if (read.help) return {};
    if (!read.error.empty()) return read.error;
    // The case's own units, unless --units gives others: its numbers are in them.
    if (options.document && options.document->units && !options.units.Active()) {
        if (std::string problem = ParseUnitsChoice(*options.document->units, options.units, Quoted);
            !problem.empty()) {
            err << "kestrine-cli: rate: --case: field units: " << problem << '\n';
            options.caseStatus = ExitDataErr;
            return {};
        }
    }
    const Numbers& numbers = options.numbers;
    // Checked before the two modes part, so it holds for the defaults of the CSV rows as well.
    if (numbers[kUa] && (numbers[kU] || numbers[kArea]))
        return "give the UA or U and area, not both";
    // Runs only after all options are read, because --units may stand behind the numbers it
    // applies to. It runs once: from here on options.numbers is in base units, which ReadRow
    // counts on.
    if (std::string problem = NumbersToBase(options.units, {}, options.numbers,
                                            [](std::size_t k) { return kOptionNames[k]; });
        !problem.empty())
        return problem;
    // With --csv the options need not be complete: a column may supply what is missing, and
    // TakeHeader checks that.
    if (options.csv) {
        if (options.json) return "--json does not go with --csv";
        return {};
    }
    if (options.table.separator || options.table.decimal)
        return "--separator and --decimal go with --csv";
    std::vector<std::string> missing;
    for (const std::size_t k : kNeeded) {
        // Half a pair passes here: --u without --area is not reported as missing but refused later
        // by TakeUa, whose message names the partner.
        if (numbers[k] || (k == kUa && (numbers[kU] || numbers[kArea]))) continue;
        missing.emplace_back(k == kUa ? "--ua (or --u and --area)" : kOptionNames[k]);
    }
    if (!missing.empty()) {
        return "no " + JoinedNames(missing, "or") +
               " is given: a rating needs h1, c1, the UA (or U and area), ch and cc";
    }
    return {};
}

// The rows of rate --csv: each its own exchanger, the options giving what a row leaves.
class RateRows : public CsvRows {
  public:
    explicit RateRows(const RateOptions& options) : options_(options), layout_(kInputs) {}

    CsvLayout& Layout() override { return layout_; }

    // The order of steps matters: the columns are found first, then their units are read, then
    // each needed value is checked for a source, and last the results are named, because
    // ChooseSuffix compares them with the header. The result units come after the header's units,
    // which may still change units_.
    std::string TakeHeader(std::vector<std::string> header) override {
        if (std::string problem = FindColumns(std::move(header), layout_); !problem.empty())
            return problem;
        for (std::size_t k = 0; k < kInputs.size(); ++k) {
            if (!layout_.columns[k]) continue;
            std::string problem;
            const auto unit =
                HeaderUnit(layout_.header[*layout_.columns[k]], layout_.columnUnits[k],
                           k < kNumbers ? kQuantities[k] : Quantity::None, problem);
            if (!problem.empty()) return problem;
            if (k < kNumbers) cellUnits_[k] = unit;
            // The first unit found in a header turns on si's units for the columns that name none
            // and for the results, unless units are active already.
            if (unit && !units_.Active()) units_ = UnitsChoice::Si();
        }
        // Without a number column every row would be rated from the same numbers, those of the
        // options, so such a header is refused even when the options are complete.
        if (std::none_of(layout_.columns.begin(), layout_.columns.begin() + kNumbers,
                         [](const auto& column) { return column.has_value(); })) {
            return NoInputColumnProblem(layout_, kNumbers);
        }
        // Every rating needs the inlets, the UA and the capacity rates.
        const auto given = [&](std::size_t k) {
            return layout_.columns[k].has_value() || options_.numbers[k].has_value();
        };
        std::vector<std::string> columns;
        std::vector<std::string> names;
        const auto missing = [&](std::string column, std::string option) {
            columns.push_back(std::move(column));
            names.push_back(std::move(option));
        };
        for (const std::size_t k : kNeeded) {
            if (given(k)) continue;
            if (k != kUa) {
                missing(MissingColumn(layout_, k), OptionName(layout_, k));
            } else if (given(kU) != given(kArea)) {
                // Exactly one of U and area has a source, so only its partner is named: with a u
                // column and no --area the message asks for area.
                const std::size_t other = given(kU) ? kArea : kU;
                missing(MissingColumn(layout_, other), OptionName(layout_, other));
            } else if (!given(kU)) {
                const auto near = NearMiss(layout_, kUa);
                missing("ua (" + (near ? Quoted(*near) + " may be meant; " : "") + "or u and area)",
                        "--ua (or --u and --area)");
            }
        }
        if (!columns.empty()) {
            return "the header has no column " + JoinedNames(columns, "or") + ", and no " +
                   JoinedNames(names, "or") +
                   " is given: every row needs h1, c1, the UA (or U and area), ch and cc";
        }
        if (std::string problem = UnreadNearMissProblem(layout_); !problem.empty()) return problem;
        layout_.results.clear();
        layout_.resultUnits.clear();
        // One result name for each field AppendRow writes, taken from the same function in its row
        // form, so that header and rows come out equally wide.
        for (const OutputField& field : OutputFields({}, {}, true)) {
            layout_.results.emplace_back(field.name);
            layout_.resultUnits.push_back(units_.Identifier(field.quantity));
        }
        ChooseSuffix(layout_);
        return {};
    }

    bool IsNumber(std::size_t k) const override { return k < kNumbers; }

    std::string AppendRow(const std::vector<std::string>& row, std::string& out) override {
        RatingInput input;
        // Nothing goes to out until the row is known to be computable, so an error row does not
        // follow half a line.
        if (std::string error = ReadRow(row, input); !error.empty())
            return AppendErrorRow(row, layout_, std::move(error), out);
        // A rating that ends as Impossible or Bad data still makes an ordinary row: its status
        // field says so, and the empty return value counts it as computed.
        const RatingResult result = RateExchanger(input);
        AppendCsvFields(out, row, layout_.separator);
        for (const OutputField& field : OutputFields(input, result, true, units_)) {
            // The separator comes before the check, so a field with no value still takes up its
            // column.
            out += layout_.separator;
            if (!field.text) continue;
            if (field.number) {
                // start confines the change of decimal mark to this number and leaves the points
                // in the fields before it alone. Other texts, such as the reason, may need quoting
                // and go through AppendCsvField.
                const std::size_t start = out.size();
                out += *field.text;
                UseDecimalMark(out, start, layout_.decimal);
            } else {
                AppendCsvField(out, *field.text, layout_.separator);
            }
        }
        out += '\n';
        return {};
    }

  private:
    // Reads the row's cells, and the options for what they leave, into input; returns what is
    // wrong, "" when the row can be rated.
    std::string ReadRow(const std::vector<std::string>& row, RatingInput& input) const {
        Numbers numbers;
        // Cells are collected apart from the option values because only they still need
        // converting. With --units us, --h1 194 is already 90 degC here, and converting it again
        // would make it 32.2. The row must be as wide as the header, since Cell indexes it without
        // a check.
        Numbers cells;
        for (std::size_t k = 0; k < kNumbers; ++k) {
            const std::string_view text = Cell(layout_, row, k);
            if (text.empty()) {
                numbers[k] = options_.numbers[k];  // in base units already
                continue;
            }
            // A decimal comma only where it makes a number: a message quotes the cell as it is.
            if (std::string problem =
                    TakeNumber(k, CellNumber(text, layout_.separator), text, cells);
                !problem.empty()) {
                return "column " + ColumnName(layout_, k) + ": " + problem;
            }
        }
        if (std::string problem =
                NumbersToBase(units_, cellUnits_, cells,
                              [this](std::size_t k) { return "column " + ColumnName(layout_, k); });
            !problem.empty())
            return problem;
        for (std::size_t k = 0; k < kNumbers; ++k) {
            if (cells[k]) numbers[k] = cells[k];
        }
        FlowArrangement flow = options_.flow;
        if (std::string problem = TakeFlowCell(layout_, row, kFlow, flow); !problem.empty())
            return problem;
        // Flow and shells may come from different sources, one from a cell and the other from an
        // option; whether they fit together is checked last, in TakeInput.
        int shells = options_.shells;
        if (const std::string_view text = Cell(layout_, row, kShells); !text.empty()) {
            if (std::string problem = ParseShellsInto(text, shells); !problem.empty())
                return "column " + ColumnName(layout_, kShells) + ": " + problem;
        }
        // A value missing; for the UA, U's partner or else the first of ua, u and area the
        // header has.
        for (std::size_t k : kNeeded) {
            // k is a copy, so it can be turned to the input the message should name. With the
            // header columns ua and u, no --area, and a row whose ua is empty and u is 5, k
            // becomes kArea; that has no column, so the message says the header lacks it. When
            // none of the three has a value, ua is named if it has a column.
            if (k == kUa && !numbers[kUa]) {
                if (numbers[kU] && numbers[kArea]) continue;
                if (numbers[kU] || numbers[kArea])
                    k = numbers[kU] ? kArea : kU;
                else if (!layout_.columns[kUa])
                    k = layout_.columns[kU] ? kU : kArea;
            }
            if (numbers[k]) continue;
            if (layout_.columns[k]) {
                return "column " + ColumnName(layout_, k) + " is empty and no " +
                       OptionName(layout_, k) + " is given";
            }
            return "the header has no column " + MissingColumn(layout_, k) + " and no " +
                   OptionName(layout_, k) + " is given";
        }
        // The loop has shown h1, c1, ch and cc to be present and a UA obtainable, as TakeInput
        // requires; a UA beside U or an area is refused there.
        return TakeInput(numbers, flow, shells, input);
    }

    // Must stay declared above units_, whose initialiser reads it: members are initialised in the
    // order of declaration.
    const RateOptions& options_;
    CsvLayout layout_;
    // --units, or si's where a header gives a unit and --units is not given.
    UnitsChoice units_ = options_.units;
    std::array<std::optional<int>, kNumbers> cellUnits_;
};

}  // namespace

int RunRate(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    RateOptions options;
    bool help = false;
    // The order counts: a refused case comes back with an empty problem text, so its status has to
    // be looked at before anything is computed.
    if (std::string problem = ReadRateOptions(args, options, help, err); !problem.empty())
        return Usage(err, "rate: " + problem);
    if (options.caseStatus) return options.caseStatus;
    if (help) {
        out << RateUsage();
        return ExitSolved;
    }
    if (options.csv) {
        RateRows rows(options);
        return RunCsvRows("rate", rows, options.table, in, out, err);
    }
    RatingInput input;
    // For a single exchanger a bad combination, such as --u without --area or shells that do not
    // fit the flow, is a usage error; in CSV the same texts become a row's message.
    if (std::string problem = TakeInput(options.numbers, options.flow, options.shells, input);
        !problem.empty()) {
        return Usage(err, "rate: " + problem);
    }
    const RatingResult result = RateExchanger(input);
    const UnitsChoice& units = options.units;
    const std::vector<OutputField> fields = OutputFields(input, result, false, units);
    if (options.json) {
        // ordered_json keeps the members in the order they are added, which is the fields' order;
        // the plain json type would sort them by name.
        nlohmann::ordered_json object;
        nlohmann::ordered_json unitNames = nlohmann::ordered_json::object();
        for (const OutputField& field : fields) {
            if (field.text) {
                // Numbers go in as their text, so they appear as JSON strings with the digits
                // AppendRatingNumber wrote.
                object[std::string(field.name)] = *field.text;
            } else {
                object[std::string(field.name)] = nullptr;
            }
            if (const std::string unit = units.Identifier(field.quantity); !unit.empty())
                unitNames[std::string(field.name)] = unit;
        }
        if (units.Active()) object["units"] = unitNames;
        // An indent of -1 gives a single line. The replace handler puts the replacement character
        // for invalid UTF-8, where the default handler would throw.
        std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (options.document) {
            // RunRatingCase reads the case's old rating before its result takes that place, so the
            // document is changed only here, after the rating is done.
            options.document->rating = RunRatingCase(options, input);
            AppendCaseMember(text, *options.document);
        }
        out << text << '\n';
    } else {
        for (const OutputField& field : fields) {
            out << field.name << ": " << field.text.value_or("");
            if (field.text) out << UnitSuffix(units, field.quantity);
            out << '\n';
        }
    }
    return ExitStatus(result.outcome);
}

}  // namespace kestrine::cli
