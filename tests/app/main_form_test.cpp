#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../env/temp_folder.h"

namespace kestrine {
namespace {

template <typename T>
T& Find(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(name);
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

class MainFormTest : public testing::Test {
  protected:
    void Start(std::vector<std::string> args = {}) {
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;  // a program of this system, with its version block
        context.ExeFolder = "/opt/kestrine/";
        context.Arguments = std::move(args);
        context.OpenDocument = [this](const std::string& doc, const std::string& folder) {
            opened.push_back(doc + " in " + folder);
        };
        context.ReportError = [this](const std::string& message) { errors.push_back(message); };
        if (store) {
            context.UserSettings = store.get();
            context.AppKey = R"(Software\Marrowfield\kestrine)";
        }
        form = std::make_unique<TMainForm>(std::move(context));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TFmtEdit& Box(const char* name) { return Find<TFmtEdit>(*form, name); }
    std::string Text(const char* name) { return Box(name).text().toStdString(); }
    std::string Status() { return Find<QLabel>(*form, "Label1").text().toStdString(); }

    std::vector<std::string> opened;
    std::vector<std::string> errors;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, StartsWithTheDefaultCaseSolved) {
    Start();
    EXPECT_EQ(form->windowTitle(), "Kestrine 1.0.1.0");
    EXPECT_EQ(Text("edH1"), "35.0");
    EXPECT_EQ(Text("edH2"), "12.0");
    EXPECT_EQ(Text("edC1"), "5.0");
    EXPECT_EQ(Text("edC2"), "11.0");
    EXPECT_EQ(Text("edDT"), "13.8");
    EXPECT_EQ(Status(), "Solved...");
    EXPECT_EQ(Find<QLabel>(*form, "Label2").text(), "dta = 24.0");
    EXPECT_EQ(Find<QLabel>(*form, "Label6").text(), "itd = 30.0");
    EXPECT_TRUE(Box("edH1").hasFocus());
    EXPECT_EQ(form->CurrentBox(), &Box("edH1"));
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckBox1").font().bold());
    EXPECT_EQ(form->GetKnownMask(), 15U);
    EXPECT_TRUE(errors.empty());
    // The diagram: the hot end markers at (50, 45) and (327, 161), the cold at (327, 196).
    const QImage& image = Find<DiagramView>(*form, "Image1").Image();
    ASSERT_EQ(image.size(), QSize(377, 241));
    EXPECT_EQ(QColor(image.pixel(52, 45)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(329, 161)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(329, 196)), QColor(0, 0, 255));
}

TEST_F(MainFormTest, CommandLineGivesTheTemperaturesWhenThereAreFour) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        const char* h1;
        const char* lmtd;
    };
    const Row rows[] = {
        {"four", {"80", "50", "20", "40"}, "80.0", "34.8"},
        {"three are ignored", {"80", "50", "20"}, "35.0", "13.8"},
        {"five use the first four", {"80", "50", "20", "40", "99"}, "80.0", "34.8"},
        {"text that is no number empties the box", {"x", "50", "20", "40"}, "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.args);
        EXPECT_EQ(Text("edH1"), row.h1);
        if (row.lmtd != nullptr) {
            EXPECT_EQ(Text("edDT"), row.lmtd);
        }
    }
}

TEST_F(MainFormTest, ArrowKeysStepTheValueAndRecalculate) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    };
    const Row rows[] = {
        {"up", Qt::Key_Up, Qt::NoModifier, "36.0"},
        {"ctrl up", Qt::Key_Up, Qt::ControlModifier, "45.0"},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, "35.1"},
        {"alt up", Qt::Key_Up, Qt::AltModifier, "37.0"},
        {"ctrl down", Qt::Key_Down, Qt::ControlModifier, "25.0"},
        {"ctrl shift alt up", Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier,
         "37.0"},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Box("edH1").SetValue(35.0);
        const int passes = form->PassCount();
        QTest::keyClick(&Box("edH1"), row.key, row.modifiers);
        EXPECT_EQ(Text("edH1"), row.shown);
        EXPECT_EQ(form->PassCount(), passes + 1);
    }
}

TEST_F(MainFormTest, EnterMovesOnAndRecalculatesOnlyAnEditedBox) {
    Start();
    TFmtEdit& c2 = Box("edC2");
    c2.setFocus(Qt::TabFocusReason);
    int passes = form->PassCount();
    QTest::keyClick(&c2, Qt::Key_Return);
    EXPECT_TRUE(Box("edDT").hasFocus());
    EXPECT_EQ(form->PassCount(), passes);
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBox4").font().bold());

    c2.setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&c2, "20");
    passes = form->PassCount();
    QTest::keyClick(&c2, Qt::Key_Return);
    EXPECT_TRUE(Box("edDT").hasFocus());
    EXPECT_EQ(form->PassCount(), passes + 1);
    EXPECT_EQ(Text("edC2"), "20.0");
    EXPECT_EQ(Text("edDT"), "10.5");
}

TEST_F(MainFormTest, TrackBarScalesTheLastBoxFromItsValueOnEntry) {
    Start();
    QSlider& track = Find<QSlider>(*form, "TrackBar1");
    track.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form->TrackBase(), 35.0);
    track.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Text("edH1"), "52.5");
    track.triggerAction(QAbstractSlider::SliderMove);  // a repeat of the position
    EXPECT_EQ(Text("edH1"), "52.5");
    track.setValue(0);
    track.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    track.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text("edH1"), "31.5");
}

TEST_F(MainFormTest, ResetRestoresOnlyTheTemperatures) {
    Start();
    Box("edH1").SetValue(50.0);
    Find<QCheckBox>(*form, "CheckBox2").setChecked(false);
    Find<QRadioButton>(*form, "RadioButton2").setChecked(true);
    Find<QToolButton>(*form, "ToolButton3").click();
    EXPECT_EQ(Text("edH1"), "35.0");
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBox2").isChecked());
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton2").isChecked());
    EXPECT_EQ(Status(), "What do you want to calculate?...");
}

TEST_F(MainFormTest, ChoosingTheChosenArrangementRunsNoPass) {
    Start();
    QRadioButton& counter = Find<QRadioButton>(*form, "RadioButton1");
    const int passes = form->PassCount();
    QTest::mouseClick(&counter, Qt::LeftButton, {}, QPoint(6, counter.height() / 2));
    EXPECT_EQ(form->PassCount(), passes);
    QRadioButton& cross = Find<QRadioButton>(*form, "RadioButton3");
    QTest::mouseClick(&cross, Qt::LeftButton, {}, QPoint(6, cross.height() / 2));
    EXPECT_EQ(form->PassCount(), passes + 1);
    EXPECT_EQ(Text("edDT"), "11.7");
    EXPECT_EQ(cross.text(), "Cross-flow  Ft(P 0.20, R 3.83) = 0.851");
}

TEST_F(MainFormTest, LoneMinusIsBadData) {
    Start();
    QTest::keyClicks(&Box("edH1"), "-");  // the whole text was selected on entry
    Find<QToolButton>(*form, "ToolButton2").click();
    EXPECT_EQ(Status(), "Bad data...");
}

TEST_F(MainFormTest, HandlerErrorsAreReportedWithAFullStop) {
    Start();
    Box("edH2").setText("abc");
    Box("edH2").setFocus(Qt::TabFocusReason);
    QTest::keyClick(&Box("edH2"), Qt::Key_Up);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], "'abc' is not a valid floating point value.");
    EXPECT_EQ(Text("edH2"), "abc");
}

TEST_F(MainFormTest, HelpOpensThePageBesideTheProgram) {
    Start();
    Find<QToolButton>(*form, "ToolButton1").click();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], "/opt/kestrine/Help/Index.htm in /opt/kestrine/Help");
}

TEST_F(MainFormTest, PlacementIsSavedOnCloseAndRestoredAtCreation) {
    TempFolder temp;
    std::ostringstream diag;
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->SetLeft(120);
    form->SetTop(90);
    form->close();
    const std::string saved = TempFolder::Read(temp / "user.reg");
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\Software\\Marrowfield\\kestrine\\MainForm]"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\"Visible\"=\"1\""), std::string::npos) << saved;
    form.reset();
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 90);
}

}  // namespace
}  // namespace kestrine
