#include "draw/diagram_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <cmath>
#include <exception>

#include "draw/qimage_canvas.h"

namespace kestrine {
namespace {

// For a screen reader the diagram is a picture, with the view's accessible name and
// description; whatever is drawn over it (its frame) is part of the picture.
class DiagramAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
  public:
    explicit DiagramAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

QAccessibleInterface* DiagramAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kestrine::DiagramView") && object != nullptr &&
        object->isWidgetType()) {
        return new DiagramAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// Enough device pixels to cover the widget at the ratio; a product a rounding error above a
// whole number is that number.
QSize DevicePixels(QSize size, qreal ratio) {
    const auto cover = [ratio](int length) {
        return static_cast<int>(std::ceil(length * ratio - 1e-6));
    };
    return QSize(cover(size.width()), cover(size.height()));
}

}  // namespace

DiagramView::DiagramView(QWidget* parent, QSize imageSize)
    : QWidget(parent), imageSize_(imageSize) {
    [[maybe_unused]] static const bool accessible = [] {
        QAccessible::installFactory(DiagramAccessibleFactory);
        return true;
    }();
    resize(imageSize_);
}

void DiagramView::Render(const DiagramInput& in) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = DevicePixels(imageSize_, ratio);
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    shown_.reset();
    QImageCanvas canvas(image_, textFont_);
    DrawDiagram(canvas, in, ratio);
    shown_ = in;
}

void DiagramView::Draw(const DiagramInput& in) {
    try {
        Render(in);
    } catch (...) {
        update();
        emit Drawn();
        throw;
    }
    update();
    emit Drawn();
}

void DiagramView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    if (shown_ && image_.devicePixelRatio() != devicePixelRatioF()) {
        // On a screen of another ratio since: the same picture, drawn for this one. It drew
        // whole before and so draws whole again; no error may leave a paint event.
        try {
            Render(*shown_);
        } catch (const std::exception&) {
        }
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
}

}  // namespace kestrine
