#include "app/main_form.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

#include "app/diagram_menu.h"
#include "app/report_pdf.h"
#include "app/window_logic.h"
#include "draw/diagram.h"
#include "draw/qimage_canvas.h"
#include "env/app_paths.h"
#include "env/ver_info.h"
#include "solve/case.h"
#include "solve/details.h"
#include "solve/solve_pass.h"

namespace kestrine {
namespace {

using enum SlotId;

// Sizes in pixels keep the text in step with the fixed pixel geometry below, whatever the screen's
// resolution; point sizes would grow with it.
QFont PixelFont(const char* family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

void SetTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

// The tool bar's pictures, drawn to fit their descriptions on a transparent 24 x 24 pixmap.
QIcon PaintedIcon(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon takes the pixmap, which should not be
        // copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    return QIcon(pixmap);
}

void PaintRecalculate(QPainter& p) {
    p.setPen(QPen(QColor(0, 100, 0), 1.2));
    p.setBrush(QColor(40, 170, 40));
    p.drawPolygon(QPolygonF({QPointF(6, 3.5), QPointF(20.5, 12), QPointF(6, 20.5)}));
}

void PaintReset(QPainter& p) {
    const QColor blue(30, 80, 200);
    p.setPen(QPen(blue, 2.4, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(4, 4, 16, 16);
    // Two arcs, each ending in a head, one chasing the other round the circle.
    p.drawArc(ring, 20 * 16, 140 * 16);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The first
    // arc runs from 20 to 160 degrees and this one from 200 to 340, leaving gaps of 40 degrees at
    // the left and right for the heads.
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    // The left head points down and the right one up, so both follow the ring anticlockwise.
    p.drawPolygon(QPolygonF({QPointF(1.5, 11), QPointF(8.5, 11), QPointF(5, 16)}));
    p.drawPolygon(QPolygonF({QPointF(15.5, 13), QPointF(22.5, 13), QPointF(19, 8)}));
}

void PaintPanel(QPainter& p) {
    // A window with a pane along its right side.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    p.setBrush(QColor(0, 128, 128));
    p.drawRect(QRectF(13.5, 4.5, 8, 15));
    p.setPen(QPen(QColor(250, 250, 250), 1));
    for (int y = 8; y <= 16; y += 3)
        p.drawLine(QPointF(15, y), QPointF(20, y));
}

void PaintHelp(QPainter& p) {
    // The book: a cover and its pages.
    p.setPen(QPen(QColor(90, 40, 10), 1));
    p.setBrush(QColor(160, 70, 30));
    p.drawRect(QRectF(2.5, 3.5, 14, 17));
    p.setBrush(QColor(250, 245, 225));
    p.drawRect(QRectF(4.5, 4.5, 11, 14));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 7; y <= 15; y += 3)
        p.drawLine(QPointF(6, y), QPointF(13, y));
    // The magnifying glass over its corner.
    p.setPen(QPen(QColor(60, 60, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(22, 22));
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.setBrush(QColor(190, 225, 255, 200));
    p.drawEllipse(QPointF(15, 15), 4.5, 4.5);
}

// The tooltip of a control whose action has a key: "Recalculate (F5)".
QString WithKey(const QString& tip, WindowKeyAction action) {
    return tip + " (" + KeyText(action) + ")";
}

constexpr WindowKeyAction MarkKeys[] = {WindowKeyAction::KnownHot1, WindowKeyAction::KnownHot2,
                                        WindowKeyAction::KnownCold1, WindowKeyAction::KnownCold2,
                                        WindowKeyAction::KnownLmtd};

// The window offers three buttons; the single-pass arrangements are the tool's.
const char* ArrangementName(FlowArrangement fa) {
    return RowOf(fa).windowCaption.data();
}

}  // namespace

QIcon KestrineIcon() {
    return KestrineIcon(QIcon::fromTheme("kestrine"));
}

QIcon KestrineIcon(const QIcon& themed) {
    // A theme can name a picture it cannot give (an icon cache rewritten under the program, a
    // file gone or cut short, only a small size): what counts is a picture at the size a
    // window manager asks for. The pictures are taken now, once: a theme's icon is looked up
    // again whenever the theme changes.
    constexpr int wanted = 48;
    constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    if (!themed.isNull()) {
        const QPixmap probe = themed.pixmap(QSize(wanted, wanted), 1.0);
        if (std::max(probe.width(), probe.height()) == wanted) {
            QList<QSize> available = themed.availableSizes();
            if (available.isEmpty()) {
                for (const int size : sizes)
                    available.append(QSize(size, size));
            }
            QIcon taken;
            for (const QSize& size : available) {
                const QPixmap pixmap = themed.pixmap(size, 1.0);
                if (!pixmap.isNull()) taken.addPixmap(pixmap);
            }
            taken.addPixmap(probe);
            return taken;
        }
    }
    QIcon builtIn;
    for (const int size : sizes) {
        builtIn.addFile(QString(":/icons/kestrine-%1.png").arg(size), QSize(size, size));
    }
    return builtIn;
}

TMainForm::WindowFont::WindowFont(QWidget& window) {
    window.setFont(PixelFont("Tahoma", 11));
}

void TakeProgramIcon() {
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(KestrineIcon());
}

TMainForm::TMainForm(MainFormContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      ToolBar1(this),
      CheckBox1(this),
      CheckBox2(this),
      CheckBox3(this),
      CheckBox4(this),
      CheckBox5(this),
      edH1(this),
      edH2(this),
      edC1(this),
      edC2(this),
      edDT(this),
      RadioButton1(this),
      RadioButton2(this),
      RadioButton3(this),
      Label2(this),
      Label3(this),
      Label4(this),
      Label5(this),
      Label6(this),
      Image1(this),
      bwBevel1(this),
      TrackBar1(Qt::Vertical, this),
      Label1(this),
      slots_{BoxSlot(edH1), BoxSlot(edH2), BoxSlot(edC1), BoxSlot(edC2), BoxSlot(edDT)},
      rows_{ValueRow{&edH1, &CheckBox1}, ValueRow{&edH2, &CheckBox2}, ValueRow{&edC1, &CheckBox3},
            ValueRow{&edC2, &CheckBox4}, ValueRow{&edDT, &CheckBox5}} {
    BuildControls();
    WireHandlers();
    diagramMenu_ = &InstallDiagramMenu(Image1, context_.DocumentsFolder, context_.ReportError,
                                       [this] { return Shown(); });
    caseCommands_ = std::make_unique<CaseCommands>(*this, context_.DocumentsFolder);
    WireKeys();
    Guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    // FormDestroy: the root finder goes with the window.
    root_.reset();
}

void TMainForm::BuildControls() {
    setObjectName("MainForm");
    resize(447, 529);

    ToolBar1.setObjectName("ToolBar1");
    ToolBar1.setMovable(false);
    ToolBar1.setIconSize(QSize(24, 24));
    // The 31 x 30 buttons fill the 30-pixel bar from its corner, with no margin to cut them.
    ToolBar1.setStyleSheet("QToolBar { border: 0px; padding: 0px; spacing: 0px; }");
    ToolBar1.setGeometry(0, 0, 447, 30);
    const struct {
        QToolButton* button;
        const char* name;
        const char* tip;
        WindowKeyAction key;
        QIcon icon;
    } buttons[] = {
        {&ToolButton2, "ToolButton2", "Recalculate", WindowKeyAction::Recalculate,
         PaintedIcon(PaintRecalculate)},
        {&ToolButton3, "ToolButton3", "Reset the temperatures", WindowKeyAction::Reset,
         PaintedIcon(PaintReset)},
        {&ToolButton1, "ToolButton1", "Help", WindowKeyAction::Help, PaintedIcon(PaintHelp)},
        {&ToolButton4, "ToolButton4", "Exchanger panel", WindowKeyAction::Panel,
         PaintedIcon(PaintPanel)},
        {&ToolButton5, "ToolButton5", "Rating", WindowKeyAction::Rating,
         PaintedIcon(PaintRatingIcon)},
        {&ToolButton6, "ToolButton6", "Export report\u2026", WindowKeyAction::ExportReport,
         PaintedIcon(PaintReportIcon)}};
    for (const auto& b : buttons) {
        b.button->setObjectName(b.name);
        b.button->setIcon(b.icon);
        b.button->setToolTip(WithKey(b.tip, b.key));
        b.button->setAccessibleName(b.tip);
        b.button->setFixedSize(31, 30);
        b.button->setAutoRaise(true);
        b.button->setFocusPolicy(Qt::NoFocus);
        ToolBar1.addWidget(b.button);
    }
    ToolButton4.setCheckable(true);
    ToolBar1.setAccessibleName("Tools");
    // The button that shows the buttons a narrow bar has no room for: hidden, but a screen
    // reader lists it.
    if (auto* more = ToolBar1.findChild<QToolButton*>("qt_toolbar_ext_button")) {
        more->setAccessibleName("More tools");
    }

    const char* captions[] = {"Hot 1", "Hot 2", "Cold 1", "Cold 2", " LMTD"};
    const char* boxNames[] = {"edH1", "edH2", "edC1", "edC2", "edDT"};
    const char* markNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"};
    for (int i = 0; i < 5; ++i) {
        QCheckBox& mark = *rows_[i].mark;
        mark.setObjectName(markNames[i]);
        mark.setText(captions[i]);
        mark.setAccessibleName(QString(captions[i]).trimmed() + " known");
        mark.setToolTip(WithKey("Mark " + QString(captions[i]).trimmed() + " as known",
                                MarkKeys[static_cast<std::size_t>(i)]));
        mark.setLayoutDirection(Qt::RightToLeft);  // caption left of the box
        mark.setStyleSheet("QCheckBox { spacing: 2px; }");
        mark.setChecked(i < 4);
        mark.setFocusPolicy(Qt::ClickFocus);
        mark.setGeometry(25, 50 + 40 * i, 49, 17);

        TFmtEdit& box = *rows_[i].box;
        box.setObjectName(boxNames[i]);
        box.setAccessibleName(QString(captions[i]).trimmed());
        box.setGeometry(80, 48 + 40 * i, 73, 21);
        box.Model().SetFormatStr("%0.1f");
        box.Model().SetFormatType(TFormatType::ft_Fixed);
        box.Model().SetSigDigs(5);
    }

    const struct {
        QRadioButton* button;
        const char* name;
        const char* caption;
        int top;
    } radios[] = {
        {&RadioButton1, "RadioButton1", ArrangementName(FlowArrangement::faCounterFlow), 51},
        {&RadioButton2, "RadioButton2", ArrangementName(FlowArrangement::faParallelFlow), 76},
        {&RadioButton3, "RadioButton3", CrossFlowCaption, 102}};
    for (const auto& r : radios) {
        r.button->setObjectName(r.name);
        r.button->setText(r.caption);
        r.button->setGeometry(181, r.top, 240, 17);
        r.button->setToolTip(KeyText(WindowKeyAction::DiagramMenu) + " opens the diagram's menu");
        arrangementGroup_.addButton(r.button);
    }
    arrangementGroup_.setExclusive(true);
    RadioButton1.setChecked(true);

    QLabel* labels[] = {&Label2, &Label3, &Label4, &Label5, &Label6};
    for (int i = 0; i < 5; ++i) {
        QLabel& label = *labels[i];
        label.setObjectName(QString("Label%1").arg(i + 2));
        label.setFont(PixelFont("Courier New", 11));
        label.setText(QString::fromUtf8(DifferenceNames[i].data(),
                                        static_cast<qsizetype>(DifferenceNames[i].size())));
        SetTextColour(label, SystemGrayText());
        label.move(208, 142 + 19 * i);
        label.adjustSize();
        label.setToolTip(QString::fromStdString(std::string(DifferenceMeaning(i))));
    }

    Image1.setObjectName("Image1");
    Image1.setAccessibleName("Temperature profiles");
    Image1.setToolTip(QString::fromUtf8("Right-click, or press %1 on an arrangement, for the "
                                        "menu: Save picture as\u2026 %2, Copy results %3")
                          .arg(KeyText(WindowKeyAction::DiagramMenu),
                               KeyText(WindowKeyAction::SavePicture),
                               KeyText(WindowKeyAction::CopyResults)));
    Image1.setGeometry(56, 248, 377, 241);
    // The frame lies over the diagram's outer pixels (at 55, 247 in the window): inside the
    // diagram, where a screen reader takes it as part of the picture, not as a nameless
    // control over it.
    bwBevel1.setObjectName("bwBevel1");
    bwBevel1.setParent(&Image1);
    bwBevel1.setGeometry(-1, -1, 378, 242);
    bwBevel1.SetColor(QColor(0, 128, 128));  // teal
    bwBevel1.raise();

    TrackBar1.setObjectName("TrackBar1");
    TrackBar1.setAccessibleName("Scale the value");
    TrackBar1.setGeometry(16, 248, 33, 243);
    TrackBar1.setRange(-10, 10);
    TrackBar1.setValue(0);
    TrackBar1.setSingleStep(1);
    TrackBar1.setPageStep(2);
    TrackBar1.setTickPosition(QSlider::TicksLeft);
    TrackBar1.setTickInterval(1);
    // -10 at the top, and the Up key moves the thumb up, as on the original.
    TrackBar1.setInvertedAppearance(true);
    TrackBar1.setInvertedControls(true);
    TrackBar1.setFocusPolicy(Qt::ClickFocus);

    Label1.setObjectName("Label1");
    Label1.setText("Status...");
    // Screen readers read the label's text as its name (set no fixed name, or it never changes).
    Label1.setAccessibleDescription("Status");
    Label1.setFont(PixelFont("Tahoma", 19));
    SetTextColour(Label1, SystemGrayText());
    Label1.setGeometry(56, 497, 70, 23);
    Label1.adjustSize();

    QWidget::setTabOrder(&edH1, &edH2);
    QWidget::setTabOrder(&edH2, &edC1);
    QWidget::setTabOrder(&edC1, &edC2);
    QWidget::setTabOrder(&edC2, &edDT);
    QWidget::setTabOrder(&edDT, &RadioButton1);
    ChosenArrangementTabStop();
}

ExchangerPanel& TMainForm::Panel() {
    // Made when first needed, so that a window that never opens it does not pay for it; after
    // the calculator's controls in the tab order.
    if (!panel_) {
        panel_ = std::make_unique<ExchangerPanel>(this);
        panel_->setFont(PixelFont("Tahoma", 11));
        panel_->setGeometry(447, 30, ExchangerPanel::PanelWidth,
                            std::max(QWidget::height() - 30, 0));
        panel_->hide();
        panel_->OnChange = [this] { Guarded([this] { Recalculate(); }); };
        panel_->OnUnitsChosen = [this](const UnitsChoice& units) {
            Guarded([this, units] { SetUnits(units); });
        };
        panel_->ShowUnits(units_);
        panel_->Show(lastView_);
    }
    return *panel_;
}

void TMainForm::SetUnits(const UnitsChoice& units) {
    if (units == units_) return;
    ShowUnitsInBoxes(units);
    if (panel_) panel_->ShowUnits(units);
    Recalculate();
}

void TMainForm::ShowUnitsInBoxes(const UnitsChoice& units) {
    units_ = units;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        TFmtEdit& box = *rows_[i].box;
        EditModel& model = box.Model();
        // The value the box denotes stays; text that is no number stays as typed.
        const QString typed = box.text();
        std::optional<Value> value;
        try {
            value = Value(ValueToDouble(box.GetValue()));
        } catch (const Exception&) {
        }
        const Quantity q = SlotQuantity(i);
        if (units.Active()) {
            if (unitLabels_[i] == nullptr) {
                unitLabels_[i] = new UnitsLabelWidget(this);
                unitLabels_[i]->setObjectName(QString("UnitLabel%1").arg(i + 1));
                unitLabels_[i]->setGeometry(155, 51 + 40 * static_cast<int>(i), 24, 17);
            }
            model.SetUnitsType(UnitsKind(q));
            model.SetUnitsBase(ChoosableQuantities()[0].baseIndex);
            model.SetUnitsValue(units.Index(q));
            box.SetUnitsLabel(unitLabels_[i]);
            unitLabels_[i]->show();
        } else {
            box.SetUnitsLabel(nullptr);
            model.SetUnitsType(TUnitsType::utNone);
            model.SetFormatStr("%0.1f");
            if (unitLabels_[i] != nullptr) unitLabels_[i]->hide();
        }
        if (value) {
            box.SetValue(*value);
        } else {
            box.setText(typed);
        }
    }
    if (ratingWindow_) ratingWindow_->SetUnits(units);
}

Quantity TMainForm::BoxQuantity(const TFmtEdit& box) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].box == &box) return SlotQuantity(i);
    }
    return Quantity::None;
}

std::string TMainForm::UnitSuffix(Quantity q) const {
    return units_.Active() ? " " + units_.Label(q) : std::string();
}

PanelInputs TMainForm::PanelInputsNow() const {
    return panel_ ? panel_->Inputs() : PanelInputs{};
}

bool TMainForm::FocusInPanel() const {
    return panel_ && panel_->isAncestorOf(QApplication::focusWidget());
}

void TMainForm::ChosenArrangementTabStop() {
    for (QAbstractButton* button : arrangementGroup_.buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TMainForm::SetPanelOpen(bool open) {
    ToolButton4.setChecked(open);
    if (open == panelOpen_) return;
    panelOpen_ = open;
    const bool growing = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!open && FocusInPanel()) {
        (currentBox_ != nullptr ? currentBox_ : &edH1)->setFocus(Qt::OtherFocusReason);
    }
    Panel().setVisible(open);
    if (growing) {
        resize(std::max(QWidget::width() + (open ? 1 : -1) * ExchangerPanel::PanelWidth,
                        MinimumRestoredSize.width()),
               QWidget::height());
    }
}

void TMainForm::PanelKey() {
    if (!panelOpen_) {
        SetPanelOpen(true);
    } else if (FocusInPanel()) {
        SetPanelOpen(false);
        return;
    }
    Panel().FirstControl().setFocus(Qt::ShortcutFocusReason);
}

void TMainForm::WireHandlers() {
    connect(&ToolButton1, &QToolButton::clicked, this,
            [this] { Guarded([this] { ToolButton1Click(); }); });
    connect(&ToolButton2, &QToolButton::clicked, this,
            [this] { Guarded([this] { ToolButton2Click(); }); });
    connect(&ToolButton3, &QToolButton::clicked, this,
            [this] { Guarded([this] { ToolButton3Click(); }); });
    connect(&ToolButton4, &QToolButton::clicked, this,
            [this] { Guarded([this] { ToolButton4Click(); }); });
    connect(&ToolButton5, &QToolButton::clicked, this,
            [this] { Guarded([this] { OpenRatingWindow(); }); });
    connect(&ToolButton6, &QToolButton::clicked, this,
            [this] { Guarded([this] { Cases().ExportReport(); }); });
    // Only a button that becomes the chosen one runs its handler.
    const std::pair<QRadioButton*, void (TMainForm::*)()> radios[] = {
        {&RadioButton1, &TMainForm::RadioButton1Click},
        {&RadioButton2, &TMainForm::RadioButton2Click},
        {&RadioButton3, &TMainForm::RadioButton3Click}};
    for (const auto& radio : radios) {
        const auto handler = radio.second;
        connect(radio.first, &QRadioButton::toggled, this, [this, handler](bool checked) {
            ChosenArrangementTabStop();
            if (checked) Guarded([this, handler] { (this->*handler)(); });
        });
    }
    for (const ValueRow& row : rows_) {
        row.box->OnEnter = [this, row] { Guarded([this, row] { BoxEnter(row); }); };
        row.box->OnExit = [this, row] { Guarded([this, row] { BoxExit(row); }); };
        row.box->OnKeyDown = [this, row](int& key, Qt::KeyboardModifiers modifiers) {
            Guarded([&] { BoxKeyDown(row, key, modifiers); });
        };
    }
    // Every scroll notification, also one that repeats the position (a drag's end).
    connect(&TrackBar1, &QAbstractSlider::actionTriggered, this, [this](int) { TrackBarMoved(); });
    connect(&TrackBar1, &QAbstractSlider::sliderReleased, this, [this] { TrackBarMoved(); });
    TrackBar1.installEventFilter(this);
}

void TMainForm::WireKeys() {
    const auto bind = [this](WindowKeyAction what, std::initializer_list<QWidget*> owners,
                             Qt::ShortcutContext context, std::function<void()> run) {
        auto& action = keyActions_.emplace_back(std::make_unique<QAction>());
        action->setShortcuts(KeySequences(what));
        action->setShortcutContext(context);
        for (QWidget* owner : owners)
            owner->addAction(action.get());
        connect(action.get(), &QAction::triggered, this,
                [this, run = std::move(run)] { Guarded(run); });
    };
    // Wherever the focus is in the window; the boxes type none of these keys.
    bind(WindowKeyAction::Help, {this}, Qt::WindowShortcut, [this] { ToolButton1Click(); });
    bind(WindowKeyAction::Recalculate, {this}, Qt::WindowShortcut, [this] { ToolButton2Click(); });
    bind(WindowKeyAction::Reset, {this}, Qt::WindowShortcut, [this] { ToolButton3Click(); });
    bind(WindowKeyAction::Panel, {this}, Qt::WindowShortcut, [this] { PanelKey(); });
    bind(WindowKeyAction::Rating, {this}, Qt::WindowShortcut, [this] { OpenRatingWindow(); });
    bind(WindowKeyAction::SaveCase, {this}, Qt::WindowShortcut, [this] { Cases().Save(); });
    bind(WindowKeyAction::OpenCase, {this}, Qt::WindowShortcut, [this] { Cases().Open(); });
    bind(WindowKeyAction::ExportReport, {this}, Qt::WindowShortcut,
         [this] { Cases().ExportReport(); });
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // As a click: the mark changes, and nothing is computed until the next pass.
        bind(MarkKeys[i], {this}, Qt::WindowShortcut, [mark = rows_[i].mark] { mark->toggle(); });
    }
    // The diagram never takes the focus; its menu opens from the arrangement choice that has it.
    bind(WindowKeyAction::DiagramMenu, {&RadioButton1, &RadioButton2, &RadioButton3},
         Qt::WidgetShortcut, [this] { diagramMenu_->PopUpOverView(); });
}

// Runs a handler and turns a std::exception into a report, so a failed step does not leave through
// Qt's event code. What the handler changed before it threw stays changed. With holdReport the
// text waits in heldReport_, where a later one replaces it, until ReportHeldError shows it.
void TMainForm::Guarded(const std::function<void()>& handler, bool holdReport) {
    try {
        handler();
    } catch (const std::exception& e) {
        const std::string report = ErrorReportText(e.what());
        if (holdReport) {
            heldReport_ = report;
        } else if (context_.ReportError) {
            context_.ReportError(report);
        }
    }
}

void TMainForm::ReportHeldError() {
    // The text is taken out before it is shown: a message box runs its own event loop, and a
    // second call during it must find nothing left to report.
    const std::string report = std::exchange(heldReport_, {});
    if (!report.empty() && context_.ReportError) context_.ReportError(report);
}

void TMainForm::FormCreate() {
    setWindowTitle(QString::fromStdString(VersionCaption(context_.ExePath)));
    edH1.SetValue(std::int32_t{35});
    edH2.SetValue(std::int32_t{12});
    edC1.SetValue(std::int32_t{5});
    edC2.SetValue(std::int32_t{11});
    if (context_.UserSettings != nullptr) {
        // Text that names no units, or a value of another type, leaves the plain numbers.
        UnitsChoice units;
        std::string text;
        try {
            text =
                ReadText(context_.UserSettings->Root(), context_.AppKey + "\\" + Name(), "Units");
        } catch (const std::exception&) {
        }
        if (ParseUnitsChoice(text, units).empty()) ShowUnitsInBoxes(units);
    }
    // Typed in the boxes' unit, as the user would type them.
    if (const auto values = CommandLineTemperatures(context_.Arguments)) {
        for (int i = 0; i < 4; ++i) {
            const Value typed((*values)[i]);
            std::optional<double> base;
            if (units_.Active()) {
                try {
                    base = FromChosenUnit(units_, Quantity::Temperature, ValueToDouble(typed));
                } catch (const Exception&) {
                }
            }
            rows_[i].box->SetValue(base ? Value(*base) : typed);
        }
    }
    if (context_.UserSettings != nullptr) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen != nullptr ? screen->size() : QSize(1920, 1080);
        RestoreFormPlacement(*context_.UserSettings, context_.AppKey, *this,
                             ScreenSize{size.width(), size.height()}, false, true);
        const std::string key = context_.AppKey + "\\" + Name();
        if (ReadNumber(context_.UserSettings->Root(), key, "Panel", 0) != 0) SetPanelOpen(true);
    }
    root_ = std::make_unique<TRoot>();
}

void TMainForm::FormActivate() {
    Recalculate();
}

void TMainForm::FormClose() {
    // The rating window goes with the calculator, keeping its own placement.
    if (ratingWindow_) ratingWindow_->close();
    if (context_.UserSettings != nullptr) {
        // Beside the window's placement, saved with it.
        const std::string key = context_.AppKey + "\\" + Name();
        WriteNumber(context_.UserSettings->Root(), key, "Panel", panelOpen_ ? 1 : 0);
        WriteText(context_.UserSettings->Root(), key, "Units", UnitsChoiceText(units_));
        SaveFormPlacement(*context_.UserSettings, context_.AppKey, *this);
    }
}

void TMainForm::ToolButton1Click() {
    if (!context_.OpenDocument) return;
    const std::string folder = HelpFolder(context_.ExeFolder);
    const std::string page = folder + "/Index.htm";
    // The failure may come from the event loop, after the window has gone.
    context_.OpenDocument(
        page, folder, [window = QPointer<TMainForm>(this), page](const std::string& reason) {
            if (window == nullptr || !window->context_.ReportError) return;
            window->context_.ReportError(
                ErrorReportText("The help page '" + page + "' cannot be opened: " + reason));
        });
}

void TMainForm::ToolButton2Click() {
    Recalculate();
}

void TMainForm::OpenRatingWindow() {
    if (!ratingWindow_) {
        ratingWindow_ = std::make_unique<RatingWindow>([this](const RatedCase& rated) {
            Guarded([&] { TakeCase(rated.temperatures, rated.flow, rated.shells); });
        });
        ratingWindow_->SetUnits(units_);
        // The case keys work from the rating window too: the case is both windows'.
        const std::pair<WindowKeyAction, void (CaseCommands::*)()> caseKeys[] = {
            {WindowKeyAction::SaveCase, &CaseCommands::Save},
            {WindowKeyAction::OpenCase, &CaseCommands::Open},
            {WindowKeyAction::ExportReport, &CaseCommands::ExportReport}};
        for (const auto& [what, run] : caseKeys) {
            auto* action = new QAction(ratingWindow_.get());
            action->setShortcuts(KeySequences(what));
            action->setShortcutContext(Qt::WindowShortcut);
            ratingWindow_->addAction(action);
            connect(action, &QAction::triggered, this,
                    [this, run = run] { Guarded([&] { (Cases().*run)(); }); });
        }
        if (context_.UserSettings != nullptr) {
            ratingWindow_->OnClose = [this] {
                Guarded([this] {
                    SaveFormPlacement(*context_.UserSettings, context_.AppKey, *ratingWindow_);
                });
            };
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QSize size = screen != nullptr ? screen->size() : QSize(1920, 1080);
            RestoreFormPlacement(*context_.UserSettings, context_.AppKey, *ratingWindow_,
                                 ScreenSize{size.width(), size.height()}, false, true);
        }
    }
    ratingWindow_->show();
    ratingWindow_->raise();
    ratingWindow_->activateWindow();
}

bool TMainForm::TakeCase(const std::array<double, 4>& temperatures, FlowArrangement flow,
                         int shells) {
    CaseRequest request;
    request.values = {temperatures[0], temperatures[1], temperatures[2], temperatures[3], 0};
    request.known = AllTemperaturesKnown;
    request.flow = flow;
    request.shells = shells;
    return TakeCalculatorCase(request);
}

CaseRequest TMainForm::CalculatorCase() const {
    CaseRequest request;
    request.known = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        request.values[i] = ValueToDouble(rows_[i].box->GetValue());
        if (rows_[i].mark->isChecked()) request.known |= KnownMask{1} << i;
    }
    request.flow = Arrangement();
    // What the Exchanger panel adds: the shells, the floor and the sizing the pass ran with.
    const PanelInputs panel = PanelInputsNow();
    request.shells = ShellPasses();
    request.ftMin = panel.ftMin;
    request.sizing = panel.sizing;
    return request;
}

std::optional<FoulingInput> TMainForm::CalculatorFouling() const {
    const FoulingInput f = PanelInputsNow().fouling;
    if (f.rfHot == 0.0 && f.rfCold == 0.0 && !f.actualArea) return std::nullopt;
    return f;
}

void TMainForm::TakePanelEntries(double ftMin, const SizingInput& sizing,
                                 const std::optional<FoulingInput>& fouling) {
    // A panel never made has the defaults of a case that holds none.
    const bool holds = HoldsPanelEntries(ftMin, sizing, fouling);
    if (!panel_ && !holds) return;
    ExchangerPanel& panel = Panel();
    panel.SetEntries(WithCaseEntries(panel.Entries(), ftMin, sizing, fouling, units_));
    if (holds) SetPanelOpen(true);
}

bool TMainForm::TakeCalculatorCase(const CaseRequest& request) {
    if (!CalculatorRefuses(request.flow, request.shells).empty()) return false;
    // As typed text with every digit, not rounded to the boxes' format: the pass computes
    // with what the boxes hold, and so gives the LMTD of the rated temperatures.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The values are in base units; the box's text is in its own.
        double shown = request.values[i];
        if (units_.Active()) shown = ToChosenUnit(units_, SlotQuantity(i), shown).value_or(shown);
        std::string text;
        AppendRatingNumber(text, shown);
        rows_[i].box->setText(QString::fromStdString(text));
        rows_[i].mark->setChecked((request.known & (KnownMask{1} << i)) != 0);
    }
    // A single-pass kind or shells other than 1 are the Exchanger panel's choice: shown open.
    if (HasFactor(request.flow) &&
        (request.flow != FlowArrangement::faCrossFlow || request.shells != 1))
        SetPanelOpen(true);
    if (panel_) Panel().SetShells(request.shells);
    ChooseArrangement(request.flow);
    Recalculate();
    return true;
}

// Only the temperatures go back to their starting values. The marks, the arrangement and the track
// bar stay as they are, so the pass that follows still solves for whatever is unmarked.
void TMainForm::ToolButton3Click() {
    edH1.SetValue(std::int32_t{35});
    edH2.SetValue(std::int32_t{12});
    edC1.SetValue(std::int32_t{5});
    edC2.SetValue(std::int32_t{11});
    Recalculate();
}

void TMainForm::ToolButton4Click() {
    SetPanelOpen(ToolButton4.isChecked());
}

// Takes the number in the current box as the base for the moves that follow. Every move scales
// this base and not the result of the move before, so factors do not pile up: returning the thumb
// to an earlier position gives the earlier value again.
void TMainForm::TrackBar1Enter() {
    // The track bar never acts before a box has had the focus.
    if (currentBox_ == nullptr) return;
    trackBox_ = currentBox_;  // a failed read keeps the old base for this visit's moves
    trackWritten_ = currentBox_->text();
    BoxSlot slot(*currentBox_);
    // The read comes last, so even when it fails the box and its text are already noted and
    // TrackBarMoved does not take the box for a new one.
    trackBase_ = ReadNumber(slot);
}

void TMainForm::TrackBar1Change() {
    if (currentBox_ == nullptr) return;
    // The number shown is scaled, in the box's unit: a temperature's offset is no part of it.
    const Quantity q = BoxQuantity(*currentBox_);
    const double shown = ToChosenUnit(units_, q, trackBase_).value_or(trackBase_);
    const double scaled = TrackFactor(TrackBar1.sliderPosition()) * shown;
    currentBox_->SetValue(FromChosenUnit(units_, q, scaled).value_or(scaled));
    Recalculate();
    trackWritten_ = currentBox_->text();
}

void TMainForm::TrackBarMoved() {
    // A move with no focus entry before it (a wheel notch while a box keeps the focus) takes
    // the base first, as the entry would; later such moves go on from that base while the same
    // box still shows what the last move left in it.
    if (currentBox_ != nullptr && !trackEntered_ &&
        (trackBox_ != currentBox_ || currentBox_->text() != trackWritten_)) {
        // With 35 in a box just entered, trackBox_ is null, so the first wheel notch takes 35 as
        // the base. At the second notch box and text both match, and the base is still 35. The
        // entry has its own guard, so a failed read does not stop the move below.
        Guarded([this] { TrackBar1Enter(); });
    }
    Guarded([this] { TrackBar1Change(); });
}

void TMainForm::Recalculate() {
    // A creation handler that failed part-way may have left no root finder.
    if (!root_) root_ = std::make_unique<TRoot>();
    ++passCount_;
    knownMask_ = ReadKnownMask(*this);
    const int shownBefore = shownCount_;
    captionShown_ = false;
    const PanelInputs inputs = PanelInputsNow();
    const PassOutcome outcome = kestrine::Recalculate(*this, *root_);
    const bool captionShown = std::exchange(captionShown_, false);
    PassShown shown;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shown.boxes[i] = rows_[i].box->text().toStdString();
    shown.differences = lastShown_;
    shown.units = units_;
    CaseResult result = ResultOf(*this, outcome, std::move(shown), inputs.sizing, inputs.ftMin);
    // The pass names the shell-and-tube factor; a single-pass kind's the window names.
    if (captionShown && result.flow != FlowArrangement::faCrossFlow && HasFactor(result.flow)) {
        RadioButton3.setText(
            QString::fromStdString(SinglePassCaption(result.flow, result.details)));
    }
    result.caption = RadioButton3.text().toStdString();
    // A nested pass showed its own result already; this one shows the outer pass's.
    ShowResult(result, shownCount_ != shownBefore);
}

void TMainForm::ShowResult(const CaseResult& r, bool redraw) {
    Label1.setToolTip(QString::fromStdString(r.details.reason));
    lastView_ = ViewOf(r, PanelInputsNow());
    const PanelView& view = lastView_;
    if (panel_) panel_->Show(view);
    // A screen reader hears why, and hears of a change.
    const QString spoken =
        Label1.text() +
        (view.reason.empty() ? QString() : " " + QString::fromStdString(view.reason));
    Label1.setAccessibleDescription(view.reason.empty() ? QString("Status")
                                                        : QString::fromStdString(view.reason));
    if (spoken != statusSpoken_) {
        statusSpoken_ = spoken;
        QAccessibleEvent named(&Label1, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent described(&Label1, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
    RadioButton3.setToolTip(
        QString::fromStdString(
            r.flow == FlowArrangement::faCrossFlow
                ? FactorSummary(r.details)
                : "The LMTD with the shell-and-tube correction factor Ft(P, R)") +
        "\n" + KeyText(WindowKeyAction::DiagramMenu) + " opens the diagram's menu");
    // "Bad data..." leaves the picture of the last pass that showed one.
    if (!redraw) return;
    if (ResultShown) ResultShown(r);
    DiagramInput in;
    in.H1 = r.values[0].value_or(0.0);
    in.H2 = r.values[1].value_or(0.0);
    in.C1 = r.values[2].value_or(0.0);
    in.C2 = r.values[3].value_or(0.0);
    in.parallelFlow = r.flow == FlowArrangement::faParallelFlow;
    // The end labels name the unit too, close up: the right-hand ones start near the edge.
    const std::string unit = units_.Label(Quantity::Temperature);
    DiagramInput said = in;
    std::string* texts[] = {&in.textH1, &in.textH2, &in.textC1, &in.textC2};
    std::string* saidTexts[] = {&said.textH1, &said.textH2, &said.textC1, &said.textC2};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        *texts[i] = r.boxes[i] + unit;
        *saidTexts[i] = r.boxes[i] + UnitSuffix(Quantity::Temperature);
    }
    Image1.Draw(in);
    Image1.setAccessibleDescription(
        QString::fromStdString(DiagramDescription(said, ArrangementName(r.flow))));
}

void TMainForm::BoxEnter(const ValueRow& row) {
    // One exit for each entry, whatever order window activation and clicks arrive in: a box
    // still counted as entered is left first.
    if (enteredBox_ == row.box) return;
    // The old box is left before currentBox_ moves on, so an edit in it is calculated first. Only
    // its pointer was kept, so the loop looks up the row to find the mark that belongs to it.
    if (enteredBox_ != nullptr) {
        for (const ValueRow& entered : rows_) {
            if (entered.box == enteredBox_) BoxExit(entered);
        }
    }
    enteredBox_ = row.box;
    SetCaptionBold(*row.mark, true);
    currentBox_ = row.box;
    trackBox_ = nullptr;  // the track bar's next visit takes its base afresh
}

// currentBox_ is deliberately not cleared: when the focus goes from a box to the track bar, this
// is the box that the bar scales.
void TMainForm::BoxExit(const ValueRow& row) {
    if (enteredBox_ != row.box) return;
    // Cleared before the pass, so that another exit for this box arriving during it, for example
    // when a message box takes the focus, returns at the check above.
    enteredBox_ = nullptr;
    // Leaving a box whose text was not edited starts no pass.
    if (row.box->isModified()) Recalculate();
    SetCaptionBold(*row.mark, false);
}

void TMainForm::BoxKeyDown(const ValueRow& row, int& key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        BoxSlot slot(*row.box);
        const double base = ReadNumber(slot);
        const StepModifiers held{(modifiers & Qt::ControlModifier) != 0,
                                 (modifiers & Qt::ShiftModifier) != 0,
                                 (modifiers & Qt::AltModifier) != 0};
        // A step of the unit shown: 1 °F, not 1 °C.
        const Quantity q = BoxQuantity(*row.box);
        const double value = ToChosenUnit(units_, q, base).value_or(base);
        const double stepped =
            KeyStep(key == Qt::Key_Up ? StepKey::Up : StepKey::Down, held, value);
        slot.SetValue(FromChosenUnit(units_, q, stepped).value_or(stepped));
        Recalculate();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // As Tab: the box commits on the way out.
        focusNextChild();
        key = 0;
    }
}

ShownResults TMainForm::Shown() const {
    ShownResults shown;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shown.values[i] = rows_[i].box->text().toStdString();
    if (const QAbstractButton* chosen = arrangementGroup_.checkedButton())
        shown.arrangement = chosen->text().toStdString();
    const std::array<const QLabel*, 5> labels = {&Label2, &Label3, &Label4, &Label5, &Label6};
    for (std::size_t i = 0; i < labels.size(); ++i)
        shown.differences[i] = labels[i]->text().toStdString();
    shown.status = Label1.text().toStdString();
    shown.temperatureUnit = units_.Label(Quantity::Temperature);
    PanelInputs computedWith = PanelInputsNow();
    computedWith.shells = ShellPasses();
    shown.more = CopiedColumns(lastView_, computedWith, ReadKnownMask(*this));
    return shown;
}

void TMainForm::SetCaptionBold(QCheckBox& mark, bool bold) {
    QFont font = mark.font();
    font.setBold(bold);
    mark.setFont(font);
}

ValueSlot& TMainForm::Slot(SlotId id) {
    return slots_[static_cast<std::size_t>(id)];
}

bool TMainForm::IsMarkedKnown(SlotId id) const {
    return rows_[static_cast<std::size_t>(id)].mark->isChecked();
}

FlowArrangement TMainForm::Arrangement() const {
    if (RadioButton2.isChecked()) return FlowArrangement::faParallelFlow;
    if (RadioButton3.isChecked()) return PanelInputsNow().crossFlow;
    return FlowArrangement::faCounterFlow;
}

int TMainForm::ShellPasses() const {
    return Arrangement() == FlowArrangement::faCrossFlow ? PanelInputsNow().shells : 1;
}

void TMainForm::ChooseArrangement(FlowArrangement fa) {
    // Checking a button that was not chosen runs its click handler, and so a nested pass.
    if (fa == FlowArrangement::faCounterFlow) {
        RadioButton1.setChecked(true);
    } else if (fa == FlowArrangement::faParallelFlow) {
        RadioButton2.setChecked(true);
    } else {
        // The cross-flow button stands for every kind with a factor, which the panel offers.
        if (fa != FlowArrangement::faCrossFlow || panel_) Panel().ChooseKind(fa);
        RadioButton3.setChecked(true);
    }
}

void TMainForm::SetCrossFlowCaption(const std::string& caption) {
    captionShown_ = true;
    RadioButton3.setText(QString::fromStdString(caption));
}

void TMainForm::ShowDifferences(const Differences& d) {
    // Differences: the temperature's unit without its offset.
    const auto shown = [this](double base) {
        return ToChosenUnit(units_, Quantity::TemperatureDifference, base).value_or(base);
    };
    const auto looks =
        DifferenceLabels({shown(d.dta), shown(d.dtb), shown(d.dth), shown(d.dtc), shown(d.itd)},
                         ToTColor(SystemGrayText()), ToTColor(SystemNegativeText()));
    const std::string unit = UnitSuffix(Quantity::TemperatureDifference);
    QLabel* labels[] = {&Label2, &Label3, &Label4, &Label5, &Label6};
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        labels[i]->setText(QString::fromStdString(looks[i].text + unit));
        SetTextColour(*labels[i], ToQColor(looks[i].color));
        labels[i]->adjustSize();
    }
    lastShown_ = d;
    ++shownCount_;
}

void TMainForm::ShowStatus(PassOutcome outcome) {
    const std::string_view text = StatusText(outcome);
    Label1.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    const Rgb c = StatusColour(outcome);
    SetTextColour(Label1, QColor(c.red, c.green, c.blue));
    // The status texts differ in length, so the label is fitted again; otherwise a longer one
    // would be cut at the old width.
    Label1.adjustSize();
}

int TMainForm::Left() const {
    return frameGeometry().x();
}
int TMainForm::Top() const {
    return frameGeometry().y();
}
int TMainForm::Width() const {
    return frameGeometry().width() - (panelOpen_ ? ExchangerPanel::PanelWidth : 0);
}
int TMainForm::Height() const {
    return frameGeometry().height();
}

WindowState TMainForm::State() const {
    // Minimised is tested first because a window minimised from the maximised state can carry both
    // flags.
    if (isMinimized()) return WindowState::Minimized;
    if (isMaximized()) return WindowState::Maximized;
    return WindowState::Normal;
}

void TMainForm::SetLeft(int left) {
    move(left, frameGeometry().y());
}
void TMainForm::SetTop(int top) {
    move(frameGeometry().x(), top);
}
void TMainForm::SetWidth(int width) {
    wantedOuterSize_ = QSize(width, wantedOuterSize_.value_or(frameGeometry().size()).height());
    ApplyOuterSize();
}
void TMainForm::SetHeight(int height) {
    wantedOuterSize_ = QSize(wantedOuterSize_.value_or(QSize(Width(), Height())).width(), height);
    ApplyOuterSize();
}

void TMainForm::ApplyOuterSize() {
    const QSize frame = frameGeometry().size() - size();
    resize(std::max(wantedOuterSize_->width() - frame.width(), MinimumRestoredSize.width()) +
               (panelOpen_ ? ExchangerPanel::PanelWidth : 0),
           std::max(wantedOuterSize_->height() - frame.height(), MinimumRestoredSize.height()));
}

void TMainForm::ApplyOuterSizeOnceFramed() {
    // Until the window is shown, and with no window manager at all, there is no frame; a
    // window manager frames the window after it is mapped, and only then can the outer size
    // asked for be turned into the right client size.
    if (!wantedOuterSize_ || frameGeometry().size() == size()) return;
    // In these states the window system decides the size, so the request is kept until the window
    // is back to normal.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    ApplyOuterSize();
    // Dropped once used; otherwise the next time the user resized the window it would jump back to
    // this size.
    wantedOuterSize_.reset();
}

// Each case changes just the minimised and maximised bits and leaves other state flags, such as
// full screen, alone.
void TMainForm::SetState(WindowState state) {
    switch (state) {
        case WindowState::Normal:
            setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            break;
        case WindowState::Minimized:
            setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
            break;
        case WindowState::Maximized:
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            break;
    }
}

bool TMainForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            ApplyOuterSizeOnceFramed();
            break;
        case QEvent::Paint:
            // Next in the queue, once the first picture of the window has been flushed.
            if (!painted_) {
                painted_ = true;
                QMetaObject::invokeMethod(this, &TakeProgramIcon, Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    return handled;
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // The first tab stop is current from the start. It is entered (bold, its enter handler)
    // when the focus really arrives: at once in an active window, else when the window system
    // activates the window; on a bare X server that is the user's first click, which may
    // choose another box instead.
    currentBox_ = &edH1;
    edH1.setFocus(Qt::TabFocusReason);
    // The icon comes after the first paint; a window that is not painted (shown minimized, on
    // another desktop) has it a moment later all the same.
    QTimer::singleShot(250, this, &TakeProgramIcon);
    Guarded([this] { FormActivate(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The placement is saved at most once, even if the window is closed again, as by a signal
    // after the user. The flag is set first and the save is guarded, so a failed save is reported
    // and neither repeated nor allowed to keep the window open.
    if (!closed_) {
        closed_ = true;
        Guarded([this] { FormClose(); });
    }
    QWidget::closeEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the tool bar follows the width.
    ToolBar1.setGeometry(0, 0, QWidget::width(), 30);
    if (panel_) {
        panel_->setGeometry(447, 30, ExchangerPanel::PanelWidth,
                            std::max(QWidget::height() - 30, 0));
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &TrackBar1) return QWidget::eventFilter(watched, event);
    // Focus that moves because of a window switch or a popup does not count as leaving or entering
    // the track bar. If it did, coming back from a message box would take the already scaled value
    // as the new base.
    const auto windowSwitch = [event] {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    };
    switch (event->type()) {
        case QEvent::FocusIn:
            if (!windowSwitch()) {
                trackEntered_ = true;
                // A message box now would take the click's release, and the track bar, its
                // button still down as far as it knows, would page on to the click point.
                const bool pressed =
                    static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
                    QGuiApplication::mouseButtons() != Qt::NoButton;
                // With the button still down the report is held back; the release case below then
                // shows it.
                Guarded([this] { TrackBar1Enter(); }, pressed);
            }
            break;
        case QEvent::FocusOut:
            if (!windowSwitch()) trackEntered_ = false;
            break;
        case QEvent::MouseButtonRelease:
            // After the track bar has handled the release.
            if (!heldReport_.empty()) {
                // An event filter runs before the watched widget gets the event, so a direct call
                // would open the box too early. The queued call waits until control is back in the
                // event loop.
                QMetaObject::invokeMethod(
                    this, [this] { ReportHeldError(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    // The filter only observes: the base class returns false, so the track bar still receives the
    // event.
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrine
