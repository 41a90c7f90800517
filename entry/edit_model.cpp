/*
 * Turns keystrokes, focus changes and unit changes into edits of the text held by the host. That
 * text is the only store of the value: reading parses it back through the format and conversion in
 * fmt_. A typed character passes through KeyPress and TypeChar, while Enter or leaving the box
 * goes through CommitEntry to ReformatText, which cleans, range-checks and redraws it. ReplaceText
 * clears the modified flag, so a step that should leave an entry open sets the flag after
 * replacing the text.
 */
#include "entry/edit_model.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "text/format_text.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace kestrine {
namespace {

// Control codes as Ctrl with a letter gives them, numbered by place in the alphabet: A is 1, C is
// 3, V is 22.
constexpr char32_t kSelectAll = 1;
constexpr char32_t kCopy = 3;
constexpr char32_t kBackspace = 8;
constexpr char32_t kEnter = 13;
constexpr char32_t kPaste = 22;
constexpr char32_t kCut = 24;
constexpr char32_t kEscape = 27;

// UTF-8 bytes after the first of a character have the form 10xxxxxx, so counting the others counts
// characters.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CountChars(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// Start of the character that ends at byte offset pos (pos > 0).
std::size_t PreviousCharStart(std::string_view text, std::size_t pos) {
    std::size_t i = pos - 1;
    while (i > 0 && IsContinuationByte(text[i]))
        --i;
    return i;
}

bool IsDigit(char32_t ch) {
    return ch >= '0' && ch <= '9';
}

// Clamps x to a bound it passes by more than the tolerance; a bound of 0 has none.
bool Beyond(long double x, long double bound) {
    // The tolerance is relative: against a bound of 200, 200.8 is off by 0.004 and passes, 202 is
    // off by 0.01 and does not. A zero bound cannot be divided by, so passing it at all counts.
    return bound == 0.0L || std::abs((x - bound) / bound) > 0.005L;
}

}  // namespace

UnitsLabel::~UnitsLabel() {
    // Without this, a box outliving its label would later reach into the destroyed label's list.
    for (EditModel* box : linked_)
        box->unitsLabel_ = nullptr;
}

EditModel::EditModel(EditHost& host) : host_(host) {
    host_.ReplaceText("0.0");
}

EditModel::~EditModel() {
    SetUnitsLabel(nullptr);
}

Value EditModel::GetValue() const {
    return ReadBoxValue(host_.Text(), fmt_);
}

void EditModel::SetValue(const Value& v) {
    host_.ReplaceText(WriteBoxValue(v, fmt_, host_.Text()));
}

void EditModel::SetFormatStr(std::string format) {
    fmt_.FormatStr = std::move(format);
    if (fmt_.FormatStr == "%S" && host_.Text() == "0.0") host_.ReplaceText("");
}

void EditModel::SetUnitsType(TUnitsType type) {
    unitsType_ = type;
    unitsValue_ = ClampUnitIndex(type, unitsValue_);
    unitsBase_ = ClampUnitIndex(type, unitsBase_);
    // ApplyUnits reads the text through the current conversion, so resetting it first makes the
    // number shown count as a base value.
    fmt_.Factor = 1.0;
    fmt_.Offset = 0.0;
    ApplyUnits();
}

void EditModel::SetUnitsBase(int index) {
    unitsBase_ = ClampUnitIndex(unitsType_, index);
    ApplyUnits();
}

void EditModel::SetUnitsValue(int index) {
    unitsValue_ = ClampUnitIndex(unitsType_, index);
    ApplyUnits();
}

void EditModel::SetUnitsLabel(UnitsLabel* label) {
    if (unitsLabel_ != nullptr && unitsLabel_ != label) std::erase(unitsLabel_->linked_, this);
    if (IsStringFormat(fmt_.FormatStr)) fmt_.FormatStr = "%0.1f";
    unitsLabel_ = label;
    if (label == nullptr) return;
    // Setting the same label again must not list the box twice, but still refreshes the caption
    // below.
    if (std::find(label->linked_.begin(), label->linked_.end(), this) == label->linked_.end()) {
        label->linked_.push_back(this);
    }
    SetUnitsValue(unitsValue_);
}

void EditModel::Assign(const EditModel& source) {
    fmt_ = source.fmt_;
    unitsType_ = source.unitsType_;
    unitsValue_ = source.unitsValue_;
    unitsBase_ = source.unitsBase_;
    host_.ReplaceText(source.Text());
}

void EditModel::FocusEntering() {
    savedText_ = host_.Text();
}

void EditModel::DoEnter() {
    host_.SetModified(false);
    // Again, so Escape also restores whatever the OnEnter handler wrote.
    savedText_ = host_.Text();
}

// The deletion is split from the character 8 that follows: ReplaceText clears the modified flag
// here and TypeChar sets it again. With a two-byte character before caret 4, bytes 2 and 3 go and
// the caret lands at 2.
void EditModel::BackspaceKeyDown() {
    if (!CanEdit() || host_.ReadOnly()) return;
    const std::size_t caret = host_.SelStart();
    if (caret == 0) return;
    std::string text = host_.Text();
    if (caret > text.size()) return;
    const std::size_t from = PreviousCharStart(text, caret);
    text.erase(from, caret - from);
    host_.ReplaceText(text);
    host_.SetSelection(from, 0);
}

bool EditModel::KeyPress(char32_t ch) {
    if (ch == 0) return false;
    if (ch == kCopy || ch == kPaste || ch == kCut) return true;
    // Ctrl+A selects the whole text, as in every other edit box; typing then replaces it.
    if (ch == kSelectAll) {
        host_.SetSelection(0, host_.Text().size());
        return false;
    }
    TypeChar(ch);
    return false;
}

void EditModel::TypeChar(char32_t ch) {
    // Handled ahead of the edit check, so Escape restores the text even where typing is refused.
    if (ch == kEscape) {
        RestoreText();
        return;
    }
    if (!CanEdit() || host_.ReadOnly()) return;
    if (ch == kBackspace) {
        host_.SetModified(true);  // the character went at key-down
        return;
    }
    if (ch == kEnter) {
        CommitEntry();
        return;
    }
    {
        const std::string text = host_.Text();
        const std::string_view selected =
            std::string_view(text).substr(host_.SelStart(), host_.SelLength());
        // This happens before ch is tested, so a refused key still removes a longer selection. A
        // single selected character is replaced further down, and only if ch is accepted.
        if (CountChars(selected) >= 2) DeleteSelection();
    }
    if (!IsCharAllowed(ch)) {
        host_.Alert();
        return;
    }
    std::string text = host_.Text();
    const std::size_t start = std::min(host_.SelStart(), text.size());
    const std::size_t length = std::min(host_.SelLength(), text.size() - start);
    std::string inserted;
    AppendUtf8(inserted, ch);
    const int maxLength = host_.MaxLength();
    // Counts characters, not bytes, as they would be after the insertion. With a limit of 5 and
    // five characters present, one selected gives 5 - 1 + 1 = 5 and passes; none selected gives 6
    // and alerts.
    if (maxLength > 0 &&
        CountChars(text) - CountChars(std::string_view(text).substr(start, length)) + 1 >
            static_cast<std::size_t>(maxLength)) {
        host_.Alert();
        return;
    }
    text.replace(start, length, inserted);
    host_.ReplaceText(text);
    host_.SetSelection(start + inserted.size(), 0);
    host_.SetModified(true);
}

bool EditModel::IsCharAllowed(char32_t ch) {
    // Set before the test, so even a refused key makes the next commit reformat the text.
    host_.SetModified(true);
    const std::string& f = fmt_.FormatStr;
    if (IsFractionFormat(f)) return IsDigit(ch) || ch == '-' || ch == '.' || ch == '/';
    if (IsIntegerFormat(f)) return IsDigit(ch) || ch == '-';
    if (IsFloatFormat(f)) {
        return IsDigit(ch) || ch == '-' || ch == '.' ||
               (IsGeneralFormat(f) && (ch == 'e' || ch == 'E'));
    }
    return true;
}

void EditModel::DeleteSelection() {
    std::string text = host_.Text();
    const std::size_t start = std::min(host_.SelStart(), text.size());
    text.erase(start, host_.SelLength());
    host_.ReplaceText(text);
    host_.SetSelection(start, 0);
    host_.SetModified(true);
}

bool EditModel::RangeCheck(double& x) const {
    if (IsStringFormat(fmt_.FormatStr)) return true;
    // x is in display units, so the base bounds are converted first. With factor 10, bounds 1 and
    // 5 become 10 and 50: 60 is clamped to 50, while 50.2 is kept as typed.
    const double lo = BaseToDisplay(rangeLo_, fmt_);
    const double hi = BaseToDisplay(rangeHi_, fmt_);
    if (std::abs(static_cast<long double>(lo) - hi) < 1e-5L) return true;
    if (x < lo && Beyond(x, lo)) {
        x = lo;
        return false;
    }
    if (x > hi && Beyond(x, hi)) {
        x = hi;
        return false;
    }
    return true;
}

bool EditModel::ReformatText(std::string_view text) {
    const std::string& f = fmt_.FormatStr;
    bool result = true;
    try {
        std::string display;
        if (IsStringFormat(f)) {
            display = FormatText(f, {std::string(text)});
        } else {
            const std::string s = CleanNumberText(text);
            if (IsFractionFormat(f)) {
                double a = 0.0;
                double b = 0.0;
                const bool twoParts = ParseFraction(s, a, b);
                result = RangeCheck(a);
                if (twoParts) {
                    // RangeCheck stands first so that the second part is clamped even when the
                    // first already failed.
                    result = RangeCheck(b) && result;
                    display =
                        FormatText(f, {static_cast<long double>(a), static_cast<long double>(b)});
                } else {
                    // A lone number uses only the format before the slash.
                    display = FormatText(f.substr(0, f.find('/')), {static_cast<long double>(a)});
                }
            } else {
                double x = ParseFloat(s);
                result = RangeCheck(x);
                display = DisplayText(x, fmt_);
            }
        }
        SetDisplayText(display);
        // The flag stays set after a successful commit, so Escape can still return to savedText_.
        host_.SetModified(true);
    } catch (const Exception&) {
        // The text stays as typed.
    }
    // Unparsable text leaves this true, so CommitEntry rejects clamped values but not unreadable
    // ones.
    return result;
}

void EditModel::CommitEntry() {
    if (!host_.Modified()) return;
    if (!ReformatText(host_.Text())) {
        host_.TakeFocusBack();
        host_.SetModified(true);
        RejectEntry();
    }
}

void EditModel::RestoreText() {
    if (!host_.Modified()) return;
    SetDisplayText(savedText_);
    // Needed explicitly, because SetDisplayText skips ReplaceText when the text already matches.
    host_.SetModified(false);
}

void EditModel::ApplyUnits() {
    using enum TUnitsType;
    std::string& f = fmt_.FormatStr;
    if ((IsStringFormat(f) || IsIntegerFormat(f)) && unitsType_ == utNone) return;
    const bool fraction = IsFractionFormat(f);
    Value current;
    try {
        // Must run before GetUnitConversion overwrites the factor and offset: the old conversion
        // yields the base value, which SetValue then shows through the new one.
        const Value read = GetValue();
        current = fraction ? Value(ValueToText(read)) : Value(ValueToDouble(read));
    } catch (const Exception&) {
        return;  // text that is no number keeps the box as it is
    }
    std::string label;
    std::string unitFormat;
    GetUnitConversion(unitsType_, unitsValue_, unitsBase_, label, fmt_.Factor, fmt_.Offset,
                      unitFormat);
    if (fmt_.FormatType != TFormatType::ft_Manual && unitsType_ != utNone) f = unitFormat;
    if (IsStringFormat(f)) return;
    // Refreshed before SetValue, since ft_AutoOverride switches form at 10^(2 - Decimals), for
    // example at 10 with one decimal.
    fmt_.Decimals = FormatDecimals(f);
    if (unitsLabel_ != nullptr) unitsLabel_->SetCaption(label);
    // A unit format for one number is doubled to keep both parts: "%0.2f" becomes "%0.2f/%0.2f".
    if (fraction && f.find('/') == std::string::npos) f = f + "/" + f;
    SetValue(current);
}

void EditModel::SetDisplayText(std::string_view text) {
    if (host_.Text() != text) host_.ReplaceText(text);
}

}  // namespace kestrine
