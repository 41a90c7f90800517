#pragma once

#include <QColor>
#include <QWidget>

// TbwBevel: a frame one pixel wide in its Color and nothing else, painted over whatever lies
// beneath it. It must stack above the widget it frames (create it later, or raise() it).
namespace kestrine {

class TbwBevel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

  public:
    // 50 x 50, in the system's grey-text colour; it never takes mouse events.
    explicit TbwBevel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    // Repaints the frame in the new colour.
    void SetColor(const QColor& color);

  protected:
    // The ring from (1, 1) to (width - 1, height - 1); no background, so the inside and row 0
    // and column 0 show what lies beneath.
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

}  // namespace kestrine
