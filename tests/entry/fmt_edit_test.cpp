/*
 * Runs the real edit widget in a shown window with simulated keys, mouse clicks and focus changes,
 * to check that Qt events reach the model in the right order. Two boxes share the window, so the
 * focus can move from the first to the second and back; an exit handler records the first box's
 * text and modified flag at the moment it loses an entry. Focus changes are followed by processing
 * pending events, because a clamp gives the focus back to the box. The last part pastes text,
 * which skips the key filter, and checks what the commit makes of it.
 */
#include "entry/fmt_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>
#include <string>

#include "numerics/exception.h"

namespace kestrine {
namespace {

class FmtEditTest : public testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&first);
        layout->addWidget(&second);
        for (TFmtEdit* box : {&first, &second})
            box->SetAlertSound([this] { ++alerts; });
        first.OnExit = [this] {
            exits.push_back({first.text().toStdString(), first.isModified()});
        };
        // Focus events reach the boxes only in an active window, so the setup stops here if
        // activation fails. The focus then goes to the second box, so each test enters the first
        // one afresh.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        exits.clear();  // the window's first focus went to the first box
    }

    // Moves the focus as the Tab key does.
    static void TabTo(TFmtEdit& box) {
        // The reason matters: focus by Tab selects the whole text, so the next typed key replaces
        // it.
        box.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    struct Exit {
        std::string text;
        bool modified;
    };

    QWidget window;
    // Children of the window through the layout, declared after it so they go first.
    TFmtEdit first{&window};
    // Both boxes are members and also children of the window. Being destroyed first, they leave
    // its child list, and the window does not try to delete them itself.
    TFmtEdit second{&window};
    int alerts = 0;
    std::vector<Exit> exits;
};

TEST_F(FmtEditTest, TypedEntryIsFilteredThenFormattedOnLeaving) {
    first.SetValue(35);
    TabTo(first);
    EXPECT_EQ(first.selectedText(), "35.0");  // keyboard focus selects it all
    // The digits replace the selected "35.0", and the letter is refused with one beep, which
    // leaves "125".
    QTest::keyClicks(&first, "12a5");
    EXPECT_EQ(first.text(), "125");
    EXPECT_EQ(alerts, 1);
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_TRUE(second.hasFocus());
    EXPECT_EQ(first.text(), "125.0");
    ASSERT_EQ(exits.size(), 1U);
    EXPECT_EQ(exits[0].text, "125.0");  // the exit handler sees the formatted text, modified
    EXPECT_TRUE(exits[0].modified);
}

TEST_F(FmtEditTest, MouseFocusLeavesTheTextUnselected) {
    // The click lands near the left edge at half height, inside the box whatever its size. Unlike
    // focus by Tab, it must not select the text.
    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(2, first.height() / 2));
    EXPECT_TRUE(first.hasFocus());
    EXPECT_FALSE(first.hasSelectedText());
}

TEST_F(FmtEditTest, CtrlAAfterAClickSelectsAllSoTypingReplacesTheText) {
    first.SetValue(55.7);
    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(2, first.height() / 2));
    QTest::keyClick(&first, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(first.selectedText(), "55.7");
    QTest::keyClicks(&first, "30");
    EXPECT_EQ(first.text(), "30");
    EXPECT_EQ(alerts, 0);
}

TEST_F(FmtEditTest, LeavingWithoutTypingCommitsNothing) {
    TabTo(first);
    first.SetValue(std::string("7"));
    TabTo(second);
    ASSERT_EQ(exits.size(), 1U);
    EXPECT_EQ(exits[0].text, "7.0");
    EXPECT_FALSE(exits[0].modified);
}

TEST_F(FmtEditTest, EscapeRestoresTheEntryBeforeTheWindowSeesIt) {
    int cancels = 0;
    // A shortcut in the window competes with the box for Escape. While there is typing to undo the
    // box has to claim the key first, or the window would cancel and the old text would be lost.
    QShortcut cancel(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(&cancel, &QShortcut::activated, [&] { ++cancels; });
    first.SetValue(35);
    TabTo(first);
    QTest::keyClicks(&first, "4");
    QTest::keyClick(&first, Qt::Key_Escape);
    EXPECT_EQ(first.text(), "35.0");
    EXPECT_FALSE(first.isModified());
    EXPECT_EQ(cancels, 0);
    // Nothing left to undo: Escape is the window's.
    QTest::keyClick(&first, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(FmtEditTest, ClampedValueKeepsTheFocusAndBeeps) {
    first.Model().SetRangeLo(10);
    first.Model().SetRangeHi(100);
    TabTo(first);
    QTest::keyClicks(&first, "200");
    QTest::keyClick(&first, Qt::Key_Tab);
    // The focus returns to the box through the event loop, so the events must run before it is
    // checked. The exit handler has still been called once, with the clamped value marked as
    // modified.
    QApplication::processEvents();
    EXPECT_TRUE(first.hasFocus());
    EXPECT_EQ(first.text(), "100.0");
    EXPECT_EQ(alerts, 1);
    ASSERT_EQ(exits.size(), 1U);
    EXPECT_TRUE(exits[0].modified);
}

// The focus coming back after a clamp is the same entry, not a new one: Escape still
// restores the text the box had when the user entered it, whether the clamp came from
// leaving the box or from Enter.
TEST_F(FmtEditTest, ClampedEntryStaysTheSameEntry) {
    for (const Qt::Key commit : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(commit == Qt::Key_Tab ? "Tab" : "Enter");
        int enters = 0;
        int cancels = 0;
        first.OnEnter = [&] { ++enters; };
        // Lives for one pass of the loop. If the first pass's shortcut were still there in the
        // second, Escape would be ambiguous between the two and neither would be activated
        // normally.
        QShortcut cancel(QKeySequence(Qt::Key_Escape), &window);
        QObject::connect(&cancel, &QShortcut::activated, [&] { ++cancels; });
        first.Model().SetRangeLo(10);
        first.Model().SetRangeHi(100);
        first.SetValue(50);
        TabTo(first);
        QTest::keyClicks(&first, "101");
        QTest::keyClick(&first, commit);
        QApplication::processEvents();
        EXPECT_TRUE(first.hasFocus());
        EXPECT_EQ(first.text(), "100.0");
        EXPECT_TRUE(first.isModified());
        // A new entry would have saved "100.0" here and called the enter handler a second time.
        EXPECT_EQ(first.Model().SavedText(), "50.0");
        EXPECT_EQ(enters, 1);
        QTest::keyClick(&first, Qt::Key_Escape);
        EXPECT_EQ(first.text(), "50.0");
        EXPECT_FALSE(first.isModified());
        EXPECT_EQ(cancels, 0);
        TabTo(second);
    }
    // The handler refers to a local of the loop body, so it must not outlive the test and run
    // during teardown.
    first.OnEnter = nullptr;
}

// The other order: after a clamp by Enter the box keeps the focus, and leaving it and coming
// back is a new entry, whose own text Escape goes back to.
TEST_F(FmtEditTest, ComingBackAfterAClampByEnterIsANewEntry) {
    int enters = 0;
    first.OnEnter = [&] { ++enters; };
    first.Model().SetRangeLo(10);
    first.Model().SetRangeHi(100);
    first.SetValue(50);
    TabTo(first);
    QTest::keyClicks(&first, "101");
    QTest::keyClick(&first, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(first.text(), "100.0");
    // With Enter the focus never left, so no return of the focus is pending. A leftover mark from
    // the clamp would make the box take this real re-entry for the old one and keep "50.0" as the
    // text to restore.
    TabTo(second);
    TabTo(first);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(first.Model().SavedText(), "100.0");
    QTest::keyClicks(&first, "20");
    QTest::keyClick(&first, Qt::Key_Escape);
    EXPECT_EQ(first.text(), "100.0");
    EXPECT_FALSE(first.isModified());
    first.OnEnter = nullptr;
}

TEST_F(FmtEditTest, MaxLengthZeroMeansNoLimit) {
    EXPECT_EQ(first.maxLength(), 0);
    EXPECT_EQ(first.property("maxLength").toInt(), 0);
    first.setMaxLength(3);
    EXPECT_EQ(first.maxLength(), 3);
    // Goes through Qt's property system, a separate route from the direct call above; zero must
    // mean no limit there too.
    first.setProperty("maxLength", 0);  // as a form loader sets it
    EXPECT_EQ(first.maxLength(), 0);
    first.SetValue(35.0);
    EXPECT_EQ(first.text(), "35.0");
    // Longer than the 32767 characters a QLineEdit allows by default, so the box must have lifted
    // that limit.
    const std::string longText(40000, '7');
    first.setText(QString::fromStdString(longText));
    EXPECT_EQ(first.text().size(), 40000);
    TabTo(first);
    // Tab focus selected the whole text. Moving the caret drops the selection, so the key is
    // inserted and does not replace 40000 characters.
    first.setCursorPosition(0);
    QTest::keyClicks(&first, "1");
    EXPECT_EQ(first.text().size(), 40001);
    EXPECT_EQ(alerts, 0);
}

TEST_F(FmtEditTest, KeysReachTheModelAsCharacters) {
    first.setText("12345");
    TabTo(first);
    first.setCursorPosition(3);
    // Backspace at 3 removes the "3" and leaves the caret at 2, in front of the "4" that Delete
    // then removes.
    QTest::keyClick(&first, Qt::Key_Backspace);
    EXPECT_EQ(first.text(), "1245");
    EXPECT_EQ(first.cursorPosition(), 2);
    QTest::keyClick(&first, Qt::Key_Delete);  // the line edit's own
    EXPECT_EQ(first.text(), "125");
    QTest::keyClick(&first, Qt::Key_B, Qt::ControlModifier);  // a control code: refused
    EXPECT_EQ(alerts, 1);
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(first.text(), "125.0");
    EXPECT_TRUE(first.hasFocus());
}

TEST_F(FmtEditTest, WindowHandlersSeeKeysAndCharactersFirst) {
    // Both handlers take the key by reference: setting it to 0 consumes it, and another value
    // takes its place. The "x" becomes a "7" before the filter could refuse it.
    first.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return) key = 0;
    };
    first.OnKeyPress = [](char32_t& ch) {
        if (ch == U'x') ch = U'7';
    };
    TabTo(first);
    QTest::keyClicks(&first, "x");
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(first.text(), "7");  // Enter consumed by the handler: no commit
}

TEST_F(FmtEditTest, UnitsLabelShowsTheDisplayUnit) {
    UnitsLabelWidget label(&window);
    first.SetUnitsLabel(&label);
    first.Model().SetUnitsType(TUnitsType::utTemperature);
    first.Model().SetUnitsValue(1);
    first.SetValue(100.0);
    EXPECT_EQ(first.text(), "212.0");
    // The caption is UTF-8 in the model and has to be decoded as such, or the degree sign would
    // come out as two characters.
    EXPECT_EQ(label.text(), QString::fromUtf8("°F"));
    EXPECT_EQ(label.LinkedEdits().size(), 1U);
}

TEST_F(FmtEditTest, AssignTakesOnlyAnotherBox) {
    second.Model().SetFormatStr("%0.3f");
    second.SetValue(2.5);
    first.Assign(&second);
    EXPECT_EQ(first.text(), "2.500");
    EXPECT_EQ(first.Model().FormatStr(), "%0.3f");
    try {
        first.Assign(&window);
        FAIL() << "assigned a plain widget";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot assign a QWidget to a TFmtEdit");
    }
}

// Pasted text is not filtered; the commit shows what it can make of it.
struct PasteCase {
    const char* name;
    const char* pasted;
    const char* shown;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class Pasting : public FmtEditTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(Pasting, CommitShowsTheSpecifiedResult) {
    const PasteCase& c = GetParam();
    // The clipboard is filled before the box gets the focus. Tab focus selects the "0.0", so the
    // paste replaces it and the commit sees just the pasted text.
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    TabTo(first);
    QTest::keyClick(&first, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(first.isModified());
    TabTo(second);
    EXPECT_EQ(first.text().toStdString(), c.shown);
    EXPECT_EQ(alerts, 0);
}

// Text that cannot be read as a number stays as pasted and without a beep, including "inf", "nan"
// and the comma in "1,234.5". Spaces are dropped, so " 1 2.5 " gives 12.5, and a lone or double
// minus counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Awkward, Pasting,
    testing::Values(
        PasteCase{"Letters", "abc", "abc"},
        PasteCase{"HugeExponent", "1e400", "10000000000000000303786028427003666890752.0"},
        PasteCase{"TinyExponent", "1e-99999", "0.0"}, PasteCase{"DoubleMinus", "--", "0.0"},
        PasteCase{"LoneMinus", "-", "0.0"}, PasteCase{"TwoSlashes", "1/2/3", "1/2/3"},
        PasteCase{"GroupedThousands", "1,234.5", "1,234.5"}, PasteCase{"Spaces", " 1 2.5 ", "12.5"},
        PasteCase{"Infinity", "inf", "inf"}, PasteCase{"NotANumber", "nan", "nan"}));

}  // namespace
}  // namespace kestrine
