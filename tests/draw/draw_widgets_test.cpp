/*
 * Checks the Qt side of the drawing: pixels, fills and text put on a QImage, the diagram widget
 * that renders into its own image, the frame laid over it, and the colour and label helpers.
 * Results are read back as pixels, from the image itself for canvas and diagram and from a grab of
 * the parent for the frame. One fixed diagram input supplies the expected places and colours, so
 * the same blended pixel serves for the view alone and for the view inside a window. Tests that
 * depend on the screen or on repaints show the window and wait for its exposure first.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "draw/bevel.h"
#include "draw/diagram_view.h"
#include "draw/qimage_canvas.h"

namespace kestrine {
namespace {

QColor At(const QImage& image, int x, int y) {
    // The coordinates are the image's own pixels whatever its device pixel ratio, and QColor built
    // from a QRgb is opaque, so alpha plays no part in the comparisons.
    return QColor(image.pixel(x, y));
}

TEST(QImageCanvas, PixelsAreTheImagesPixels) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    QImageCanvas canvas(image);
    canvas.WritePixel(2, 1, 0x123456);
    // A TColor holds red in its lowest byte, so 0x123456 is red 0x56, green 0x34, blue 0x12, while
    // QColor takes red first.
    EXPECT_EQ(At(image, 2, 1), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(canvas.ReadPixel(2, 1), 0x123456u);
    EXPECT_EQ(canvas.ReadPixel(1, 1), clBlack);
}

TEST(QImageCanvas, OffTheImageNothingHappens) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A deep copy taken before the canvas exists, so that writes through the canvas cannot reach
    // it.
    const QImage before = image.copy();
    QImageCanvas canvas(image);
    // Valid columns are 0 to 3 and rows 0 to 2, so 4 and 3 are the first places past the edges.
    const int outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {4, 3}};
    for (const auto& p : outside) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        canvas.WritePixel(p[0], p[1], clRed);
        EXPECT_EQ(canvas.ReadPixel(p[0], p[1]), ColorOffSurface);
    }
    EXPECT_EQ(image, before);
}

TEST(QImageCanvas, FillIsClippedToTheImage) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImageCanvas canvas(image);
    // The last two numbers are the right and bottom edges, themselves excluded, not a width and
    // height: columns -5 to 1 and rows 1 to 10 are asked for, and columns 0 and 1 of rows 1 and 2
    // remain.
    canvas.FillRect(-5, 1, 2, 10, clBlue);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const bool filled = x < 2 && y >= 1;
            EXPECT_EQ(At(image, x, y), filled ? QColor(Qt::blue) : QColor(Qt::white));
        }
    }
}

TEST(QImageCanvas, OtherFormatsAreConverted) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QImageCanvas canvas(image);
    // Building the canvas already changes the caller's image to RGB32, before anything is drawn.
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    canvas.WritePixel(1, 1, clRed);
    EXPECT_EQ(At(image, 1, 1), QColor(Qt::red));
}

TEST(QImageCanvas, TextSitsOnAnOpaqueBox) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QImageCanvas canvas(image);
    // The colour given is that of the box, not of the letters.
    canvas.WriteText(5, 5, "35.0", clWhite);
    // Measured against the image, so that the font is taken at the image's resolution. The sums
    // below give the first column and row outside the box.
    const QFontMetrics metrics(QGuiApplication::font(), &image);
    const int right = 5 + metrics.horizontalAdvance("35.0");
    const int bottom = 5 + metrics.height();
    EXPECT_EQ(At(image, 5, 5), QColor(Qt::white)) << "the box's corner";
    EXPECT_EQ(At(image, 4, 5), QColor(Qt::black)) << "left of the box";
    EXPECT_EQ(At(image, 5, 4), QColor(Qt::black)) << "above the box";
    EXPECT_EQ(At(image, right, 5), QColor(Qt::black)) << "right of the box";
    EXPECT_EQ(At(image, 5, bottom), QColor(Qt::black)) << "below the box";
    // The text itself, somewhere inside the box.
    int inked = 0;
    for (int y = 5; y < bottom; ++y) {
        for (int x = 5; x < right; ++x) {
            // Whatever is not pure white counts as ink, so smoothed edges of the letters do too.
            if (At(image, x, y) != QColor(Qt::white)) ++inked;
        }
    }
    EXPECT_GT(inked, 0);
}

// The white box's width along the row, from the given corner.
int BoxWidth(const QImage& image, int x, int y) {
    int width = 0;
    // The edge test comes first so that no pixel off the image is read. Ink in the row would end
    // the count early, so the row must be one the letters leave free.
    while (x + width < image.width() && At(image, x + width, y) == QColor(Qt::white))
        ++width;
    return width;
}

// On an image of twice the pixels the corner is in the image's pixels and the text twice as
// large: its box, as wide as the text, twice as wide.
TEST(QImageCanvas, TextOnAnImageOfTwiceThePixels) {
    QImage single(80, 40, QImage::Format_RGB32);
    single.fill(Qt::black);
    QImageCanvas(single).WriteText(5, 5, "35.0", clWhite);
    QImage doubled(160, 80, QImage::Format_RGB32);
    doubled.setDevicePixelRatio(2.0);
    doubled.fill(Qt::black);
    QImageCanvas(doubled).WriteText(10, 10, "35.0", clWhite);
    EXPECT_EQ(At(doubled, 10, 10), QColor(Qt::white)) << "the box's corner";
    EXPECT_EQ(At(doubled, 9, 10), QColor(Qt::black)) << "left of the box";
    EXPECT_EQ(At(doubled, 10, 9), QColor(Qt::black)) << "above the box";
    // One pixel of rounding in the single box counts twice here, which the tolerance of 2 lets
    // through.
    EXPECT_NEAR(BoxWidth(doubled, 10, 10), 2 * BoxWidth(single, 5, 5), 2);
}

DiagramInput StartUp() {
    // Filled by position: four numbers, their four texts in the same order, then a flag. Number
    // and text are kept in step by hand, and the pixels expected of the hot line and the markers
    // rest on these values.
    return {35.0, 12.0, 5.0, 11.0, "35.0", "12.0", "5.0", "11.0", false};
}

TEST(DiagramView, ShowsNothingBeforeTheFirstDrawing) {
    DiagramView view;
    EXPECT_TRUE(view.Image().isNull());
    EXPECT_EQ(view.size(), QSize(377, 241));
}

TEST(DiagramView, DrawsIntoItsImage) {
    DiagramView view;
    view.Draw(StartUp());
    const QImage& image = view.Image();
    // Stops the test here if the size is wrong, since the rows below would then read other pixels
    // or none.
    ASSERT_EQ(image.size(), QSize(377, 241));
    // Column 150 of the hot line is its 100th step: 100·27444 = 41·65536 + 57424, so row
    // 45 + 41 with weight 224: near $DFDFFE, far $1E1EFE.
    struct Row {
        const char* name;
        int x, y;
        QColor color;
    };
    // The two rows at y = 45 fix the drawing order: the box hides the line's end at (50, 45), so
    // it comes after the line, and the marker shows on top of the box. The marker is a ring, so
    // its centre stays white.
    const Row rows[] = {
        {"background", 0, 0, Qt::white},
        {"hot line, near blend", 150, 86, QColor(0xFE, 0xDF, 0xDF)},
        {"hot line, far blend", 150, 87, QColor(0xFE, 0x1E, 0x1E)},
        {"the text box covers the line's end", 50, 45, Qt::white},
        {"the marker overlaps the text box", 52, 45, Qt::red},
        {"cold marker", 327, 198, Qt::blue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(At(image, row.x, row.y), row.color);
    }
}

// Drawn for the screen's device pixel ratio (this test runs again at QT_SCALE_FACTOR=2): as
// many more pixels each way, the markers round the scaled end pixels.
TEST(DiagramView, DrawsForTheScreensPixelRatio) {
    DiagramView view;
    view.show();
    // The ratio is that of the screen the window is on, so the window has to be up before Draw
    // uses it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Draw(StartUp());
    const qreal ratio = view.devicePixelRatioF();
    const QImage& image = view.Image();
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    // Rounded up so that a broken ratio loses no part of the diagram: at 1.5 the size is 565.5 by
    // 361.5, giving 566 by 362.
    EXPECT_EQ(image.size(), QSize(static_cast<int>(std::ceil(377 * ratio)),
                                  static_cast<int>(std::ceil(241 * ratio))));
    // The top of the hot inlet's marker: 2 above (50, 45) at 1; at 2, 4.5 above the centre
    // (101, 91) of the doubled end pixel (100, 90).
    const struct {
        qreal ratio;
        int x, y;
    } tops[] = {{1.0, 50, 43}, {2.0, 101, 86}};
    bool checked = false;
    for (const auto& top : tops) {
        if (top.ratio != ratio) continue;
        EXPECT_EQ(At(image, top.x, top.y), QColor(Qt::red));
        // The pixel one row higher must still be background, which fixes the marker's edge and not
        // just its colour.
        EXPECT_EQ(At(image, top.x, top.y - 1), QColor(Qt::white));
        checked = true;
    }
    // Without this a ratio missing from the table would pass with no marker looked at.
    EXPECT_TRUE(checked) << "no marker row for ratio " << ratio;
}

// A screen reader meets the diagram as a picture with its name and description; the frame drawn
// over it is part of the picture, so a point on the diagram is the diagram.
TEST(DiagramView, AScreenReaderSeesAPicture) {
    QWidget window;
    window.resize(200, 200);
    DiagramView view(&window, QSize(100, 80));
    view.move(20, 20);
    TbwBevel frame(&view);
    frame.setGeometry(-1, -1, 102, 82);
    view.setAccessibleName("Temperature profiles");
    view.setAccessibleDescription("what it shows");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Graphic);
    EXPECT_EQ(face->text(QAccessible::Name), "Temperature profiles");
    // The frame is a real child widget of the view, yet it must not be reported as one.
    EXPECT_EQ(face->childCount(), 0);
    ASSERT_NE(face->imageInterface(), nullptr);
    EXPECT_EQ(face->imageInterface()->imageDescription(), "what it shows");
    const QPoint inside = view.mapToGlobal(QPoint(1, 1));
    // The frame's widget lies over this point too. Comparing pointers works because Qt keeps one
    // accessibility interface per object.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->childAt(inside.x(), inside.y()),
              face);
}

TEST(TbwBevel, Defaults) {
    TbwBevel bevel;
    EXPECT_EQ(bevel.size(), QSize(50, 50));
    EXPECT_EQ(bevel.Color(), SystemGrayText());
    // Read by name through Qt's property system; an unknown name would give an invalid colour.
    EXPECT_EQ(bevel.property("Color").value<QColor>(), SystemGrayText());
}

struct Probe {
    const char* name;
    int x, y;  // in the parent
    QColor color;
};

void ExpectPixels(const QImage& image, const std::vector<Probe>& probes) {
    // Probes in the parent's coordinates are used directly as pixels of the grab, which holds only
    // at a device pixel ratio of 1.
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(At(image, p.x, p.y), p.color);
    }
}

// A parent with a plain yellow background, standing for the window.
void PaintYellow(QWidget& parent) {
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    parent.setPalette(palette);
    // Has Qt fill the parent with the Window colour before its children paint, so yellow in a grab
    // means that no child painted there.
    parent.setAutoFillBackground(true);
}

TEST(TbwBevel, PaintsOnlyTheRing) {
    QWidget parent;
    parent.resize(70, 70);
    PaintYellow(parent);
    TbwBevel bevel(&parent);
    bevel.move(10, 10);
    const QColor gray = SystemGrayText();
    // If the two colours were equal, painted and unpainted pixels could not be told apart.
    ASSERT_NE(gray, QColor(Qt::yellow));
    ExpectPixels(parent.grab().toImage(), {{"ring's top-left corner (1, 1)", 11, 11, gray},
                                           {"ring's bottom-right corner (49, 49)", 59, 59, gray},
                                           {"ring's top-right corner (49, 1)", 59, 11, gray},
                                           {"ring's bottom-left corner (1, 49)", 11, 59, gray},
                                           {"row 0 is never painted", 30, 10, Qt::yellow},
                                           {"column 0 is never painted", 10, 30, Qt::yellow},
                                           {"the inside shows through", 35, 35, Qt::yellow}});
}

TEST(TbwBevel, FramesTheDiagramInTheWindowLayout) {
    QWidget window;
    window.resize(447, 529);
    PaintYellow(window);
    DiagramView image(&window);
    image.setGeometry(56, 248, 377, 241);
    TbwBevel bevel(&window);
    // One pixel further up and left than the image and one larger each way. The ring starts at the
    // frame's own (1, 1), which is the image's first pixel (56, 248), and ends at its (377, 241),
    // which is the image's last, (432, 488).
    bevel.setGeometry(55, 247, 378, 242);
    bevel.SetColor(QColor(0, 128, 128));  // teal
    image.Draw(StartUp());
    // Siblings paint in stacking order, so the frame has to be above the image to cover its
    // outermost pixels.
    bevel.raise();

    const QColor teal(0, 128, 128);
    const std::vector<Probe> probes = {
        {"image's top-left pixel", 56, 248, teal},
        {"image's bottom-right pixel", 432, 488, teal},
        {"image's top-right pixel", 432, 248, teal},
        {"image's bottom-left pixel", 56, 488, teal},
        {"image's last row", 200, 488, teal},
        {"row above the image", 200, 247, Qt::yellow},
        {"column left of the image", 55, 300, Qt::yellow},
        {"the diagram inside", 56 + 150, 248 + 86, QColor(0xFE, 0xDF, 0xDF)},
    };
    ExpectPixels(window.grab().toImage(), probes);

    // Redrawing the diagram does not cover the frame.
    image.Draw({20.0, 20.0, 20.0, 20.0, "20.0", "20.0", "20.0", "20.0", true});
    ExpectPixels(window.grab().toImage(), {{"image's top-left pixel after a redraw", 56, 248, teal},
                                           {"image's last row after a redraw", 200, 488, teal}});

    // The frame lies on top here, but childAt passes over widgets that are transparent for mouse
    // events.
    EXPECT_EQ(window.childAt(56, 248), &image) << "clicks on the frame reach the image";
}

// Counts paint events and hands each on to the real frame, so that it still draws itself.
class CountingBevel : public TbwBevel {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        TbwBevel::paintEvent(e);
    }
};

TEST(TbwBevel, NewColorRepaints) {
    QWidget window;
    window.resize(60, 60);
    // Declared after the window and so destroyed before it. In the other order the window would
    // delete this stack object as its child.
    CountingBevel bevel;
    bevel.setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Showing the window has already painted the frame, so the count starts again here.
    bevel.paints = 0;
    bevel.SetColor(Qt::red);
    // A repaint that is merely requested takes place when events are delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Checked before the grab below, which calls paintEvent itself and would raise the count.
    EXPECT_GT(bevel.paints, 0);
    EXPECT_EQ(bevel.Color(), QColor(Qt::red));
    EXPECT_EQ(At(window.grab().toImage(), 1, 1), QColor(Qt::red));
}

// The widget program runs under a German locale, which QApplication has taken on.
TEST(DifferenceLabels, KeepThePointUnderTheUsersLocale) {
    // Under a locale with a decimal point the expectations below would hold without proving
    // anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "test needs a ',' locale";
    const auto looks = DifferenceLabels({24.0, 7.0, -10.0, 6.0, 30.5}, ToTColor(SystemGrayText()));
    EXPECT_EQ(looks[0].text, "dta = 24.0");
    EXPECT_EQ(looks[2].text, "dth = -10.0");
    EXPECT_EQ(looks[4].text, "itd = 30.5");
}

TEST(ColorConversion, TColorAndQColor) {
    struct Row {
        const char* name;
        TColor tcolor;
        QColor qcolor;
    };
    const Row rows[] = {
        {"red", clRed, Qt::red},
        {"blue", clBlue, Qt::blue},
        {"negative label colour", NegativeLabelColor, QColor(188, 143, 143)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each direction is compared with a value of its own, so a swap of red and blue made both
        // ways cannot cancel out.
        EXPECT_EQ(ToQColor(row.tcolor), row.qcolor);
        EXPECT_EQ(ToTColor(row.qcolor), row.tcolor);
    }
}

}  // namespace
}  // namespace kestrine
