#pragma once

#include <QImage>
#include <QPainter>
#include <string>

#include "app/report_text.h"

namespace kestrine {

// The tool bar's picture of the export: a page with its lines.
void PaintReportIcon(QPainter& p);

// Writes the report as one A4 PDF page, the diagram in it, through a temporary file renamed
// over path so that a failed export leaves an earlier report as it was. Returns "" or the
// message for the user.
std::string WriteReportPdf(const std::string& path, ReportContent content, const QImage& diagram);

}  // namespace kestrine
