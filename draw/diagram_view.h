#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <optional>

#include "draw/diagram.h"

// The diagram image (Image1): an off-screen picture that the raster code draws into and the
// widget repaints from. Before the first drawing there is no picture and nothing is painted,
// so the parent's background shows.
namespace kestrine {

class DiagramView : public QWidget {
    Q_OBJECT

  public:
    explicit DiagramView(QWidget* parent = nullptr, QSize imageSize = QSize(377, 241));

    // Redraws the picture and repaints. The picture is drawn for the screen's device pixel
    // ratio: at 1 it is the image size, at 2 twice as many pixels each way, at that ratio, so a
    // HiDPI screen shows it sharp. A failure part-way leaves what was drawn, shown, and is
    // passed on.
    void Draw(const DiagramInput& in);

    const QImage& Image() const { return image_; }
    // The texts' font; the application's default font unless set.
    void SetTextFont(const QFont& font) { textFont_ = font; }

    QSize sizeHint() const override { return imageSize_; }

  signals:
    // After every drawing, also one that failed part-way.
    void Drawn();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Render(const DiagramInput& in);

    QSize imageSize_;
    QImage image_;
    std::optional<QFont> textFont_;
    // What the picture shows, once drawn whole: drawn again for a screen of another ratio.
    std::optional<DiagramInput> shown_;
};

}  // namespace kestrine
