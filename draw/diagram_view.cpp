/*
 * Keeps the drawn picture between paints, so a repaint only copies the stored image to the widget.
 */
#include "draw/diagram_view.h"

#include <QPainter>

#include "draw/qimage_canvas.h"

namespace kestrine {

DiagramView::DiagramView(QWidget* parent, QSize imageSize)
    : QWidget(parent), imageSize_(imageSize) {
    resize(imageSize_);
}

void DiagramView::Draw(const DiagramInput& in) {
    // Created only once; later calls draw over the same pixels, so DrawDiagram's white fill must
    // clear the previous picture.
    if (image_.isNull()) image_ = QImage(imageSize_, QImage::Format_RGB32);
    QImageCanvas canvas(image_, textFont_);
    try {
        DrawDiagram(canvas, in);
    } catch (...) {
        update();
        throw;
    }
    update();
}

void DiagramView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace kestrine
