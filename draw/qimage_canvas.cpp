/*
 * Gives the diagram code a drawing surface over a QImage it does not own: pixel and rectangle
 * access goes straight to the scan lines, while text goes through a QPainter opened for that one
 * call. The constructor settles the pixel format first, since the scan-line casts rely on four
 * bytes per pixel. The palette helpers apply the contrast search to the current theme on each
 * call, so a changed theme shows at the next one.
 */
#include "draw/qimage_canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "draw/text_contrast.h"

namespace kestrine {

QColor ToQColor(TColor color) {
    const TColorBytes b = ColorToBytes(color);
    return QColor(b.Red, b.Green, b.Blue);
}

TColor ToTColor(const QColor& color) {
    return RgbColor(static_cast<std::uint8_t>(color.red()),
                    static_cast<std::uint8_t>(color.green()),
                    static_cast<std::uint8_t>(color.blue()));
}

QColor SystemGrayText() {
    // The theme's disabled-text colour is meant to be hard to read (Fusion's is 1.6:1 on the
    // window); grey text here carries results, so it is darkened toward the text colour until
    // it reads.
    const QPalette palette = QGuiApplication::palette();
    // If no mix reaches the minimum, the search returns the window-text colour itself, whatever
    // its contrast.
    return ToQColor(ReadableTextColour(
        ToTColor(palette.color(QPalette::Disabled, QPalette::WindowText)),
        ToTColor(palette.color(QPalette::Active, QPalette::WindowText)),
        ToTColor(palette.color(QPalette::Active, QPalette::Window)), MinimumTextContrast));
}

QColor SystemNegativeText() {
    const QPalette palette = QGuiApplication::palette();
    return ToQColor(ReadableInItsHue(NegativeLabelColor,
                                     ToTColor(palette.color(QPalette::Active, QPalette::Window)),
                                     MinimumTextContrast));
}

QImageCanvas::QImageCanvas(QImage& image, std::optional<QFont> font)
    : image_(image), font_(std::move(font)) {
    // The member is a reference, so converting replaces the caller's own image.
    if (image_.format() != QImage::Format_RGB32) {
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    }
}

TColor QImageCanvas::ReadPixel(int x, int y) const {
    if (!Contains(x, y)) return ColorOffSurface;
    const QRgb rgb = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return RgbColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                    static_cast<std::uint8_t>(qBlue(rgb)));
}

void QImageCanvas::WritePixel(int x, int y, TColor color) {
    if (!Contains(x, y)) return;
    const TColorBytes b = ColorToBytes(color);
    // The two layouts hold red and blue at opposite ends, so the value is rebuilt by channel:
    // clRed, 0x0000FF, is stored as 0xFFFF0000.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = qRgb(b.Red, b.Green, b.Blue);
}

void QImageCanvas::FillRect(int left, int top, int right, int bottom, TColor color) {
    // Right and bottom are exclusive: on an image 4 wide, left -3 and right 6 fill columns 0 to 3.
    // A reversed or wholly outside rectangle ends up empty and returns before std::fill could get
    // a backward range.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width());
    bottom = std::min(bottom, Height());
    if (left >= right || top >= bottom) return;
    const TColorBytes b = ColorToBytes(color);
    const QRgb rgb = qRgb(b.Red, b.Green, b.Blue);
    for (int y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + right, rgb);
    }
}

void QImageCanvas::WriteText(int x, int y, std::string_view text, TColor box) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QPainter painter(&image_);
    painter.setFont(font_ ? *font_ : QGuiApplication::font());
    const QFontMetrics metrics(painter.font(), &image_);
    const QColor pen = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const qreal ratio = image_.devicePixelRatio();
    if (ratio == 1.0) {
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                         ToQColor(box));
        painter.setPen(pen);
        painter.drawText(x, y + metrics.ascent(), qtext);
        return;
    }
    // The painter works in the image's logical pixels.
    const QFontMetricsF exact(painter.font(), &image_);
    // Dividing undoes the painter's scaling: at ratio 2, x = 31 becomes 15.5 and lands on device
    // pixel 31, which integer division would miss.
    const QPointF corner(x / ratio, y / ratio);
    painter.fillRect(QRectF(corner, QSizeF(exact.horizontalAdvance(qtext), exact.height())),
                     ToQColor(box));
    painter.setPen(pen);
    // drawText takes the baseline, so the ascent is added to keep the given corner at the top of
    // the box.
    painter.drawText(corner + QPointF(0, exact.ascent()), qtext);
}

}  // namespace kestrine
