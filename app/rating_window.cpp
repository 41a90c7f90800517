/*
 * Shows a form of boxes and rates it again on each change. A change signal calls Rate, which
 * gathers the boxes through Entries, has RateEntries work out view_, and writes the results, the
 * status and the enabled states from it. Numbers travel in base units: Write puts a base value
 * into a box and remembers it, and Read gives it back in full while the text is untouched.
 * SetEntries and SetUnits set filling_ while they change many boxes, so that Rate runs once at the
 * end. Build must run before either, since it makes the connections and fills unitBoxes_.
 */
#include "app/rating_window.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/window_presentation.h"
#include "solve/arrangement_table.h"

namespace kestrine {
namespace {

// A box's number; none for an empty box or a text that is no number.
std::optional<double> Number(const TFmtEdit& box) {
    if (box.text().trimmed().isEmpty()) return std::nullopt;
    // A text that throws here, or gives an infinite or NaN value, counts as no number, which lets
    // Rate run on half-typed input.
    try {
        const double x = ValueToDouble(box.GetValue());
        if (std::isfinite(x)) return x;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void SetUp(TFmtEdit& box, const char* name, const QString& accessible) {
    box.setObjectName(name);
    box.setAccessibleName(accessible);
    box.Model().SetFormatStr("%0.6g");
    box.Model().SetFormatType(TFormatType::ft_Fixed);
    box.setMinimumWidth(80);
}

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

RatingWindow::RatingWindow(std::function<void(const RatedCase&)> useInCalculator, QWidget* parent)
    : QWidget(parent, Qt::Window), useInCalculator_(std::move(useInCalculator)) {
    setObjectName("RatingWindow");
    setWindowTitle("Rating");
    setAccessibleName("Rating");
    Build();
    SetEntries(ExampleRatingEntries());
}

// Wraps the box and a unit label in one cell and records the pair in unitBoxes_. SetUp must have
// named the box first, since the cell and the label take their names from it. A box that skips
// this step would keep its units unchanged in SetUnits and lose its unrounded value in Read.
QWidget& RatingWindow::WithUnitLabel(TFmtEdit& box, Quantity q, const char* si) {
    auto* cell = new QWidget(this);
    cell->setAccessibleName(box.accessibleName());
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    // The layout makes the box a child of cell, yet it stays a member of the window. Members are
    // destroyed before QWidget's destructor deletes the children left, so the box is not deleted
    // twice.
    row->addWidget(&box);
    auto* label = new QLabel(cell);
    label->setObjectName(box.objectName() + "Unit");
    label->hide();
    row->addWidget(label);
    unitBoxes_.push_back({&box, q, si, label, std::nullopt, QString()});
    return *cell;
}

std::optional<double> RatingWindow::Read(const TFmtEdit& box) const {
    // A base value of 1234.5678 shown as 1234.57 is read back as 1234.5678 until the text differs.
    // The comparison is by text, so typing the same text again also brings the full value back.
    for (const UnitBox& u : unitBoxes_) {
        if (u.box == &box && u.written && box.text() == u.writtenText) return u.written;
    }
    return Number(box);
}

// Callers set filling_ first. SetValue changes the text before the remembered pair is updated, so
// a rating started by that change would read the rounded text instead of base.
void RatingWindow::Write(TFmtEdit& box, const std::optional<double>& base) {
    if (base) {
        box.SetValue(*base);
    } else {
        box.SetValue(std::string());
    }
    for (UnitBox& u : unitBoxes_) {
        if (u.box != &box) continue;
        u.written = base;
        u.writtenText = box.text();
    }
}

std::string RatingWindow::ShownInUnits(Quantity q, const std::optional<double>& base) const {
    if (!base) return {};
    if (!units_.Active() || q == Quantity::None) return RatingShown(*base);
    const std::optional<double> x = ToChosenUnit(units_, q, *base);
    return x ? RatingShown(*x) + " " + units_.Label(q) : std::string();
}

void RatingWindow::SetUnits(const UnitsChoice& units) {
    units_ = units;
    filling_ = true;
    for (const UnitBox& u : unitBoxes_) {
        TFmtEdit& box = *u.box;
        // The value the box denotes stays; text that is no number stays as typed.
        const QString typed = box.text();
        // Read now, while the model still has the old units; after the changes below the same text
        // could stand for another value.
        const std::optional<double> value = Read(box);
        EditModel& model = box.Model();
        const bool converted = units.Active() && u.quantity != Quantity::None;
        if (converted) {
            model.SetUnitsType(UnitsKind(u.quantity));
            for (const ChoosableQuantity& c : ChoosableQuantities()) {
                if (c.quantity == u.quantity) model.SetUnitsBase(c.baseIndex);
            }
            model.SetUnitsValue(units.Index(u.quantity));
        } else {
            model.SetUnitsType(TUnitsType::utNone);
        }
        model.SetFormatStr("%0.6g");
        // A value is written again so that its text appears in the new unit, and its unrounded
        // base goes with it, so switching units back and forth adds no rounding.
        if (value) {
            Write(box, value);
        } else {
            box.setText(typed);
        }
        u.label->setText(converted ? Text(units.Label(u.quantity)) : QString::fromUtf8(u.si));
        u.label->setVisible(units.Active());
    }
    siNote.setVisible(units.Active());
    filling_ = false;
    Rate();
}

// Fills two grid rows, row for the inputs and row + 1 for the capacity line, so the callers' rows
// 2 and 4 leave row 6 for the arrangement.
void RatingWindow::BuildStream(StreamBoxes& s, const QString& name, int row, QGridLayout& grid) {
    const std::string prefix = name == "Hot" ? "hot" : "cold";
    s.byC.setText(name + " stream: C");
    s.byC.setObjectName(QString::fromStdString(prefix + "ByC"));
    s.byC.setAccessibleName(name + " stream given by its capacity rate");
    s.byMass.setText(QString::fromUtf8("ṁ × cp"));
    s.byMass.setObjectName(QString::fromStdString(prefix + "ByMass"));
    s.byMass.setAccessibleName(name + " stream given by mass flow and specific heat");
    // The grid gives all the radio buttons one parent, where they would exclude one another. The
    // group confines that to this stream's two.
    auto* group = new QButtonGroup(this);
    group->addButton(&s.byC);
    group->addButton(&s.byMass);
    SetUp(s.c, (prefix + "C").c_str(), name + " capacity rate");
    SetUp(s.massFlow, (prefix + "Mass").c_str(), name + " mass flow");
    SetUp(s.cp, (prefix + "Cp").c_str(), name + " specific heat");
    s.capacity.setObjectName(QString::fromStdString(prefix + "Capacity"));
    s.capacity.setAccessibleName(name + " capacity rate as rated");
    grid.addWidget(&s.byC, row, 0);
    grid.addWidget(&WithUnitLabel(s.c, Quantity::Conductance), row, 1);
    grid.addWidget(&s.byMass, row, 2);
    grid.addWidget(&WithUnitLabel(s.massFlow, Quantity::None, "kg/s"), row, 3);
    grid.addWidget(new QLabel(QString::fromUtf8("×"), this), row, 4);
    grid.addWidget(&WithUnitLabel(s.cp, Quantity::None, "J/(kg·K)"), row, 5);
    grid.addWidget(&s.capacity, row + 1, 1, 1, 5);
    // Switching toggles two buttons, one off and one on; acting on the one going on gives a single
    // rating.
    for (QRadioButton* b : {&s.byC, &s.byMass})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Rate();
        });
    for (TFmtEdit* box : {&s.c, &s.massFlow, &s.cp})
        connect(box, &QLineEdit::textChanged, this, [this] { Rate(); });
}

void RatingWindow::Build() {
    auto* outer = new QVBoxLayout(this);
    auto* inputs = new QGroupBox("Exchanger", this);
    auto* grid = new QGridLayout(inputs);
    const auto label = [this](const QString& text, QWidget& buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(&buddy);
        return l;
    };
    SetUp(edH1, "edRateH1", "Hot inlet");
    SetUp(edC1, "edRateC1", "Cold inlet");
    grid->addWidget(label("Hot &inlet", edH1), 0, 0);
    grid->addWidget(&WithUnitLabel(edH1, Quantity::Temperature), 0, 1);
    grid->addWidget(label("C&old inlet", edC1), 0, 2);
    grid->addWidget(&WithUnitLabel(edC1, Quantity::Temperature), 0, 3);

    byUa.setText("&UA");
    byUa.setObjectName("byUa");
    byUa.setAccessibleName("Given by UA");
    byUArea.setText("U and &area");
    byUArea.setObjectName("byUArea");
    byUArea.setAccessibleName("Given by U and the area");
    auto* uaGroup = new QButtonGroup(this);
    uaGroup->addButton(&byUa);
    uaGroup->addButton(&byUArea);
    SetUp(edUa, "edUa", "UA");
    SetUp(edU, "edU", "U");
    SetUp(edArea, "edArea", "Area");
    grid->addWidget(&byUa, 1, 0);
    grid->addWidget(&WithUnitLabel(edUa, Quantity::Conductance), 1, 1);
    grid->addWidget(&byUArea, 1, 2);
    grid->addWidget(&WithUnitLabel(edU, Quantity::HeatTransferCoefficient), 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("×"), this), 1, 4);
    grid->addWidget(&WithUnitLabel(edArea, Quantity::Area), 1, 5);
    BuildStream(hot_, "Hot", 2, *grid);
    BuildStream(cold_, "Cold", 4, *grid);

    arrangement.setObjectName("arrangement");
    arrangement.setAccessibleName("Arrangement");
    if (arrangement.view()) arrangement.view()->setAccessibleName("Arrangements");
    // The row's position is its meaning: Entries uses the index in AllArrangements and SetEntries
    // casts a FlowArrangement to it, so the table, the array and the enumeration must keep one
    // order.
    for (const ArrangementRow& row : kArrangementTable)
        arrangement.addItem(Text(row.description));
    shells.setObjectName("shells");
    shells.setAccessibleName("Shell passes");
    shells.setRange(1, 100);
    grid->addWidget(label("A&rrangement", arrangement), 6, 0);
    grid->addWidget(&arrangement, 6, 1, 1, 3);
    grid->addWidget(label("&Shells", shells), 6, 4);
    grid->addWidget(&shells, 6, 5);
    siNote.setObjectName("siNote");
    siNote.setText(
        QString::fromUtf8("Mass flow and specific heat are in SI (kg/s, J/(kg·K)): "
                          "the units choice has none for them."));
    siNote.setWordWrap(true);
    siNote.hide();
    grid->addWidget(&siNote, 7, 0, 1, 6);
    outer->addWidget(inputs);

    auto* results = new QGroupBox("Results", this);
    auto* rgrid = new QGridLayout(results);
    const auto fields = RatingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QLabel& value = results_[i];
        const QString name = Text(fields[i].name);
        value.setObjectName("result_" + name);
        value.setAccessibleName(name);
        value.setToolTip(Text(fields[i].doc));
        value.setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Two fields share a row: i = 5 gives row 2 and columns 2 and 3. Cmin and the UA sit in
        // row 4, so a ninth field would land on them.
        const int row = static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2) * 2;
        rgrid->addWidget(new QLabel(name, this), row, column);
        rgrid->addWidget(&value, row, column + 1);
    }
    cmin.setObjectName("cmin");
    cmin.setAccessibleName("Cmin stream");
    rgrid->addWidget(new QLabel("Cmin", this), 4, 0);
    rgrid->addWidget(&cmin, 4, 1);
    ratedUa.setObjectName("ratedUa");
    ratedUa.setAccessibleName("UA rated with");
    ratedUa.setTextInteractionFlags(Qt::TextSelectableByMouse);
    rgrid->addWidget(new QLabel("UA", this), 4, 2);
    rgrid->addWidget(&ratedUa, 4, 3);
    outer->addWidget(results);
    status.setObjectName("status");
    status.setAccessibleName("Status");
    reason.setObjectName("reason");
    reason.setAccessibleName("Reason");
    reason.setWordWrap(true);
    outer->addWidget(&status);
    outer->addWidget(&reason);
    useButton.setText("Use in &calculator");
    useButton.setObjectName("useInCalculator");
    useButton.setAccessibleName("Use in calculator");
    outer->addWidget(&useButton);
    connect(&useButton, &QPushButton::clicked, this, [this] { UseInCalculator(); });

    for (TFmtEdit* box : {&edH1, &edC1, &edUa, &edU, &edArea})
        connect(box, &QLineEdit::textChanged, this, [this] { Rate(); });
    for (QRadioButton* b : {&byUa, &byUArea})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) Rate();
        });
    // Connected after the items and the range are set, since adding the first item moves the index
    // from -1 to 0 and would start a rating.
    connect(&arrangement, &QComboBox::currentIndexChanged, this, [this] { Rate(); });
    connect(&shells, &QSpinBox::valueChanged, this, [this] { Rate(); });
}

RatingEntries RatingWindow::Entries() const {
    RatingEntries e;
    e.h1 = Read(edH1);
    e.c1 = Read(edC1);
    e.byUa = byUa.isChecked();
    e.ua = Read(edUa);
    e.u = Read(edU);
    e.area = Read(edArea);
    const auto stream = [this](const StreamBoxes& s) {
        return StreamEntries{s.byMass.isChecked(), Read(s.c), Read(s.massFlow), Read(s.cp)};
    };
    e.hot = stream(hot_);
    e.cold = stream(cold_);
    // currentIndex is -1 when nothing is selected, and max turns that into the first arrangement.
    e.flow = AllArrangements[static_cast<std::size_t>(std::max(0, arrangement.currentIndex()))];
    e.shells = shells.value();
    return e;
}

void RatingWindow::SetEntries(const RatingEntries& e) {
    filling_ = true;
    Write(edH1, e.h1);
    Write(edC1, e.c1);
    (e.byUa ? byUa : byUArea).setChecked(true);
    Write(edUa, e.ua);
    Write(edU, e.u);
    Write(edArea, e.area);
    for (auto [boxes, entries] : {std::pair{&hot_, &e.hot}, {&cold_, &e.cold}}) {
        (entries->byMass ? boxes->byMass : boxes->byC).setChecked(true);
        Write(boxes->c, entries->c);
        Write(boxes->massFlow, entries->massFlow);
        Write(boxes->cp, entries->cp);
    }
    arrangement.setCurrentIndex(static_cast<int>(e.flow));
    shells.setValue(e.shells);
    filling_ = false;
    Rate();
}

// Replaces view_ first, then derives the shown texts from it and from the same e, so results,
// status and button agree. Enabling or disabling a box changes no text and so starts no further
// rating.
void RatingWindow::Rate() {
    if (filling_) return;
    const RatingEntries e = Entries();
    view_ = RateEntries(e);
    // Only the boxes of the way chosen are read.
    edUa.setEnabled(e.byUa);
    edU.setEnabled(!e.byUa);
    edArea.setEnabled(!e.byUa);
    for (auto [boxes, entries] : {std::pair{&hot_, &e.hot}, {&cold_, &e.cold}}) {
        boxes->c.setEnabled(!entries->byMass);
        boxes->massFlow.setEnabled(entries->byMass);
        boxes->cp.setEnabled(entries->byMass);
    }
    shells.setEnabled(HasShells(e.flow));
    for (auto [boxes, c] : {std::pair{&hot_, &view_.ch}, {&cold_, &view_.cc}}) {
        const std::string shown = ShownInUnits(Quantity::Conductance, *c);
        boxes->capacity.setText(shown.empty() ? QString()
                                              : QString::fromUtf8("C = ṁ·cp = ") + Text(shown));
    }
    const auto fields = RatingFields();
    for (std::size_t i = 0; i < results_.size() && i < fields.size(); ++i) {
        const std::optional<double> x =
            view_.rated ? RatedValue(fields[i], view_.result) : std::nullopt;
        results_[i].setText(Text(ShownInUnits(fields[i].quantity, x)));
    }
    cmin.setText(QString::fromStdString(view_.cminStream));
    std::optional<double> ua;
    // A rated view means the numbers of the chosen way were present, so U and the area can be
    // dereferenced. U = 500 with an area of 10 shows 5000.
    if (view_.rated) ua = e.byUa ? e.ua : std::optional<double>(*e.u * *e.area);
    ratedUa.setText(Text(ShownInUnits(Quantity::Conductance, ua)));
    status.setText(Text(StatusText(view_.result.outcome)));
    const Rgb c = StatusColour(view_.result.outcome);
    QPalette palette = status.palette();
    palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
    status.setPalette(palette);
    reason.setText(QString::fromStdString(view_.result.reason));
    const std::string refused = CalculatorRefuses(e.flow, e.shells);
    // A rating can succeed while the calculator refuses its arrangement or shell count, so both
    // are asked; the refusal becomes the tool tip.
    useButton.setEnabled(view_.rated && refused.empty());
    useButton.setToolTip(QString::fromStdString(
        refused.empty() ? "Writes the four temperatures and the arrangement into the calculator"
                        : refused));
}

void PaintRatingIcon(QPainter& p) {
    // Two tubes, hot over cold, with the heat passing between them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 30));
    p.drawRect(QRectF(2, 5, 20, 4));
    p.setBrush(QColor(30, 80, 200));
    p.drawRect(QRectF(2, 15, 20, 4));
    // NoPen from above would make the lines invisible. They run from y = 10 to 14, between the
    // tubes' edges at 9 and 15.
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    for (double x : {7.0, 12.0, 17.0})
        p.drawLine(QPointF(x, 10), QPointF(x, 14));
}

WindowState RatingWindow::State() const {
    // Qt keeps these states as flags that can be set together, so a maximised window that is
    // minimised reports Minimized.
    if (isMinimized()) return WindowState::Minimized;
    if (isMaximized()) return WindowState::Maximized;
    return WindowState::Normal;
}

// The width asked for is the outer one, while resize takes the inner one. With an outer 416 and an
// inner 400 the frame is 16, so asking for 500 resizes to 484, but not below the minimum size
// hint.
void RatingWindow::SetWidth(int width) {
    const int frame = frameGeometry().width() - this->width();
    resize(std::max(width - frame, minimumSizeHint().width()), height());
}

void RatingWindow::SetHeight(int height) {
    const int frame = frameGeometry().height() - this->height();
    resize(width(), std::max(height - frame, minimumSizeHint().height()));
}

void RatingWindow::SetState(WindowState state) {
    const Qt::WindowStates plain = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (state) {
        case WindowState::Normal:
            setWindowState(plain);
            break;
        case WindowState::Minimized:
            setWindowState(plain | Qt::WindowMinimized);
            break;
        case WindowState::Maximized:
            setWindowState(plain | Qt::WindowMaximized);
            break;
    }
}

void RatingWindow::closeEvent(QCloseEvent* event) {
    // Runs before the base class accepts the event and the window is hidden, so the frame and
    // Visible still describe the open window.
    if (OnClose) OnClose();
    QWidget::closeEvent(event);
}

void RatingWindow::UseInCalculator() {
    if (!view_.rated || !useInCalculator_) return;
    // view_ was rated from these same boxes, as each change rates again, so the inlets are
    // present. Temperatures go out in base units, in the order h1, h2, c1, c2.
    const RatingEntries e = Entries();
    const Rating& r = view_.result.rating;
    useInCalculator_({{*e.h1, r.h2, *e.c1, r.c2}, e.flow, e.shells});
}

}  // namespace kestrine
