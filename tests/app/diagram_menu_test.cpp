/*
 * Opens the diagram's context menu by mouse and by keyboard and checks what its entries put on the
 * clipboard or write to disk. Most tests use the diagram of a real main form; the last one
 * installs the menu on a bare view that has drawn nothing. SetFileChooser replaces the file dialog
 * with a function, so saving runs without waiting for a user, and failures arrive in the errors
 * list through the ReportError callback. The clipboard belongs to the whole application, so SetUp
 * empties it before each test of the fixture.
 */
#include "app/diagram_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../env/temp_folder.h"
#include "app/main_form.h"
#include "tests/app/find_control.h"

namespace kestrine {
namespace {

// Both images are brought to one format first, because a picture that went through the clipboard
// or a PNG file may come back in another one. RGB32 ignores alpha, so only size and colour count.
bool SamePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Right-clicks the view through its window, as the window system delivers the click, and
// returns the menu that opened.
QMenu* OpenMenu(QWidget& view) {
    QWidget* window = view.window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      view.mapTo(window, QPoint(120, 90)));
    // Null when no popup is open, and also when the open popup is not a QMenu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Matches the whole text and returns the first such entry, or null when there is none.
QAction* ActionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// Right-clicks the view and clicks the entry of the menu.
void Choose(QWidget& view, const QString& text) {
    // A failed ASSERT leaves only this function, not the test that called it, so the checks after
    // a failed Choose still run and may fail as well.
    QMenu* menu = OpenMenu(view);
    ASSERT_NE(menu, nullptr) << "no menu opened";
    QAction* action = ActionNamed(*menu, text);
    ASSERT_NE(action, nullptr) << "no entry " << text.toStdString();
    // actionGeometry is in the menu's own coordinates, which is what a click sent to the menu
    // expects.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    EXPECT_FALSE(menu->isVisible());
}

// The text ends in the single character U+2026, not in three dots, and the entry is found by exact
// comparison.
const QString kSaveAs = QString::fromUtf8("Save picture as\u2026");

class DiagramMenuTest : public testing::Test {
  protected:
    void SetUp() override {
        MainFormContext context;
        context.ExePath = KESTRINE_CLI_EXE;  // a program of this system, with its version block
        context.ExeFolder = "/opt/kestrine/";
        context.DocumentsFolder = documents.Path().string() + "/";
        context.ReportError = [this](const std::string& message) { errors.push_back(message); };
        form = std::make_unique<TMainForm>(std::move(context));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::clipboard()->clear();
    }

    // Returns the widget; Image().Image() is then the picture that widget holds.
    DiagramView& Image() { return Find<DiagramView>(*form, "Image1"); }

    // The folder and the error list are declared before the form so that they outlive it, since
    // its callback writes to the list.
    TempFolder documents;
    std::vector<std::string> errors;
    std::unique_ptr<TMainForm> form;
};

TEST_F(DiagramMenuTest, OffersItsThreeEntries) {
    QMenu* menu = OpenMenu(Image());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"Copy picture", kSaveAs, "Copy results"}));
    for (const QAction* action : menu->actions())
        EXPECT_TRUE(action->isEnabled());
    // Escape must close the menu without running an entry, so the clipboard stays as empty as
    // SetUp left it.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(DiagramMenuTest, CopyPicturePutsTheDiagramOnTheClipboard) {
    Choose(Image(), "Copy picture");
    const QImage copied = QApplication::clipboard()->image();
    // This is the size at one device pixel per pixel; at a ratio of 2 the same drawing is 754 by
    // 482.
    EXPECT_EQ(copied.size(), QSize(377, 241));
    EXPECT_TRUE(SamePixels(copied, Image().Image()));
    // The hot inlet's marker of the start-up case.
    EXPECT_EQ(QColor(copied.pixel(52, 45)), QColor(255, 0, 0));
}

TEST_F(DiagramMenuTest, CopyResultsGivesATabSeparatedTable) {
    // One heading for each column, in order. A value that does not exist still keeps its tab, so
    // the eight empty cells from Duty to Overdesign hold the later columns in place.
    const std::string header =
        "Hot 1\tHot 2\tCold 1\tCold 2\tLMTD\tArrangement\tdta\tdtb\tdth\tdtc\titd\tStatus\t"
        "P\tR\tFt\tEffectiveness\tNTU\tApproach\tTemperature cross\tFewest shells\tDuty\tUA\tU\t"
        "Area\tFouled U\tCleanliness\tFouled area\tOverdesign\tShells\tFt min\tRf hot\tRf cold\t"
        "Actual area\tHot 1 known\tHot 2 known\tCold 1 known\tCold 2 known\tLMTD known\tReason\n";
    Find<QRadioButton>(*form, "RadioButton3").click();
    // Makes sure a solved case is shown before its numbers are compared.
    ASSERT_EQ(Find<QLabel>(*form, "Label1").text(), "Solved...");
    Choose(Image(), "Copy results");
    // From 35 to 12 against 5 to 11: the end differences are 35 - 11 = 24 and 12 - 5 = 7, P is
    // 6/30, R is 23/6 and the effectiveness is 23/30. The counter-flow LMTD 17 / ln(24/7) = 13.797
    // times Ft 0.851 gives 11.7, and NTU is 23 over that mean before rounding.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              header +
                  "35.0\t12.0\t5.0\t11.0\t11.7\tCross-flow  Ft(P 0.20, R 3.83) = 0.851\t24.0\t"
                  "7.0\t23.0\t6.0\t30.0\tSolved...\t0.2\t3.8333333333333335\t"
                  "0.8508273157074114\t0.7666666666666667\t1.959290552822497\t7\t0\t1\t\t\t\t"
                  "\t\t\t\t\t1\t0.75\t0\t0\t\t1\t1\t1\t1\t0\t\n");

    Find<QRadioButton>(*form, "RadioButton2").click();
    Choose(Image(), "Copy results");
    // In parallel flow the end differences become 35 - 5 = 30 and 12 - 11 = 1, so the LMTD is 29 /
    // ln 30 = 8.5. Ft is its ratio to the counter-flow mean, 8.526 / 13.797 = 0.618.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              header +
                  "35.0\t12.0\t5.0\t11.0\t8.5\tParallel-flow\t30.0\t1.0\t23.0\t6.0\t30.0\t"
                  "Solved...\t0.2\t3.8333333333333335\t0.6179859403448941\t"
                  "0.7666666666666667\t2.6975013716630887\t1\t0\t\t\t\t\t\t\t\t\t\t1\t0.75\t0\t"
                  "0\t\t1\t1\t1\t1\t0\t\n");
}

TEST_F(DiagramMenuTest, SavePictureWritesAPngWhereTheUserChooses) {
    std::vector<QString> proposed;
    const std::filesystem::path target = documents / "diagram";
    // The function keeps references to this test's locals, so it may only be called while the test
    // runs.
    Find<DiagramMenu>(Image(), "DiagramMenu")
        .SetFileChooser([&](QWidget* parent, const QString& start) {
            EXPECT_EQ(parent, form.get());
            proposed.push_back(start);
            return QString::fromStdString(target.string());
        });
    Choose(Image(), kSaveAs);

    // The user must be asked exactly once for each save.
    ASSERT_EQ(proposed.size(), 1U);
    EXPECT_EQ(proposed[0].toStdString(), documents.Path().string() + "/Temperature profiles.png");
    // A name without an extension gets ".png"; the file is a PNG of the picture.
    const std::string png = target.string() + ".png";
    // These eight bytes are the PNG signature. None of them is zero, so the plain literal compares
    // in full.
    EXPECT_EQ(TempFolder::Read(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(png), "PNG"));
    EXPECT_TRUE(SamePixels(saved, Image().Image()));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DiagramMenuTest, SaveCancelledOrImpossible) {
    // The chooser returns this variable as it stands at the time of the call, so one function
    // serves both the cancelled and the failing save.
    QString answer;
    Find<DiagramMenu>(Image(), "DiagramMenu").SetFileChooser([&](QWidget*, const QString&) {
        return answer;
    });

    Choose(Image(), kSaveAs);  // cancelled: nothing written, nothing said
    EXPECT_TRUE(std::filesystem::is_empty(documents.Path()));
    EXPECT_TRUE(errors.empty());

    // The folder does not exist, so the write fails. The single error must come from this save,
    // because the list was empty just before, and it names the full path.
    answer = QString::fromStdString((documents / "no such folder" / "p.png").string());
    Choose(Image(), kSaveAs);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], "Could not save the picture to " + answer.toStdString() + ".");
}

// The diagram never takes the focus: its menu opens from the chosen arrangement, by
// Shift+F10 or the Menu key, with its first entry chosen, so Return copies the picture.
TEST_F(DiagramMenuTest, OpensFromTheKeyboardOnAnArrangement) {
    // The same menu object opens each time, so one reference serves all rows and can be compared
    // with the active popup.
    QMenu& menu = Find<DiagramMenu>(Image(), "DiagramMenu").Menu();
    const struct {
        const char* name;
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } rows[] = {
        {"Shift+F10 on the chosen arrangement", "RadioButton1", Qt::Key_F10, Qt::ShiftModifier,
         true},
        {"the Menu key", "RadioButton1", Qt::Key_Menu, Qt::NoModifier, true},
        {"another arrangement", "RadioButton3", Qt::Key_F10, Qt::ShiftModifier, true},
        {"not from a box", "edH1", Qt::Key_F10, Qt::ShiftModifier, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Find<QWidget>(*form, row.focus).setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->windowHandle(), row.key, row.modifiers);
        EXPECT_EQ(menu.isVisible(), row.opens);
        if (!row.opens) {
            // A box may open a popup of its own on this key; it is closed so that it does not stay
            // open past the row.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            continue;
        }
        EXPECT_EQ(QApplication::activePopupWidget(), &menu);
        ASSERT_NE(menu.activeAction(), nullptr);
        EXPECT_EQ(menu.activeAction()->text(), "Copy picture");
        // A key press has no mouse position, so the menu opens at the diagram's top left corner.
        EXPECT_EQ(menu.pos(), Image().mapToGlobal(QPoint(0, 0)));
        // Emptied for each row, so that the picture found below was copied by this row's Return.
        QApplication::clipboard()->clear();
        QTest::keyClick(&menu, Qt::Key_Return);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_TRUE(SamePixels(QApplication::clipboard()->image(), Image().Image()));
    }
}

TEST_F(DiagramMenuTest, EntriesShowTheirKeys) {
    QMenu* menu = OpenMenu(Image());
    ASSERT_NE(menu, nullptr);
    QStringList keys;
    for (const QAction* action : menu->actions()) {
        // Qt can hide shortcuts in context menus, so having a key is not enough for the user to
        // see it.
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
        keys << action->shortcut().toString(QKeySequence::PortableText);
    }
    // The first entry, Copy picture, has no key of its own.
    EXPECT_EQ(keys, QStringList({"", "Ctrl+S", "Ctrl+Shift+C"}));
    menu->close();
}

// On a screen of more device pixels per pixel (run again at QT_SCALE_FACTOR=2) the picture
// entries give the sharp picture the screen shows, as many more pixels each way.
TEST_F(DiagramMenuTest, PictureEntriesGiveThePictureAsOnTheScreen) {
    const double ratio = Image().devicePixelRatioF();
    // Part pixels round up: at a ratio of 1.25, 377 gives 471.25 and so 472.
    const QSize shown(static_cast<int>(std::ceil(377 * ratio)),
                      static_cast<int>(std::ceil(241 * ratio)));
    Choose(Image(), "Copy picture");
    EXPECT_EQ(QApplication::clipboard()->image().size(), shown);

    // This name already ends in .png, so the file is expected under exactly this name.
    const std::filesystem::path target = documents / "picture.png";
    Find<DiagramMenu>(Image(), "DiagramMenu").SetFileChooser([&](QWidget*, const QString&) {
        return QString::fromStdString(target.string());
    });
    Choose(Image(), kSaveAs);
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(target.string()), "PNG"));
    EXPECT_EQ(saved.size(), shown);
}

TEST(DiagramMenu, NoPictureBeforeTheFirstDrawing) {
    DiagramView view;
    std::vector<std::string> errors;
    // The menu needs only a view, a start folder, an error callback and a function giving the
    // results, so it can be tried without a form.
    InstallDiagramMenu(
        view, "/tmp/", [&](const std::string& m) { errors.push_back(m); },
        [] { return ShownResults{}; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QMenu* menu = OpenMenu(view);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(ActionNamed(*menu, "Copy picture")->isEnabled());
    EXPECT_FALSE(ActionNamed(*menu, kSaveAs)->isEnabled());
    // Copying results does not depend on a picture, so this entry stays enabled.
    EXPECT_TRUE(ActionNamed(*menu, "Copy results")->isEnabled());
    menu->close();
}

}  // namespace
}  // namespace kestrine
