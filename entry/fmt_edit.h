#pragma once

#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <string>

#include "entry/edit_model.h"

// The formatted numeric entry box and its units label as Qt widgets. Every rule lives in
// EditModel; these classes translate Qt's events and lend it the line edit.
namespace kestrine {

class UnitsLabelWidget : public QLabel, public UnitsLabel {
    Q_OBJECT
  public:
    explicit UnitsLabelWidget(QWidget* parent = nullptr) : QLabel(parent) {}
    void SetCaption(std::string_view caption) override;
};

class TFmtEdit : public QLineEdit, private EditHost {
    Q_OBJECT
    // Replaces the line edit's own, which has no "no limit" and shows nothing at 0.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
  public:
    explicit TFmtEdit(QWidget* parent = nullptr);
    ~TFmtEdit() override;

    EditModel& Model() { return model_; }
    const EditModel& Model() const { return model_; }
    Value GetValue() const { return model_.GetValue(); }
    void SetValue(const Value& v) { model_.SetValue(v); }
    void SetUnitsLabel(UnitsLabelWidget* label) { model_.SetUnitsLabel(label); }

    // Selects the whole text when the focus arrives other than by a mouse click.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }

    // Characters the user may enter; 0, the default, for no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);

    // Copies another box's format, units and text; raises Exception for anything else.
    void Assign(const QObject* source);

    // The alert sound (the application's beep unless replaced).
    void SetAlertSound(std::function<void()> sound) { alertSound_ = std::move(sound); }

    // Raised when the box gains the focus (not on a mere window switch) and after the entry
    // has been committed when it loses it.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    // Raised first for every key; setting key to 0 consumes it.
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // Raised for every typed character; setting it to 0 drops it.
    std::function<void(char32_t& ch)> OnKeyPress;

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    // Returns true when the platform should handle the key itself.
    bool TypeCharacter(char32_t ch);

    std::string Text() const override;
    void ReplaceText(std::string_view text) override;
    std::size_t SelStart() const override;
    std::size_t SelLength() const override;
    void SetSelection(std::size_t start, std::size_t length) override;
    bool ReadOnly() const override { return isReadOnly(); }
    int MaxLength() const override { return maxLength_; }
    bool Modified() const override { return isModified(); }
    void SetModified(bool modified) override { setModified(modified); }
    void TakeFocusBack() override;
    void Alert() override;

    bool autoSelect_ = true;
    int maxLength_ = 0;
    // Between focus entry and focus exit; a window switch keeps it.
    bool entered_ = false;
    // From a clamp on leaving until the focus is back: its return is no new entry.
    bool focusComingBack_ = false;
    std::function<void()> alertSound_;
    EditModel model_;
};

}  // namespace kestrine
