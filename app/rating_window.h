#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/rating_logic.h"
#include "entry/fmt_edit.h"
#include "env/placement.h"
#include "solve/units_choice.h"

// The rating window: the inlets, the UA (or U and the area) and the two streams' flows of an
// exchanger give its outlets and duty, rated again on every change. Its rules are in
// rating_logic; this is the shell of widgets over them.
namespace kestrine {

// What "Use in calculator" hands the calculator: the four temperatures in slot order (h1, h2,
// c1, c2), the arrangement and the shells.
struct RatedCase {
    std::array<double, 4> temperatures{};
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;
};

// The tool bar's picture of the window: two tubes, hot over cold.
void PaintRatingIcon(QPainter& p);

class RatingWindow : public QWidget, public PlacementWindow {
    Q_OBJECT
  public:
    explicit RatingWindow(std::function<void(const RatedCase&)> useInCalculator,
                          QWidget* parent = nullptr);

    // The entries as the boxes give them, and the view of their rating.
    RatingEntries Entries() const;
    const RatingView& View() const { return view_; }
    // Fills the boxes from entries and rates them.
    void SetEntries(const RatingEntries& entries);

    // Rates what the boxes hold and shows it.
    void Rate();

    // The calculator's units: the boxes show and read their values in them, the results are
    // written in them; the entries and the rating stay in base units. The streams' mass flow
    // and specific heat have no choice of unit and stay in SI.
    void SetUnits(const UnitsChoice& units);
    const UnitsChoice& Units() const { return units_; }

    // Run when the window closes, where its placement is saved.
    std::function<void()> OnClose;

    // PlacementWindow: the outer frame, as the calculator keeps its own.
    std::string Name() const override { return "RatingWindow"; }
    int Left() const override { return frameGeometry().x(); }
    int Top() const override { return frameGeometry().y(); }
    int Width() const override { return frameGeometry().width(); }
    int Height() const override { return frameGeometry().height(); }
    bool Visible() const override { return isVisible(); }
    WindowState State() const override;
    void SetLeft(int left) override { move(left, frameGeometry().y()); }
    void SetTop(int top) override { move(frameGeometry().x(), top); }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    void SetState(WindowState state) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct StreamBoxes {
        QRadioButton byC;
        QRadioButton byMass;
        TFmtEdit c;
        TFmtEdit massFlow;
        TFmtEdit cp;
        QLabel capacity;  // C = m x cp, as rated
    };

    // A box with its unit's label after it, as one cell of the grid.
    struct UnitBox {
        TFmtEdit* box;
        Quantity quantity;
        const char* si;  // the unit of a box whose quantity has no choice
        QLabel* label;
        // The value last written into the box and its text: while the text stays, the box
        // gives that value in full, not as rounded to its format in its unit.
        std::optional<double> written;
        QString writtenText;
    };

    std::optional<double> Read(const TFmtEdit& box) const;
    void Write(TFmtEdit& box, const std::optional<double>& base);

    QWidget& WithUnitLabel(TFmtEdit& box, Quantity q, const char* si = "");
    // A result in the chosen units, with its unit; "" for none or one the units cannot show.
    std::string ShownInUnits(Quantity q, const std::optional<double>& base) const;
    void Build();
    void BuildStream(StreamBoxes& s, const QString& name, int row, QGridLayout& grid);
    void UseInCalculator();

    std::function<void(const RatedCase&)> useInCalculator_;
    RatingView view_;
    bool filling_ = false;
    UnitsChoice units_;
    std::vector<UnitBox> unitBoxes_;

    TFmtEdit edH1;
    TFmtEdit edC1;
    QRadioButton byUa;
    QRadioButton byUArea;
    TFmtEdit edUa;
    TFmtEdit edU;
    TFmtEdit edArea;
    StreamBoxes hot_;
    StreamBoxes cold_;
    QComboBox arrangement;
    QSpinBox shells;
    std::array<QLabel, RatingFieldCount> results_;
    QLabel siNote;   // says which boxes stay in SI under a units choice
    QLabel ratedUa;  // the UA rated with: the box's, or U x area
    QLabel cmin;
    QLabel status;
    QLabel reason;
    QPushButton useButton;
};

}  // namespace kestrine
