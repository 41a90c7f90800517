#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../env/temp_folder.h"
#include "app/diagram_menu.h"
#include "app/exchanger_panel.h"
#include "app/window_logic.h"
#include "draw/qimage_canvas.h"
#include "draw/text_contrast.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

class MainFormTest : public testing::Test {
  protected:
    // Activated, unless the window system is to leave the window inactive at first (a bare X
    // server does, until the user's first click).
    void Start(std::vector<std::string> args = {}, bool activate = true) {
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;  // a program of this system, with its version block
        context.ExeFolder = exeFolder;
        context.Arguments = std::move(args);
        context.OpenDocument = [this](const std::string& doc, const std::string& folder,
                                      std::function<void(const std::string&)> failed) {
            opened.push_back(doc + " in " + folder);
            if (!openFailure.empty()) failed(openFailure);
            openFailed = std::move(failed);
        };
        context.ReportError = [this](const std::string& message) { errors.push_back(message); };
        if (store) {
            context.UserSettings = store.get();
            context.AppKey = R"(Software\Marrowfield\kestrine)";
        }
        form = std::make_unique<TMainForm>(std::move(context));
        form->show();
        if (!activate) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            return;
        }
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void Activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    TFmtEdit& Box(const char* name) { return Find<TFmtEdit>(*form, name); }
    std::string Text(const char* name) { return Box(name).text().toStdString(); }
    std::string Status() { return Find<QLabel>(*form, "Label1").text().toStdString(); }
    // The check box beside a box turns bold while that box is entered, so this tells whether entry
    // and exit were both noticed.
    bool Bold(const char* mark) { return Find<QCheckBox>(*form, mark).font().bold(); }
    // What a screen reader is told a control is called.
    std::string AccessibleName(const char* name) {
        QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(&Find<QWidget>(*form, name));
        // A widget without an accessible interface gives a readable mismatch instead of a null
        // dereference.
        return face != nullptr ? face->text(QAccessible::Name).toStdString() : "(none)";
    }
    // Clicks through the window, as the window system delivers a click: focus by the policy
    // of the widget under the point, and the application's button state.
    void Press(const char* name, QPoint at) {
        // The point is in the control's own coordinates. Press and Release are separate so that a
        // test can look at the form while the button is down.
        QTest::mousePress(form->windowHandle(), Qt::LeftButton, {},
                          Find<QWidget>(*form, name).mapTo(form.get(), at));
    }
    void Release(const char* name, QPoint at) {
        QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {},
                            Find<QWidget>(*form, name).mapTo(form.get(), at));
    }
    void Click(const char* name, QPoint at) {
        Press(name, at);
        Release(name, at);
    }
    // One notch of the mouse wheel, rolled away from the user, over the track bar.
    void WheelUp() {
        QSlider& track = Find<QSlider>(*form, "TrackBar1");
        const QPointF at(track.width() / 2.0, track.height() / 2.0);
        // An angle delta of 120 is one standard notch, and a positive y means away from the user.
        // The event goes straight to the slider, so it moves no focus by itself.
        QWheelEvent wheel(at, track.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&track, &wheel);
    }

    // A key as the window system delivers it: through the window's shortcuts first, then to
    // the control with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }
    // The four temperatures set as text, then a pass by F5.
    void Temperatures(const char* h1, const char* h2, const char* c1, const char* c2) {
        Box("edH1").setText(h1);
        Box("edH2").setText(h2);
        Box("edC1").setText(c1);
        Box("edC2").setText(c2);
        Key(Qt::Key_F5);
    }

    std::string exeFolder = "/opt/kestrine/";
    std::vector<std::string> opened;
    // The fake desktop fails at once with this reason, when there is one; openFailed is how
    // it tells a failure later.
    std::string openFailure;
    std::function<void(const std::string&)> openFailed;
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
    // Counter-flow: the ends are 35 - 11 = 24 and 12 - 5 = 7, and 17/ln(24/7) = 13.8.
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
    // Sampled two pixels to the right of the listed points. The scale is about 5 pixels a degree:
    // 35 lies at y 45, 12 at y 161 and 5 at y 196, so the right-hand end pairs Hot 2 with Cold 1,
    // as counter-flow does.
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
    // 80, 50, 20 and 40 give ends of 40 and 30, and 10/ln(40/30) = 34.8. With too few arguments
    // the start-up case stays. A null lmtd leaves the result unchecked.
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
    // Plain steps by 1, Ctrl by 10, Shift by 0.1 and Alt by 2; with the three held together, Alt's
    // step wins.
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
        // Puts each row back to 35 before the pass count is read, so a pass caused by SetValue
        // itself is not counted against the key.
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
    // Nothing was typed, so Enter moves the focus on and leaves the old box, but must not run a
    // pass.
    QTest::keyClick(&c2, Qt::Key_Return);
    EXPECT_TRUE(Box("edDT").hasFocus());
    EXPECT_EQ(form->PassCount(), passes);
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBox4").font().bold());

    c2.setFocus(Qt::TabFocusReason);
    // Entering by Tab selected the old text, so the typing replaces it; otherwise the box would
    // not end up at 20.0.
    QTest::keyClicks(&c2, "20");
    passes = form->PassCount();
    QTest::keyClick(&c2, Qt::Key_Return);
    EXPECT_TRUE(Box("edDT").hasFocus());
    EXPECT_EQ(form->PassCount(), passes + 1);
    EXPECT_EQ(Text("edC2"), "20.0");
    // The ends are now 35 - 20 = 15 and 12 - 5 = 7, and 8/ln(15/7) = 10.5.
    EXPECT_EQ(Text("edDT"), "10.5");
}

TEST_F(MainFormTest, TrackBarScalesTheLastBoxFromItsValueOnEntry) {
    Start();
    QSlider& track = Find<QSlider>(*form, "TrackBar1");
    // Focus entry records the box's value as the base. Later positions scale that base by 1 -
    // position/20, not the value on display.
    track.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form->TrackBase(), 35.0);
    track.triggerAction(QAbstractSlider::SliderToMinimum);
    // The minimum gives a factor of 1.5, and 1.5 x 35 = 52.5. Compounding on the repeat below
    // would give 78.75.
    EXPECT_EQ(Text("edH1"), "52.5");
    track.triggerAction(QAbstractSlider::SliderMove);  // a repeat of the position
    EXPECT_EQ(Text("edH1"), "52.5");
    track.setValue(0);
    track.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    track.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Two steps down from 0 reach position 2, a factor of 0.9 on the base of 35; scaling the
    // displayed 52.5 would give 47.25.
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
    // The status describes the case as it stands after the reset, with CheckBox2 still unticked,
    // so it does not return to the start-up "Solved...".
    EXPECT_EQ(Status(), "What do you want to calculate?...");
}

TEST_F(MainFormTest, ChoosingTheChosenArrangementRunsNoPass) {
    Start();
    QRadioButton& counter = Find<QRadioButton>(*form, "RadioButton1");
    const int passes = form->PassCount();
    // Clicking a checked radio button still emits clicked though nothing toggles, so this catches
    // a pass run on the click alone.
    QTest::mouseClick(&counter, Qt::LeftButton, {}, QPoint(6, counter.height() / 2));
    EXPECT_EQ(form->PassCount(), passes);
    QRadioButton& cross = Find<QRadioButton>(*form, "RadioButton3");
    QTest::mouseClick(&cross, Qt::LeftButton, {}, QPoint(6, cross.height() / 2));
    // Changing the choice toggles two buttons, the old one off and the new one on, yet must cost a
    // single pass.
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
    // Entering the box with bad text reports nothing; the step is what has to read the number. It
    // fails with one report and leaves the text for the user to correct.
    QTest::keyClick(&Box("edH2"), Qt::Key_Up);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], "'abc' is not a valid floating point value.");
    EXPECT_EQ(Text("edH2"), "abc");
}

TEST_F(MainFormTest, HelpOpensThePageBesideTheProgram) {
    Start();
    Find<QToolButton>(*form, "ToolButton1").click();
    ASSERT_EQ(opened.size(), 1U);
    // Start logs the document and its working folder as "doc in folder"; the folder is Help
    // itself, not the program's.
    EXPECT_EQ(opened[0], "/opt/kestrine/Help/Index.htm in /opt/kestrine/Help");
}

TEST_F(MainFormTest, HelpPageThatCannotBeOpenedIsReportedWithItsPathAndTheReason) {
    const std::string report =
        "The help page '/opt/kestrine/Help/Index.htm' cannot be opened: no program to open it "
        "was found.";
    // At once, as where xdg-open cannot be started.
    openFailure = "no program to open it was found";
    Start();
    Find<QToolButton>(*form, "ToolButton1").click();
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], report);

    // Later, as when xdg-open ends with a failure; and once more after the window has gone.
    openFailure.clear();
    errors.clear();
    Find<QToolButton>(*form, "ToolButton1").click();
    EXPECT_TRUE(errors.empty());
    openFailed("no program to open it was found");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], report);
    Find<QToolButton>(*form, "ToolButton1").click();
    form.reset();
    openFailed("no program to open it was found");
    EXPECT_EQ(errors.size(), 1U);
}

TEST_F(MainFormTest, HelpOpensTheInstalledPageWhenNoneIsBesideTheProgram) {
    TempFolder temp;
    temp.Write("share/kestrine/Help/Index.htm", "<html></html>");
    exeFolder = (temp / "bin/").string();
    Start();
    Find<QToolButton>(*form, "ToolButton1").click();
    const std::string help = (temp / "share/kestrine/Help").string();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], help + "/Index.htm in " + help);
}

TEST_F(MainFormTest, PlacementIsSavedOnCloseAndRestoredAtCreation) {
    TempFolder temp;
    std::ostringstream diag;
    // The store has to exist before Start, which hands it to the form only if it is set.
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->SetLeft(120);
    form->SetTop(90);
    form->close();
    // Read from the disk straight after close(), so the placement must have been written by then
    // and not wait for the form's destruction.
    const std::string saved = TempFolder::Read(temp / "user.reg");
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\Software\\Marrowfield\\kestrine\\MainForm]"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\"Visible\"=\"1\""), std::string::npos) << saved;
    // The form goes first because it was given a pointer to the store replaced next. The new store
    // loads the file, so the position below comes from the disk and not from memory.
    form.reset();
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 90);
}

TEST_F(MainFormTest, ThePanelsStateIsKeptWithThePlacement) {
    TempFolder temp;
    std::ostringstream diag;
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    const int closedWidth = form->width();
    Key(Qt::Key_F6);
    ASSERT_TRUE(form->PanelOpen());
    form->close();
    EXPECT_NE(TempFolder::Read(temp / "user.reg").find("\"Panel\"=dword:00000001"),
              std::string::npos);
    form.reset();
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    EXPECT_TRUE(form->PanelOpen());
    EXPECT_TRUE(Find<QWidget>(*form, "ExchangerPanel").isVisible());
    EXPECT_EQ(form->width(), closedWidth + ExchangerPanel::PanelWidth);
}

// The panel by its key, and the cases an engineer decides by, as the window shows them.
// References: mpmath at 40 digits (the 1-2 shell-and-tube closed form, Bowman's reduction for
// N shells, the series of the single-pass effectiveness with neither stream mixed): the
// radiator's F is 0.894591, its LMTD 44.7296.
TEST_F(MainFormTest, ThePanelShowsWhatTheEngineerDecidesBy) {
    Start();
    const QRect closed = form->geometry();
    // Not even made until it is first needed.
    EXPECT_EQ(form->findChild<QWidget*>("ExchangerPanel"), nullptr);
    Key(Qt::Key_F6);
    QWidget& panel = Find<QWidget>(*form, "ExchangerPanel");
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(form->width(), closed.width() + ExchangerPanel::PanelWidth);
    EXPECT_TRUE(panel.isAncestorOf(QApplication::focusWidget())) << "F6 goes to the panel";
    EXPECT_EQ(Find<QToolBar>(*form, "ToolBar1").width(), form->width());
    EXPECT_EQ(Find<QWidget>(*form, "edH1").geometry(), QRect(80, 48, 73, 21));
    const auto figure = [this](const char* name) {
        return Find<QLineEdit>(*form, name).text().toStdString();
    };
    const auto enter = [this](const char* name, const char* text) {
        Enter(Find<QLineEdit>(*form, name), text);
    };
    const auto description = [this] {
        return Find<QLabel>(*form, "Label1").accessibleDescription().toStdString();
    };

    // 150 -> 90 against 30 -> 92: Ft 0.785 is under the floor 0.8; 2 shells give 56.3.
    Find<QRadioButton>(*form, "RadioButton3").click();
    Temperatures("150", "90", "30", "92");
    enter("PanelFtMin", "0.8");
    EXPECT_EQ(Status(), "Solved...");
    EXPECT_EQ(figure("PanelFt"), "0.785232");
    EXPECT_EQ(figure("PanelFewest shells"), "2");
    EXPECT_EQ(Text("edDT"), "46.3");
    EXPECT_NE(Find<QLabel>(*form, "PanelReason")
                  .text()
                  .toStdString()
                  .find("below the floor 0.8 for 1 shell; 2 shells reach it."),
              std::string::npos);
    EXPECT_NE(description().find("2 shells reach it."), std::string::npos) << description();
    Find<QSpinBox>(*form, "PanelShells").setValue(2);
    EXPECT_EQ(Text("edDT"), "56.3");
    EXPECT_EQ(figure("PanelFt"), "0.953755");
    EXPECT_EQ(Find<QRadioButton>(*form, "RadioButton3")
                  .text()
                  .toStdString()
                  .rfind("Cross-flow  2 shells  Ft(P 0.52, R 0.97) = 0.954", 0),
              0U);
    Find<QSpinBox>(*form, "PanelShells").setValue(1);

    // The cross 100 -> 40 against 30 -> 80: no factor for 1 shell, 4 give 0.825; said on
    // screen and to a screen reader, and the LMTD box no answer.
    Temperatures("100", "40", "30", "80");
    EXPECT_EQ(Status(), "Impossible...");
    EXPECT_EQ(figure("PanelFt"), "");
    EXPECT_EQ(figure("PanelTemperature cross"), "40");
    EXPECT_EQ(figure("PanelApproach"), "10");
    EXPECT_EQ(figure("PanelEffectiveness"), "0.857143");
    for (const std::string& said :
         {Find<QLabel>(*form, "PanelReason").text().toStdString(), description()}) {
        EXPECT_NE(said.find("No correction factor exists for 1 shell"), std::string::npos) << said;
        EXPECT_NE(said.find("4 shells give Ft 0.825"), std::string::npos) << said;
        EXPECT_NE(said.find("The streams cross: Cold 2 is 40 above Hot 2."), std::string::npos)
            << said;
    }

    // The radiator 100 -> 50 against 0 -> 50, single pass with neither stream mixed.
    Find<QRadioButton>(*form, "PanelKind1").click();
    Temperatures("100", "50", "0", "50");
    EXPECT_EQ(form->Arrangement(), FlowArrangement::faCrossUnmixed);
    EXPECT_EQ(Text("edDT"), "44.7");
    EXPECT_EQ(Find<QRadioButton>(*form, "RadioButton3").text(), "Cross-flow unmixed  F = 0.895");
    EXPECT_EQ(figure("PanelFewest shells"), "");

    // Sizing and fouling in counter-flow: 1/U_f = 1/50 + 0.002 + 0.002 = 0.024.
    Find<QRadioButton>(*form, "RadioButton1").click();
    Key(Qt::Key_R, Qt::ControlModifier);
    enter("PanelAmount", "1000");
    enter("PanelU", "50");
    enter("PanelRfHot", "0.002");
    enter("PanelRfCold", "0.002");
    enter("PanelActualArea", "2.174371202281116");
    EXPECT_EQ(figure("PanelDuty"), "1000");
    EXPECT_EQ(figure("PanelUA"), "72.479");  // 1000 / (17 / ln(24/7)) = 72.47904
    EXPECT_EQ(figure("PanelArea"), "1.44958");
    EXPECT_EQ(figure("PanelFouled U"), "41.6667");
    EXPECT_EQ(figure("PanelCleanliness"), "0.833333");
    EXPECT_EQ(figure("PanelFouled area"), "1.7395");
    EXPECT_EQ(figure("PanelOverdesign"), "0.25");

    // F6 inside the panel closes it, and the window is as before.
    Find<QWidget>(*form, "PanelU").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_F6);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(form->geometry().size(), closed.size());
    EXPECT_FALSE(panel.isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(errors.empty());
}

// A screen reader hears why from the status line's description, which follows the outcome.
// (The change events it is sent need a platform's accessibility bridge: the end-to-end test
// reads the description through one.)
TEST_F(MainFormTest, TheStatusLinesDescriptionCarriesTheReason) {
    Start();
    QAccessibleInterface* status =
        QAccessible::queryAccessibleInterface(&Find<QWidget>(*form, "Label1"));
    ASSERT_NE(status, nullptr);
    const auto described = [status] {
        return status->text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(described(), "Status");
    Box("edH1").setText("abc");
    Key(Qt::Key_F5);
    EXPECT_EQ(status->text(QAccessible::Name).toStdString(), "Bad data...");
    EXPECT_EQ(described(), "Hot 1 holds no number.");
    Box("edH1").setText("35");
    Find<QCheckBox>(*form, "CheckBox1").setChecked(false);
    Key(Qt::Key_F5);
    EXPECT_EQ(status->text(QAccessible::Name).toStdString(), "What do you want to calculate?...");
    EXPECT_EQ(described().rfind("Nothing to calculate", 0), 0U) << described();
    Find<QCheckBox>(*form, "CheckBox1").setChecked(true);
    Key(Qt::Key_F5);
    EXPECT_EQ(described(), "Status");
}

// Ctrl+A selects the box's text, so that a number typed replaces it; only the chosen
// arrangement is a tab stop, from either side.
TEST_F(MainFormTest, CtrlAReplacesAndTabReachesOnlyTheChosenArrangement) {
    Start();
    Click("edH1", QPoint(5, 10));
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&Box("edH1"), "30");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text("edH1"), "30.0");
    Key(Qt::Key_R, Qt::ControlModifier);

    Box("edH1").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Find<QWidget>(*form, "RadioButton1").hasFocus())
        << QApplication::focusWidget()->objectName().toStdString();
    // A solve switches from cross-flow to counter-flow: Tab from the LMTD goes to counter-flow.
    Find<QRadioButton>(*form, "RadioButton3").click();
    Find<QCheckBox>(*form, "CheckBox1").setChecked(false);
    Find<QCheckBox>(*form, "CheckBox5").setChecked(true);
    Key(Qt::Key_F5);
    ASSERT_TRUE(Find<QRadioButton>(*form, "RadioButton1").isChecked());
    Box("edDT").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Find<QWidget>(*form, "RadioButton1").hasFocus())
        << QApplication::focusWidget()->objectName().toStdString();
    // The arrow keys still move between the arrangements, and Tab follows the choice (with the
    // four temperatures known, or the solve would choose counter-flow again).
    Find<QCheckBox>(*form, "CheckBox1").setChecked(true);
    Find<QCheckBox>(*form, "CheckBox5").setChecked(false);
    Key(Qt::Key_Down);
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton2").isChecked());
    Box("edDT").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Find<QWidget>(*form, "RadioButton2").hasFocus());
}

// The rating window keeps its own placement beside the calculator's, and closes with it.
TEST_F(MainFormTest, TheRatingWindowKeepsItsPlacementAndClosesWithTheCalculator) {
    TempFolder temp;
    std::ostringstream diag;
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->OpenRatingWindow();
    ASSERT_NE(form->Rating(), nullptr);
    form->Rating()->SetLeft(140);
    form->Rating()->SetTop(70);
    form->close();
    EXPECT_FALSE(form->Rating()->isVisible());
    const std::string saved = TempFolder::Read(temp / "user.reg");
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\Software\\Marrowfield\\kestrine\\RatingWindow]"),
              std::string::npos)
        << saved;
    form.reset();
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->OpenRatingWindow();
    EXPECT_EQ(form->Rating()->Left(), 140);
    EXPECT_EQ(form->Rating()->Top(), 70);
    EXPECT_TRUE(errors.empty());
}

// A settings file that cannot be read is told once, by the store as it loads; the first run's
// save at creation and the save on closing used to report it again, each in a box of its own.
TEST_F(MainFormTest, SettingsFileThatCannotBeReadIsToldOnce) {
    TempFolder temp;
    std::filesystem::create_symlink("b.reg", temp / "a.reg");
    std::filesystem::create_symlink("a.reg", temp / "b.reg");
    std::ostringstream diag;
    store = std::make_unique<SettingsStore>(temp / "a.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->SetLeft(120);
    form->close();
    EXPECT_EQ(errors, std::vector<std::string>{});
    const std::string said = diag.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("the settings of this run are not saved."), std::string::npos) << said;
}

TEST_F(MainFormTest, EachBoxIsEnteredAndLeftOnceWhateverTheActivationOrder) {
    // Activated before any click: Hot 1 is entered by the activation and left by the click.
    Start();
    EXPECT_TRUE(Bold("CheckBox1"));
    Click("edH2", QPoint(10, 10));
    EXPECT_FALSE(Bold("CheckBox1"));
    EXPECT_TRUE(Bold("CheckBox2"));
    EXPECT_EQ(form->CurrentBox(), &Box("edH2"));

    // Inactive at first: Hot 1 is current, but the click that activates the window chooses
    // Hot 2, and Hot 1 is never entered.
    Start({}, false);
    EXPECT_EQ(form->CurrentBox(), &Box("edH1"));
    EXPECT_EQ(Text("edDT"), "13.8") << "the first pass runs without activation";
    // The click arrives before the activation, as on a bare X server. Had the activation entered
    // Hot 1 after all, CheckBox1 would be bold below.
    Click("edH2", QPoint(10, 10));
    Activate();
    EXPECT_FALSE(Bold("CheckBox1"));
    EXPECT_TRUE(Bold("CheckBox2"));
    Click("edC1", QPoint(10, 10));
    EXPECT_FALSE(Bold("CheckBox2"));
    EXPECT_TRUE(Bold("CheckBox3"));
    EXPECT_EQ(form->CurrentBox(), &Box("edC1"));
}

// Focus events as a window system may deliver them: twice for one box, or the next box's
// entry before the last box's exit. Each box is still left once, and only one caption is bold.
TEST_F(MainFormTest, FocusEventsOutOfTurnLeaveEachBoxOnce) {
    Start();
    QTest::keyClicks(&Box("edH1"), "50");
    int passes = form->PassCount();
    QFocusEvent again(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&Box("edH1"), &again);
    EXPECT_EQ(form->PassCount(), passes) << "a second focus-in on the box being edited";
    EXPECT_TRUE(Bold("CheckBox1"));

    Box("edH1").setText("50");
    Box("edH1").setModified(true);
    passes = form->PassCount();
    QFocusEvent next(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&Box("edH2"), &next);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&Box("edH1"), &out);
    EXPECT_FALSE(Bold("CheckBox1"));
    EXPECT_TRUE(Bold("CheckBox2"));
    EXPECT_EQ(form->CurrentBox(), &Box("edH2"));
    EXPECT_EQ(form->PassCount(), passes + 1) << "Hot 1 is left once, with what was typed";
    EXPECT_EQ(Text("edDT"), "18.6");
}

TEST_F(MainFormTest, WheelOverTheTrackBarScalesTheCurrentBoxFromItsOwnValue) {
    Start();
    QSlider& track = Find<QSlider>(*form, "TrackBar1");
    // A notch is two steps (three lines, held to the page step), upward: 1.1 times.
    WheelUp();
    // Up is negative on this slider, and a factor of 1 - (-2)/20 = 1.1 turns 35 into 38.5.
    EXPECT_EQ(track.value(), -2);
    EXPECT_EQ(Text("edH1"), "38.5");
    EXPECT_EQ(Status(), "Solved...");
    WheelUp();  // the same base, the new position: 1.2 times 35
    EXPECT_EQ(Text("edH1"), "42.0");

    // Choosing another box leaves the thumb at -4. The next notch moves it to -6, and 1.3 applies
    // to the 12 in Hot 2, not to the old base.
    Click("edH2", QPoint(10, 10));
    WheelUp();  // 1.3 times Hot 2's own 12
    EXPECT_EQ(Text("edH2"), "15.6");
    EXPECT_EQ(Text("edH1"), "42.0");

    // Typed over since the last notch: the next one starts from what was typed.
    Box("edH2").selectAll();
    QTest::keyClicks(&Box("edH2"), "20");
    WheelUp();
    // The thumb is at -8, a factor of 1.4, and 1.4 x 20 = 28. The earlier base of 12 would have
    // given 16.8.
    EXPECT_EQ(Text("edH2"), "28.0");
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFormTest, AFailedTrackBarEntryIsReportedAfterTheClickAndMovesOnePage) {
    Start();
    Box("edH1").setText("abc");
    QSlider& track = Find<QSlider>(*form, "TrackBar1");
    // On the groove (right of the tick marks) well below the thumb.
    const QPoint groove(20, track.height() - 20);
    // The press gives the slider focus, and entry then fails to read a base from "abc".
    Press("TrackBar1", groove);
    EXPECT_TRUE(errors.empty()) << "reported while the button is down";
    Release("TrackBar1", groove);
    // Lets a report queued during the press run now that the button is up.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], "'abc' is not a valid floating point value.");
    // The groove click still moves the thumb by one page, which is 2, in spite of the failed
    // entry.
    EXPECT_EQ(track.value(), 2);
}

TEST_F(MainFormTest, RadioButtonsChooseOverTheirWholeArea) {
    Start();
    QRadioButton& cross = Find<QRadioButton>(*form, "RadioButton3");
    ASSERT_EQ(cross.size(), QSize(240, 17));
    // Five pixels from the right edge and two from the bottom, far from the indicator, so the
    // whole 240 by 17 area has to accept clicks.
    Click("RadioButton3", QPoint(235, 15));
    EXPECT_TRUE(cross.isChecked());
    EXPECT_EQ(Text("edDT"), "11.7");
}

TEST_F(MainFormTest, ToolButtonsFitTheBarWhole) {
    Start();
    EXPECT_EQ(Find<QToolBar>(*form, "ToolBar1").geometry(), QRect(0, 0, 447, 30));
    // The buttons stand edge to edge at x 0, 31 and 62 in the order 2, 3, 1, as tall as the bar,
    // so no margin or spacing may creep in.
    EXPECT_EQ(Find<QToolButton>(*form, "ToolButton2").geometry(), QRect(0, 0, 31, 30));
    EXPECT_EQ(Find<QToolButton>(*form, "ToolButton3").geometry(), QRect(31, 0, 31, 30));
    EXPECT_EQ(Find<QToolButton>(*form, "ToolButton1").geometry(), QRect(62, 0, 31, 30));
}

TEST_F(MainFormTest, ResultsAreReadableAndReachScreenReaders) {
    Start();
    EXPECT_EQ(AccessibleName("Label1"), "Solved...");
    EXPECT_EQ(AccessibleName("Label2"), "dta = 24.0");
    EXPECT_EQ(AccessibleName("Label6"), "itd = 30.0");
    EXPECT_EQ(AccessibleName("edH1"), "Hot 1");
    Find<QRadioButton>(*form, "RadioButton3").click();
    EXPECT_EQ(AccessibleName("RadioButton3"), "Cross-flow  Ft(P 0.20, R 3.83) = 0.851");
    Box("edH1").setText("abc");
    Find<QToolButton>(*form, "ToolButton2").click();
    EXPECT_EQ(AccessibleName("Label1"), "Bad data...");

    const QColor window = form->palette().color(QPalette::Window);
    for (const char* label : {"Label2", "Label6"}) {
        SCOPED_TRACE(label);
        const QColor grey = Find<QLabel>(*form, label).palette().color(QPalette::WindowText);
        EXPECT_GE(ContrastRatio(ToTColor(grey), ToTColor(window)), 4.5);
    }

    // A negative difference (dth = 10 - 20) reads too, in a darker tone of its dusky pink
    // (188, 143, 143): red above green and blue in the same proportion, green and blue equal.
    Box("edH1").SetValue(10.0);
    Box("edH2").SetValue(20.0);
    Find<QToolButton>(*form, "ToolButton2").click();
    ASSERT_EQ(Find<QLabel>(*form, "Label4").text(), "dth = -10.0");
    const QColor negative = Find<QLabel>(*form, "Label4").palette().color(QPalette::WindowText);
    EXPECT_GE(ContrastRatio(ToTColor(negative), ToTColor(window)), 4.5);
    EXPECT_EQ(negative.green(), negative.blue());
    EXPECT_NEAR(negative.green() / double(negative.red()), 143.0 / 188.0, 0.01);
}

// Every key of the window, wherever the focus is: in a value box (whose typing rules take
// none of these keys) or on the chosen arrangement.
TEST_F(MainFormTest, KeysReachTheActionsWhereverTheFocusIs) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<void(int passes)> after;  // passes: the count before the key
    };
    std::vector<std::string> saveAsked;
    // Alt with a digit ticks or clears a known mark (the four temperatures start ticked, the
    // LMTD not), and computes nothing.
    const auto toggles = [this](const char* name, const char* mark, bool wasTicked, Qt::Key digit) {
        return Row{name, digit, Qt::AltModifier, [] {},
                   [this, mark, wasTicked](int passes) {
                       EXPECT_EQ(Find<QCheckBox>(*form, mark).isChecked(), !wasTicked);
                       EXPECT_EQ(form->PassCount(), passes);
                       EXPECT_EQ(Text("edH1"), "35.0") << "no digit typed";
                       EXPECT_EQ(Text("edDT"), "13.8");
                   }};
    };
    const Row rows[] = {
        {"F5 recalculates", Qt::Key_F5, Qt::NoModifier, [this] { Box("edH1").setText("80.0"); },
         [this](int passes) {
             EXPECT_EQ(form->PassCount(), passes + 1);
             EXPECT_EQ(Text("edDT"), "27.1");
         }},
        {"Ctrl+R resets the temperatures and recalculates", Qt::Key_R, Qt::ControlModifier,
         [this] { Box("edH1").SetValue(50.0); },
         [this](int passes) {
             EXPECT_EQ(Text("edH1"), "35.0");
             EXPECT_EQ(form->PassCount(), passes + 1);
         }},
        {"F1 opens the help page", Qt::Key_F1, Qt::NoModifier, [] {},
         [this](int) {
             ASSERT_EQ(opened.size(), 1U);
             EXPECT_EQ(opened[0], "/opt/kestrine/Help/Index.htm in /opt/kestrine/Help");
         }},
        toggles("Alt+1 clears Hot 1", "CheckBox1", true, Qt::Key_1),
        toggles("Alt+2 clears Hot 2", "CheckBox2", true, Qt::Key_2),
        toggles("Alt+3 clears Cold 1", "CheckBox3", true, Qt::Key_3),
        toggles("Alt+4 clears Cold 2", "CheckBox4", true, Qt::Key_4),
        toggles("Alt+5 ticks LMTD", "CheckBox5", false, Qt::Key_5),
        {"Ctrl+Shift+C copies the results", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier,
         [] { QApplication::clipboard()->clear(); },
         [](int) {
             // The window's own columns first; the panel's follow (the diagram menu's test
             // reads them all).
             const std::string copied = QApplication::clipboard()->text().toStdString();
             const auto rowBreak = copied.find('\n');
             ASSERT_NE(rowBreak, std::string::npos);
             EXPECT_EQ(
                 copied.substr(0, rowBreak)
                     .rfind("Hot 1\tHot 2\tCold 1\tCold 2\tLMTD\tArrangement\tdta\tdtb\tdth\tdtc\t"
                            "itd\tStatus\tP\t",
                            0),
                 0U)
                 << copied;
             EXPECT_EQ(copied.rfind("35.0\t12.0\t5.0\t11.0\t13.8\tCounter-flow\t24.0\t7.0\t23.0\t"
                                    "6.0\t30.0\tSolved...\t0.2\t",
                                    rowBreak + 1),
                       rowBreak + 1)
                 << copied;
         }},
        {"Ctrl+S asks where to save the picture", Qt::Key_S, Qt::ControlModifier,
         [this, &saveAsked] {
             saveAsked.clear();
             Find<DiagramMenu>(Find<DiagramView>(*form, "Image1"), "DiagramMenu")
                 .SetFileChooser([&saveAsked](QWidget*, const QString& proposed) {
                     saveAsked.push_back(proposed.toStdString());
                     return QString();
                 });
         },
         [&saveAsked](int) {
             ASSERT_EQ(saveAsked.size(), 1U);
             EXPECT_EQ(saveAsked[0], "Temperature profiles.png");
         }},
    };
    for (const char* focus : {"edC1", "RadioButton1"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(focus) + ": " + row.name);
            opened.clear();
            Start();
            Find<QWidget>(*form, focus).setFocus(Qt::TabFocusReason);
            row.before();
            const int passes = form->PassCount();
            Key(row.key, row.modifiers);
            row.after(passes);
            EXPECT_TRUE(Find<QWidget>(*form, focus).hasFocus()) << "the focus stays";
            EXPECT_TRUE(errors.empty());
        }
    }
    // The boxes' own keys stay theirs: Ctrl+C copies what the box shows, not the results.
    Box("edC1").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "5.0");
}

TEST_F(MainFormTest, TooltipsShowTheKeys) {
    Start();
    const std::pair<const char*, const char*> rows[] = {
        {"ToolButton2", "F5"},    {"ToolButton3", "Ctrl+R"},  {"ToolButton1", "F1"},
        {"CheckBox1", "Alt+1"},   {"CheckBox2", "Alt+2"},     {"CheckBox3", "Alt+3"},
        {"CheckBox4", "Alt+4"},   {"CheckBox5", "Alt+5"},     {"RadioButton1", "Shift+F10"},
        {"RadioButton3", "Menu"}, {"Image1", "Ctrl+Shift+C"}, {"Image1", "Ctrl+S"},
    };
    for (const auto& [control, key] : rows) {
        SCOPED_TRACE(std::string(control) + " " + key);
        EXPECT_TRUE(Find<QWidget>(*form, control).toolTip().contains(key))
            << Find<QWidget>(*form, control).toolTip().toStdString();
    }
}

TEST(HelpPage, ListsEveryKeyOfTheWindow) {
    std::ifstream in(KESTRINE_HELP_PAGE);
    ASSERT_TRUE(in) << KESTRINE_HELP_PAGE;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const WindowKey& key : WindowKeys) {
        for (const std::string_view k : {key.key, key.otherKey}) {
            if (k.empty()) continue;
            SCOPED_TRACE(std::string(k));
            EXPECT_NE(page.find("<kbd>" + std::string(k) + "</kbd>"), std::string::npos);
        }
    }
}

// What a screen reader can name: every object, the diagram as a picture with a description of
// what it shows after each pass.
TEST_F(MainFormTest, TheScreenReaderFindsEveryObjectNamedAndTheDiagramDescribed) {
    Start();
    std::vector<std::string> nameless;
    const std::function<void(QAccessibleInterface*, const std::string&)> walk =
        [&](QAccessibleInterface* face, const std::string& path) {
            const std::string here = path + "/" + face->object()->objectName().toStdString() + ":" +
                                     std::to_string(face->role());
            if (face->text(QAccessible::Name).isEmpty()) nameless.push_back(here);
            for (int i = 0; i < face->childCount(); ++i) {
                if (QAccessibleInterface* child = face->child(i)) walk(child, here);
            }
        };
    walk(QAccessible::queryAccessibleInterface(form.get()), "");
    EXPECT_TRUE(nameless.empty()) << ::testing::PrintToString(nameless);

    QAccessibleInterface* diagram =
        QAccessible::queryAccessibleInterface(&Find<QWidget>(*form, "Image1"));
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->role(), QAccessible::Graphic);
    const auto described = [diagram] {
        return diagram->text(QAccessible::Description).toStdString();
    };
    EXPECT_EQ(described(),
              "Counter-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 "
              "on the right; the cold stream (blue) runs from Cold 1 5.0 on the right to Cold 2 "
              "11.0 on the left.");
    Find<QRadioButton>(*form, "RadioButton2").click();
    EXPECT_EQ(described(),
              "Parallel-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 "
              "on the right; the cold stream (blue) runs from Cold 1 5.0 on the left to Cold 2 "
              "11.0 on the right.");
    Box("edH1").setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&Box("edH1"), "80");
    Key(Qt::Key_Tab);
    EXPECT_EQ(described(),
              "Parallel-flow: the hot stream (red) runs from Hot 1 80.0 on the left to Hot 2 12.0 "
              "on the right; the cold stream (blue) runs from Cold 1 5.0 on the left to Cold 2 "
              "11.0 on the right.");
    EXPECT_NE(diagram->imageInterface(), nullptr);
}

// Given once the window's first paint is on the screen, the search for it being the dearest
// step of the start-up.
TEST_F(MainFormTest, TheWindowShowsTheProgramsIcon) {
    Start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->windowIcon().isNull(); }));
    const QIcon icon = form->windowIcon();
    // The red profile of the picture, at a size a window manager asks for.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    }
    EXPECT_GT(red, 20);
}

// A window that is not painted (shown minimized, on another desktop) has the icon too.
TEST_F(MainFormTest, TheIconComesEvenToAWindowThatIsNotPainted) {
    struct NoPaint : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            return event->type() == QEvent::Paint;
        }
    } noPaint;
    QApplication::setWindowIcon(QIcon());
    MainFormContext context;
    context.ExePath = KESTRINE_CLI_EXE;
    TMainForm unpainted(std::move(context));
    unpainted.installEventFilter(&noPaint);
    unpainted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&unpainted));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !unpainted.windowIcon().isNull(); }, 2000));
    EXPECT_EQ(unpainted.windowIcon().pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
}

// Pixels of a picture at 48 x 48, opaque and near the colour given.
int PixelsLike(const QIcon& icon, QColor colour) {
    const QImage image = icon.pixmap(QSize(48, 48), 1.0).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) < 60 &&
                std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60) {
                ++count;
            }
        }
    }
    return count;
}

// A PNG file of one colour, size x size.
void WritePicture(const std::filesystem::path& file, int size, QColor colour) {
    std::filesystem::create_directories(file.parent_path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// Whatever the machine's icon theme holds or is doing, the window shows a picture: the theme's
// where it gives one at a window manager's size, else the one built in (with its red profile).
TEST(KestrineIconTest, TheThemesPictureWhereItGivesOneElseTheBuiltInOne) {
    const QColor red(255, 0, 0);
    const QColor green(0, 200, 0);
    TempFolder folder;
    WritePicture(folder / "48.png", 48, green);
    WritePicture(folder / "16.png", 16, green);
    folder.Write("empty.png", "");
    folder.Write("cut.png", TempFolder::Read(folder / "48.png").substr(0, 40));
    const auto theme = [&](const char* name, int size) {
        QIcon icon;
        icon.addFile(QString::fromStdString((folder / name).string()), QSize(size, size));
        return icon;
    };
    const struct {
        const char* name;
        QIcon themed;
        bool theThemes;
    } cases[] = {
        {"no theme icon", QIcon(), false},
        {"a file that is gone", theme("gone.png", 48), false},
        {"an empty file", theme("empty.png", 48), false},
        {"a file cut short", theme("cut.png", 48), false},
        {"only 16 x 16", theme("16.png", 16), false},
        {"48 x 48", theme("48.png", 48), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = KestrineIcon(c.themed);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
        EXPECT_EQ(PixelsLike(icon, green), c.theThemes ? 48 * 48 : 0);
        EXPECT_EQ(PixelsLike(icon, red) > 20, !c.theThemes);
    }
}

// The theme's lookup itself: a hicolor theme on the search path that holds the program's icon
// gives that picture; one whose picture is an empty file gives the built-in one.
TEST(KestrineIconTest, AThemeOnTheSearchPath) {
    const QStringList paths = QIcon::themeSearchPaths();
    const QString name = QIcon::themeName();
    const QColor green(0, 200, 0);
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "an empty file");
        TempFolder folder;
        folder.Write("hicolor/index.theme",
                     "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                     "[48x48/apps]\nSize=48\nType=Fixed\n");
        const std::filesystem::path file = folder / "hicolor/48x48/apps/kestrine.png";
        if (readable) {
            WritePicture(file, 48, green);
        } else {
            folder.Write("hicolor/48x48/apps/kestrine.png", "");
        }
        QIcon::setThemeSearchPaths({QString::fromStdString(folder.Path().string())});
        QIcon::setThemeName("hicolor");
        const QIcon icon = KestrineIcon();
        // The pictures are the ones found then, whatever the theme does later.
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(name);
        EXPECT_EQ(PixelsLike(icon, green), readable ? 48 * 48 : 0);
        EXPECT_EQ(PixelsLike(icon, QColor(255, 0, 0)) > 20, !readable);
    }
}

TEST_F(MainFormTest, ToolTipsSayWhyWhatTheFactorIsAndWhatEachDifferenceMeasures) {
    Start();
    const auto tip = [this](const char* name) {
        return Find<QWidget>(*form, name).toolTip().toStdString();
    };
    EXPECT_EQ(tip("Label1"), "");  // a clean "Solved..."
    EXPECT_EQ(tip("Label2").rfind("dta: the difference at the hot inlet end", 0), 0U);
    EXPECT_EQ(tip("Label6"), "itd: the inlet temperature difference, Hot 1 - Cold 1");
    // P = 6/30, R = 23/6; Ft 0.85082731... (mpmath).
    Find<QRadioButton>(*form, "RadioButton3").click();
    EXPECT_EQ(tip("RadioButton3"),
              "P 0.2, R 3.83333, Ft 0.850827; fewest shells for Ft 0.75: 1\n"
              "Shift+F10 or Menu opens the diagram's menu");
    Find<QRadioButton>(*form, "RadioButton1").click();
    Box("edH2").setText("4.0");
    Find<QToolButton>(*form, "ToolButton2").click();
    EXPECT_EQ(Status(), "Impossible...");
    EXPECT_EQ(tip("Label1"), "dtb = h2 - c1 is negative: Hot 2 is below Cold 1.");
    Box("edH2").setText("abc");
    Find<QToolButton>(*form, "ToolButton2").click();
    EXPECT_EQ(Status(), "Bad data...");
    EXPECT_EQ(tip("Label1"), "Hot 2 holds no number.");
}

TEST_F(MainFormTest, PlacementKeepsTheOuterSizeOverTheFrame) {
    TempFolder temp;
    std::ostringstream diag;
    // One whole session: load the settings, show the form, note its client size, close and destroy
    // it. Destroying the form here lets the next run replace the store.
    const auto run = [&] {
        store =
            std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
        Start();
        const QSize client = form->size();
        form->close();
        form.reset();
        return client;
    };
    // Opens the file afresh, so it sees what was really written; -1 stands for a value that is
    // absent.
    const auto saved = [&](const char* name) {
        const SettingsStore s(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
        return ReadNumber(s.Root(), R"(Software\Marrowfield\kestrine\MainForm)", name, -1);
    };
    // Several rounds expose drift: saving the outer size but restoring it as the client size would
    // add 4 pixels a run, 447 then 451 then 455.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run(), QSize(447, 529));
        // The offscreen platform's frame is 2 pixels on every side.
        EXPECT_EQ(saved("Width"), 451);
        EXPECT_EQ(saved("Height"), 533);
    }

    // A width of 0 and a height of fffffff6, which is -10 as a signed 32-bit number, must not
    // produce an unusable window.
    temp.Write("user.reg",
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Marrowfield\\kestrine\\MainForm]\r\n"
               "\"Width\"=dword:00000000\r\n\"Height\"=dword:fffffff6\r\n");
    EXPECT_EQ(run(), TMainForm::MinimumRestoredSize);
    // The minimum applies to the client area, here 160 by 80, and the saved outer size adds the 4
    // pixels of frame.
    EXPECT_EQ(saved("Width"), 164);
    EXPECT_EQ(saved("Height"), 84);
}

// Units in the window. The oil cooler, 120 -> 70 against 25 -> 45 °C counter-flow, has the
// LMTD 58.7284556691365 K (mpmath, 40 digits), 105.711220204446 °F; every difference is shown
// without the offset.
TEST_F(MainFormTest, UnitsShowTheBoxesAndTheDifferencesInTheChosenUnit) {
    Start();
    EXPECT_EQ(form->findChild<QWidget*>("UnitLabel1"), nullptr) << "no labels without units";
    Key(Qt::Key_F6);
    QComboBox& set = Find<QComboBox>(*form, "PanelUnitsSet");
    EXPECT_EQ(set.currentText(), "None");
    set.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&set, Qt::Key_Down);
    QTest::keyClick(&set, Qt::Key_Down);
    ASSERT_EQ(set.currentText(), "US");
    EXPECT_EQ(form->Units(), UnitsChoice::Us());
    const auto label = [this](const char* name) {
        return Find<QLabel>(*form, name).text().toStdString();
    };
    Temperatures("248", "158", "77", "113");
    EXPECT_EQ(Status(), "Solved...");
    EXPECT_EQ(Text("edDT"), "105.7");
    for (const char* unit : {"UnitLabel1", "UnitLabel4", "UnitLabel5"}) {
        EXPECT_EQ(label(unit), "°F") << unit;
        EXPECT_TRUE(Find<QLabel>(*form, unit).isVisible()) << unit;
    }
    EXPECT_EQ(label("Label2"), "dta = 135.0 °F");
    EXPECT_EQ(label("Label3"), "dtb = 81.0 °F");
    EXPECT_EQ(label("Label6"), "itd = 171.0 °F");
    EXPECT_EQ(Find<QLineEdit>(*form, "PanelApproach").text(), "81 °F");
    EXPECT_NE(Find<QWidget>(*form, "Image1")
                  .accessibleDescription()
                  .toStdString()
                  .find("runs from Hot 1 248 °F on the left to Hot 2 158 °F"),
              std::string::npos)
        << Find<QWidget>(*form, "Image1").accessibleDescription().toStdString();

    // The arrow keys step the number shown, in its unit.
    Box("edH1").setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Up);
    EXPECT_EQ(Text("edH1"), "249.0");
    Key(Qt::Key_Down);
    EXPECT_EQ(Text("edH1"), "248.0");

    // Kelvin from the menu of each quantity's unit: the same LMTD, the temperatures moved.
    QMenu& temperature = Find<QMenu>(*form, "PanelUnitTemperature");
    ASSERT_EQ(temperature.actions().size(), 3);
    temperature.actions()[2]->trigger();
    EXPECT_EQ(Text("edH1"), "393.15");
    EXPECT_EQ(Text("edC1"), "298.15");
    EXPECT_EQ(Text("edDT"), "58.73");
    EXPECT_EQ(label("UnitLabel5"), "K");
    EXPECT_EQ(label("Label2"), "dta = 75.0 K");
    EXPECT_EQ(set.currentText(), "") << "a choice of its own is neither SI nor US";

    // 10 °C against 5 °C: a difference of 9 °F, never -450.67.
    form->SetUnits(UnitsChoice::Us());
    Temperatures("95", "53.6", "41", "50");
    EXPECT_EQ(label("Label5"), "dtc = 9.0 °F");

    // No units again: plain numbers, the base units' values, no labels.
    set.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&set, Qt::Key_Home);
    EXPECT_FALSE(form->Units().Active());
    EXPECT_EQ(Text("edH1"), "35.0");
    EXPECT_EQ(Text("edC2"), "10.0");
    EXPECT_EQ(label("Label5"), "dtc = 5.0");
    EXPECT_FALSE(Find<QLabel>(*form, "UnitLabel1").isVisible());
    EXPECT_TRUE(errors.empty());
}

// The oil cooler sized, 100 kW with U 300 W/m²K: UA 1702.75207921997 W/K and area
// 5.67584026406656 m² = 61.0942361419665 ft² (mpmath, 40 digits; the foot is 0.3048 m). In US
// units the entries are retyped and the figures are the SI ones converted.
TEST_F(MainFormTest, ASizedCaseInUsUnitsIsTheSiCaseConverted) {
    Start();
    Key(Qt::Key_F6);
    form->SetUnits(UnitsChoice::Si());
    const auto enter = [this](const char* name, const char* text) {
        Enter(Find<QLineEdit>(*form, name), text);
    };
    const auto figure = [this](const char* name) {
        return Find<QLineEdit>(*form, name).text().toStdString();
    };
    Box("edH1").setText("120");
    Box("edH2").setText("70");
    Box("edC1").setText("25");
    Box("edC2").setText("45");
    enter("PanelAmount", "100000");
    enter("PanelU", "300");
    EXPECT_EQ(Text("edDT"), "58.7");
    EXPECT_EQ(figure("PanelArea"), "5.67584 m²");
    EXPECT_EQ(figure("PanelUA"), "1702.75 W/°C");
    EXPECT_EQ(Find<QLineEdit>(*form, "PanelAmount").placeholderText(), "W");

    form->SetUnits(UnitsChoice::Us());
    EXPECT_EQ(Text("edH1"), "248.0");
    EXPECT_EQ(Text("edDT"), "105.7");
    EXPECT_NEAR(Find<QLineEdit>(*form, "PanelAmount").text().toDouble(), 341214.1156488376, 1e-6);
    EXPECT_EQ(figure("PanelArea"), "61.0942 ft²");
    EXPECT_EQ(figure("PanelDuty"), "341214 Btu/hr");

    // Copy results names the units in its headings and copies the numbers.
    QApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList rows = QApplication::clipboard()->text().split('\n');
    ASSERT_GE(rows.size(), 2);
    const QStringList headings = rows[0].split('\t');
    const QStringList cells = rows[1].split('\t');
    ASSERT_EQ(headings.size(), cells.size());
    const auto cell = [&](const char* heading) {
        const auto i = headings.indexOf(QString::fromUtf8(heading));
        EXPECT_GE(i, 0) << heading;
        return i < 0 ? QString() : cells[i];
    };
    EXPECT_EQ(cell("Hot 1 [°F]"), "248.0");
    EXPECT_EQ(cell("LMTD [°F]"), "105.7");
    EXPECT_EQ(cell("dta [°F]"), "135.0");
    EXPECT_EQ(cell("Arrangement"), "Counter-flow");
    EXPECT_NEAR(cell("Area [ft²]").toDouble(), 61.0942361419665, 61.09 * 1e-12);
    EXPECT_NEAR(cell("Approach [°F]").toDouble(), 81.0, 1e-12);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFormTest, TheUnitsAreKeptInTheSettings) {
    TempFolder temp;
    std::ostringstream diag;
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    form->SetUnits(UnitsChoice::Us());
    form->close();
    EXPECT_NE(TempFolder::Read(temp / "user.reg")
                  .find("\"Units\"=\"temperature=degF,duty=Btuperhr,ua=BtuperhrdegF,area=sqft,"),
              std::string::npos);
    form.reset();
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start();
    EXPECT_EQ(form->Units(), UnitsChoice::Us());
    EXPECT_EQ(Text("edH1"), "95.0") << "the start-up 35 °C";
    EXPECT_EQ(Find<QLabel>(*form, "UnitLabel1").text(), "°F");
    form->close();
    form.reset();
    // The command line's temperatures are typed in the boxes' unit.
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    Start({"248", "158", "77", "113"});
    EXPECT_EQ(Text("edH1"), "248.0");
    EXPECT_EQ(Text("edDT"), "105.7");
    form->close();
    form.reset();
    // Text that names no units leaves the plain numbers.
    store = std::make_unique<SettingsStore>(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    WriteText(store->Root(), R"(Software\Marrowfield\kestrine\MainForm)", "Units", "furlongs");
    Start();
    EXPECT_FALSE(form->Units().Active());
    EXPECT_EQ(Text("edH1"), "35.0");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kestrine
