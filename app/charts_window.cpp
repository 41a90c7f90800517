/*
 * Draws the two charts of a calculation and hands them out as pictures. After a pass the form's
 * ResultShown callback has ShowCase build both charts; Show stores one and asks for a repaint, and
 * the painting, the clipboard and PNG files all render it through Picture. SVG files are laid out
 * from the stored chart instead. Until its first Show a view is blank and its two actions are
 * disabled.
 */
#include "app/charts_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <cmath>

#include "app/diagram_menu.h"
#include "app/main_form.h"
#include "draw/case_charts.h"
#include "draw/qimage_canvas.h"

namespace kestrine {
namespace {

QFont ChartFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    // The shortcuts below have widget scope: they fire only in the view that has the focus, which
    // keeps the equal keys of the two views from clashing. For that a view must be able to take
    // the focus, by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    copy_ = new QAction(QStringLiteral("Copy picture"), this);
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    connect(copy_, &QAction::triggered, this, [this] { CopyPicture(); });
    save_ = new QAction(QString::fromUtf8("Save picture as\u2026"), this);
    save_->setShortcut(QKeySequence::Save);
    save_->setShortcutContext(Qt::WidgetShortcut);
    connect(save_, &QAction::triggered, this, [this] { SavePicture(folder_); });
    for (QAction* action : {copy_, save_}) {
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(false);
        addAction(action);
    }
}

void ChartView::Show(ChartPicture chart) {
    setAccessibleName(QString::fromStdString(chart.title));
    setAccessibleDescription(QString::fromStdString(chart.description));
    setToolTip(QString::fromStdString(chart.description));
    chart_ = std::move(chart);
    copy_->setEnabled(true);
    save_->setEnabled(true);
    update();
}

QImage ChartView::Picture() const {
    if (!chart_) return {};
    const double ratio = devicePixelRatioF();
    const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
    // Counted in device pixels: 640 x 400 at a ratio of 1.5 becomes 960 x 600. Setting the same
    // ratio on the image makes Qt draw it at 640 x 400 again, one image pixel to one screen pixel.
    QImage image(static_cast<int>(std::lround(size.width() * ratio)),
                 static_cast<int>(std::lround(size.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QImageCanvas canvas(image, ChartFont());
    PaintChart(canvas, *chart_, LayOutChart(*chart_, image.width(), image.height(), ratio));
    return image;
}

void ChartView::CopyPicture() const {
    const QImage picture = Picture();
    if (!picture.isNull()) QApplication::clipboard()->setImage(picture);
}

std::string ChartView::SaveTo(const QString& path) const {
    if (!chart_) return "There is no chart to save";
    bool saved = false;
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
        const std::string svg =
            ChartSvg(*chart_, LayOutChart(*chart_, size.width(), size.height()));
        QFile file(path);
        // QFile buffers what is written, so a full disc may show only at the flush; a short write
        // counts as a failure too.
        saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(svg.data(), static_cast<qint64>(svg.size())) ==
                    static_cast<qint64>(svg.size()) &&
                file.flush();
    } else {
        saved = Picture().save(path, "PNG");
    }
    return saved ? std::string() : "Could not save the picture to " + path.toStdString();
}

void ChartView::SavePicture(const QString& folder) {
    if (!chart_) return;
    // The title up to its first colon names the file: "A: b" proposes "A.png", and a title without
    // a colon is used whole.
    QString path = QFileDialog::getSaveFileName(
        window(), QStringLiteral("Save picture as"),
        folder + QString::fromStdString(chart_->title.substr(0, chart_->title.find(':'))) +
            QStringLiteral(".png"),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (const std::string problem = SaveTo(path); !problem.empty()) {
        if (reportError) {
            reportError(problem);
        } else {
            QMessageBox::critical(window(), QStringLiteral("Kestrine"),
                                  QString::fromStdString(problem + "."));
        }
    }
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!chart_) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(QPoint(0, 0), Picture());
}

// The views are members as well as children of the window. Members are destroyed before the
// QWidget base deletes its children, and each takes itself off the parent's list, so neither is
// deleted twice.
ChartsWindow::ChartsWindow(QWidget* parent, QString documentsFolder)
    : QWidget(parent, Qt::Window), tq_(this), fchart_(this) {
    setObjectName(QStringLiteral("ChartsWindow"));
    setWindowTitle(QStringLiteral("Charts"));
    tq_.setObjectName(QStringLiteral("TemperatureDutyChart"));
    fchart_.setObjectName(QStringLiteral("CorrectionFactorChart"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(&tq_);
    layout->addWidget(&fchart_);
    tq_.SetFolder(documentsFolder);
    fchart_.SetFolder(documentsFolder);
    resize(1300, 440);
}

void ChartsWindow::ShowCase(const CaseResult& result, double ftMin) {
    tq_.Show(TemperatureDutyChart(result));
    fchart_.Show(CorrectionFactorChart(result, ftMin));
}

void ChartsWindow::Open() {
    show();
    raise();
    activateWindow();
}

ChartsWindow& AttachChartsWindow(TMainForm& form, const std::string& documentsFolder) {
    auto* charts = new ChartsWindow(&form, QString::fromStdString(documentsFolder));
    // Replaces the handler the form had before, if there was one.
    form.ResultShown = [charts](const CaseResult& r) { charts->ShowCase(r, r.ftMin); };
    // The menu is found by the object name its constructor sets, so it has to be installed before
    // this call; without it the window opens only through the returned reference.
    if (auto* menu = form.findChild<DiagramMenu*>(QStringLiteral("DiagramMenu"))) {
        menu->SetChartsOpener([charts] { charts->Open(); });
    }
    return *charts;
}

}  // namespace kestrine
