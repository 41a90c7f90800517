/*
 * Writes the results of the last CaseRows pass to the end of the caller's buffer as CSV fields.
 * Which fields are present is worked out once per choice of sized and details, then reused row
 * after row.
 */
#include "cli/row_results.h"

#include "cli/csv.h"
#include "cli/csv_rows.h"

namespace kestrine::cli {

void RowResults::AppendResults(std::string& out, char separator, bool sized, char decimal,
                               bool details) {
    const PassView view = rows_.View(sized, details);
    // An empty presentFor_ differs from every pair, so the first call fills the list too.
    if (presentFor_ != std::pair(sized, details)) {
        present_.clear();
        for (const ResultField& field : ResultFields()) {
            if (FieldIsPresent(field, sized, true, details)) present_.push_back(&field);
        }
        presentFor_ = std::pair(sized, details);
    }
    for (const ResultField* f : present_) {
        const ResultField& field = *f;
        out += separator;
        if (field.numeric) {
            const std::size_t start = out.size();
            field.appendText(out, view);
            UseDecimalMark(out, start, decimal);
            continue;
        }
        text_.clear();
        if (field.appendText(text_, view)) AppendCsvField(out, text_, separator);
    }
}

}  // namespace kestrine::cli
