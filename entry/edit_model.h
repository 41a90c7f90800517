#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/box_value.h"
#include "entry/units.h"
#include "entry/value.h"

// Everything a formatted numeric entry box does, without a widget toolkit: the widget forwards
// its key, focus and text events here and lends its text, selection and flags through EditHost.
namespace kestrine {

// What the edit model needs of the platform's single-line edit. Positions and lengths are
// byte offsets into the UTF-8 text, always on character boundaries.
class EditHost {
  public:
    virtual ~EditHost() = default;
    virtual std::string Text() const = 0;
    // Replaces the whole text as from code, which clears the modified flag.
    virtual void ReplaceText(std::string_view text) = 0;
    // The selection, or the caret with length 0.
    virtual std::size_t SelStart() const = 0;
    virtual std::size_t SelLength() const = 0;
    virtual void SetSelection(std::size_t start, std::size_t length) = 0;
    virtual bool ReadOnly() const = 0;
    // Characters the user may enter; 0 for no limit.
    virtual int MaxLength() const = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Asks for the keyboard focus back while it is being taken away.
    virtual void TakeFocusBack() = 0;
    // The system's plain alert sound.
    virtual void Alert() = 0;
};

class EditModel;

// A label that shows the display unit of the boxes linked to it. Neither side owns the other;
// whichever goes first unlinks itself.
class UnitsLabel {
  public:
    UnitsLabel() = default;
    UnitsLabel(const UnitsLabel&) = delete;
    UnitsLabel& operator=(const UnitsLabel&) = delete;
    virtual ~UnitsLabel();

    virtual void SetCaption(std::string_view caption) = 0;
    // In the order of linking, each box once.
    const std::vector<EditModel*>& LinkedEdits() const { return linked_; }

  private:
    friend class EditModel;
    std::vector<EditModel*> linked_;
};

class EditModel {
  public:
    // Shows "0.0".
    explicit EditModel(EditHost& host);
    EditModel(const EditModel&) = delete;
    EditModel& operator=(const EditModel&) = delete;
    virtual ~EditModel();

    // The value in base units; never fails: text that is no number comes back as text.
    Value GetValue() const;
    // Shows a value given in base units, as from code; a value that cannot be shown empties
    // the box.
    void SetValue(const Value& v);

    std::string Text() const { return host_.Text(); }
    void SetText(std::string_view text) { host_.ReplaceText(text); }

    const std::string& FormatStr() const { return fmt_.FormatStr; }
    // Not re-displayed; "%S" turns the start-up "0.0" into an empty box.
    void SetFormatStr(std::string format);
    TFormatType FormatType() const { return fmt_.FormatType; }
    void SetFormatType(TFormatType type) { fmt_.FormatType = type; }
    int SigDigs() const { return fmt_.SigDigs; }
    void SetSigDigs(int sigDigs) { fmt_.SigDigs = sigDigs; }

    // Changing the kind takes the number shown as a base value of the new kind.
    TUnitsType UnitsType() const { return unitsType_; }
    void SetUnitsType(TUnitsType type);
    // Changing either index keeps the base value and re-displays it.
    int UnitsBase() const { return unitsBase_; }
    void SetUnitsBase(int index);
    int UnitsValue() const { return unitsValue_; }
    void SetUnitsValue(int index);
    UnitsLabel* GetUnitsLabel() const { return unitsLabel_; }
    void SetUnitsLabel(UnitsLabel* label);

    // Bounds in base units, checked at the next commit; equal bounds mean no range.
    double RangeLo() const { return rangeLo_; }
    void SetRangeLo(double lo) { rangeLo_ = lo; }
    double RangeHi() const { return rangeHi_; }
    void SetRangeHi(double hi) { rangeHi_ = hi; }

    double Factor() const { return fmt_.Factor; }
    double Offset() const { return fmt_.Offset; }
    int Decimals() const { return fmt_.Decimals; }
    const std::string& SavedText() const { return savedText_; }

    // Kept for the host to raise; the box itself never does.
    std::function<void()> OnUnitsEdited;

    // Copies format, units and conversion, then the text; no range, label or handler.
    void Assign(const EditModel& source);

    // Focus entry: before the platform raises OnEnter, and after it.
    void FocusEntering();
    void DoEnter();
    // Focus exit, before the platform raises OnExit: commits the entry.
    void FocusLeaving() { CommitEntry(); }
    // The box claims Escape while it has an entry to undo.
    bool WantsEscape() const { return host_.Modified(); }
    // Backspace at key-down: deletes the one character before the caret or selection.
    void BackspaceKeyDown();
    // A typed character (after OnKeyPress); true when the platform should handle it itself
    // (copy, paste, cut). Ctrl+A (1) selects the whole text.
    bool KeyPress(char32_t ch);

    void TypeChar(char32_t ch);
    // Marks the box modified, then tests ch against the display format's kind.
    bool IsCharAllowed(char32_t ch);
    void DeleteSelection();
    // Clamps display value x to the range beyond a 0.5 % tolerance; false when clamped.
    bool RangeCheck(double& x) const;
    // Re-reads the conversion, format, decimals and label caption from the units.
    void ApplyUnits();

    virtual bool CanEdit() const { return true; }
    // Escape: back to the text of focus entry.
    virtual void RestoreText();
    // Normalises, range-checks and re-displays text; false when a value was clamped.
    virtual bool ReformatText(std::string_view text);
    virtual void RejectEntry() { host_.Alert(); }
    // Enter and focus exit.
    virtual void CommitEntry();

  private:
    friend class UnitsLabel;  // unlinks its boxes when it goes first

    void SetDisplayText(std::string_view text);

    EditHost& host_;
    std::string savedText_;
    double rangeLo_ = 0.0;
    double rangeHi_ = 0.0;
    TUnitsType unitsType_ = TUnitsType::utNone;
    int unitsValue_ = 0;
    int unitsBase_ = 0;
    UnitsLabel* unitsLabel_ = nullptr;
    BoxFormat fmt_;
};

}  // namespace kestrine
