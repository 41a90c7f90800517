/*
 * Drives a real main form with the charts window attached and checks what the two charts hold,
 * paint and export. Except for the test of the shortcut and menu entry, each test types four
 * temperatures into the form's slots, runs Recalculate, and then reads the result from a
 * ChartView: its chart model, its rendered picture or a file it saved. The window starts hidden,
 * and a pass fills the chart models even then, so only the tests that work with pictures call Open
 * first.
 */
#include "app/charts_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../env/temp_folder.h"
#include "app/diagram_menu.h"
#include "app/main_form.h"
#include "draw/case_charts.h"
#include "draw/qimage_canvas.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

class ChartsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;
        context.ExeFolder = "/opt/kestrine/";
        context.DocumentsFolder = documents.Path().string() + "/";
        context.ReportError = [this](const std::string& message) { errors.push_back(message); };
        form = std::make_unique<TMainForm>(std::move(context));
        charts = &AttachChartsWindow(*form, documents.Path().string() + "/");
        form->show();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a form
        // that never reached the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // 100 -> 40 against 30 -> 80 in the window's cross-flow.
    void EnterTheCrossCase() {
        // The cold outlet, 80, ends 40 above the hot outlet, 40. P is 50/70 and R is 60/50 = 1.2,
        // which one shell cannot reach.
        form->Slot(SlotId::H1).SetValue(100.0);
        form->Slot(SlotId::H2).SetValue(40.0);
        form->Slot(SlotId::C1).SetValue(30.0);
        form->Slot(SlotId::C2).SetValue(80.0);
        form->ChooseArrangement(FlowArrangement::faCrossFlow);
        form->Recalculate();
    }

    // Members are destroyed in reverse order: the form goes first, while the error list its
    // ReportError callback writes to and the folder it was given still exist. The raw charts
    // pointer is not deleted here.
    TempFolder documents;
    std::vector<std::string> errors;
    std::unique_ptr<TMainForm> form;
    ChartsWindow* charts = nullptr;
};

TEST_F(ChartsWindowTest, EveryPassRedrawsBothCharts) {
    // SetUp may already have caused passes, so the count is compared with its earlier value and
    // not with a fixed number.
    const int before = form->PassCount();
    EnterTheCrossCase();
    ASSERT_GT(form->PassCount(), before);
    const auto& tq = charts->TemperatureDuty().Chart();
    ASSERT_TRUE(tq);
    // Of the cold stream's 50 degrees of rise, the 40 above the hot outlet's temperature make
    // 40/50 = 80%.
    EXPECT_NE(tq->description.find("temperature cross over 80% of the duty"), std::string::npos)
        << tq->description;
    const auto& f = charts->CorrectionFactor().Chart();
    ASSERT_TRUE(f);
    EXPECT_NE(f->description.find("beyond the reach of 1 shell"), std::string::npos)
        << f->description;
    // What a screen reader reads.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&charts->TemperatureDuty());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->text(QAccessible::Description).contains(QStringLiteral("cross")));
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
}

// The window's units reach the charts with the result: the cross case in us is 212 -> 104
// against 86 -> 176 degF, its cross 72 degF.
TEST_F(ChartsWindowTest, TheChartsTakeTheWindowsUnits) {
    EnterTheCrossCase();
    // The numbers are typed before the units change, so the form has to convert them. Merely
    // relabelling them would leave a cross of 40 and not 40 * 1.8 = 72.
    form->SetUnits(UnitsChoice::Us());
    form->Recalculate();
    const auto& tq = charts->TemperatureDuty().Chart();
    ASSERT_TRUE(tq);
    EXPECT_EQ(tq->y.unit, "°F");
    EXPECT_NE(tq->description.find("The cold outlet is 72 °F above the hot outlet"),
              std::string::npos)
        << tq->description;
    const auto cross = std::find_if(tq->labels.begin(), tq->labels.end(),
                                    [](const ChartLabel& l) { return l.text == "cross 72 °F"; });
    EXPECT_NE(cross, tq->labels.end());
}

TEST_F(ChartsWindowTest, TheKeyAndTheDiagramMenuOpenIt) {
    EXPECT_FALSE(charts->isVisible());
    // The key goes to the main form's window, since the charts window is still hidden and cannot
    // receive it.
    QTest::keyClick(form->windowHandle(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(charts->isVisible());
    EXPECT_EQ(charts->windowTitle(), QStringLiteral("Charts"));
    // Hidden again, so that the last check can only pass through the menu entry.
    charts->hide();
    auto* menu = form->findChild<DiagramMenu*>(QStringLiteral("DiagramMenu"));
    ASSERT_NE(menu, nullptr);
    QMenu* popup = &menu->Menu();
    QAction* entry = nullptr;
    for (QAction* action : popup->actions()) {
        if (action->text() == QStringLiteral("Charts")) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    // The portable form of the key text is the same on every platform and in every language.
    EXPECT_EQ(entry->shortcut().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Shift+G"));
    entry->trigger();
    EXPECT_TRUE(charts->isVisible());
}

// The picture on the screen has each mark's colour at its place.
TEST_F(ChartsWindowTest, ThePictureShowsTheMarksInTheirColours) {
    // P is 62/120 and R is 60/62, a case one shell can still do, so the factor chart has a point
    // to look for.
    form->Slot(SlotId::H1).SetValue(150.0);
    form->Slot(SlotId::H2).SetValue(90.0);
    form->Slot(SlotId::C1).SetValue(30.0);
    form->Slot(SlotId::C2).SetValue(92.0);
    form->ChooseArrangement(FlowArrangement::faCrossFlow);
    form->Recalculate();
    charts->Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    ChartView& view = charts->CorrectionFactor();
    const QImage picture = view.Picture();
    ASSERT_FALSE(picture.isNull());
    const double ratio = picture.devicePixelRatio();
    // Drawn for the screen's pixels: sharp at any scale.
    EXPECT_EQ(ratio, view.devicePixelRatioF());
    // At a ratio of 1.5, a view 301 wide gives 451.5, which lround takes to 452 pixels.
    EXPECT_EQ(picture.width(), static_cast<int>(std::lround(view.width() * ratio)));
    // Laying the same chart out again at the picture's size and ratio gives the mapping from chart
    // values to pixels. The colour checks hold only while the view draws with this same layout.
    const ChartLayout layout = LayOutChart(*view.Chart(), picture.width(), picture.height(), ratio);
    const ChartMark* point = nullptr;
    for (const ChartMark& mark : view.Chart()->marks) {
        if (mark.name == "case") point = &mark;
    }
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->at.y, 0.7852318497159992, 1e-12);  // 0.785 in the boxes' one decimal
    const QColor at = picture.pixelColor(static_cast<int>(layout.PixelX(point->at.x)),
                                         static_cast<int>(layout.PixelY(point->at.y)));
    EXPECT_EQ(ToTColor(at), kPointColor);

    ChartView& tq = charts->TemperatureDuty();
    const QImage tqPicture = tq.Picture();
    const ChartLayout tqLayout =
        LayOutChart(*tq.Chart(), tqPicture.width(), tqPicture.height(), ratio);
    // The middle of the hot line: 150 -> 90 over the fraction 0 .. 1.
    bool hot = false;
    const int x = static_cast<int>(std::lround(tqLayout.PixelX(0.5)));
    const int y = static_cast<int>(std::lround(tqLayout.PixelY(120)));
    // Rounding and smoothing can shift a thin line by a row, so one exact match within two rows of
    // the computed place is enough.
    for (int dy = -2; dy <= 2; ++dy)
        hot = hot || ToTColor(tqPicture.pixelColor(x, y + dy)) == kHotColor;
    EXPECT_TRUE(hot);
}

TEST_F(ChartsWindowTest, SavesPngAndSvgAndCopiesThePicture) {
    EnterTheCrossCase();
    charts->Open();
    ChartView& view = charts->TemperatureDuty();
    const QString png = QString::fromStdString(documents.Path().string() + "/tq.png");
    // The upper-case extension checks that the format is chosen without regard to case, as the
    // file is parsed as XML below.
    const QString svg = QString::fromStdString(documents.Path().string() + "/tq.SVG");
    // SaveTo returns an empty string on success and a message on failure, as the missing folder
    // further down shows.
    EXPECT_EQ(view.SaveTo(png), "");
    EXPECT_EQ(view.SaveTo(svg), "");
    QImage saved(png);
    EXPECT_EQ(saved.size(), view.Picture().size());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList texts;
    // The reader also reports its end after a parse error, so the loop stops on a malformed file
    // and hasError tells the two apart.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QStringLiteral("text"))
            texts << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The list is searched for a whole entry, so the label must be exactly this text, with no unit
    // after the number.
    EXPECT_TRUE(texts.contains(QStringLiteral("cross 40"))) << texts.join("|").toStdString();
    EXPECT_NE(view.SaveTo(QStringLiteral("/nonexistent-folder/x.png")), "");

    // Emptied first, so that a picture left by an earlier copy cannot satisfy the size check.
    QApplication::clipboard()->clear();
    view.CopyPicture();
    EXPECT_EQ(QApplication::clipboard()->image().size(), view.Picture().size());
}

}  // namespace
}  // namespace kestrine
