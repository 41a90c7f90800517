#include "draw/bevel.h"

#include <QPainter>

#include "draw/qimage_canvas.h"
#include "draw/raster.h"

namespace kestrine {

TbwBevel::TbwBevel(QWidget* parent) : QWidget(parent), color_(SystemGrayText()) {
    // Windowless on its platform of origin: clicks go to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(50, 50);
}

void TbwBevel::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void TbwBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const PixelRect& r : BevelFrame(width(), height())) {
        painter.fillRect(QRect(r.left, r.top, r.width, r.height), color_);
    }
}

}  // namespace kestrine
