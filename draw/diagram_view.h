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

    // Redraws the picture (created at the image size on first use) and repaints. A failure
    // part-way leaves what was drawn, shown, and is passed on.
    void Draw(const DiagramInput& in);

    const QImage& Image() const { return image_; }
    // The texts' font; the application's default font unless set.
    void SetTextFont(const QFont& font) { textFont_ = font; }

    QSize sizeHint() const override { return imageSize_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize imageSize_;
    QImage image_;
    std::optional<QFont> textFont_;
};

}  // namespace kestrine
