#pragma once

#include <optional>
#include <string>

#include "app/rating_logic.h"
#include "solve/case.h"
#include "solve/case_file.h"
#include "solve/units_choice.h"

// The calculation report's content, with no widgets: one HTML page that the window lays out on
// one PDF page with the diagram. Every input with its unit, every result, the details and the
// reason, the formulas with their references and the case as an appendix to recalculate from.
namespace kestrine {

struct ReportContent {
    std::string program;  // "Kestrine 1.0.1.0"
    std::string date;     // when the report was made, as the user reads it
    CaseDocument document;
    std::string diagram;  // the image's resource name in the page, "" for none
    // The units the calculator shows: the report writes every number in them and names them;
    // the document's numbers stay in base units.
    UnitsChoice units;
};

// The case as the tool runs it (boxes of the document's format) and the rating, if any: the
// numbers the report shows, the same that kestrine-cli gives from its appendix.
// With units, the results are in the units' display units.
CaseResult ReportCaseResult(const CaseDocument& document, const UnitsChoice& units = {});

std::string ReportHtml(const ReportContent& content);

}  // namespace kestrine
