#include "app/case_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

namespace fs = std::filesystem;

class CaseCommandsTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrine-window-case-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;
        form = std::make_unique<TMainForm>(std::move(context));
        form->Cases().ChooseFile = [this](bool save) {
            asked.push_back(save);
            return chosen;
        };
        form->Cases().ShowError = [this](const std::string& m) { errors.push_back(m); };
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }

    std::string Text(const char* box) { return Find<TFmtEdit>(*form, box).text().toStdString(); }
    void Type(const char* box, const char* text) {
        TFmtEdit& edit = Find<TFmtEdit>(*form, box);
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The tool's output for a command line, as a shell runs it.
    static std::string Tool(const std::string& args) {
        return CommandOutput(std::string(KESTRINE_CLI_EXE) + " " + args);
    }

    fs::path dir;
    std::unique_ptr<TMainForm> form;
    std::string chosen;
    std::vector<bool> asked;
    std::vector<std::string> errors;
};

// Ctrl+Shift+S saves what the window holds; the tool reads the file to the window's results.
TEST_F(CaseCommandsTest, ASavedCaseRunsInTheToolToTheWindowsResults) {
    Type("edH1", "90");
    Type("edH2", "50");
    Type("edC1", "20");
    Type("edC2", "40.5");
    Find<QRadioButton>(*form, "RadioButton2").click();
    chosen = (dir / "window.json").string();
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(asked, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string out = Tool("solve --case " + chosen);
    EXPECT_NE(out.find("lmtd: " + Text("edDT") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("flow: parallel\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status: Solved...\n"), std::string::npos) << out;
}

// With the Exchanger panel, a save holds its shells, floor, sizing and fouling, and the tool
// sizes the case as the panel does: 1000 over the LMTD of 35, 12, 5, 11 (17 / ln(24/7)).
TEST_F(CaseCommandsTest, ASaveHoldsTheExchangerPanelsEntries) {
    QTest::keyClick(form->windowHandle(), Qt::Key_F6);
    ASSERT_TRUE(form->PanelOpen());
    const auto enter = [this](const char* name, const char* text) {
        Enter(Find<QLineEdit>(*form, name), text);
    };
    enter("PanelFtMin", "0.8");
    enter("PanelAmount", "1000");
    enter("PanelRfHot", "0.002");
    chosen = (dir / "panel.json").string();
    form->Cases().Save();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::string saved = Contents(chosen);
    EXPECT_NE(saved.find("\"ft_min\": 0.8"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"hot\": 0.002"), std::string::npos) << saved;
    const std::string out = Tool("solve --case " + chosen);
    EXPECT_NE(out.find("ua: 72.4790400760372\n"), std::string::npos) << out;
}

// A case's floor, sizing and fouling open into the Exchanger panel, made and with other
// entries or not, and the window sizes as the tool does with the file; a case that holds none
// gives the panel its starting entries back.
TEST_F(CaseCommandsTest, ACasesSizingAndFoulingOpenIntoThePanel) {
    chosen = (dir / "sized.json").string();
    std::ofstream(chosen) << R"({"format":"kestrine-case","version":1,"solve":{"h1":120,)"
                             R"("h2":70,"c1":25,"c2":45,"duty":100000,"u":300,"ft_min":0.8,)"
                             R"("fouling":{"hot":0.0002,"actual_area":6.5}}})";
    const std::string out = Tool("solve --case " + chosen);
    const auto entry = [this](const char* name) {
        return Find<QLineEdit>(*form, name).text().toStdString();
    };
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "a panel made, with entries of its own" : "no panel yet");
        if (madeBefore) {
            form->SetPanelOpen(true);
            Find<QLineEdit>(*form, "PanelAmount").setText("5");
            Find<QLineEdit>(*form, "PanelRfCold").setText("0.01");
            form->SetPanelOpen(false);
        }
        form->Cases().Open();
        ASSERT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(form->PanelOpen());
        EXPECT_EQ(entry("PanelFtMin"), "0.8");
        EXPECT_EQ(entry("PanelAmount"), "100000");
        EXPECT_EQ(entry("PanelU"), "300");
        EXPECT_EQ(entry("PanelRfHot"), "0.0002");
        EXPECT_EQ(entry("PanelRfCold"), "");
        EXPECT_EQ(entry("PanelActualArea"), "6.5");
        // The tool's UA: 100 kW over the LMTD 58.7284556691365.
        const CaseRequest shown = form->CalculatorCase();
        EXPECT_EQ(shown.ftMin, 0.8);
        EXPECT_EQ(shown.sizing.duty, 100000.0);
        ASSERT_TRUE(form->CalculatorFouling());
        EXPECT_EQ(form->CalculatorFouling()->actualArea, 6.5);
        EXPECT_NE(out.find("ua: 1702.752079219969\n"), std::string::npos) << out;
        EXPECT_EQ(Find<QLineEdit>(*form, "PanelUA").toolTip().toStdString(), "1702.752079219969");
    }
    chosen = (dir / "plain.json").string();
    std::ofstream(chosen) << R"({"format":"kestrine-case","version":1,"solve":{"h1":120}})";
    form->Cases().Open();
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(entry("PanelFtMin"), "0.75");
    EXPECT_EQ(entry("PanelAmount"), "");
    EXPECT_EQ(entry("PanelRfHot"), "");
    EXPECT_FALSE(form->CalculatorFouling());
}

// A case of a single-pass kind opens into the Exchanger panel's choice: the radiator 100 -> 50
// against 0 -> 50 with neither stream mixed gives 44.7 (mpmath: F 0.894591, LMTD 44.7296).
TEST_F(CaseCommandsTest, ASinglePassCaseOpensIntoThePanelsKind) {
    chosen = (dir / "radiator.json").string();
    std::ofstream(chosen) << R"({"format":"kestrine-case","version":1,"solve":)"
                             R"({"h1":100,"h2":50,"c1":0,"c2":50,"flow":"cross-unmixed"}})";
    form->Cases().Open();
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(form->PanelOpen());
    EXPECT_EQ(form->Arrangement(), FlowArrangement::faCrossUnmixed);
    EXPECT_EQ(Text("edDT"), "44.7");
}

// A case in US units opens in base units: 248 degF is the window's 120 degC.
TEST_F(CaseCommandsTest, ACaseInUsUnitsOpensAsItsTemperatures) {
    chosen = (dir / "us.json").string();
    std::ofstream(chosen) << R"({"format":"kestrine-case","version":1,"units":"us","solve":)"
                             R"({"h1":248,"h2":158,"c1":77,"c2":113}})";
    form->Cases().Open();
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Text("edH1"), "120");
    EXPECT_EQ(Text("edC2"), "45");
    EXPECT_EQ(Text("edDT"), "58.7");
}

// Ctrl+O opens a case: the values, marks and arrangement, the sizing into the Exchanger panel,
// the rating into its window; and what the window does not show (units) is kept for the next
// save.
TEST_F(CaseCommandsTest, OpeningACaseFillsBothWindows) {
    chosen = (dir / "in.json").string();
    std::ofstream(chosen) << R"({"format":"kestrine-case","version":1,
        "solve":{"h1":150,"h2":90,"c1":30,"c2":92.25,"lmtd":0,"known":["h1","h2","c1","c2"],
                 "flow":"cross","ua":1000},
        "rating":{"h1":120,"c1":25,"ua":5000,"hot":{"c":4000},"cold":{"mass_flow":1.5,"cp":4180}},
        "units":"si"})";
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(asked, std::vector<bool>{false});
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton3").isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckBox1").isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBox5").isChecked());
    EXPECT_EQ(Text("edC2"), "92.25");  // every digit, not the box's one decimal
    EXPECT_EQ(Find<QLabel>(*form, "Label1").text().toStdString(), "Solved...");
    ASSERT_NE(form->Rating(), nullptr);
    EXPECT_EQ(Find<QLabel>(*form->Rating(), "result_h2").text().toStdString(), "61.8101");
    EXPECT_EQ(Find<TFmtEdit>(*form->Rating(), "coldMass").text().toStdString(), "1.5");

    // Ctrl+Shift+S in the rating window saves the same case.
    const std::string saved = (dir / "out.json").string();
    chosen = saved;
    form->Rating()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Rating()));
    QTest::keyClick(form->Rating(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_TRUE(errors.empty()) << errors.front();
    const CaseDocument doc = LoadCaseFile(saved);
    // The window's numbers are in base units, which the saved document says by naming none.
    EXPECT_FALSE(doc.units);
    EXPECT_EQ(doc.solve.sizing.ua, 1000.0);
    ASSERT_TRUE(doc.rating);
    EXPECT_EQ(doc.rating->hot.c, 4000.0);
    EXPECT_EQ(doc.rating->cold.cp, 4180.0);
}

// A corrupt, future or out-of-range file is refused with the file and the field named, and
// the window is left as it was.
TEST_F(CaseCommandsTest, RefusedFilesChangeNothing) {
    const struct {
        const char* name;
        std::string text;
        std::string message;  // a part of the message
    } rows[] = {
        {"not JSON", "{\"format\":\"kest", "not JSON"},
        {"a future version", R"({"format":"kestrine-case","version":7})",
         "field version is 7, newer than this program reads (1)"},
        {"a value out of range", R"({"format":"kestrine-case","version":1,"solve":{"h1":"hot"}})",
         "field solve.h1 is not a number"},
        {"shells without cross-flow",
         R"({"format":"kestrine-case","version":1,"solve":{"flow":"parallel","shells":2}})",
         "shells"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        chosen = (dir / "bad.json").string();
        std::ofstream(chosen) << row.text;
        const int passes = form->PassCount();
        const std::string before = Text("edH1") + Text("edDT");
        form->Cases().Open();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(row.message), std::string::npos) << errors[0];
        EXPECT_EQ(form->PassCount(), passes);
        EXPECT_EQ(Text("edH1") + Text("edDT"), before);
        EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton1").isChecked());
    }
}

TEST_F(CaseCommandsTest, AFailedSaveSaysSoAndKeepsThePreviousFile) {
    chosen = (dir / "keep.json").string();
    form->Cases().Save();
    const std::string before = Contents(chosen);
    Type("edH1", "80");
    fs::create_directory(chosen + ".tmp-" + std::to_string(::getpid()));
    form->Cases().Save();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The case was not saved"), std::string::npos) << errors[0];
    EXPECT_EQ(Contents(chosen), before);
    // A cancelled dialog does nothing.
    chosen.clear();
    form->Cases().Save();
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace kestrine
