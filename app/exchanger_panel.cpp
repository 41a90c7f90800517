/*
 * Builds the widgets that edit a PanelEntries and display a PanelView, and keeps the two flows
 * apart. A user's edit goes through Changed(), which compares Entries() with lastEntries_ and
 * raises OnChange when they differ. The calls a host makes to show a kind, shells, entries or
 * units raise nothing: they block the signals that would reach Changed() and end by storing
 * lastEntries_ afresh. A units choice goes out through UnitsPicked() and comes back through
 * ShowUnits(), which retypes the entries before it adopts the new units.
 */
#include "app/exchanger_panel.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>

namespace kestrine {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The captions of the unit choices, in the order of ChoosableQuantities().
constexpr const char* kUnitCaptions[] = {"Temperature", "Duty", "UA, C", "Area", "U", "Fouling"};
// In the same order as kUnitCaptions: the constructor reads both at the index of a quantity in
// ChoosableQuantities(), so a quantity added there needs an entry in each.
constexpr const char* kUnitObjects[] = {"PanelUnitTemperature", "PanelUnitDuty",
                                        "PanelUnitUa",          "PanelUnitArea",
                                        "PanelUnitU",           "PanelUnitFouling"};

// The set of units the choice is: 0 none, 1 SI, 2 US; -1 for a choice of its own.
int SetIndex(const UnitsChoice& units) {
    if (!units.Active()) return 0;
    if (units == UnitsChoice::Si()) return 1;
    if (units == UnitsChoice::Us()) return 2;
    // As a combo box index, -1 selects nothing, so a mixed choice shows neither SI nor US.
    return -1;
}

}  // namespace

// Lays everything out on a grid of four columns, two pairs of caption and box to a row, with `row`
// as the running position. The groups' and the spin box's signals are connected after their first
// values are set, so building the panel raises no change.
ExchangerPanel::ExchangerPanel(QWidget* parent)
    : QWidget(parent),
      shells_(this),
      ftMin_(this),
      givenDuty_("Duty &Q", this),
      givenUa_("U&A", this),
      amount_(this),
      u_(this),
      rfHot_(this),
      rfCold_(this),
      actualArea_(this),
      unitsSet_(this),
      unitsEach_(this),
      unitsMenu_(this),
      unitsNote_(this),
      reason_(this) {
    setObjectName("ExchangerPanel");
    setAccessibleName("Exchanger");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    int row = 0;
    // A caption whose mnemonic reaches its control.
    const auto caption = [this, grid](const char* text, QWidget& buddy, int r, int column) {
        auto* label = new QLabel(text, this);
        label->setBuddy(&buddy);
        grid->addWidget(label, r, column);
        return label;
    };
    // editingFinished comes on Enter or when the focus leaves, not at each key, so a half-typed
    // number starts no pass. A setText from code does not emit it.
    const auto entry = [this](QLineEdit& box, const char* object, const char* name,
                              const char* text) {
        box.setObjectName(object);
        box.setAccessibleName(name);
        box.setText(text);
        box.setMinimumWidth(60);
        connect(&box, &QLineEdit::editingFinished, this, [this] { Changed(); });
    };

    auto* heading = new QLabel("What the Cross-flow choice is:", this);
    grid->addWidget(heading, row++, 0, 1, 4);
    for (std::size_t i = 0; i < kCrossFlowKinds.size(); ++i) {
        const std::string_view text = kCrossFlowKinds[i].caption;
        auto* kind = new QRadioButton(QString::fromUtf8(text.data(), qsizetype(text.size())), this);
        kind->setObjectName(QString("PanelKind%1").arg(i));
        kind->setChecked(i == 0);
        // The id is the index in kCrossFlowKinds: Entries() stores it as the kind, and id 0, shell
        // and tube, is what enables the shells.
        kindGroup_.addButton(kind, static_cast<int>(i));
        kinds_.push_back(kind);
        // Shell and tube with its shells, then the single-pass kinds two to a row.
        const int r = i == 0 ? row : row + static_cast<int>(i + 1) / 2;
        // Kind 0 stands alone at column 0. Kinds 1 and 2 share the next row, as (1 + 1) / 2 and (2
        // + 1) / 2 are both 1, at columns 0 and 2; kinds 3 and 4 share the one after.
        const int column = i % 2 == 1 || i == 0 ? 0 : 2;
        grid->addWidget(kind, r, column, 1, 2);
    }
    kindGroup_.setExclusive(true);
    ChosenTabStop(kindGroup_);
    shells_.setObjectName("PanelShells");
    shells_.setAccessibleName("Shell passes");
    shells_.setRange(1, kMaxShellsSearched);
    caption("&Shells", shells_, row, 2);
    grid->addWidget(&shells_, row, 3);
    // Five kinds fill three rows, the last being row + (4 + 1) / 2 = row + 2. A sixth would land
    // on row + 3 and need a larger step here.
    row += 3;

    entry(ftMin_, "PanelFtMin", "Ft min", "0.75");
    ftMin_.setToolTip("The floor for Ft that the fewest shells and the reason measure against");
    caption("Ft mi&n", ftMin_, row, 0);
    grid->addWidget(&ftMin_, row, 1);

    unitsSet_.setObjectName("PanelUnitsSet");
    unitsSet_.setAccessibleName("Units");
    // The list it drops down reaches a screen reader too.
    unitsSet_.view()->setAccessibleName("Units");
    unitsSet_.setToolTip("None: plain numbers, as typed. SI or US, or a unit for each quantity");
    // The positions are the set numbers that SetIndex() returns and UnitsPicked() takes, so their
    // order is fixed.
    unitsSet_.addItems({"None", "SI", "US"});
    caption("Uni&ts", unitsSet_, row, 2);
    // A unit for each quantity, from a menu: the panel has no room for six more choices.
    unitsEach_.setObjectName("PanelUnitsEach");
    unitsEach_.setAccessibleName("Unit of each quantity");
    unitsEach_.setToolTip("A unit for each quantity");
    unitsEach_.setText(QString::fromUtf8("\u2026"));
    unitsEach_.setPopupMode(QToolButton::InstantPopup);
    unitsEach_.setMenu(&unitsMenu_);
    const auto quantities = ChoosableQuantities();
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        QMenu* menu = unitsMenu_.addMenu(kUnitCaptions[i]);
        menu->setObjectName(kUnitObjects[i]);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        const auto units = UnitList(quantities[i].kind);
        // u is the unit's index in its UnitList, the number that UnitsPicked() stores and
        // ShowUnits() compares to tick the action.
        for (std::size_t u = 0; u < units.size(); ++u) {
            QAction* action = menu->addAction(Utf8(units[u].Label));
            action->setCheckable(true);
            group->addAction(action);
            // triggered, unlike toggled, does not come from setChecked, so the ticks ShowUnits()
            // sets do not return here as a choice.
            connect(action, &QAction::triggered, this,
                    [this, i, u] { UnitsPicked(-1, i, static_cast<int>(u)); });
        }
        unitActions_.push_back(group);
    }
    auto* unitsRow = new QHBoxLayout;
    unitsRow->setSpacing(2);
    unitsRow->addWidget(&unitsSet_, 1);
    unitsRow->addWidget(&unitsEach_);
    grid->addLayout(unitsRow, row++, 3);
    // activated comes from the user's choice and not from setCurrentIndex, so ShowUnits() can move
    // the box without a loop.
    connect(&unitsSet_, &QComboBox::activated, this, [this](int set) { UnitsPicked(set, 0, 0); });

    // An empty result's view supplies the figures' names, so the boxes are made in the order in
    // which Show() later fills them by position.
    const PanelView names = ViewOf(CaseResult{}, PanelInputs{});
    int column = 0;
    for (const PanelFigure& figure : names.figures) {
        if (figure.name == "U") continue;  // the entry itself
        auto* label = new QLabel(QString::fromStdString(figure.name), this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromStdString("Panel" + figure.name));
        box->setAccessibleName(QString::fromStdString(figure.name));
        box->setReadOnly(true);
        box->setMinimumWidth(60);
        figureNames_.push_back(label);
        figures_.push_back(box);
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        // Alternates between the two pairs of columns; the row advances once the right-hand pair
        // is filled.
        column = column == 0 ? 2 : 0;
        if (column == 0) ++row;
        // The name marks where the sizing entries go. Were no figure to bear it, they would not be
        // laid out and amountCaption_ would stay null, which ShowUnitCaptions() uses without a
        // check.
        if (figure.name == "Fewest shells") {
            // The sizing entries, between the details and the sizing figures.
            if (column != 0) ++row;
            column = 0;
            givenDuty_.setObjectName("PanelGivenDuty");
            givenUa_.setObjectName("PanelGivenUa");
            givenDuty_.setChecked(true);
            givenGroup_.addButton(&givenDuty_, 0);
            givenGroup_.addButton(&givenUa_, 1);
            givenGroup_.setExclusive(true);
            ChosenTabStop(givenGroup_);
            grid->addWidget(&givenDuty_, row, 0);
            grid->addWidget(&givenUa_, row, 1);
            entry(amount_, "PanelAmount", "Duty Q", "");
            grid->addWidget(&amount_, row, 3);
            // row++ stands in the last use of the row: the two buttons and the box before it share
            // this row, and the U entry starts the next.
            amountCaption_ = caption("Duty Q", amount_, row++, 2);
            entry(u_, "PanelU", "U", "");
            uCaption_ = caption("&U", u_, row, 0);
            grid->addWidget(&u_, row++, 1);
            entry(rfHot_, "PanelRfHot", "Rf hot", "");
            rfHotCaption_ = caption("Rf h&ot", rfHot_, row, 0);
            grid->addWidget(&rfHot_, row, 1);
            entry(rfCold_, "PanelRfCold", "Rf cold", "");
            rfColdCaption_ = caption("Rf co&ld", rfCold_, row, 2);
            grid->addWidget(&rfCold_, row++, 3);
            entry(actualArea_, "PanelActualArea", "Actual area", "");
            actualAreaCaption_ = caption("Actual a&rea", actualArea_, row, 0);
            grid->addWidget(&actualArea_, row++, 1);
        }
    }
    if (column != 0) ++row;

    unitsNote_.setObjectName("PanelUnits");
    unitsNote_.setWordWrap(true);
    SetGrey(unitsNote_);
    grid->addWidget(&unitsNote_, row++, 0, 1, 4);

    reason_.setObjectName("PanelReason");
    reason_.setAccessibleName("Reason");
    reason_.setWordWrap(true);
    reason_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reason_.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A label takes no Tab focus by default; with it the reason can be reached, selected and
    // copied from the keyboard.
    reason_.setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(&reason_, row, 0, 1, 4);
    // The last row takes the spare height, so the rows above stay close together.
    grid->setRowStretch(row, 1);

    // A change of kind is signalled twice, for the button left and for the one chosen; the work
    // after the return is done for the chosen one.
    connect(&kindGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        ChosenTabStop(kindGroup_);
        if (!checked) return;
        // Disabling keeps the number, so Entries() still reads it and it is there again on a
        // return to shell and tube.
        shells_.setEnabled(id == 0);
        Changed();
    });
    connect(&shells_, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(&givenGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        ChosenTabStop(givenGroup_);
        if (!checked) return;
        amount_.setAccessibleName(id == 0 ? "Duty Q" : "UA");
        // The typed number is not converted, it changes its meaning: 500 entered as a duty is now
        // a UA of 500, so its caption and unit must follow.
        ShowUnitCaptions();
        Changed();
    });
    // Tab follows the entries as they are laid out, the figures after them.
    std::vector<QWidget*> order(kinds_.begin(), kinds_.end());
    for (QWidget* w : std::initializer_list<QWidget*>{&shells_, &ftMin_, &unitsSet_})
        order.push_back(w);
    order.push_back(&unitsEach_);
    for (QWidget* w : std::initializer_list<QWidget*>{&givenDuty_, &givenUa_, &amount_, &u_,
                                                      &rfHot_, &rfCold_, &actualArea_})
        order.push_back(w);
    order.insert(order.end(), figures_.begin(), figures_.end());
    order.push_back(&reason_);
    // setTabOrder links one pair at a time, so the pairs must run from first to last for the chain
    // to hold.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    ShowUnitCaptions();
    // The starting point for Changed(): leaving a box that was not edited raises nothing.
    lastEntries_ = Entries();
}

// Must run after each change of the chosen button, also where the group's signals are blocked, or
// Tab would stop at the button chosen before.
void ExchangerPanel::ChosenTabStop(QButtonGroup& group) {
    for (QAbstractButton* button : group.buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

QWidget& ExchangerPanel::FirstControl() {
    QAbstractButton* chosen = kindGroup_.checkedButton();
    return chosen != nullptr ? *chosen : *kinds_.front();
}

// The colour is read from the palette once, at the call, and then fixed in the widget's own
// palette.
void ExchangerPanel::SetGrey(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget.setPalette(palette);
}

PanelEntries ExchangerPanel::Entries() const {
    PanelEntries e;
    // checkedId() is -1 when no button is chosen; without the max the cast would turn it into a
    // huge index.
    e.kind = static_cast<std::size_t>(std::max(0, kindGroup_.checkedId()));
    e.shells = shells_.value();
    e.ftMin = ftMin_.text().toStdString();
    e.given = givenUa_.isChecked() ? SizingGiven::Ua : SizingGiven::Duty;
    e.amount = amount_.text().toStdString();
    e.u = u_.text().toStdString();
    e.rfHot = rfHot_.text().toStdString();
    e.rfCold = rfCold_.text().toStdString();
    e.actualArea = actualArea_.text().toStdString();
    return e;
}

// Serves two callers: the list gives a set of 0 to 2 and its other arguments are ignored, the
// menus give -1 with the quantity and the unit's index.
void ExchangerPanel::UnitsPicked(int set, std::size_t quantity, int index) {
    UnitsChoice units;
    if (set == 1) units = UnitsChoice::Si();
    if (set == 2) units = UnitsChoice::Us();
    if (set < 0) {
        // One quantity's unit needs units for the others too: picked while there are none, it
        // starts from SI and replaces that one.
        units = units_.Active() ? units_ : UnitsChoice::Si();
        units.Set(ChoosableQuantities()[quantity].quantity, index);
    }
    if (units == units_) return;
    // With a handler, units_ stays as it is until the host calls ShowUnits().
    if (OnUnitsChosen) {
        OnUnitsChosen(units);
    } else {
        ShowUnits(units);
    }
}

void ExchangerPanel::ShowUnits(const UnitsChoice& units) {
    const bool changed = !(units == units_);
    if (changed) {
        // Must come before units_ is replaced, as the typed texts are still in the old units. Ft
        // min is not among the boxes below: it is a ratio without a unit.
        const PanelEntries retyped = InUnits(Entries(), units_, units);
        for (auto [box, text] : {std::pair{&amount_, &retyped.amount},
                                 {&u_, &retyped.u},
                                 {&rfHot_, &retyped.rfHot},
                                 {&rfCold_, &retyped.rfCold},
                                 {&actualArea_, &retyped.actualArea}}) {
            const QString now = QString::fromStdString(*text);
            // setText clears the undo history and moves the cursor, so a box whose text stays the
            // same is left alone.
            if (box->text() != now) box->setText(now);
        }
        units_ = units;
    }
    unitsSet_.setCurrentIndex(SetIndex(units));
    const auto quantities = ChoosableQuantities();
    for (std::size_t i = 0; i < unitActions_.size(); ++i) {
        const QList<QAction*> actions = unitActions_[i]->actions();
        const int index = units.Index(quantities[i].quantity);
        for (int a = 0; a < actions.size(); ++a)
            actions[a]->setChecked(units.Active() && a == index);
    }
    ShowUnitCaptions();
    // The retyped texts denote the same values, so they become the new starting point; otherwise
    // the next box left would raise a change.
    lastEntries_ = Entries();
}

void ExchangerPanel::ShowUnitCaptions() {
    const bool duty = !givenUa_.isChecked();
    amountCaption_->setText(duty ? "Duty Q" : "UA");
    // The captions have no room for a unit: an empty entry shows it, and its tooltip.
    const auto unit = [this](QLineEdit& box, Quantity q) {
        // Without units the label is empty, which also clears the placeholder and the tooltip left
        // by an earlier choice.
        const QString label = QString::fromStdString(units_.Label(q));
        box.setPlaceholderText(label);
        box.setToolTip(label.isEmpty() ? QString() : "In " + label);
        box.setAccessibleDescription(label);
    };
    unit(amount_, kAmountQuantity[duty ? 0 : 1]);
    unit(u_, kUQuantity);
    unit(rfHot_, kRfQuantity);
    unit(rfCold_, kRfQuantity);
    unit(actualArea_, kActualAreaQuantity);
    unitsNote_.setText(QString::fromUtf8(
        units_.Active()
            ? "U and both fouling resistances Rf are referred to the same surface, the one the "
              "area is measured on: 1/U fouled = 1/U + Rf hot + Rf cold."
            : "Consistent units, e.g. W, W/K, W/(m\u00b2 K), m\u00b2 and m\u00b2 K/W. U and both "
              "fouling resistances Rf are referred to the same surface, the one the area is "
              "measured on: 1/U fouled = 1/U + Rf hot + Rf cold."));
}

// Counter- and parallel-flow have no index and leave the panel as it is. Blocking the group also
// stops its own handler, so the shells' state and the tab stop are set here by hand.
void ExchangerPanel::ChooseKind(FlowArrangement flow) {
    if (const auto index = KindIndex(flow)) {
        const QSignalBlocker quiet(kindGroup_);
        kinds_[*index]->setChecked(true);
        shells_.setEnabled(*index == 0);
        ChosenTabStop(kindGroup_);
        lastEntries_ = Entries();
    }
}

void ExchangerPanel::SetShells(int shells) {
    // setValue emits valueChanged like a user's edit, so without the blocker the host's call would
    // raise OnChange.
    const QSignalBlocker quiet(shells_);
    shells_.setValue(shells);
    lastEntries_ = Entries();
}

void ExchangerPanel::SetEntries(const PanelEntries& e) {
    // A kind outside the list keeps the present choice, while the other entries are still taken.
    if (e.kind < kinds_.size()) {
        const QSignalBlocker quiet(kindGroup_);
        kinds_[e.kind]->setChecked(true);
        shells_.setEnabled(e.kind == 0);
        ChosenTabStop(kindGroup_);
    }
    {
        const QSignalBlocker quiet(shells_);
        shells_.setValue(e.shells);
    }
    {
        const QSignalBlocker quiet(givenGroup_);
        const bool duty = e.given == SizingGiven::Duty;
        (duty ? givenDuty_ : givenUa_).setChecked(true);
        amount_.setAccessibleName(duty ? "Duty Q" : "UA");
        ChosenTabStop(givenGroup_);
    }
    for (auto [box, text] : {std::pair{&ftMin_, &e.ftMin},
                             {&amount_, &e.amount},
                             {&u_, &e.u},
                             {&rfHot_, &e.rfHot},
                             {&rfCold_, &e.rfCold},
                             {&actualArea_, &e.actualArea}}) {
        box->setText(QString::fromStdString(*text));
    }
    // After the duty or UA choice is set, since the amount's caption and unit depend on it.
    ShowUnitCaptions();
    lastEntries_ = Entries();
}

void ExchangerPanel::Show(const PanelView& view) {
    shown_ = view;
    std::size_t shownIndex = 0;
    for (const PanelFigure& figure : view.figures) {
        // The same figure the constructor skips; without this the figures after it would be shown
        // one box too far along.
        if (figure.name == "U") continue;
        if (shownIndex >= figures_.size()) break;
        const QString name = QString::fromStdString(figure.label);
        figureNames_[shownIndex]->setText(name);
        QLineEdit& box = *figures_[shownIndex];
        box.setAccessibleName(name);
        // The unit is added when there is both a figure and a unit: "12.5" with "W" gives "12.5
        // W", a ratio stays bare, and an empty figure does not show a lone unit.
        const QString text = QString::fromStdString(figure.shown.empty() || figure.unit.empty()
                                                        ? figure.shown
                                                        : figure.shown + " " + figure.unit);
        // Writing the same text again would drop a selection the user is about to copy.
        if (box.text() != text) box.setText(text);
        box.setToolTip(QString::fromStdString(figure.copied.empty() || figure.unit.empty()
                                                  ? figure.copied
                                                  : figure.copied + " " + figure.unit));
        ++shownIndex;
    }
    const QString reason = QString::fromStdString(view.reason);
    if (reason_.text() != reason) {
        reason_.setText(reason);
        // Its name stays "Reason"; a screen reader reads the sentences as its description.
        reason_.setAccessibleDescription(reason);
    }
}

void ExchangerPanel::Changed() {
    // editingFinished comes again when the focus leaves a box that Enter finished.
    const PanelEntries now = Entries();
    // The texts are compared, not their values, so retyping "0.75" as "0.750" counts as a change.
    if (lastEntries_ && *lastEntries_ == now) return;
    // Stored before the call, so that a handler that comes back into the panel is compared with
    // the new entries.
    lastEntries_ = now;
    if (OnChange) OnChange();
}

}  // namespace kestrine
