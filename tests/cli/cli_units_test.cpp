#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace kestrine::cli {
namespace {

// The name: value lines of a text output, the unit label left after the value.
std::map<std::string, std::string> Lines(const std::string& out) {
    std::map<std::string, std::string> fields;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
}

// Every digit of x.
std::string Text(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

// Of a value text with its label, the number.
double Number(const std::string& text) {
    return std::stod(text.substr(0, text.find(' ')));
}

// The oil cooler: 120 -> 70 against 25 -> 45 degC is 248 -> 158 against 77 -> 113 degF. Its
// LMTD is 30 / ln(75/45) = 58.728455669 K (mpmath), times 1.8 105.711220204 degF.
TEST(CliUnits, TheOilCoolerInEveryUnits) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* lmtd;
        const char* dta;
    } rows[] = {
        {"no units, as before",
         {"solve", "--h1", "120", "--h2", "70", "--c1", "25", "--c2", "45"},
         "58.7",
         "75.0"},
        {"si",
         {"solve", "--units", "si", "--h1", "120", "--h2", "70", "--c1", "25", "--c2", "45"},
         "58.7 °C",
         "75.0 °C"},
        {"us",
         {"solve", "--units", "us", "--h1", "248", "--h2", "158", "--c1", "77", "--c2", "113"},
         "105.7 °F",
         "135.0 °F"},
        {"kelvin, the difference without the offset",
         {"solve", "--units=temperature=K", "--format", "%0.2f", "--h1", "393.15", "--h2", "343.15",
          "--c1", "298.15", "--c2", "318.15"},
         "58.73 K",
         "75.0 K"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, 0) << run.err;
        const auto fields = Lines(run.out);
        EXPECT_EQ(fields.at("lmtd"), row.lmtd);
        EXPECT_EQ(fields.at("dta"), row.dta);
    }
}

// Sizing with U in Btu/hr ft2 F gives the SI sizing converted, by the catalogue's factors.
TEST(CliUnits, UsSizingIsTheSiSizingConverted) {
    const CliRun si = Cli({"solve", "--units", "si", "--h1", "120", "--h2", "70", "--c1", "25",
                           "--c2", "45", "--duty", "50000", "--u", "283.9"});
    // 50000 W is 50000 x 3600 / 1055.056 Btu/hr; 283.9 W/m2K is 283.9 / 5.678 = 50 Btu/hr ft2 F
    // by the catalogue's factor for U.
    const CliRun us = Cli({"solve", "--units", "us", "--h1", "248", "--h2", "158", "--c1", "77",
                           "--c2", "113", "--duty", "170607.0578244188", "--u", "50"});
    ASSERT_EQ(si.status, 0) << si.err;
    ASSERT_EQ(us.status, 0) << us.err;
    const auto a = Lines(si.out);
    const auto b = Lines(us.out);
    EXPECT_EQ(b.at("u"), "50 Btu/hr·ft²°F");
    EXPECT_EQ(b.at("duty"), "170607.057824419 Btu/hr");
    // UA = 50000 / 58.728455669136531 = 851.37603960998447 W/K (mpmath), area UA / 283.9; one
    // Btu/h F is 1055.056 / 3600 x 1.8 = 0.527528 W/K, one ft2 0.3048^2 m2.
    EXPECT_NEAR(Number(a.at("ua")), 851.37603960998447, 1e-9);
    EXPECT_NEAR(Number(b.at("ua")), 851.37603960998447 / 0.527528, 1e-9);
    EXPECT_NEAR(Number(a.at("area")), 851.37603960998447 / 283.9, 1e-12);
    EXPECT_NEAR(Number(b.at("area")), 851.37603960998447 / 283.9 / (0.3048 * 0.3048), 1e-11);
}

TEST(CliUnits, JsonNamesEachFieldsUnit) {
    const CliRun run = Cli({"solve", "--json", "--units", "us,duty=kW", "--h1", "248", "--h2",
                            "158", "--c1", "77", "--c2", "113", "--duty", "50"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto object = nlohmann::json::parse(run.out);
    EXPECT_EQ(object.at("lmtd"), "105.7");
    EXPECT_EQ(object.at("duty"), "50");
    const auto& units = object.at("units");
    EXPECT_EQ(units.at("h1"), "degF");
    EXPECT_EQ(units.at("lmtd"), "degF");
    EXPECT_EQ(units.at("approach"), "degF");
    EXPECT_EQ(units.at("duty"), "kiloWatts");
    EXPECT_EQ(units.at("ua"), "BtuperhrdegF");
    EXPECT_FALSE(units.contains("ntu"));
    EXPECT_FALSE(units.contains("status"));
    // Without --units there is no units object.
    EXPECT_FALSE(nlohmann::json::parse(Cli({"solve", "--json"}).out).contains("units"));
}

// The reasons write a temperature difference in the chosen unit, without the offset: the
// cross 100 -> 40 against 30 -> 80 (degC) is 40 K, 72 degF.
TEST(CliUnits, ReasonsWriteDifferencesInTheChosenUnit) {
    const CliRun us = Cli({"solve", "--details", "--units", "us", "--h1", "212", "--h2", "104",
                           "--c1", "86", "--c2", "176"});
    EXPECT_NE(us.out.find("reason: The streams cross: Cold 2 is 72 \u00b0F above Hot 2"),
              std::string::npos)
        << us.out;
    const CliRun plain =
        Cli({"solve", "--details", "--h1", "100", "--h2", "40", "--c1", "30", "--c2", "80"});
    EXPECT_NE(plain.out.find("reason: The streams cross: Cold 2 is 40 above Hot 2"),
              std::string::npos)
        << plain.out;
}

TEST(CliUnits, AnUnknownUnitOrQuantityIsAUsageErrorListingTheValidOnes) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"solve", "--units", "temperature=degR"},
         "kestrine-cli: solve: --units: 'degR' is no unit of temperature; its units are degC (°C), "
         "degF (°F), degK (K)\n"},
        {{"batch", "--units", "speed=fast"},
         "kestrine-cli: batch: --units: 'speed' is no quantity; the quantities are temperature, "
         "duty, ua, area, u, fouling\n"},
        {{"rate", "--units", "imperial"},
         "kestrine-cli: rate: --units: 'imperial' is neither a set of units (si, us) nor "
         "quantity=unit\n"},
        {{"solve", "--units", "duty=MBh", "--duty", "1e306"},
         "kestrine-cli: solve: --duty: 1e+306 is too large in W\n"},
    };
    for (const auto& row : rows) {
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliUnits, BatchReadsAUnitInTheHeaderAndNamesTheResultsUnits) {
    // h1 in degF, the rest in the chosen K; 248 degF is 393.15 K.
    const CliRun run = Cli({"batch", "--units", "temperature=degK", "--format", "%0.2f"},
                           "name,h1 [degF],h2,c1,c2\noil,248,343.15,298.15,318.15\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header;
    std::string row;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_EQ(header.substr(0, header.find(",flow_out")),
              "name,h1 [degF],h2,c1,c2,h1_out [degK],h2_out [degK],c1_out [degK],c2_out [degK],"
              "lmtd_out [degK]");
    EXPECT_EQ(row.substr(0, row.find(",counter")),
              "oil,248,343.15,298.15,318.15,393.15,343.15,298.15,318.15,58.73");
}

TEST(CliUnits, BatchRefusesAHeaderUnitItsColumnCannotHave) {
    const struct {
        const char* input;
        const char* message;
    } rows[] = {
        {"h1 [Btuperhr],h2,c1,c2\n1,2,3,4\n",
         "kestrine-cli: batch: line 1: column 'h1 [Btuperhr]': 'Btuperhr' is no unit of "
         "temperature; its units are degC (°C), degF (°F), degK (K)\n"},
        {"h1,h2,c1,c2,known [degF]\n1,2,3,4,h1\n",
         "kestrine-cli: batch: line 1: column 'known [degF]': 'degF' is a unit, but 'known' takes "
         "none\n"},
    };
    for (const auto& row : rows) {
        const CliRun run = Cli({"batch"}, row.input);
        EXPECT_EQ(run.status, 65);
        EXPECT_EQ(run.err, row.message);
    }
}

// A rating in US units equals the SI rating converted: h1 90 degC, c1 20 degC, UA 1000 W/K,
// capacity rates 800 and 1200 W/K. The SI outlets and duty (rate's own help) are 47.44355030205184
// degC, 48.37096646529877 degC and 34045.15975835853 W.
TEST(CliUnits, UsRatingIsTheSiRatingConverted) {
    const double wPerBtuhF = 1055.056 / 3600 * 1.8;  // the catalogue's Btu
    const CliRun run =
        Cli({"rate", "--units", "us", "--h1", "194", "--c1", "68", "--ua", Text(1000 / wPerBtuhF),
             "--ch", Text(800 / wPerBtuhF), "--cc", Text(1200 / wPerBtuhF)});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto f = Lines(run.out);
    EXPECT_NEAR(Number(f.at("h2")), 47.44355030205184 * 1.8 + 32, 1e-12);
    EXPECT_NEAR(Number(f.at("c2")), 48.37096646529877 * 1.8 + 32, 1e-12);
    EXPECT_NEAR(Number(f.at("duty")), 34045.15975835853 * 3600 / 1055.056, 1e-9);
    EXPECT_NEAR(Number(f.at("lmtd")), 34.04515975835853 * 1.8, 1e-12);
    EXPECT_NE(f.at("lmtd").find(" °F"), std::string::npos);
    EXPECT_EQ(f.at("h1"), "194 °F");
    EXPECT_NEAR(Number(f.at("effectiveness")), 0.6079492813992594, 1e-15);

    // The same rating from CSV with the units in the header, written in SI.
    const CliRun csv = Cli({"rate", "--csv"}, "h1 [degF],c1 [K],ua [Btu/h°F],ch,cc\n194,293.15," +
                                                  Text(1000 / wPerBtuhF) + ",800,1200\n");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",h2_out [degC],"), std::string::npos);
    EXPECT_NE(csv.out.find(",90,20,"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace kestrine::cli
