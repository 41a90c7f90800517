#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/case_commands.h"
#include "app/exchanger_panel.h"
#include "app/rating_window.h"
#include "app/results_table.h"
#include "app/window_presentation.h"
#include "draw/bevel.h"
#include "draw/diagram_view.h"
#include "entry/fmt_edit.h"
#include "env/placement.h"
#include "numerics/root_finder.h"
#include "solve/case.h"
#include "solve/lmtd_state.h"

// The calculator window: five value boxes with their known-value marks, the flow arrangement,
// the differences, the diagram, the status line, the tool bar and the track bar. It is the
// solve pass's state, and every event that can change the result runs the pass.
namespace kestrine {

class DiagramMenu;

// The program's icon: the installed one where the icon theme gives a picture of it, else
// the same picture built in.
QIcon KestrineIcon();
// The same choice, given what the theme gave.
QIcon KestrineIcon(const QIcon& themed);
// Gives the application the program's icon, for all its windows, unless it has one already.
// Searching the icon theme and decoding the pictures costs more than the rest of the window's
// start-up, so the calculator does this only once its first paint is on the screen (or a
// quarter of a second after it is shown, if it is not painted).
void TakeProgramIcon();

// A flow-arrangement choice that the whole of its area chooses, not only the circle and the
// caption.
class ArrangementButton : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// What the window needs from the program around it.
struct MainFormContext {
    // Settings and the program's key in them; null runs without placement.
    SettingsStore* UserSettings = nullptr;
    std::string AppKey;
    std::string ExePath;                 // for the caption's version information
    std::string ExeFolder;               // ends with "/"; where the help page is looked for
    std::vector<std::string> Arguments;  // after the program name
    std::string DocumentsFolder;         // ends with "/"; where saving the diagram starts
    // Opens a document with the desktop's handler and the given working folder. When nothing
    // can open it, failed is called with the reason: at once, or later from the event loop.
    std::function<void(const std::string& document, const std::string& folder,
                       std::function<void(const std::string& reason)> failed)>
        OpenDocument;
    // Shows an error that escaped a handler.
    std::function<void(const std::string& message)> ReportError;
};

class TMainForm : public QWidget, public LmtdState, public PlacementWindow {
    Q_OBJECT
  public:
    explicit TMainForm(MainFormContext context, QWidget* parent = nullptr);
    ~TMainForm() override;

    // LmtdState
    ValueSlot& Slot(SlotId id) override;
    bool IsMarkedKnown(SlotId id) const override;
    FlowArrangement Arrangement() const override;
    int ShellPasses() const override;
    void ChooseArrangement(FlowArrangement fa) override;
    void SetCrossFlowCaption(const std::string& caption) override;
    void ShowDifferences(const Differences& d) override;
    void ShowStatus(PassOutcome outcome) override;

    // PlacementWindow
    std::string Name() const override { return "MainForm"; }
    int Left() const override;
    int Top() const override;
    // Without the panel: the calculator's own width, which the panel adds to while open.
    int Width() const override;
    int Height() const override;
    bool Visible() const override { return isVisible(); }
    WindowState State() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    void SetState(WindowState state) override;

    // Called with each result the diagram is drawn for (the Charts window's hook).
    std::function<void(const CaseResult& result)> ResultShown;

    // The one computation, run by every event that can change the result.
    void Recalculate();

    // Takes a case from another window: the four temperatures (h1, h2, c1, c2) in full
    // precision and marked known, the LMTD not, and the arrangement; then runs the pass.
    // Returns false, changing nothing, for an arrangement or shells the window does not offer.
    bool TakeCase(const std::array<double, 4>& temperatures, FlowArrangement flow, int shells);
    // The whole calculator case: every value with all its digits and its mark, the arrangement;
    // and back, as TakeCase takes it (the LMTD as well). Case files go through these.
    CaseRequest CalculatorCase() const;
    // Whether the Exchanger panel has been made: only then do its entries define the case.
    bool PanelMade() const { return panel_ != nullptr; }
    // The panel's fouling entries, none where it has none.
    std::optional<FoulingInput> CalculatorFouling() const;
    // The floor, sizing and fouling of a case (base units) into the Exchanger panel, shown open
    // where the case holds any; no pass (TakeCalculatorCase computes).
    void TakePanelEntries(double ftMin, const SizingInput& sizing,
                          const std::optional<FoulingInput>& fouling);
    bool TakeCalculatorCase(const CaseRequest& request);
    // The rating window, opened by its button and key; null until then.
    RatingWindow* Rating() const { return ratingWindow_.get(); }
    void OpenRatingWindow();
    // "Save case" and "Open case": their dialogs and messages, replaceable for tests.
    CaseCommands& Cases() { return *caseCommands_; }
    // The diagram as the window shows it, for the report.
    QImage DiagramPicture() const { return Image1.Image(); }

    TFmtEdit* CurrentBox() const { return currentBox_; }
    double TrackBase() const { return trackBase_; }
    KnownMask GetKnownMask() const { return knownMask_; }
    // Passes run so far (for tests and measurements).
    int PassCount() const { return passCount_; }
    // The smallest client area a restored placement gives: the tool bar and the first row.
    static constexpr QSize MinimumRestoredSize{160, 80};

    // The Exchanger panel beside the calculator; the window grows by its width.
    bool PanelOpen() const { return panelOpen_; }
    void SetPanelOpen(bool open);
    // The panel's key: opens the panel and goes to it, or from inside it closes it.
    void PanelKey();

    // The units the boxes, the differences and the panel show; none (the default) for plain
    // numbers as typed. A change keeps the values, the pass computing in base units.
    const UnitsChoice& Units() const { return units_; }
    void SetUnits(const UnitsChoice& units);

    // The event table's handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void RadioButton1Click() { Recalculate(); }
    void RadioButton2Click() { Recalculate(); }
    void RadioButton3Click() { Recalculate(); }
    void TrackBar1Enter();
    void TrackBar1Change();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class BoxSlot : public ValueSlot {
      public:
        explicit BoxSlot(TFmtEdit& box) : box_(box) {}
        Value GetValue() const override { return box_.GetValue(); }
        void SetValue(const Value& v) override { box_.SetValue(v); }

      private:
        TFmtEdit& box_;
    };

    // The pair of a value box and its check box, with the handlers bound to them.
    struct ValueRow {
        TFmtEdit* box;
        QCheckBox* mark;
    };

    void BuildControls();
    void WireHandlers();
    // The keys of the actions whose controls never take the focus (WindowKeys).
    void WireKeys();
    void BoxEnter(const ValueRow& row);
    void BoxExit(const ValueRow& row);
    void BoxKeyDown(const ValueRow& row, int& key, Qt::KeyboardModifiers modifiers);
    void TrackBarMoved();
    // Runs a handler; an error that escapes it is reported and the program carries on. A held
    // report waits for the mouse button's release.
    void Guarded(const std::function<void()>& handler, bool holdReport = false);
    void ReportHeldError();
    void SetCaptionBold(QCheckBox& mark, bool bold);
    // Only the chosen arrangement is a tab stop; the arrow keys move between them.
    void ChosenArrangementTabStop();
    ExchangerPanel& Panel();
    // The panel's inputs, its defaults before it is made.
    PanelInputs PanelInputsNow() const;
    bool FocusInPanel() const;
    // What the window shows now, for "Copy results".
    ShownResults Shown() const;
    // The diagram, its description and the tooltips of a finished pass, from its result.
    void ShowResult(const CaseResult& result, bool redraw);
    // The outer size asked for, as a client size for the frame known now.
    void ApplyOuterSize();
    void ApplyOuterSizeOnceFramed();
    // Gives the boxes the units' kinds and chosen units, and their labels; no pass.
    void ShowUnitsInBoxes(const UnitsChoice& units);
    Quantity BoxQuantity(const TFmtEdit& box) const;
    // " °F" after a temperature's text; "" without units.
    std::string UnitSuffix(Quantity q) const;

    MainFormContext context_;
    KnownMask knownMask_ = 0;
    std::unique_ptr<TRoot> root_;
    TFmtEdit* currentBox_ = nullptr;
    // The box between its enter and its exit handler.
    TFmtEdit* enteredBox_ = nullptr;
    double trackBase_ = 0.0;
    // The box the track bar's base was taken from, and what that box showed after the last
    // move; whether the track bar has had its focus entry and still has the focus.
    TFmtEdit* trackBox_ = nullptr;
    QString trackWritten_;
    bool trackEntered_ = false;
    std::string heldReport_;
    // The outer size a placement asked for, until the window system has framed the window.
    std::optional<QSize> wantedOuterSize_;
    int passCount_ = 0;
    // The differences a pass showed last, and how many times any pass has shown them.
    std::optional<Differences> lastShown_;
    int shownCount_ = 0;
    bool activated_ = false;
    bool painted_ = false;
    bool panelOpen_ = false;
    // Set when a pass shows the cross-flow caption of all four temperatures.
    bool captionShown_ = false;
    // What the status line told a screen reader last.
    QString statusSpoken_;
    bool closed_ = false;

    // The window's font, given before any control is made: each control takes it as it is made
    // instead of being laid out again when the window's font changes.
    struct WindowFont {
        explicit WindowFont(QWidget& window);
    } windowFont_{*this};
    QToolBar ToolBar1;
    QToolButton ToolButton2;
    QToolButton ToolButton3;
    QToolButton ToolButton1;
    QToolButton ToolButton4;
    QToolButton ToolButton5;
    QToolButton ToolButton6;
    std::unique_ptr<RatingWindow> ratingWindow_;
    std::unique_ptr<CaseCommands> caseCommands_;
    QCheckBox CheckBox1;
    QCheckBox CheckBox2;
    QCheckBox CheckBox3;
    QCheckBox CheckBox4;
    QCheckBox CheckBox5;
    TFmtEdit edH1;
    TFmtEdit edH2;
    TFmtEdit edC1;
    TFmtEdit edC2;
    TFmtEdit edDT;
    ArrangementButton RadioButton1;
    ArrangementButton RadioButton2;
    ArrangementButton RadioButton3;
    QButtonGroup arrangementGroup_;
    QLabel Label2;
    QLabel Label3;
    QLabel Label4;
    QLabel Label5;
    QLabel Label6;
    DiagramView Image1;
    TbwBevel bwBevel1;
    QSlider TrackBar1;
    QLabel Label1;

    std::array<BoxSlot, 5> slots_;
    std::array<ValueRow, 5> rows_;
    // Owned by Image1.
    DiagramMenu* diagramMenu_ = nullptr;
    // The panel, once opened or chosen from; the figures it shows, kept while it has not been.
    std::unique_ptr<ExchangerPanel> panel_;
    PanelView lastView_;
    UnitsChoice units_;
    // Beside each box, made when units are first chosen; owned by the window.
    std::array<UnitsLabelWidget*, 5> unitLabels_{};
    // Last, so they go before the controls that hold them.
    std::vector<std::unique_ptr<QAction>> keyActions_;
};

}  // namespace kestrine
