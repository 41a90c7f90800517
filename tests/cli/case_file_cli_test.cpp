#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solve/case_file.h"
#include "tests/cli/cli_run.h"

namespace kestrine::cli {
namespace {

namespace fs = std::filesystem;

class CliCase : public testing::Test {
  protected:
    void SetUp() override {
        // The test's own folder: tests run side by side, and under WebAssembly every process
        // has the same id.
        dir_ = fs::temp_directory_path() /
               ("kestrine-cli-case-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir_;
};

// The oil and water exchanger: UA 5000 W/K, oil 2 kg/s x 2000 J/(kg K) at 120 degC, water
// 1.5 kg/s x 4180 J/(kg K) at 25 degC, counter-flow.
constexpr const char* kOilWater =
    R"({"format":"kestrine-case","version":1,
        "solve":{"h1":90,"h2":50,"c1":20,"c2":40,"flow":"cross","shells":2,"ua":1000},
        "rating":{"h1":120,"c1":25,"ua":5000,"hot":{"mass_flow":2,"cp":2000},
                  "cold":{"mass_flow":1.5,"cp":4180}}})";

double Field(const std::string& out, const std::string& name) {
    const auto at = out.find("\n" + name + ": ");
    EXPECT_NE(at, std::string::npos) << name;
    return std::stod(out.substr(at + name.size() + 3));
}

TEST_F(CliCase, RateReadsTheCasesRating) {
    const CliRun r = Cli({"rate", "--case", Write("oil.json", kOilWater)});
    ASSERT_EQ(r.status, ExitSolved) << r.err;
    // mpmath, counter-flow effectiveness of NTU 1.25 and cr 4000/6270 at 40 digits.
    EXPECT_NEAR(Field(r.out, "h2"), 61.810125240883008508, 1e-12);
    EXPECT_NEAR(Field(r.out, "c2"), 62.122727119053902068, 1e-12);
    EXPECT_NEAR(Field(r.out, "duty"), 232759.49903646796597, 1e-8);
    EXPECT_NE(r.out.find("\nch: 4000\ncc: 6270\n"), std::string::npos) << r.out;
    // An option replaces what the case holds; U and area the UA as a whole.
    EXPECT_EQ(Cli({"rate", "--case", Write("o.json", kOilWater), "--u", "250", "--area", "20",
                   "--flow", "parallel"})
                  .out,
              Cli({"rate", "--h1", "120", "--c1", "25", "--u", "250", "--area", "20", "--ch",
                   "4000", "--cc", "6270", "--flow", "parallel"})
                  .out);
}

// solve --case runs what the options would: the case's values, marks, arrangement and sizing.
TEST_F(CliCase, SolveReadsTheCase) {
    const std::string path = Write("oil.json", kOilWater);
    const CliRun fromCase = Cli({"solve", "--case", path});
    EXPECT_EQ(fromCase.status, ExitSolved) << fromCase.err;
    EXPECT_EQ(fromCase.out, Cli({"solve", "--h1", "90", "--h2", "50", "--c1", "20", "--c2", "40",
                                 "--flow", "cross", "--shells", "2", "--ua", "1000"})
                                .out);
    EXPECT_EQ(Cli({"solve", "--h2", "60", "--case", path}).out,
              Cli({"solve", "--h1", "90", "--h2", "60", "--c1", "20", "--c2", "40", "--flow",
                   "cross", "--shells", "2", "--ua", "1000"})
                  .out);
}

// The --json output carries the case it ran: saved, it runs again to the same output, and it
// keeps the parts the command does not use.
TEST_F(CliCase, JsonCarriesTheCaseAndRoundTrips) {
    for (const char* command : {"solve", "rate"}) {
        SCOPED_TRACE(command);
        const CliRun first =
            Cli({command, "--case", Write("oil.json", kOilWater), "--json", "--h1", "110"});
        ASSERT_EQ(first.status, ExitSolved) << first.err;
        const std::string saved = Write("result.json", first.out);
        const CliRun second = Cli({command, "--case", saved, "--json"});
        EXPECT_EQ(second.out, first.out);
        const CaseDocument doc = LoadCaseFile(saved);
        ASSERT_TRUE(doc.rating);
        EXPECT_EQ(doc.solve.shells, 2);
        EXPECT_EQ(doc.rating->hot.massFlow, 2.0);  // the stream as the case gave it
        EXPECT_EQ(std::string(command) == "solve" ? doc.solve.values[0] : doc.rating->h1, 110.0);
    }
}

// A case in US units is read in them, and its --json case keeps them: the oil cooler in degF
// with U in Btu/hr ft2 F sizes as --units us does, and again from the case the output carries.
TEST_F(CliCase, ACaseInItsOwnUnits) {
    const std::vector<std::string> sized = {"--h1", "248", "--h2",   "158",    "--c1", "77",
                                            "--c2", "113", "--duty", "170607", "--u",  "52.8"};
    std::vector<std::string> direct = {"solve", "--units", "us"};
    direct.insert(direct.end(), sized.begin(), sized.end());
    const CliRun want = Cli(direct);
    const std::string path =
        Write("us.json", R"({"format":"kestrine-case","version":1,"units":"us","solve":)"
                         R"({"h1":248,"h2":158,"c1":77,"c2":113,"duty":170607,"u":52.8}})");
    const CliRun fromCase = Cli({"solve", "--case", path});
    EXPECT_EQ(fromCase.out, want.out);
    const CliRun json = Cli({"solve", "--case", path, "--json"});
    const std::string again = Write("again.json", json.out);
    EXPECT_EQ(Cli({"solve", "--case", again}).out, want.out);
    EXPECT_EQ(
        Cli({"solve", "--case",
             Write("bad.json", R"({"format":"kestrine-case","version":1,"units":"furlongs"})")})
            .status,
        ExitDataErr);
}

TEST_F(CliCase, RefusedFilesChangeNothing) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } rows[] = {
        {"no such file",
         {"solve", "--case", (dir_ / "none.json").string()},
         ExitNoInput,
         "kestrine-cli: solve: --case: Cannot open case file '" + (dir_ / "none.json").string() +
             "': No such file or directory\n"},
        {"a future version",
         {"rate", "--case", Write("v9.json", R"({"format":"kestrine-case","version":9})")},
         ExitDataErr,
         "kestrine-cli: rate: --case: '" + (dir_ / "v9.json").string() +
             "': field version is 9, newer than this program reads (1)\n"},
        {"a value out of range",
         {"solve", "--case",
          Write("ft.json", R"({"format":"kestrine-case","version":1,"solve":{"ft_min":2}})")},
         ExitDataErr,
         "kestrine-cli: solve: --case: '" + (dir_ / "ft.json").string() +
             "': field solve.ft_min: "},
        {"no rating to rate",
         {"rate", "--case", Write("plain.json", R"({"format":"kestrine-case","version":1})")},
         ExitDataErr,
         "kestrine-cli: rate: --case: the case has no rating inputs (its member \"rating\")\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun r = Cli(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, row.err.size()), row.err);
    }
}

}  // namespace
}  // namespace kestrine::cli
