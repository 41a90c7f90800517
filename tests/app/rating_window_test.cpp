#include "app/rating_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

class RatingWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;
        context.ReportError = [this](const std::string& message) { errors.push_back(message); };
        form = std::make_unique<TMainForm>(std::move(context));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // As the user opens it: Ctrl+T in the calculator.
        QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
        ASSERT_NE(form->Rating(), nullptr);
        rating = form->Rating();
        ASSERT_TRUE(rating->isVisible());
    }

    std::string Shown(const char* name) { return Find<QLabel>(*rating, name).text().toStdString(); }
    double Number(const char* name) { return std::stod(Shown(name)); }
    void Type(const char* box, const QString& text) {
        TFmtEdit& edit = Find<TFmtEdit>(*rating, box);
        edit.setFocus();
        edit.selectAll();
        if (text.isEmpty()) edit.clear();
        QTest::keyClicks(&edit, text);
    }

    std::unique_ptr<TMainForm> form;
    RatingWindow* rating = nullptr;
    std::vector<std::string> errors;
};

// The oil cooler: the tool's numbers, to the window's six digits (mpmath: 61.8101252408830,
// 62.1227271190539, 232759.499036468, LMTD 46.5518998072936).
TEST_F(RatingWindowTest, RatesTheExampleAsTheTool) {
    EXPECT_EQ(Shown("result_h2"), "61.8101");
    EXPECT_EQ(Shown("result_c2"), "62.1227");
    EXPECT_EQ(Shown("result_duty"), "232759");
    EXPECT_EQ(Shown("result_lmtd"), "46.5519");
    EXPECT_EQ(Shown("result_ft"), "1");
    EXPECT_EQ(Shown("hotCapacity"), "C = \u1e41\u00b7cp = 4000");
    EXPECT_EQ(Shown("coldCapacity"), "C = \u1e41\u00b7cp = 6270");
    EXPECT_EQ(Shown("cmin"), "hot");
    EXPECT_EQ(Shown("status"), "Solved...");
    EXPECT_EQ(Shown("reason"), "");
}

// Every keystroke rates again: UA 10000 (mpmath 43.7511629863089, 73.6435961809832, 304995.348),
// then an empty box (Bad data, the box named), then the hot inlet below the cold one.
TEST_F(RatingWindowTest, RatesOnEveryChange) {
    Type("edUa", "10000");
    EXPECT_NEAR(Number("result_h2"), 43.7511629863089, 1e-4);
    EXPECT_NEAR(Number("result_c2"), 73.6435961809832, 1e-4);
    EXPECT_NEAR(Number("result_duty"), 304995.348, 1);
    Type("edUa", "");
    EXPECT_EQ(Shown("status"), "Bad data...");
    EXPECT_EQ(Shown("reason"), "UA is not a number");
    EXPECT_EQ(Shown("result_h2"), "");
    EXPECT_FALSE(Find<QPushButton>(*rating, "useInCalculator").isEnabled());
    Type("edUa", "5000");
    Type("edRateH1", "20");
    EXPECT_EQ(Shown("status"), "Impossible...");
    EXPECT_NE(Shown("reason"), "");
}

// "Use in calculator" writes the rated temperatures and arrangement into the calculator and
// runs its pass: its LMTD is the rating's.
TEST_F(RatingWindowTest, UseInCalculatorGivesTheRatedLmtd) {
    const int passes = form->PassCount();
    QTest::mouseClick(&Find<QPushButton>(*rating, "useInCalculator"), Qt::LeftButton);
    EXPECT_GT(form->PassCount(), passes);
    EXPECT_EQ(Find<QLabel>(*form, "Label1").text().toStdString(), "Solved...");
    // The rating's LMTD, 46.5518998072936, as the calculator's box shows it.
    EXPECT_EQ(Find<TFmtEdit>(*form, "edDT").text().toStdString(), "46.6");
    EXPECT_TRUE(Find<QCheckBox>(*form, "CheckBox2").isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*form, "CheckBox5").isChecked());
    EXPECT_TRUE(errors.empty());

    // Parallel-flow too, and a single-pass kind through the Exchanger panel.
    Find<QComboBox>(*rating, "arrangement").setCurrentIndex(1);
    QTest::mouseClick(&Find<QPushButton>(*rating, "useInCalculator"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton2").isChecked());
    EXPECT_EQ(Find<TFmtEdit>(*form, "edDT").text().toStdString(),
              QString::number(rating->View().result.rating.lmtd, 'f', 1).toStdString());
    Find<QComboBox>(*rating, "arrangement").setCurrentIndex(3);
    ASSERT_TRUE(Find<QPushButton>(*rating, "useInCalculator").isEnabled());
    QTest::mouseClick(&Find<QPushButton>(*rating, "useInCalculator"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>(*form, "RadioButton3").isChecked());
    EXPECT_TRUE(form->PanelOpen());
    EXPECT_EQ(form->Arrangement(), FlowArrangement::faCrossUnmixed);
    EXPECT_EQ(Find<TFmtEdit>(*form, "edDT").text().toStdString(),
              QString::number(rating->View().result.rating.lmtd, 'f', 1).toStdString());
    EXPECT_EQ(Find<QLabel>(*form, "Label1").text().toStdString(), "Solved...");
}

// The calculator's US units: the boxes take the oil cooler typed in °F and Btu/h°F (the UA
// 5000 W/K by the catalogue's factor) and the results are the SI rating converted; the mass
// flow and specific heat stay in SI and say so. Back to no units, the window is as before.
TEST_F(RatingWindowTest, RatesInTheCalculatorsUnits) {
    const UnitsChoice si = UnitsChoice::Si();
    const UnitsChoice us = UnitsChoice::Us();
    const auto toUs = [&](Quantity q, double x) {
        return *ConvertUnit(q, si.Index(q), us.Index(q), x);
    };
    form->SetUnits(us);
    ASSERT_EQ(rating->Units(), us);
    EXPECT_EQ(Find<TFmtEdit>(*rating, "edRateH1").text().toStdString(), "248");
    EXPECT_EQ(Find<TFmtEdit>(*rating, "edRateC1").text().toStdString(), "77");
    EXPECT_EQ(Shown("edUaUnit"), us.Label(Quantity::Conductance));
    EXPECT_EQ(Shown("edRateH1Unit"), "\u00b0F");
    EXPECT_EQ(Shown("hotMassUnit"), "kg/s");
    EXPECT_TRUE(Find<QLabel>(*rating, "siNote").isVisible());
    const double ua = toUs(Quantity::Conductance, 5000.0);
    EXPECT_NEAR(ua, 9478.17, 0.01);
    Type("edUa", QString::number(ua, 'g', 17));
    EXPECT_NEAR(*rating->Entries().ua, 5000.0, 1e-9);

    // mpmath, in SI: h2 61.8101252408830, c2 62.1227271190539 °C, duty 232759.499036468 W,
    // LMTD 46.5518998072936 K; C of the hot stream 4000 W/K.
    struct Row {
        const char* field;
        Quantity quantity;
        double si;
        const char* unit;
    };
    for (const Row& row :
         {Row{"result_h2", Quantity::Temperature, 61.8101252408830, "\u00b0F"},
          Row{"result_c2", Quantity::Temperature, 62.1227271190539, "\u00b0F"},
          Row{"result_duty", Quantity::Duty, 232759.499036468, "Btu/hr"},
          Row{"result_lmtd", Quantity::TemperatureDifference, 46.5518998072936, "\u00b0F"}}) {
        const double expected = toUs(row.quantity, row.si);
        EXPECT_NEAR(Number(row.field), expected, 1e-5 * std::abs(expected)) << row.field;
        EXPECT_TRUE(Shown(row.field).ends_with(std::string(" ") + row.unit)) << Shown(row.field);
    }
    EXPECT_EQ(Shown("result_ft"), "1");
    EXPECT_EQ(Shown("ratedUa"), "9478.17 " + us.Label(Quantity::Conductance));
    EXPECT_EQ(Shown("hotCapacity"),
              "C = \u1e41\u00b7cp = " + RatingShown(toUs(Quantity::Conductance, 4000.0)) + " " +
                  us.Label(Quantity::Conductance));
    EXPECT_EQ(Shown("status"), "Solved...");
    EXPECT_NEAR(rating->View().result.rating.h2, 61.8101252408830, 1e-6);

    // U 500 W/m²K over 10 m², typed in Btu/hr·ft²°F and ft²: the same UA and rating.
    Find<QRadioButton>(*rating, "byUArea").click();
    Type("edU", QString::number(toUs(Quantity::HeatTransferCoefficient, 500.0), 'g', 17));
    Type("edArea", QString::number(toUs(Quantity::Area, 10.0), 'g', 17));
    EXPECT_EQ(Shown("edAreaUnit"), us.Label(Quantity::Area));
    EXPECT_EQ(Shown("ratedUa"), "9478.17 " + us.Label(Quantity::Conductance));
    EXPECT_NEAR(rating->View().result.rating.h2, 61.8101252408830, 1e-6);
    Find<QRadioButton>(*rating, "byUa").click();

    // Use in calculator: the calculator shows the same temperatures in its °F.
    QTest::mouseClick(&Find<QPushButton>(*rating, "useInCalculator"), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(*form, "Label1").text().toStdString(), "Solved...");
    EXPECT_EQ(Find<TFmtEdit>(*form, "edH1").text().toStdString(), "248");
    EXPECT_NEAR(Find<TFmtEdit>(*form, "edH2").text().toDouble(),
                toUs(Quantity::Temperature, 61.8101252408830), 0.06);
    EXPECT_EQ(Find<TFmtEdit>(*form, "edDT").text().toStdString(), "83.8");
    EXPECT_TRUE(errors.empty());

    form->SetUnits(UnitsChoice());
    EXPECT_EQ(Find<TFmtEdit>(*rating, "edUa").text().toStdString(), "5000");
    EXPECT_EQ(Shown("ratedUa"), "5000");
    EXPECT_EQ(Shown("result_h2"), "61.8101");
    EXPECT_EQ(Shown("result_duty"), "232759");
    EXPECT_FALSE(Find<QLabel>(*rating, "edUaUnit").isVisible());
    EXPECT_FALSE(Find<QLabel>(*rating, "siNote").isVisible());
}

TEST_F(RatingWindowTest, TheScreenReaderFindsEveryObjectNamed) {
    std::vector<std::string> nameless;
    const std::function<void(QAccessibleInterface*, const std::string&)> walk =
        [&](QAccessibleInterface* face, const std::string& path) {
            const QObject* object = face->object();
            const std::string here = path + "/" +
                                     (object ? object->objectName().toStdString() : "") + ":" +
                                     std::to_string(face->role());
            if (face->text(QAccessible::Name).isEmpty() && face->role() != QAccessible::StaticText)
                nameless.push_back(here);
            for (int i = 0; i < face->childCount(); ++i) {
                if (QAccessibleInterface* child = face->child(i)) walk(child, here);
            }
        };
    walk(QAccessible::queryAccessibleInterface(rating), "");
    EXPECT_TRUE(nameless.empty()) << ::testing::PrintToString(nameless);
}

}  // namespace
}  // namespace kestrine
