/*
 * Runs the rate command in-process style through Cli, with option lists and CSV text as input, and
 * checks the exit status, standard output and standard error it gives back. Text output goes
 * through Fields, FieldMap and Number, and ExpectRelative then holds the numbers against
 * high-precision references. Those references anchor the single form; the JSON and CSV tests then
 * take the single form's own text as their expected values, directly or through RatedResults. When
 * tests of both kinds fail together, start with the single form. The option and name lists at
 * namespace scope are constant, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "tests/cli/cli_run.h"

// kestrine-cli rate: one exchanger from its options, or one per CSV row.
namespace kestrine::cli {
namespace {

// Takes args by value and returns the lengthened copy, so a shared list such as kExample stays as
// it is. The tests rely on a later option winning over an earlier one: With(kExample, {"--h1",
// "20"}) holds --h1 twice and is expected to be rated at 20.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The exchanger of the help's example: NTU 1.25, cr 2/3, the hot stream the smaller.
const std::vector<std::string> kExample = {"rate", "--h1", "90",  "--c1", "20",  "--ua",
                                           "1000", "--ch", "800", "--cc", "1200"};

// The name: value lines of a text output, in order.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // The split is at the first ": ", because a value may hold another: "reason: The values
        // are too large to compute with: Floating point overflow." has to keep its second colon
        // inside the value.
        const auto colon = line.find(": ");
        if (colon == std::string::npos) {
            // A line of the wrong shape is kept under its whole text instead of being dropped, so
            // that a comparison of names or values fails and shows the line.
            fields.emplace_back(line, "<no ': '>");
            continue;
        }
        // A field without a value still ends in ": ". For "reason: " the colon is at 6 and
        // substr(8) starts exactly at the end of the line, which is allowed and gives an empty
        // string.
        fields.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return fields;
}

// The map loses the order of the lines and folds repeated names into one entry. A check of order
// or of the number of fields has to use Fields.
std::map<std::string, std::string> FieldMap(const std::string& out) {
    const auto fields = Fields(out);
    return {fields.begin(), fields.end()};
}

// Gives NaN for a field that is absent or empty. Any comparison with NaN is false, so the
// EXPECT_LE in ExpectRelative then fails with the field's name, where std::stod on an empty string
// would throw.
double Number(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto it = fields.find(name);
    if (it == fields.end() || it->second.empty()) return std::nan("");
    // std::stod can throw out_of_range for a result below the normal doubles. Expected values such
    // as 1.25e-309 are therefore compared as text in ExitStatusAndFields and don't pass through
    // here.
    return std::stod(it->second);
}

// The bound scales with want, so one tolerance serves a duty of 34045 (1e-12 allows about 3.4e-8)
// and an effectiveness of 0.6. A want of 0 leaves no room at all: got must then be exactly 0.
void ExpectRelative(double got, double want, double tolerance, const std::string& what) {
    EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want))
        << what << ": " << testing::PrintToString(got) << " against " << want;
}

// The order is part of what is tested: seven echoed inputs, including flow and shells when they
// were left to their defaults, then eight computed numbers, then reason and status. A new output
// field has to be added here and in kResultNames at the same place.
const std::vector<std::string> kFieldNames = {
    "h1",  "c1", "ua",   "ch", "cc",     "flow",  "shells", "h2", "c2", "duty", "effectiveness",
    "ntu", "cr", "lmtd", "ft", "reason", "status"};

// References: the closed-form effectiveness at NTU 1.25 and cr 2/3 with mpmath at 40 digits
// (counter (1 - e)/(1 - cr e), e = exp(-NTU (1 - cr)); parallel (1 - exp(-NTU (1 + cr)))/(1 +
// cr); one 1-2 shell 2 / (1 + cr + s (1 + exp(-NTU s)) / (1 - exp(-NTU s))), s = sqrt(1 + cr^2)),
// duty = eps x 800 x 70, the outlets from the duty, ft the counter-flow NTU
// ln((1 - eps cr) / (1 - eps)) / (1 - cr) over 1.25.
TEST(CliRate, TextOfOneExchangerInFullPrecision) {
    // The lmtd column is duty / UA, with ft already in it: the cross row has 31488.5 / 1000 =
    // 31.49. The other figures hang together the same way: for counter flow the duty is 0.60795 x
    // 56000 = 34045.16, h2 = 90 - 34045.16 / 800 = 47.44 and c2 = 20 + 34045.16 / 1200 = 48.37.
    const struct {
        const char* flow;
        double h2, c2, duty, effectiveness, lmtd, ft;
    } rows[] = {
        {"counter", 47.44355030205184528837407, 48.37096646529876980775062,
         34045.15975835852376930075, 0.6079492813992593530232276, 34.04515975835852376930075, 1.0},
        {"parallel", 53.22960780065316547330247, 44.51359479956455635113169,
         29416.31375947746762135803, 0.5252913171335262075242505, 29.41631375947746762135803,
         0.7535333154699186588272054},
        {"cross", 50.63931697801851946172324, 46.24045534798765369218451,
         31488.54641758518443062141, 0.5622954717425925791182394, 31.48854641758518443062141,
         0.8554216792804896297440626},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flow);
        const CliRun r = Cli(With(kExample, {"--flow", row.flow}));
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        EXPECT_EQ(r.err, "");
        const auto fields = Fields(r.out);
        std::vector<std::string> names;
        for (const auto& field : fields)
            names.push_back(field.first);
        // Compares the whole list of names, so a missing, extra, repeated or moved field fails
        // here even if the values looked up below are right.
        EXPECT_EQ(names, kFieldNames) << r.out;
        const auto map = FieldMap(r.out);
        // These texts are fixed to the character, unlike the numbers further down. The cr is the
        // shortest text that reads back as the double nearest 2/3; printing 17 digits regardless
        // would end in ...663. The inputs come back as they were given, without added decimals.
        for (const auto& [name, text] :
             std::vector<std::pair<std::string, std::string>>{{"h1", "90"},
                                                              {"c1", "20"},
                                                              {"ua", "1000"},
                                                              {"ch", "800"},
                                                              {"cc", "1200"},
                                                              {"flow", row.flow},
                                                              {"shells", "1"},
                                                              {"ntu", "1.25"},
                                                              {"cr", "0.6666666666666666"},
                                                              {"reason", ""},
                                                              {"status", "Solved..."}}) {
            // at() throws for a name that is not in the map, so a lost field ends the test at this
            // point instead of passing as empty.
            EXPECT_EQ(map.at(name), text) << name;
        }
        // The remaining numbers are compared within 1e-12, since their last digits depend on
        // rounding in the computation and in the mathematical library.
        ExpectRelative(Number(map, "h2"), row.h2, 1e-12, "h2");
        ExpectRelative(Number(map, "c2"), row.c2, 1e-12, "c2");
        ExpectRelative(Number(map, "duty"), row.duty, 1e-12, "duty");
        ExpectRelative(Number(map, "effectiveness"), row.effectiveness, 1e-12, "effectiveness");
        ExpectRelative(Number(map, "lmtd"), row.lmtd, 1e-12, "lmtd");
        ExpectRelative(Number(map, "ft"), row.ft, 1e-12, "ft");
        // Full precision: 17 significant digits at most, and more than the boxes' one decimal.
        EXPECT_GT(map.at("h2").size(), 10u) << map.at("h2");
        // h2 lies between 10 and 100 in these rows, so its longest text is 17 digits and the
        // decimal point: 18 characters.
        EXPECT_LE(map.at("h2").size(), 18u) << map.at("h2");
    }
}

// The JSON object holds the text output's fields, in its order, as strings (as solve's sizing
// fields are); a field without a value is null, not an empty string.
TEST(CliRate, JsonHasTheTextFieldsAndNullForNoValue) {
    // The third list puts the hot inlet at 10, below the cold one at 20, so that the reason has
    // text in it. In all three lists the computed fields hold numbers, so the text output is
    // enough to predict the JSON.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             kExample, With(kExample, {"--flow", "cross", "--shells", "3"}),
             With(kExample, {"--h1", "10"})}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun text = Cli(args);
        const CliRun json = Cli(With(args, {"--json"}));
        EXPECT_EQ(json.status, text.status);
        // Builds the object by hand from the text output, without any escaping, which works only
        // while the values hold no quotation marks, backslashes or control characters. The size is
        // 1 while just the brace is there, which is how the first field goes without a comma.
        std::string expected = "{";
        for (const auto& [name, value] : Fields(text.out))
            expected += (expected.size() > 1 ? ",\"" : "\"") + name + "\":\"" + value + "\"";
        // The comparison is byte for byte: no blanks between the fields and one newline at the
        // end. An empty reason is "" here, not null; null is for the numbers in the overflow case
        // below.
        EXPECT_EQ(json.out, expected + "}\n");
    }
    // Overflow: no number is given.
    const CliRun r = Cli({"rate", "--h1", "1e300", "--c1", "-1e300", "--ua", "1e10", "--ch", "1e10",
                          "--cc", "1e10", "--json"});
    // The inlets are 2e300 apart, which a double holds, but times a capacity rate of 1e10 that
    // passes the greatest double, about 1.8e308. NTU and cr would both be a plain 1, yet they are
    // null too: a refused rating gives none of its results.
    EXPECT_EQ(r.status, ExitBadData);
    EXPECT_EQ(r.out,
              "{\"h1\":\"1e+300\",\"c1\":\"-1e+300\",\"ua\":\"1e+10\",\"ch\":\"1e+10\","
              "\"cc\":\"1e+10\",\"flow\":\"counter\",\"shells\":\"1\",\"h2\":null,\"c2\":null,"
              "\"duty\":null,\"effectiveness\":null,\"ntu\":null,\"cr\":null,\"lmtd\":null,"
              "\"ft\":null,\"reason\":\"The values are too large to compute with: Floating "
              "point overflow.\",\"status\":\"Bad data...\"}\n");
}

// Several rows sit on the limits of a double. Inlets of 1e308 and -1e308 are already too far apart
// to subtract, while 1e300 and -1e300 fail only at the duty, and each has its own reason. A UA of
// 1e9 over 800 is an NTU of 1.25e6, past the series' 1e5; a UA of 1e-306 over 800 is 1.25e-309,
// which is still rated, with an effectiveness equal to the NTU.
TEST(CliRate, ExitStatusAndFields) {
    const struct {
        const char* name;
        std::vector<std::string> args;  // after the example's, which they override
        int status;
        // Each entry is a whole line. One that ends in ": " therefore says that the field has no
        // value, as "h2: " does in the overflow row.
        std::vector<std::string> lines;  // lines the output must hold
    } rows[] = {
        {"Solved", {}, ExitSolved, {"status: Solved..."}},
        // Nothing flows between equal inlets.
        {"EqualInlets",
         {"--h1", "20"},
         ExitSolved,
         {"h2: 20", "c2: 20", "duty: 0", "lmtd: 0", "reason: ", "status: Solved..."}},
        {"NoNegativeZero", {"--h1", "-0", "--c1", "0"}, ExitSolved, {"h1: 0", "duty: 0"}},
        {"HotInletBelowColdInlet",
         {"--h1", "20", "--c1", "90"},
         ExitImpossible,
         {"reason: Hot 1 is below Cold 1: heat flows from the cold stream to the hot one, so "
          "the duty and the LMTD are below 0 (the outlets are those of the same exchanger with "
          "the streams' roles exchanged).",
          "status: Impossible..."}},
        {"FlowInAnyCase",
         {"--flow", "Cross-Hot-MIXED"},
         ExitSolved,
         {"flow: cross-hot-mixed", "shells: 1"}},
        {"Shells", {"--flow=cross", "--shells=2"}, ExitSolved, {"flow: cross", "shells: 2"}},
        {"DutyTooLarge",
         {"--h1", "1e300", "--c1", "-1e300", "--ua", "1e10", "--ch", "1e10", "--cc", "1e10"},
         ExitBadData,
         {"h2: ", "duty: ", "ft: ",
          "reason: The values are too large to compute with: Floating point overflow.",
          "status: Bad data..."}},
        {"InletsTooFarApart",
         {"--h1", "1e308", "--c1", "-1e308"},
         ExitBadData,
         {"h1: 1e+308",
          "duty: ", "reason: The inlet temperatures are too far apart to compute with.",
          "status: Bad data..."}},
        {"NtuBeyondTheSeries",
         {"--ua", "1e9", "--flow", "cross-unmixed"},
         ExitBadData,
         {"ntu: ", "reason: NTU above 1e5 is beyond the both-unmixed cross-flow series."}},
        // Below the normal doubles: an NTU is rated, a UA that has lost digits is refused.
        {"NtuBelowTheNormalDoubles",
         {"--ua", "1e-306", "--flow", "cross"},
         ExitSolved,
         {"effectiveness: 1.25e-309", "lmtd: 70", "ft: 1", "status: Solved..."}},
        {"UaBelowTheNormalDoubles",
         {"--ua", "1e-320", "--flow", "cross"},
         ExitBadData,
         {"lmtd: ",
          "reason: UA is too small to compute with: below 2.2250738585072014e-308, the least "
          "normal double.",
          "status: Bad data..."}},
        {"LeastSubnormalUa",
         {"--ua", "4.9e-324"},
         ExitBadData,
         {"reason: UA is too small to compute with: below 2.2250738585072014e-308, the least "
          "normal double."}},
        {"CoCurrentAtATinyNtu",
         {"--flow", "parallel", "--ua", "1e-9", "--ch", "1", "--cc", "3.1"},
         ExitSolved,
         {"ft: 1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun r = Cli(With(kExample, row.args));
        EXPECT_EQ(r.status, row.status) << r.err;
        // Even a refused or impossible rating leaves standard error empty: the explanation is in
        // the reason field, and the exit status tells the outcomes apart.
        EXPECT_EQ(r.err, "");
        // The newlines put around both texts make the search match complete lines, the first one
        // included. Without them "duty: 0" would also be found in "duty: 0.5".
        for (const std::string& line : row.lines)
            EXPECT_NE(("\n" + r.out).find("\n" + line + "\n"), std::string::npos) << line << " in\n"
                                                                                  << r.out;
    }
    // U and area instead of the UA: the same exchanger.
    const CliRun byArea = Cli({"rate", "--h1", "90", "--c1", "20", "--u", "50", "--area", "20",
                               "--ch", "800", "--cc", "1200"});
    EXPECT_EQ(byArea.status, ExitSolved) << byArea.err;
    // Whole outputs are compared, so the ua line has to show the product, 50 x 20 = 1000, and
    // nothing may reveal which way the UA was given.
    EXPECT_EQ(byArea.out, Cli(kExample).out);
}

// Where 1 - eps is far below eps's last digit (eps prints as 1) ft still has its digits, and
// an NTU below the normal doubles keeps the duty's. References: mpmath, both unmixed from the
// series at 450 digits (1 - eps 9.5e-42 and 5.8e-356), ft = ln((1 - cr eps) / (1 - eps)) / ((1 -
// cr) NTU); the duty UA (h1 - c1) eps / NTU, eps / NTU 1 - 8e-310.
TEST(CliRate, NumbersWhereTheDigitsOfADoubleRunOut) {
    // Both cross-flow rows have an NTU of 1000, from 500 / 0.5 and 1e5 / 100. In the second, 1 -
    // eps is about 5.8e-356, less than the least positive double, so ft can't come from a stored 1
    // - eps at all: subtracting gives 0 and an infinite logarithm. Checked by hand, ln(0.99 /
    // 5.8e-356) / (0.99 x 1000) is about 0.826.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* field;
        double expected;
    } rows[] = {
        {"BothUnmixedNtu1000",
         {"rate", "--h1", "100", "--c1", "0", "--ua", "500", "--ch", "1", "--cc", "0.5", "--flow",
          "cross-unmixed"},
         "ft",
         0.187524169202223192443203},
        {"BothUnmixedCr001",
         {"rate", "--h1", "90", "--c1", "20", "--ua", "1e5", "--ch", "100", "--cc", "1e4", "--flow",
          "cross-unmixed"},
         "ft",
         0.8262184053475274540924867},
        {"DutyAtAnNtuBelowTheNormalDoubles", With(kExample, {"--ua", "1e-306"}), "duty", 7e-305},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun r = Cli(row.args);
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        ExpectRelative(Number(FieldMap(r.out), row.field), row.expected, 1e-12, row.field);
    }
}

// With the inlets exchanged the same exchanger gives the mirror image: each temperature T
// becomes h1 + c1 - T, the duty and the LMTD change sign.
TEST(CliRate, AHotInletBelowTheColdOneIsRatedAsItIs) {
    // Both runs differ only in the two inlets. The stream called hot keeps its capacity rate of
    // 800 and is now the one that warms up.
    const auto forward = FieldMap(Cli(kExample).out);
    const auto reversed = FieldMap(Cli(With(kExample, {"--h1", "20", "--c1", "90"})).out);
    // 110 is h1 + c1, 90 + 20, so an h2 of 47.44 becomes 62.56. The tolerance is 1e-14, tighter
    // than against the references, because both sides come from the same computation and may
    // differ by a few roundings only.
    ExpectRelative(Number(reversed, "h2"), 110 - Number(forward, "h2"), 1e-14, "h2");
    ExpectRelative(Number(reversed, "c2"), 110 - Number(forward, "c2"), 1e-14, "c2");
    ExpectRelative(Number(reversed, "duty"), -Number(forward, "duty"), 1e-14, "duty");
    ExpectRelative(Number(reversed, "lmtd"), -Number(forward, "lmtd"), 1e-14, "lmtd");
    // Effectiveness depends on NTU, cr and the arrangement but not on the temperatures, so here
    // even the text has to be the same.
    EXPECT_EQ(reversed.at("effectiveness"), forward.at("effectiveness"));
}

// The rows also fix which complaint comes first. With --u 0 and --area 1 added to the example, the
// UA is given twice as well, yet the message is about the 0: single values are checked before
// their combination. Likewise, --csv with both --ua and --u is refused although no input is
// supplied.
TEST(CliRate, UsageErrors) {
    const std::vector<std::string> none = {"rate"};
    const struct {
        std::vector<std::string> args;
        std::string err;  // after "kestrine-cli: rate: "
        // Only the last row supplies input. Whether --decimal comma clashes depends on the
        // separator, and without --separator that is found from the header line, so the command
        // has to read one before it can refuse.
        std::string input = "";
    } rows[] = {
        {none,
         "no --h1, --c1, --ua (or --u and --area), --ch or --cc is given: a rating needs h1, c1, "
         "the UA (or U and area), ch and cc"},
        {{"rate", "--h1", "90", "--c1", "20", "--ua", "1000", "--ch", "800"},
         "no --cc is given: a rating needs h1, c1, the UA (or U and area), ch and cc"},
        {With(kExample, {"--u", "50"}), "give the UA or U and area, not both"},
        {With(kExample, {"--area", "5"}), "give the UA or U and area, not both"},
        {{"rate", "--h1", "90", "--c1", "20", "--u", "50", "--ch", "800", "--cc", "1200"},
         "U gives the UA only with an area (UA = U x area)"},
        {{"rate", "--h1", "90", "--c1", "20", "--area", "5", "--ch", "800", "--cc", "1200"},
         "an area gives the UA only with U (UA = U x area)"},
        {{"rate", "--h1", "90", "--c1", "20", "--u", "1e200", "--area", "1e200", "--ch", "800",
          "--cc", "1200"},
         "U x area is too large to compute with"},
        {{"rate", "--h1", "90", "--c1", "20", "--u", "1e-200", "--area", "1e-200", "--ch", "800",
          "--cc", "1200"},
         "U x area is too small to compute with"},
        {With(kExample, {"--ch", "-800"}), "--ch: '-800' is not above 0"},
        {With(kExample, {"--cc", "0"}), "--cc: '0' is not above 0"},
        {With(kExample, {"--ua=-0"}), "--ua: '-0' is not above 0"},
        // Too small for a double: it reads as 0.
        {With(kExample, {"--ua", "1e-400"}), "--ua: '1e-400' is not above 0"},
        {With(kExample, {"--u", "0", "--area", "1"}), "--u: '0' is not above 0"},
        {With(kExample, {"--area", "-1"}), "--area: '-1' is not above 0"},
        {With(kExample, {"--flow", "sideways"}),
         "--flow: takes counter, parallel, cross, cross-unmixed, cross-hot-mixed, "
         "cross-cold-mixed or cross-mixed, not 'sideways'"},
        {With(kExample, {"--shells", "2"}), "shells 2 needs flow cross, not counter"},
        {With(kExample, {"--flow", "cross-mixed", "--shells", "3"}),
         "shells 3 needs flow cross, not cross-mixed"},
        {With(kExample, {"--shells", "0"}), "--shells: '0' is not a whole number from 1"},
        {With(kExample, {"--format", "%0.1f"}), "unknown option '--format'"},
        {With(kExample, {"--lmtd", "5"}), "unknown option '--lmtd'"},
        {With(kExample, {"35"}), "unexpected argument '35'"},
        {With(kExample, {"--json=1"}), "--json takes no value"},
        {With(kExample, {"--h1"}), "--h1 needs a value"},
        {With(kExample, {"--json", "--csv"}), "--json does not go with --csv"},
        {With(kExample, {"--separator", ";"}), "--separator and --decimal go with --csv"},
        {With(kExample, {"--decimal", "comma"}), "--separator and --decimal go with --csv"},
        {{"rate", "--csv", "--ua", "1", "--u", "2"}, "give the UA or U and area, not both"},
        {{"rate", "--csv", "--separator", "|"}, "--separator: takes ',', ';' or tab, not '|'"},
        {{"rate", "--csv", "--decimal", "dot"}, "--decimal: takes point or comma, not 'dot'"},
        {{"rate", "--csv", "--decimal", "comma"},
         "--decimal comma needs a separator other than ','",
         "h1,c1,ua,ch,cc\n90,20,1000,800,1200\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const CliRun r = Cli(row.args, row.input);
        EXPECT_EQ(r.status, ExitUsage);
        // A usage error must leave standard output empty, so that a script that reads the output
        // never takes part of a message for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrine-cli: rate: " + row.err + "\n");
    }
}

// The bad value is appended to a complete set of options, so it is the one thing wrong, except
// that --u and --area also clash with --ua; the number is expected to be reported before that
// clash.
TEST(CliRate, EveryValueOptionTakesOnlyPlainFiniteNumbers) {
    for (const std::string option : {"--h1", "--c1", "--ua", "--u", "--area", "--ch", "--cc"}) {
        // A number too large for a double is not accepted as infinity: 1e400 is refused as no
        // number, whereas 1e-400 in UsageErrors reads as 0 and fails the "above 0" check. The
        // escape byte has to come back as the four visible characters \x1b, so that a quoted value
        // can't send control sequences to the terminal.
        for (const auto& [text, quoted] : std::vector<std::pair<std::string, std::string>>{
                 {"nan", "'nan' is not a number"},
                 {"inf", "'inf' is not a number"},
                 {"1e400", "'1e400' is not a number"},
                 {"0x5", "'0x5' is not a number"},
                 {"5,5", "'5,5' is not a number"},
                 {"\x1b[31m5", "'\\x1b[31m5' is not a number"},
                 {"", "an empty value is not a number"}}) {
            const CliRun r = Cli(With(kExample, {option, text}));
            EXPECT_EQ(r.status, ExitUsage) << option << " " << quoted;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "kestrine-cli: rate: " + option + ": " + quoted + "\n");
        }
    }
}

// The help's example is what the command prints.
TEST(CliRate, HelpShowsTheExampleAsItRuns) {
    const CliRun help = Cli({"rate", "--help"});
    EXPECT_EQ(help.status, ExitSolved);
    const std::string intro =
        "Example: kestrine-cli rate --h1 90 --c1 20 --ua 1000 --ch 800 --cc 1200\nprints\n";
    const auto at = help.out.find(intro);
    // Stops the test here if the introduction is missing; otherwise at would be npos and the
    // substr below would start at a meaningless place.
    ASSERT_NE(at, std::string::npos) << help.out;
    std::string shown;
    std::istringstream lines(help.out.substr(at + intro.size()));
    // The example ends at the first blank line, and substr(4) takes off the help's indent of four
    // blanks. The "reason: " line has no value but is not blank, so it doesn't end the loop.
    for (std::string line; std::getline(lines, line) && !line.empty();)
        shown += line.substr(4) + "\n";
    // The match is exact, so the help text has to keep the blank after "reason:" and must be
    // updated whenever the output for kExample changes in any digit.
    EXPECT_EQ(shown, Cli(kExample).out);
    // Every rated field is explained.
    for (const std::string name :
         {"h2", "c2", "duty", "effectiveness", "ntu", "cr", "lmtd", "ft", "reason", "status"}) {
        // The newline and two blanks in front and the blank behind make this look for the name at
        // the start of an entry, not for its mention in running text.
        EXPECT_NE(help.out.find("\n  " + name + " "), std::string::npos) << name;
    }
    EXPECT_NE(Cli({"--help"}).out.find("\n  rate "), std::string::npos);
}

// solve computes the LMTD from the four temperatures; given rate's outlets it gives back
// rate's duty for the UA, and the UA for the duty, in every arrangement and whichever stream
// has the smaller capacity rate.
TEST(CliRate, SolveGivesTheRatingBack) {
    // Each of these eight arrangements is run with three pairs of capacity rates, 24 ratings in
    // all. The ASSERTs end the whole test at the first failure, so later combinations may go
    // unreported; the trace names the one that failed.
    const struct {
        const char* flow;
        const char* shells;
    } flows[] = {{"counter", "1"},
                 {"parallel", "1"},
                 {"cross", "1"},
                 {"cross", "2"},
                 {"cross-unmixed", "1"},
                 {"cross-hot-mixed", "1"},
                 {"cross-cold-mixed", "1"},
                 {"cross-mixed", "1"}};
    for (const auto& [flow, shells] : flows) {
        // The equal pair covers the limit where the usual formulas become 0 / 0. In counter flow
        // with 1000 and 1000 the NTU is 1, the effectiveness 0.5 and both outlets 55, so the
        // temperature difference is 35 at each end and its logarithmic mean has to be taken as 35.
        for (const auto& [ch, cc] : std::vector<std::pair<std::string, std::string>>{
                 {"800", "1200"}, {"1200", "800"}, {"1000", "1000"}}) {
            SCOPED_TRACE(std::string(flow) + " " + shells + " shells, ch " + ch + ", cc " + cc);
            const CliRun rated = Cli({"rate", "--h1", "90", "--c1", "20", "--ua", "1000", "--ch",
                                      ch, "--cc", cc, "--flow", flow, "--shells", shells});
            ASSERT_EQ(rated.status, ExitSolved) << rated.err;
            const auto rating = FieldMap(rated.out);
            // The outlets are handed over as the text rate printed, which is why its full
            // precision matters: rounded outlets would spoil the round trip. The format asks solve
            // for 17 digits, so that its own printing doesn't use up the 1e-12 tolerance.
            const std::vector<std::string> solve = {
                "solve", "--h1",     "90",   "--h2",          rating.at("h2"),
                "--c1",  "20",       "--c2", rating.at("c2"), "--flow",
                flow,    "--shells", shells, "--format",      "%0.17g"};
            const CliRun forUa = Cli(With(solve, {"--ua", "1000"}));
            ASSERT_EQ(forUa.status, ExitSolved) << forUa.err << forUa.out;
            const auto sized = FieldMap(forUa.out);
            ExpectRelative(Number(sized, "duty"), Number(rating, "duty"), 1e-12, "duty");
            // Agreement here shows that both commands mean the same by lmtd, with the correction
            // for the arrangement included.
            ExpectRelative(Number(sized, "lmtd"), Number(rating, "lmtd"), 1e-12, "lmtd");
            const CliRun forDuty = Cli(With(solve, {"--duty", rating.at("duty")}));
            ASSERT_EQ(forDuty.status, ExitSolved) << forDuty.err << forDuty.out;
            ExpectRelative(Number(FieldMap(forDuty.out), "ua"), 1000.0, 1e-12, "ua");
        }
    }
}

// Reads the output back with the command's own CSV reader, so quoting is undone and cells can be
// compared as plain text. A check of the quoting itself has to look at the raw output.
std::vector<std::vector<std::string>> Records(const std::string& text, char separator = ',') {
    std::istringstream in(text);
    CsvReader reader(in, CsvReader::DefaultMaxRecordBytes, separator);
    std::vector<std::vector<std::string>> records;
    for (CsvRecord record; reader.Next(record);) {
        // A malformed record is reported with its line but still added, so the records after it
        // keep their index.
        EXPECT_EQ(record.error, "") << record.line;
        records.push_back(record.fields);
    }
    return records;
}

// The text fields with message put in before status. The message column is empty in a computed
// row, where reason does the explaining, and is filled in an error row. That makes 18 columns,
// with reason, message and status as the last three, which ErrorRowsAmongComputedRows counts on.
const std::vector<std::string> kResultNames = {
    "h1",  "c1", "ua",   "ch", "cc",     "flow",    "shells", "h2", "c2", "duty", "effectiveness",
    "ntu", "cr", "lmtd", "ft", "reason", "message", "status"};

// The input names come first exactly as given, and all the result names share one suffix.
std::vector<std::string> ResultHeader(const std::vector<std::string>& inputs,
                                      const std::string& suffix = "_out") {
    std::vector<std::string> header = inputs;
    for (const std::string& name : kResultNames)
        header.push_back(name + suffix);
    return header;
}

// A computed row's results as the single form gives them for the same options, the message
// empty.
std::vector<std::string> RatedResults(const std::vector<std::string>& options) {
    std::vector<std::string> results;
    for (const auto& [name, text] : Fields(Cli(With({"rate"}, options)).out)) {
        // The single form has no message field, so an empty one goes in just before status to line
        // the 17 fields up with the 18 columns. The exit status is not looked at, because
        // impossible ratings are compared this way too.
        if (name == "status") results.emplace_back();
        results.push_back(text);
    }
    return results;
}

// Options fill in where a cell is empty or a column is absent: c1 is 20 in the rows a and c, while
// row b's own 25.5 wins over it. The headers "H1", "c1 " and "Flow" are recognised despite case
// and the trailing blank, but are written back as they came. Row d is impossible, yet the run
// still ends with ExitSolved.
TEST(CliRateCsv, CarriedColumnsDefaultsAndResultsAsTheSingleFormGivesThem) {
    const CliRun r = Cli({"rate", "--csv", "--ch", "800", "--cc", "1200", "--c1", "20"},
                         "id,H1,c1 ,ua,Flow,shells,note\n"
                         "a,90,,1000,,,first\n"
                         "b,90,25.5,1000,parallel,,\"x, \"\"y\"\"\"\n"
                         "c,90,,1000,cross,2,\n"
                         "d,20,90,1000,,,\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    EXPECT_EQ(r.err, "");
    const auto records = Records(r.out);
    // The header and four rows. Stopping here on another number protects the indexing below.
    ASSERT_EQ(records.size(), 5u) << r.out;
    EXPECT_EQ(records[0], ResultHeader({"id", "H1", "c1 ", "ua", "Flow", "shells", "note"}));
    const std::vector<std::string> base = {"--ch", "800", "--cc", "1200", "--ua", "1000"};
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows = {
        {{"a", "90", "", "1000", "", "", "first"}, With(base, {"--h1", "90", "--c1", "20"})},
        {{"b", "90", "25.5", "1000", "parallel", "", "x, \"y\""},
         With(base, {"--h1", "90", "--c1", "25.5", "--flow", "parallel"})},
        {{"c", "90", "", "1000", "cross", "2", ""},
         With(base, {"--h1", "90", "--c1", "20", "--flow", "cross", "--shells", "2"})},
        // Impossible, yet computed: its reason holds commas.
        {{"d", "20", "90", "1000", "", "", ""}, With(base, {"--h1", "20", "--c1", "90"})},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The input cells come back untouched, so an empty c1 stays empty in its own column and
        // the 20 that was used appears in c1_out.
        EXPECT_EQ(records[i + 1], With(rows[i].first, RatedResults(rows[i].second))) << i;
    }
    EXPECT_EQ(records[4].back(), "Impossible...");
    // Records has already removed the quoting, so the raw text is searched to see that a cell with
    // a comma and quotation marks is quoted again on output.
    EXPECT_NE(r.out.find("\"x, \"\"y\"\"\""), std::string::npos) << r.out;
}

// A required value neither a column nor an option gives stops the run, naming the column and
// a header name that may be a typo for it.
TEST(CliRateCsv, AHeaderThatLeavesAValueToNeitherStopsTheRun) {
    const std::string needs = ": every row needs h1, c1, the UA (or U and area), ch and cc";
    // The cases separate three situations: a needed value that has no source, where a similar name
    // is offered as a hint; a similar name that is refused even though an option supplies the
    // value; and a name such as n, one edit from u, which is simply carried along.
    const struct {
        // A std::string, not a char pointer, since one header holds a NUL byte. That one is built
        // with its length, 18, because construction from the literal alone would stop after the U.
        std::string header;
        std::vector<std::string> options;
        std::string err;  // after "kestrine-cli: rate: line 1: "; "" for a run that computes
    } cases[] = {
        {"h1,cl,ua,ch,cc",
         {},
         "the header has no column c1 ('cl' may be meant), and no --c1 is given" + needs},
        // A column that looks like a value's is never carried through unread.
        {"h1,cl,ua,ch,cc",
         {"--c1", "20"},
         "column 'cl' may be meant as c1, but only a column named c1 is read as it"},
        {"h1,c_1,ua,ch,cc",
         {"--c1", "5"},
         "column 'c_1' may be meant as c1, but only a column named c1 is read as it"},
        {std::string("h1,c1,ua,ch,cc,U\0A", 18),
         {},
         "column 'U\\x00A' may be meant as ua, but only a column named ua is read as it"},
        // The first byte-order mark is skipped; a second one is part of the name.
        {"\xEF\xBB\xBF\xEF\xBB\xBFh1,c1,ua,ch,cc",
         {"--h1", "90"},
         "column '\\xef\\xbb\\xbfh1' may be meant as h1, but only a column named h1 is read "
         "as it"},
        // Another name, if one edit away (n for u), is another column.
        {"h1,c1,ua,ch,n", {"--cc", "1200"}, ""},
        {"h1,c1,uaa,ch,cc",
         {},
         "the header has no column ua ('uaa' may be meant; or u and area), and no --ua (or --u "
         "and --area) is given" +
             needs},
        {"h1,c1,u,ch,cc", {}, "the header has no column area, and no --area is given" + needs},
        {"h1,c1,u,ch,cc", {"--area", "20"}, ""},
        {"h1,c1,area,ch",
         {"--u", "50"},
         "the header has no column cc, and no --cc is given" + needs},
        {"h1,c1,area,ch,cc", {}, "the header has no column u, and no --u is given" + needs},
        {"h1,c1,area,ch,cc", {"--u", "50"}, ""},
        {"h1,Cp_h",
         {},
         "the header has no column c1, ua (or u and area), ch ('Cp_h' may be meant) or cc, and "
         "no --c1, --ua (or --u and --area), --ch or --cc is given" +
             needs},
        {"hot,cold",
         {"--h1", "90", "--c1", "20", "--ua", "1000", "--ch", "800", "--cc", "1200"},
         "the header names none of h1, c1, ua, u, area, ch, cc (columns recognised: h1, c1, ua, "
         "u, area, ch, cc, flow, shells); header as read, separator ',': 'hot', 'cold'"},
        {"h1,H1,c1", {}, "column 'h1' named twice"},
    };
    // The same data row of five cells follows each header. A case that is meant to compute
    // therefore needs a header of five columns, or the row would fail for its width.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const CliRun r =
            Cli(With({"rate", "--csv"}, c.options), c.header + "\n90,20,1000,800,1200\n");
        if (c.err.empty()) {
            EXPECT_EQ(r.status, ExitSolved) << r.err;
            EXPECT_NE(r.out.find(",Solved...\n"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, ExitDataErr);
        // Nothing is written when the header is refused, not even the output header, so no
        // incomplete table is left behind.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrine-cli: rate: line 1: " + c.err + "\n");
    }
    EXPECT_EQ(Cli({"rate", "--csv"}, "").err,
              "kestrine-cli: rate: no header line on standard input\n");
}

// Rows that cannot be computed among rows that can: each an error row as wide as the header,
// its fields in place, empty results, the message and "error".
TEST(CliRateCsv, ErrorRowsAmongComputedRows) {
    // Each broken row has one fault and a name for it in the id column. The faults stay in their
    // rows: the last row is still rated after eleven bad ones, and the run as a whole ends with
    // ExitDataErr.
    const CliRun r = Cli({"rate", "--csv", "--c1", "20", "--ch", "800"},
                         "id,h1,c1,ua,u,area,cc,flow,shells\n"
                         "good,90,,1000,,,1200,,\n"
                         "letters,abc,,1000,,,1200,,\n"
                         "negative,90,,1000,,,-5,,\n"
                         "both,90,,1000,50,,1200,,\n"
                         "half,90,,,50,,1200,,\n"
                         "none,90,,,,,1200,,\n"
                         "empty,90,,1000,,,,,\n"
                         "shells,90,,1000,,,1200,,2\n"
                         "flow,90,,1000,,,1200,sideways,\n"
                         "short,90\n"
                         "quote,\"9\"0,,1000,,,1200,,\n"
                         "product,90,,,1e200,1e200,1200,,\n"
                         "overflow,1e308,-5e307,1000,,,1200,,\n");
    EXPECT_EQ(r.status, ExitDataErr);
    const std::vector<std::pair<int, std::string>> messages = {
        {3, "column 'h1': 'abc' is not a number"},
        {4, "column 'cc': '-5' is not above 0"},
        {5, "give the UA or U and area, not both"},
        {6, "column 'area' is empty and no --area is given"},
        {7, "column 'ua' is empty and no --ua is given"},
        {8, "column 'cc' is empty and no --cc is given"},
        {9, "shells 2 needs flow cross, not counter"},
        {10,
         "column 'flow': 'sideways' is not counter, parallel, cross, cross-unmixed, "
         "cross-hot-mixed, cross-cold-mixed or cross-mixed"},
        {11, "expected 9 fields, found 2"},
        {12, "text after a closing quote; the record from there on: '0,,1000,,,1200,,'"},
        {13, "U x area is too large to compute with"},
    };
    std::string err;
    for (const auto& [line, message] : messages)
        err += "kestrine-cli: rate: line " + std::to_string(line) + ": " + message + "\n";
    // Comparing all of standard error also shows that the two computed rows, the overflowing one
    // included, add no message there.
    EXPECT_EQ(r.err, err);
    const auto records = Records(r.out);
    ASSERT_EQ(records.size(), 14u) << r.out;
    // Nine input columns and 18 result columns make 27, so status is at 26, message at 25 and
    // reason at 24.
    const std::size_t width = 9 + kResultNames.size();
    for (std::size_t i = 1; i < records.size(); ++i) {
        SCOPED_TRACE(records[i][0]);
        ASSERT_EQ(records[i].size(), width);
        // The overflow row has inlets 1.5e308 apart, which a double still holds; times 800 it no
        // longer does. It therefore counts as computed, with a status of "Bad data..." instead of
        // "error".
        const bool computed = records[i][0] == "good" || records[i][0] == "overflow";
        EXPECT_EQ(records[i].back(), computed ? (i == 1 ? "Solved..." : "Bad data...") : "error");
        if (computed) continue;
        // Record 0 is the header and record 1 the good row, so record 2 goes with message 0.
        // Computed rows have been skipped by now; for record 1 the index would wrap around.
        const auto& message = messages[i - 2].second;
        EXPECT_EQ(records[i][width - 2], message);
        // Empty results but the message and the status.
        EXPECT_TRUE(std::all_of(records[i].begin() + 9, records[i].end() - 2,
                                [](const std::string& field) { return field.empty(); }));
    }
    EXPECT_EQ(records[3][6], "-5");   // its fields in place
    EXPECT_EQ(records[10][1], "90");  // a short row: its fields, then empty ones
    EXPECT_EQ(records[10][2], "");
    // A row too large to compute with is computed: Bad data, with the reason.
    EXPECT_EQ(records[13][width - 3],
              "The values are too large to compute with: Floating point overflow.");
}

// A spreadsheet that writes semicolons writes decimal commas; the results go back the same way.
TEST(CliRateCsv, SemicolonsAndDecimalCommas) {
    const std::string bom = "\xEF\xBB\xBF";
    // The names of the first three cases have commas in their numbers, and the results of the
    // first two are expected with commas as well. ChosenPoint sends the same 90,5 but gets points
    // back. GivenSeparator uses points throughout and carries a column "x,y", whose comma is plain
    // text once the separator is a semicolon.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string input;
        char separator;
        char decimal;
        std::vector<std::string> inputs = {"h1", "c1", "ua", "ch", "cc"};
    } cases[] = {
        {"Semicolons", {}, bom + "h1;c1;ua;ch;cc\n90,5;20;1000;800;1200\n", ';', ','},
        {"Tabs", {}, "h1\tc1\tua\tch\tcc\n90,5\t20\t1000\t800\t1200\n", '\t', ','},
        {"ChosenPoint",
         {"--decimal", "point"},
         "h1;c1;ua;ch;cc\n90,5;20;1000;800;1200\n",
         ';',
         '.'},
        {"GivenSeparator",
         {"--separator", ";"},
         "h1;c1;ua;ch;cc;x,y\n90.5;20;1000;800;1200;a,b\n",
         ';',
         '.',
         {"h1", "c1", "ua", "ch", "cc", "x,y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli(With({"rate", "--csv"}, c.options), c.input);
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        const auto records = Records(r.out, c.separator);
        ASSERT_EQ(records.size(), 2u) << r.out;
        const std::vector<std::string>& inputs = c.inputs;
        EXPECT_EQ(records[0], ResultHeader(inputs));
        // The single form takes and prints decimal points, so the expected row is computed from
        // 90.5 and converted afterwards.
        std::vector<std::string> results = RatedResults(
            {"--h1", "90.5", "--c1", "20", "--ua", "1000", "--ch", "800", "--cc", "1200"});
        for (std::string& field : results) {
            // Only cells that start with a digit are converted, so the dots of "Solved..." stay.
            // That is enough while no result here is negative. The cast is needed because
            // std::isdigit is undefined for a negative char.
            if (!field.empty() && (std::isdigit(static_cast<unsigned char>(field[0])) != 0))
                std::replace(field.begin(), field.end(), '.', c.decimal);
        }
        std::vector<std::string> fields = records[1];
        // Cuts off the carried cells, whose number varies with the case, to leave just the
        // results.
        fields.erase(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(inputs.size()));
        EXPECT_EQ(fields, results) << r.out;
    }
}

TEST(CliRateCsv, ResultNamesNeverClash) {
    const CliRun r = Cli({"rate", "--csv", "--ch", "800", "--cc", "1200", "--ua", "1000"},
                         "h1,c1,Status_Out,ft_out2\n90,20,x,y\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    // Status_Out rules out the suffix _out, as case is ignored in the comparison, and ft_out2
    // rules out _out2. One clash moves all the result columns to the next suffix, so they end
    // together on _out3 instead of getting mixed endings.
    EXPECT_EQ(Records(r.out).at(0), ResultHeader({"h1", "c1", "Status_Out", "ft_out2"}, "_out3"));
}

}  // namespace
}  // namespace kestrine::cli
