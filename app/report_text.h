#pragma once

#include <optional>
#include <string>

#include "app/rating_logic.h"
#include "solve/case.h"
#include "solve/case_file.h"

// The calculation report's content, with no widgets: one HTML page that the window lays out on
// one PDF page with the diagram. Every input with its unit, every result, the details and the
// reason, the formulas with their references and the case as an appendix to recalculate from.
namespace kestrine {

struct ReportContent {
    std::string program;  // "Kestrine 1.0.1.0"
    std::string date;     // when the report was made, as the user reads it
    CaseDocument document;
    std::string diagram;  // the image's resource name in the page, "" for none
};

// The case as the tool runs it (boxes of the document's format) and the rating, if any: the
// numbers the report shows, the same that kestrine-cli gives from its appendix.
CaseResult ReportCaseResult(const CaseDocument& document);

std::string ReportHtml(const ReportContent& content);

}  // namespace kestrine
