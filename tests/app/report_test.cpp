#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "app/report_text.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

namespace fs = std::filesystem;

class ReportTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrine-report-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;
        form = std::make_unique<TMainForm>(std::move(context));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<TMainForm> form;
};

// The report, read back by pdftotext: one page naming every input and result with its unit,
// the status and reason, the formulas with the reference, and the case, which recalculates to
// the numbers shown.
TEST_F(ReportTest, NamesEveryInputAndResultAndRecalculatesFromItsCase) {
    Find<QRadioButton>(*form, "RadioButton3").click();
    form->OpenRatingWindow();
    const std::string pdf = (dir / "report.pdf").string();
    ASSERT_EQ(form->Cases().ExportReportTo(pdf), "");
    EXPECT_EQ(CommandOutput("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "1\n");
    std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    // The typesetting's ligatures, as the letters they join.
    for (const auto& [ligature, letters] :
         {std::pair{"\ufb00", "ff"}, {"\ufb01", "fi"}, {"\ufb02", "fl"}}) {
        for (auto at = text.find(ligature); at != std::string::npos; at = text.find(ligature))
            text.replace(at, std::string(ligature).size(), letters);
    }
    for (const char* part : {"Kestrine calculation report",
                             "Kestrine 1.0.1.0",
                             "UTC",
                             "h1 (known)",
                             "lmtd (to solve)",
                             "°C",
                             "W/K",
                             "kg/s",
                             "J/(kg·K)",
                             "cross",
                             "dta",
                             "shells_min",
                             "effectiveness",
                             "ntu",
                             "Status: Solved...",
                             "Reason:",
                             "h2 (rated)",
                             "61.81012524088301",
                             "Cmin stream",
                             "Bowman, Mueller and Nagle",
                             "Kays and London",
                             "LMTD = (ΔTa − ΔTb) / ln(ΔTa / ΔTb)",
                             "\"format\": \"kestrine-case\"",
                             "\"version\": 1",
                             "\"mass_flow\": 2.0"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // The appendix is the case: from it the tool gives the LMTD the report shows.
    const auto open = text.find("{\n");
    const auto close = text.rfind("\n}");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    const CaseRead read = ParseCase(text.substr(open, close + 2 - open));
    ASSERT_TRUE(read.document) << read.field << ": " << read.problem;
    const CaseResult again = ReportCaseResult(*read.document);
    ASSERT_TRUE(again.values[4]);
    EXPECT_EQ(again.outcome, PassOutcome::poSolved);
    EXPECT_NE(text.find(again.boxes[4] + " K\n"), std::string::npos) << again.boxes[4];
    EXPECT_EQ(again.flow, FlowArrangement::faCrossFlow);
}

// In the calculator's US units every input and result is written in them and named: no SI
// label is left but the streams' mass flow and specific heat, which have no choice of unit.
TEST_F(ReportTest, WritesTheCalculatorsUnits) {
    form->SetUnits(UnitsChoice::Us());
    form->OpenRatingWindow();
    const std::string pdf = (dir / "report-us.pdf").string();
    ASSERT_EQ(form->Cases().ExportReportTo(pdf), "");
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    // The rated h2, 61.8101252408830 °C by mpmath, is 143.258225433589 °F.
    for (const char* part : {"\u00b0F", "Btu/hr", "Btu/h\u00b0F", "h2 (rated)", "143.2582254335",
                             "kg/s", "J/(kg·K)", "Status: Solved..."}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    const std::string report = text.substr(0, text.find("Appendix"));
    for (const char* si : {"\u00b0C", "W/K", " K\n", "m²·K"})
        EXPECT_EQ(report.find(si), std::string::npos) << si << "\n" << report;
}

}  // namespace
}  // namespace kestrine
