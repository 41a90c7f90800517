#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <optional>

#include "draw/diagram.h"

// The diagram's canvas over a QImage, and the colour conversions between TColor and Qt.
namespace kestrine {

QColor ToQColor(TColor color);
// Alpha is dropped.
TColor ToTColor(const QColor& color);

// Grey text as the counterpart of clGrayText: the theme's grey for disabled text, darkened
// (or lightened) just enough to reach MinimumTextContrast on the window colour.
QColor SystemGrayText();
inline constexpr double MinimumTextContrast = 4.5;

// The colour of a negative difference: NegativeLabelColor's hue in the tone that reaches
// MinimumTextContrast on the window colour.
QColor SystemNegativeText();

// Draws into an RGB32 image (another format is converted in place first). Pixels off the
// image read as ColorOffSurface and are not written. Texts use the given font, or the
// application's default font when none is given, in the system's window-text colour; on an
// image of a device pixel ratio above 1 they are drawn at that ratio, so that the font's
// pixel size is that many device pixels (the corner still given in the image's pixels).
class QImageCanvas : public DiagramCanvas {
  public:
    explicit QImageCanvas(QImage& image, std::optional<QFont> font = std::nullopt);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    TColor ReadPixel(int x, int y) const override;
    void WritePixel(int x, int y, TColor color) override;
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    // The box is the text's advance width by the font's line height.
    void WriteText(int x, int y, std::string_view text, TColor box) override;

  private:
    QImage& image_;
    std::optional<QFont> font_;
};

}  // namespace kestrine
