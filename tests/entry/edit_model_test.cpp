/*
 * Drives the edit box's logic without a window, through an in-memory host that holds the text,
 * selection and modified flag and counts beeps and focus requests. Keys pass through a filter that
 * depends on the format, and leaving the box or pressing Enter commits the text: it is parsed,
 * clamped to the range and reformatted. The modified flag links these steps: typing sets it, a
 * text written from code clears it, and without it neither a commit nor Escape changes anything.
 * Later tests convert between a held base value and the units shown, and follow the links between
 * boxes and unit labels.
 */
#include "entry/edit_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "fake_edit_host.h"

namespace kestrine {
namespace {

using enum TFormatType;
using enum TUnitsType;

// Keys as the widget forwards them: "\b" is Backspace (its key-down, then its character).
void Keys(EditModel& box, std::string_view keys) {
    // Each byte goes in as one character, so this helper suits ASCII keys; a test that types other
    // characters calls TypeChar. The cast keeps a byte above 0x7F from turning into a huge code
    // point where char is signed.
    for (char c : keys) {
        if (c == '\b') box.BackspaceKeyDown();
        box.KeyPress(static_cast<unsigned char>(c));
    }
}

class EditModelTest : public testing::Test {
  protected:
    // The box keeps using the host and writes its first text into it on construction, so the host
    // must be declared first and be destroyed last.
    FakeEditHost host;
    EditModel box{host};

    // The box gains the focus by keyboard and the user has selected [start, start + length).
    void Enter(std::size_t start, std::size_t length) {
        // The selection comes last, because a text replaced while the focus arrives would move the
        // caret to the end and drop it.
        box.FocusEntering();
        box.DoEnter();
        host.SetSelection(start, length);
    }
};

TEST_F(EditModelTest, StartsAsAnUnmodifiedOneDecimalBoxShowingZero) {
    EXPECT_EQ(host.text, "0.0");
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(box.FormatStr(), "%0.1f");
    EXPECT_EQ(box.FormatType(), ft_Fixed);
    EXPECT_EQ(box.SigDigs(), 5);
    EXPECT_EQ(box.UnitsType(), utNone);
    EXPECT_EQ(box.Factor(), 1.0);
    EXPECT_EQ(box.Offset(), 0.0);
    EXPECT_EQ(box.Decimals(), 0);
    EXPECT_EQ(std::get<double>(box.GetValue()), 0.0);
}

TEST_F(EditModelTest, SetValueReplacesTheTextAsFromCode) {
    Enter(0, 0);
    Keys(box, "7");
    box.SetValue(std::int32_t{35});
    EXPECT_EQ(host.text, "35.0");
    EXPECT_FALSE(host.modified);
    // The saved text is what Escape goes back to. Writing a value from code leaves it at the text
    // of focus entry.
    EXPECT_EQ(box.SavedText(), "0.0");
    // So leaving the box now commits nothing.
    host.UserEdit("abc");
    host.modified = false;
    box.FocusLeaving();
    EXPECT_EQ(host.text, "abc");
}

struct TypingCase {
    const char* name;
    const char* format;
    const char* text;
    std::size_t selStart;
    std::size_t selLength;
    const char* keys;
    const char* result;
    int alerts;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failing case
// instead of its raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public testing::TestWithParam<TypingCase> {};

TEST_P(Typing, FiltersAndEditsAsTheFormatAllows) {
    const TypingCase& c = GetParam();
    FakeEditHost host;
    EditModel box(host);
    // The format goes first, since a change to a text format empties the start-up zero. Replacing
    // the text then puts the caret at the end, so the selection has to be set after it.
    box.SetFormatStr(c.format);
    host.ReplaceText(c.text);
    box.FocusEntering();
    box.DoEnter();
    host.SetSelection(c.selStart, c.selLength);
    Keys(box, c.keys);
    EXPECT_EQ(host.text, c.result);
    EXPECT_EQ(host.alerts, c.alerts);
    EXPECT_TRUE(host.modified);  // every key that reaches the filter marks the box
}

// Positions count UTF-8 bytes: in "a€" the caret at 4 stands behind one byte for the letter and
// three for the sign, and Backspace removes all three. Backspace with a selection takes the
// character before it, so bytes 1 to 3 selected in "12345" leave "2345". A refused key deletes a
// selection of two characters but keeps one of a single character. The "\x01" literals are split
// because the digits or the "c" after them would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    testing::Values(
        TypingCase{"RefusedLetterBeepsOnce", "%0.1f", "", 0, 0, "12a5", "125", 1},
        TypingCase{"TypingReplacesAWholeSelection", "%0.1f", "35.0", 0, 4, "4", "4", 0},
        TypingCase{"SelectionReplacedInTheMiddle", "%0.1f", "123456", 2, 2, "9", "12956", 0},
        TypingCase{"RefusedKeyStillDeletesASelection", "%0.1f", "123456", 2, 2, "x", "1256", 1},
        TypingCase{"RefusedKeyKeepsAOneCharSelection", "%0.1f", "123", 1, 1, "x", "123", 1},
        TypingCase{"OneCharSelectionReplaced", "%0.1f", "123", 1, 1, "9", "193", 0},
        TypingCase{"BackspaceAfterThree", "%0.1f", "12345", 3, 0, "\b", "1245", 0},
        TypingCase{"BackspaceSparesASelectionAtTheStart", "%0.1f", "12345", 0, 3, "\b", "12345", 0},
        TypingCase{"BackspaceTakesOnlyTheCharBeforeASelection", "%0.1f", "12345", 1, 3, "\b",
                   "2345", 0},
        TypingCase{"BackspaceAtPositionZero", "%0.1f", "12", 0, 0, "\b\b", "12", 0},
        TypingCase{"BackspaceAtTheEnd", "%0.1f", "12", 2, 0, "\b\b\b", "", 0},
        TypingCase{"BackspaceAfterAThreeByteCharacter", "%S", "a€", 4, 0, "\b", "a", 0},
        TypingCase{"SelectionAtTheEndReplaced", "%0.1f", "1234", 2, 2, "5", "125", 0},
        TypingCase{"FloatTakesSignAndPoint", "%0.1f", "", 0, 0, "-1.5", "-1.5", 0},
        TypingCase{"FixedFormatRefusesExponent", "%0.1f", "", 0, 0, "1e5", "15", 1},
        TypingCase{"GeneralFormatTakesExponent", "%0.4g", "", 0, 0, "1e5E", "1e5E", 0},
        TypingCase{"IntegerRefusesPoint", "%d", "", 0, 0, "-1.5", "-15", 1},
        TypingCase{"FractionTakesSlash", "%0.1f/%0.1f", "", 0, 0, "3/4e", "3/4", 1},
        TypingCase{"TextFormatTakesAnything", "%s", "", 0, 0, "a b!", "a b!", 0},
        TypingCase{"NumericRefusesControlCharacters", "%0.1f", "1", 1, 0, "\x02\x1a", "1", 2},
        TypingCase{"TextFormatTakesControlCharacters", "%s", "", 0, 0, "\x02", "\x02", 0},
        TypingCase{"CtrlASelectsAllAndTypingReplacesIt", "%0.1f", "55.7", 2, 0,
                   "\x01"
                   "30",
                   "30", 0},
        TypingCase{"CtrlAInATextBoxSelectsRatherThanInserts", "%s", "ab", 1, 0,
                   "\x01"
                   "c",
                   "c", 0}));

TEST(TypingLimits, CopyPasteAndCutGoToThePlatformUntouched) {
    FakeEditHost host;
    EditModel box(host);
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as these control codes. True leaves the key to the
    // platform, and the model must neither change the text nor set the modified flag.
    for (char32_t ch : {U'\x03', U'\x16', U'\x18'})
        EXPECT_TRUE(box.KeyPress(ch));
    EXPECT_FALSE(box.KeyPress(0));
    EXPECT_EQ(host.text, "0.0");
    EXPECT_FALSE(host.modified);
}

TEST(TypingLimits, MaxLengthRefusesTheExtraCharacterWithABeep) {
    FakeEditHost host;
    EditModel box(host);
    host.maxLength = 3;
    host.ReplaceText("");
    // The fourth key would make the text longer than 3, so it is dropped with one beep.
    Keys(box, "1234");
    EXPECT_EQ(host.text, "123");
    EXPECT_EQ(host.alerts, 1);
    // Replacing a selection does not grow the text.
    host.SetSelection(0, 1);
    Keys(box, "9");
    EXPECT_EQ(host.text, "923");
}

TEST(TypingLimits, ReadOnlyBoxIgnoresTypingAndBackspace) {
    FakeEditHost host;
    EditModel box(host);
    host.readOnly = true;
    host.SetSelection(3, 0);
    // A read-only box drops keys silently: no beep, and no modified flag that would later cause a
    // commit.
    Keys(box, "5\b");
    EXPECT_EQ(host.text, "0.0");
    EXPECT_EQ(host.alerts, 0);
    EXPECT_FALSE(host.modified);
}

TEST(TypingLimits, BackspaceRemovesAWholeMultiByteCharacter) {
    FakeEditHost host;
    EditModel box(host);
    box.SetFormatStr("%s");
    host.ReplaceText("");
    // The degree sign takes two bytes in UTF-8, so the two Backspaces must remove three bytes in
    // all. A Backspace that removed single bytes would leave half a character behind.
    box.TypeChar(U'°');
    box.TypeChar(U'C');
    EXPECT_EQ(host.text, "°C");
    Keys(box, "\b\b");
    EXPECT_EQ(host.text, "");
}

struct CommitCase {
    const char* name;
    const char* format;
    TFormatType type;
    double lo;
    double hi;
    const char* typed;
    const char* shown;
    bool clamped;
};

void PrintTo(const CommitCase& c, std::ostream* os) {
    *os << c.name;
}

class Commit : public testing::TestWithParam<CommitCase> {};

// The typed text goes in as a user edit after the focus has arrived, because entering clears the
// modified flag and leaving without it commits nothing. Replacing the text clears the flag too, so
// a commit that rewrites the entry has to set it again. A clamp asks for the focus and beeps once,
// even when both parts of a fraction were out of range.
TEST_P(Commit, ReformatsAndClampsTheEntry) {
    const CommitCase& c = GetParam();
    FakeEditHost host;
    EditModel box(host);
    box.SetFormatStr(c.format);
    box.SetFormatType(c.type);
    box.SetRangeLo(c.lo);
    box.SetRangeHi(c.hi);
    box.FocusEntering();
    box.DoEnter();
    host.UserEdit(c.typed);
    box.FocusLeaving();
    EXPECT_EQ(host.text, c.shown);
    EXPECT_TRUE(host.modified);  // the window's exit handler sees the change
    EXPECT_EQ(host.focusRequests, c.clamped ? 1 : 0);
    EXPECT_EQ(host.alerts, c.clamped ? 1 : 0);
}

// Equal or nearly equal bounds switch the range off, as in the rows with 0 and 0. Otherwise the
// tolerance grows with the bound: 9.96 passes a low of 10 but 9.9 does not, 100.4 passes a high of
// 100 but 101 does not, and a bound of 0 has none. An exponent that is too long loses digits:
// 1e400 is read as 1e40, whose nearest double is the long number shown. " 1 2.5.6" loses its
// spaces and second point, becomes 12.56 and shows as 12.6.
INSTANTIATE_TEST_SUITE_P(
    Entries, Commit,
    testing::Values(
        CommitCase{"EmptyIsZero", "%0.1f", ft_Fixed, 0, 0, "", "0.0", false},
        CommitCase{"LoneMinusIsZero", "%0.1f", ft_Fixed, 0, 0, "-", "0.0", false},
        CommitCase{"DoubleMinusIsZero", "%0.1f", ft_Fixed, 0, 0, "--", "0.0", false},
        CommitCase{"PastedExponent", "%0.1f", ft_Fixed, 0, 0, "1e2", "100.0", false},
        CommitCase{"SpacesAndSecondPointDropped", "%0.1f", ft_Fixed, 0, 0, " 1 2.5.6", "12.6",
                   false},
        CommitCase{"HugeExponentShortened", "%0.1f", ft_Fixed, 0, 0, "1e400",
                   "10000000000000000303786028427003666890752.0", false},
        CommitCase{"TinyExponentShortened", "%0.1f", ft_Fixed, 0, 0, "1e-400", "0.0", false},
        CommitCase{"LettersStayAsTyped", "%0.1f", ft_Fixed, 0, 0, "12abc", "12abc", false},
        CommitCase{"SlashesInAFloatBoxStay", "%0.1f", ft_Fixed, 0, 0, "1/2/3", "1/2/3", false},
        CommitCase{"DanglingExponentStays", "%0.1f", ft_Fixed, 0, 0, "1E-", "1E-", false},
        CommitCase{"AutoDecimals", "%0.1f", ft_Auto, 0, 0, "0.00123", "0.00123", false},
        CommitCase{"IntegerHalfToEven", "%d", ft_Fixed, 0, 0, "2.5", "2", false},
        CommitCase{"FractionOfTwo", "%0.1f/%0.1f", ft_Fixed, 0, 0, "3/4", "3.0/4.0", false},
        CommitCase{"FractionOfOne", "%0.1f/%0.1f", ft_Fixed, 0, 0, "3", "3.0", false},
        CommitCase{"FractionBothPartsClamped", "%0.1f/%0.1f", ft_Fixed, 0, 10, "12/-1", "10.0/0.0",
                   true},
        CommitCase{"JustBelowLowPasses", "%0.1f", ft_Fixed, 10, 100, "9.96", "10.0", false},
        CommitCase{"BelowLowClamped", "%0.1f", ft_Fixed, 10, 100, "9.9", "10.0", true},
        CommitCase{"JustAboveHighPasses", "%0.1f", ft_Fixed, 10, 100, "100.4", "100.4", false},
        CommitCase{"AboveHighClamped", "%0.1f", ft_Fixed, 10, 100, "101", "100.0", true},
        CommitCase{"ZeroBoundHasNoTolerance", "%0.1f", ft_Fixed, 0, 100, "-0.01", "0.0", true},
        CommitCase{"NegativeBoundsWork", "%0.1f", ft_Fixed, -100, -10, "-5", "-10.0", true},
        CommitCase{"EqualBoundsMeanNoRange", "%0.1f", ft_Fixed, 5, 5.000001, "-7", "-7.0", false},
        CommitCase{"TextFormatIsNeverClamped", "%s", ft_Fixed, 10, 100, "abc", "abc", false}));

TEST(CommitRules, EnterCommitsAndAnUnmodifiedBoxIsLeftAlone) {
    FakeEditHost host;
    EditModel box(host);
    // Text written from code leaves the modified flag clear, so leaving the box does not turn "7"
    // into "7.0". The 5 typed next sets the flag, and Enter then commits "75".
    host.ReplaceText("7");
    box.FocusLeaving();
    EXPECT_EQ(host.text, "7");  // nothing typed: no commit
    host.SetSelection(1, 0);
    Keys(box, "5\r");
    EXPECT_EQ(host.text, "75.0");
    EXPECT_TRUE(host.modified);
}

TEST_F(EditModelTest, EscapeRestoresTheTextOfFocusEntry) {
    host.ReplaceText("35.0");
    Enter(0, 4);
    // The box claims Escape just while it has something to undo; otherwise the key stays free for
    // the window.
    EXPECT_FALSE(box.WantsEscape());
    Keys(box, "4");
    EXPECT_TRUE(box.WantsEscape());
    Keys(box, "\x1b");
    EXPECT_EQ(host.text, "35.0");
    EXPECT_FALSE(host.modified);
    EXPECT_FALSE(box.WantsEscape());
    // With nothing typed, Escape leaves even a text written from code.
    box.SetValue(12.0);
    Keys(box, "\x1b");
    EXPECT_EQ(host.text, "12.0");
}

TEST_F(EditModelTest, FocusEntryKeepsWhatTheEnterHandlerWrote) {
    host.UserEdit("1");
    // The text is saved twice on entry: here, before the window's enter handler runs, and again in
    // DoEnter, so that what the handler wrote becomes the text Escape restores. DoEnter also
    // clears the modified flag, so the handler's change does not count as typing.
    box.FocusEntering();
    EXPECT_EQ(box.SavedText(), "1");
    host.ReplaceText("2");  // the window's OnEnter
    host.modified = true;
    box.DoEnter();
    EXPECT_EQ(box.SavedText(), "2");
    EXPECT_FALSE(host.modified);
}

// Units.
class UnitsTest : public EditModelTest {
  protected:
    // Destroyed before the box in the base fixture, so the link must be undone from the label's
    // side when the label goes.
    FakeUnitsLabel label;
};

TEST_F(UnitsTest, TemperatureShownInFahrenheitHeldInCelsius) {
    box.SetFormatStr("%0.3f");
    box.SetUnitsLabel(&label);
    box.SetUnitsType(utTemperature);
    // Applying a unit brings its own format, which replaces the "%0.3f" set above. The text shows
    // 100 * 1.8 + 32 = 212, while GetValue converts back to the 100 held in Celsius.
    box.SetUnitsValue(1);
    EXPECT_EQ(box.FormatStr(), "%0.1f");
    EXPECT_EQ(label.caption, "°F");
    box.SetValue(100.0);
    EXPECT_EQ(host.text, "212.0");
    EXPECT_EQ(std::get<double>(box.GetValue()), 100.0);

    box.SetUnitsValue(2);
    EXPECT_EQ(host.text, "373.15");
    EXPECT_EQ(label.caption, "K");
    EXPECT_EQ(std::get<double>(box.GetValue()), 100.0);

    // The manual type keeps the caller's format when the unit changes, so going back to Celsius
    // shows three decimals.
    box.SetFormatType(ft_Manual);
    box.SetFormatStr("%0.3f");
    box.SetUnitsValue(0);
    EXPECT_EQ(box.FormatStr(), "%0.3f");
    EXPECT_EQ(host.text, "100.000");
}

TEST_F(UnitsTest, AnyBaseTemperatureConvertsCorrectly) {
    box.SetUnitsType(utTemperature);
    box.SetUnitsBase(1);  // held in °F
    box.SetUnitsValue(0);
    box.SetValue(212.0);
    EXPECT_EQ(host.text, "100.0");
    box.SetUnitsBase(2);  // now held in K
    box.SetUnitsValue(2);
    box.SetValue(300.0);
    EXPECT_EQ(host.text, "300.00");
    // 300 K is 26.85 °C, and 26.85 * 1.8 + 32 = 80.33, shown as 80.3.
    box.SetUnitsValue(1);
    EXPECT_EQ(host.text, "80.3");
}

TEST_F(UnitsTest, NewKindTakesTheShownNumberAsItsBaseValue) {
    box.SetValue(2.5);
    // The index is kept although no kind is set yet. When the kind becomes a length, the 2.5 on
    // show is taken as the base value and displayed times 1000.
    box.SetUnitsValue(2);  // millimetres, once the kind is a length
    box.SetUnitsType(utLengthPrim);
    EXPECT_EQ(box.UnitsValue(), 2);
    EXPECT_EQ(box.Factor(), 1000.0);
    EXPECT_EQ(host.text, "2500.0");
    EXPECT_EQ(std::get<double>(box.GetValue()), 2.5);
    // Indices are clamped to the new kind.
    box.SetUnitsType(utTemperature);
    EXPECT_EQ(box.UnitsValue(), 2);
    box.SetUnitsValue(9);
    EXPECT_EQ(box.UnitsValue(), 2);
}

TEST_F(UnitsTest, TextThatIsNoNumberLeavesEverythingAsItWas) {
    box.SetUnitsLabel(&label);
    // Both unit calls need a number to convert. With none in the box they must leave factor,
    // format and caption together as they were, or the text and its units would disagree.
    host.ReplaceText("abc");
    box.SetUnitsType(utPressure);
    box.SetUnitsValue(1);
    EXPECT_EQ(host.text, "abc");
    EXPECT_EQ(box.Factor(), 1.0);
    EXPECT_EQ(box.FormatStr(), "%0.1f");
    EXPECT_EQ(label.caption, "");  // from linking, while the box still read 0.0
}

TEST_F(UnitsTest, FractionValuesConvertBothParts) {
    box.SetFormatStr("%0.1f/%0.1f");
    host.ReplaceText("0/100");
    box.SetUnitsType(utTemperature);
    box.SetUnitsValue(1);
    EXPECT_EQ(box.FormatStr(), "%0.1f/%0.1f");
    EXPECT_EQ(host.text, "32.0/212.0");
    // A fraction has no single number, so GetValue returns a string with both parts converted
    // back: (32 - 32) / 1.8 = 0 and (212 - 32) / 1.8 = 100.
    EXPECT_EQ(std::get<std::string>(box.GetValue()), "0.0/100.0");
}

TEST_F(UnitsTest, ValuesBeyondADoubleAfterConversionNeverShow) {
    box.SetUnitsType(utViscosity);
    box.SetUnitsValue(2);  // µPa·s, a million per base unit
    // 1e308 times a million is past the largest double, so the box shows nothing rather than an
    // infinity.
    box.SetValue(1e308);
    EXPECT_EQ(host.text, "");
    box.SetUnitsValue(6);  // lbf·hr/ft², millionths of one
    host.UserEdit("1e300");
    EXPECT_EQ(std::get<double>(box.GetValue()), 1e300 / 5.8014e-06);
    // The held value, 1e300 / 5.8014e-06, is about 1.7e305 and still fits; times a million it no
    // longer does.
    box.SetUnitsValue(2);
    EXPECT_EQ(host.text, "");
    // A range whose bound overflows in display units fails the commit, not the program.
    box.SetRangeHi(1e308);
    box.SetRangeLo(-1e308);
    host.UserEdit("5");
    box.CommitEntry();
    EXPECT_EQ(host.text, "5");
    EXPECT_EQ(host.alerts, 0);
}

TEST_F(UnitsTest, AutoOverrideThresholdFollowsTheDecimalsOfTheLastUnitsApplied) {
    box.SetFormatType(ft_AutoOverride);
    box.SetValue(50.0);  // decimals 0 until units are applied: threshold 100
    EXPECT_EQ(host.text, "50.000");
    // Choosing the unit again sets the decimals to 1 and lowers the threshold: 50 now lies above
    // it and takes the unit's format, while 5 still takes the significant-digit form.
    box.SetUnitsValue(0);
    EXPECT_EQ(box.Decimals(), 1);
    EXPECT_EQ(host.text, "50.0");
    box.SetValue(5.0);
    EXPECT_EQ(host.text, "5.000");
    box.SetValue(-50.0);  // every negative value takes the significant-digit form
    EXPECT_EQ(host.text, "-50.00");
}

TEST(UnitsLabels, LinkingFollowsTheBoxAcrossLabelsAndLifetimes) {
    FakeUnitsLabel first;
    FakeEditHost hostA;
    FakeEditHost hostB;
    EditModel a(hostA);
    auto b = std::make_unique<EditModel>(hostB);
    a.SetFormatStr("%s");
    a.SetUnitsLabel(&first);
    EXPECT_EQ(a.FormatStr(), "%0.1f");  // a label needs a number format
    b->SetUnitsLabel(&first);
    a.SetUnitsLabel(&first);  // once only
    // The vector comparison also checks the order of linking, and that the repeated link above
    // neither added nor moved an entry.
    EXPECT_EQ(first.LinkedEdits(), (std::vector<EditModel*>{&a, b.get()}));
    {
        FakeUnitsLabel second;
        a.SetUnitsType(utArea);
        a.SetUnitsValue(3);
        // Moving to another label has to drop the box from the first one's list and fill the new
        // caption at once, without waiting for a unit change.
        a.SetUnitsLabel(&second);
        EXPECT_EQ(second.caption, "inch²");
        EXPECT_EQ(first.LinkedEdits(), (std::vector<EditModel*>{b.get()}));
    }
    EXPECT_EQ(a.GetUnitsLabel(), nullptr);  // the label went first
    a.SetUnitsLabel(&first);
    // A box that is destroyed must take itself off its label, or the list would keep a dangling
    // pointer.
    b.reset();
    EXPECT_EQ(first.LinkedEdits(), (std::vector<EditModel*>{&a}));
}

TEST_F(EditModelTest, AssignCopiesFormatUnitsAndTextOnly) {
    FakeEditHost otherHost;
    EditModel other(otherHost);
    FakeUnitsLabel label;
    other.SetFormatType(ft_Auto);
    other.SetSigDigs(4);
    other.SetUnitsType(utTemperature);
    other.SetUnitsValue(1);
    other.SetRangeHi(50);
    other.SetUnitsLabel(&label);
    // 100 is above the high bound of 50 and is still accepted: a value set from code is not
    // clamped, as the range is applied on commit.
    other.SetValue(100.0);
    box.Assign(other);
    EXPECT_EQ(host.text, "212.0");
    EXPECT_EQ(box.FormatType(), ft_Auto);
    EXPECT_EQ(box.SigDigs(), 4);
    EXPECT_EQ(box.UnitsValue(), 1);
    EXPECT_EQ(box.Factor(), 1.8);
    EXPECT_EQ(box.Offset(), 32.0);
    EXPECT_EQ(box.Decimals(), 1);
    EXPECT_EQ(std::get<double>(box.GetValue()), 100.0);
    // The range and the label link stay behind, so the copy keeps its own limits and does not
    // start writing to the other box's label.
    EXPECT_EQ(box.RangeHi(), 0.0);
    EXPECT_EQ(box.GetUnitsLabel(), nullptr);
}

TEST_F(EditModelTest, TextFormatEmptiesTheStartUpZero) {
    // Going from the numeric start-up format to a text format drops the "0.0" that the box put
    // there itself. Going from one text format to another leaves the same characters alone, since
    // they are then ordinary text.
    box.SetFormatStr("%S");
    EXPECT_EQ(host.text, "");
    host.ReplaceText("0.0");
    box.SetFormatStr("%s");
    EXPECT_EQ(host.text, "0.0");
}

}  // namespace
}  // namespace kestrine
