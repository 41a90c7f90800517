/*
 * Writes a report as a one-page PDF and returns an empty text on success or the reason for
 * failure. The HTML is laid out by a QTextDocument, painted through a QPdfWriter into a temporary
 * file, and that file is renamed over the target. When the painter cannot start or the rename
 * fails, the temporary file is removed and an earlier report stays in place.
 */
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

void PaintReportIcon(QPainter& p) {
    // A page with its lines and a folded corner.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawPolygon(QPolygonF({QPointF(5.5, 2.5), QPointF(15.5, 2.5), QPointF(19.5, 6.5),
                             QPointF(19.5, 21.5), QPointF(5.5, 21.5)}));
    p.setPen(QPen(QColor(200, 40, 30), 1.5));
    for (int y = 9; y <= 18; y += 3)
        p.drawLine(QPointF(8, y), QPointF(17, y));
}

std::string WriteReportPdf(const std::string& path, ReportContent content, const QImage& diagram) {
    // The file sits beside the target so that the rename stays within one directory, and the
    // process id keeps two running programs apart.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    QTextDocument document;
    if (!diagram.isNull()) {
        content.diagram = "kestrine-diagram.png";
        // Added before setHtml, so the image is there when the page is laid out.
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QString::fromStdString(content.diagram)), diagram);
    }
    document.setHtml(QString::fromStdString(ReportHtml(content)));
    // Laid out on an A4 page in points, then scaled to fit the one page whole.
    constexpr double kWidth = 595 - 2 * 36;
    constexpr double kHeight = 842 - 2 * 36;
    document.setTextWidth(kWidth);
    {
        // The block destroys the writer, which closes the file, before the rename.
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
        // Never enlarges: a document 1540 points high gives 770 / 1540 = 0.5, a short one 1.
        const double fit = std::min({1.0, kWidth / size.width(), kHeight / size.height()});
        painter.scale(toDevice * fit, toDevice * fit);
        document.drawContents(&painter);
        painter.end();
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, as std::remove may change errno.
        const int error = errno;
        std::remove(temp.c_str());
        return "The report was not exported: " + FileNameText(path) + ": " + std::strerror(error);
    }
    return {};
}

}  // namespace kestrine
