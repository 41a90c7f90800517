#include "app/report_pdf.h"

#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/message_text.h"

namespace kestrine {

std::string WriteReportPdf(const std::string& path, ReportContent content, const QImage& diagram) {
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    QTextDocument document;
    if (!diagram.isNull()) {
        content.diagram = "kestrine-diagram.png";
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QString::fromStdString(content.diagram)), diagram);
    }
    document.setHtml(QString::fromStdString(ReportHtml(content)));
    // Laid out on an A4 page in points, then scaled to fit the one page whole.
    constexpr double kWidth = 595 - 2 * 36;
    constexpr double kHeight = 842 - 2 * 36;
    document.setTextWidth(kWidth);
    {
        QPdfWriter writer(QString::fromStdString(temp));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        writer.setTitle(QStringLiteral("Kestrine calculation report"));
        writer.setCreator(QString::fromStdString(content.program));
        QPainter painter;
        if (!painter.begin(&writer)) {
            QFile::remove(QString::fromStdString(temp));
            return "The report was not exported: " + FileNameText(temp) + " cannot be written";
        }
        const double toDevice = writer.resolution() / 72.0;
        const QSizeF size = document.size();
        const double fit = std::min({1.0, kWidth / size.width(), kHeight / size.height()});
        painter.scale(toDevice * fit, toDevice * fit);
        document.drawContents(&painter);
        painter.end();
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        return "The report was not exported: " + FileNameText(path) + ": " + std::strerror(error);
    }
    return {};
}

}  // namespace kestrine
