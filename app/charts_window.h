#pragma once

#include <QAction>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "draw/chart.h"
#include "solve/case.h"

// The Charts window: the temperature-duty diagram and the correction-factor chart of the
// window's last pass, side by side, each with Copy picture and Save picture as PNG or SVG.
namespace kestrine {

class TMainForm;

// One chart, drawn for the screen's pixels at the widget's size whenever either changes.
class ChartView : public QWidget {
    Q_OBJECT
  public:
    explicit ChartView(QWidget* parent = nullptr);

    void Show(ChartPicture chart);
    const std::optional<ChartPicture>& Chart() const { return chart_; }
    // The picture as on the screen: the widget's size times the screen's device pixel ratio.
    QImage Picture() const;

    void CopyPicture() const;
    // PNG, or SVG for a name ending in .svg (any case); "" on success, else why not.
    std::string SaveTo(const QString& path) const;
    // Asks for the file, starting in folder (ending with "/").
    void SavePicture(const QString& folder);

    QSize sizeHint() const override { return {640, 400}; }
    QSize minimumSizeHint() const override { return {240, 160}; }

    void SetFolder(QString folder) { folder_ = std::move(folder); }
    // Shows a failure to save; a message box over the window unless set.
    std::function<void(const std::string&)> reportError;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<ChartPicture> chart_;
    QAction* copy_;
    QAction* save_;
    QString folder_;
};

class ChartsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ChartsWindow(QWidget* parent = nullptr, QString documentsFolder = {});

    // Draws both charts of the pass's result.
    void ShowCase(const CaseResult& result, double ftMin = kDefaultFtMin);
    // Shows the window, raised, with its charts.
    void Open();

    ChartView& TemperatureDuty() { return tq_; }
    ChartView& CorrectionFactor() { return fchart_; }

  private:
    ChartView tq_;
    ChartView fchart_;
};

// Gives the calculator window its Charts window: redrawn after each of its passes, opened by
// the diagram menu's "Charts" entry and its key. The form owns it.
ChartsWindow& AttachChartsWindow(TMainForm& form, const std::string& documentsFolder = {});

}  // namespace kestrine
