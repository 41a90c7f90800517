#pragma once

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/exchanger_model.h"

// The "Exchanger" panel beside the calculator: the entries of ExchangerModel as controls and
// its figures as read-only boxes whose text can be selected and copied.
namespace kestrine {

class ExchangerPanel : public QWidget {
    Q_OBJECT
  public:
    // The panel's width; the window grows by it while the panel is open.
    static constexpr int PanelWidth = 330;

    explicit ExchangerPanel(QWidget* parent = nullptr);

    PanelEntries Entries() const;
    PanelInputs Inputs() const { return ReadEntries(Entries(), units_); }
    // Shows a single-pass kind or shell and tube, as a pass or a host chooses it.
    void ChooseKind(FlowArrangement flow);
    // Shows a number of shell passes, as a host chooses it.
    void SetShells(int shells);
    // Shows the entries a host gives (a case opened), typed in the panel's units; no change is
    // raised: the host computes.
    void SetEntries(const PanelEntries& entries);
    void Show(const PanelView& view);
    // Shows the window's choice of units; the entries are retyped to keep their values.
    void ShowUnits(const UnitsChoice& units);
    const UnitsChoice& Units() const { return units_; }
    const PanelView& Shown() const { return shown_; }

    // The first control, where the focus goes when the panel is reached by its key.
    QWidget& FirstControl();

    // Raised when an entry or a choice changes what a pass computes.
    std::function<void()> OnChange;
    // Raised when the user chooses other units; the window shows them (ShowUnits) and computes.
    std::function<void(const UnitsChoice& units)> OnUnitsChosen;

  private:
    void Changed();
    void UnitsPicked(int set, std::size_t quantity, int index);
    // The captions and the note that name the units.
    void ShowUnitCaptions();
    static void SetGrey(QWidget& widget);
    // Only the chosen button of a group is a tab stop; the arrow keys move between them.
    static void ChosenTabStop(QButtonGroup& group);

    PanelView shown_;
    std::optional<PanelEntries> lastEntries_;
    std::vector<QRadioButton*> kinds_;
    QButtonGroup kindGroup_;
    QSpinBox shells_;
    QLineEdit ftMin_;
    QRadioButton givenDuty_;
    QRadioButton givenUa_;
    QButtonGroup givenGroup_;
    QLineEdit amount_;
    QLineEdit u_;
    QLineEdit rfHot_;
    QLineEdit rfCold_;
    QLineEdit actualArea_;
    QLabel* amountCaption_ = nullptr;
    QLabel* uCaption_ = nullptr;
    QLabel* rfHotCaption_ = nullptr;
    QLabel* rfColdCaption_ = nullptr;
    QLabel* actualAreaCaption_ = nullptr;
    UnitsChoice units_;
    QComboBox unitsSet_;
    QToolButton unitsEach_;
    QMenu unitsMenu_;
    // The units of each of ChoosableQuantities(), in unitsMenu_.
    std::vector<QActionGroup*> unitActions_;
    QLabel unitsNote_;
    std::vector<QLabel*> figureNames_;
    std::vector<QLineEdit*> figures_;
    QLabel reason_;
};

}  // namespace kestrine
