// Arbitrary bytes as a CSV batch and as rate's CSV rows: the reader and the commands must
// neither crash nor hang, every well-formed record must survive a write and a re-read
// unchanged, every output row must be as wide as the header, and no row with a value (or
// shells or sizing) cell that is neither empty nor a plain finite number may come out computed;
// nor a rating with a UA, U, area or capacity rate that is not above 0, nor an infinity or NaN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Told apart from the batch's own parser: a pattern and the C library's strtod. Under a
// separator other than a comma, one decimal comma stands for the point.
bool EmptyOrPlainNumber(const std::string& cell, char separator) {
    static const std::regex plain(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    std::string text = Trim(cell);
    if (separator != ',' && std::count(text.begin(), text.end(), ',') == 1 &&
        text.find('.') == std::string::npos) {
        text[text.find(',')] = '.';
    }
    if (text.empty()) return true;
    if (!std::regex_match(text, plain)) return false;
    return std::isfinite(std::strtod(text.c_str(), nullptr));
}

// The output keeps the input's separator: the one before the status column's name. None
// where the header was refused and nothing written.
std::optional<char> OutputSeparator(const std::string& output) {
    const std::string first = output.substr(0, output.find('\n'));
    const auto status = first.rfind("status_out");
    if (status == std::string::npos) {
        if (!output.empty()) std::abort();
        return std::nullopt;
    }
    if (status == 0) std::abort();
    return first[status - 1];
}

void CheckComputedRows(const std::string& output) {
    const std::optional<char> separator = OutputSeparator(output);
    if (!separator) return;
    std::istringstream in(output);
    kestrine::CsvReader reader(in, std::size_t{1} << 24, *separator);
    kestrine::CsvRecord header;
    if (!reader.Next(header) || !header.error.empty() || header.fields.size() < 2) {
        std::abort();
    }
    // The message comes just before the status and, with sizing, area before the message,
    // under the same suffix.
    const std::string suffix = header.fields.back().substr(std::string("status").size());
    if (header.fields.end()[-2] != "message" + suffix) std::abort();
    const bool sizing = header.fields.end()[-3] == "area" + suffix;
    std::size_t results = 0;
    for (const kestrine::ResultField& field : kestrine::ResultFields())
        results += kestrine::FieldIsPresent(field, sizing, true, false) ? 1 : 0;
    if (header.fields.size() < results) std::abort();
    const std::size_t inputColumns = header.fields.size() - results;
    std::vector<std::size_t> valueColumns;
    for (std::size_t i = 0; i < inputColumns; ++i) {
        const std::string name = Lower(Trim(header.fields[i]));
        for (const char* numeric : {"h1", "h2", "c1", "c2", "lmtd", "shells", "duty", "ua", "u"}) {
            if (name == numeric) valueColumns.push_back(i);
        }
    }
    kestrine::CsvRecord row;
    while (reader.Next(row)) {
        if (!row.error.empty() || row.fields.size() != header.fields.size()) std::abort();
        if (row.fields.back() == "error") continue;
        // A computed row: every value cell empty or a number.
        for (const std::size_t column : valueColumns) {
            if (!EmptyOrPlainNumber(row.fields[column], *separator)) std::abort();
        }
    }
}

// The output of rate --csv: the results are the last 18 columns, the status last.
void CheckRatedRows(const std::string& output) {
    constexpr std::size_t kResults = 18;
    const std::optional<char> found = OutputSeparator(output);
    if (!found) return;
    const char separator = *found;
    std::istringstream in(output);
    kestrine::CsvReader reader(in, std::size_t{1} << 24, separator);
    kestrine::CsvRecord header;
    if (!reader.Next(header) || !header.error.empty() || header.fields.size() < kResults) {
        std::abort();
    }
    const std::string suffix = header.fields.back().substr(std::string("status").size());
    if (header.fields.end()[-2] != "message" + suffix) std::abort();
    const std::size_t inputColumns = header.fields.size() - kResults;
    std::vector<std::pair<std::size_t, bool>> valueColumns;  // column, above 0
    for (std::size_t i = 0; i < inputColumns; ++i) {
        const std::string name = Lower(Trim(header.fields[i]));
        for (const char* numeric : {"h1", "c1", "shells"}) {
            if (name == numeric) valueColumns.emplace_back(i, false);
        }
        for (const char* positive : {"ua", "u", "area", "ch", "cc"}) {
            if (name == positive) valueColumns.emplace_back(i, true);
        }
    }
    kestrine::CsvRecord row;
    while (reader.Next(row)) {
        if (!row.error.empty() || row.fields.size() != header.fields.size()) std::abort();
        if (row.fields.back() == "error") continue;
        for (const auto& [column, positive] : valueColumns) {
            const std::string& cell = row.fields[column];
            if (!EmptyOrPlainNumber(cell, separator)) std::abort();
            if (positive && !Trim(cell).empty()) {
                std::string text = Trim(cell);
                std::replace(text.begin(), text.end(), ',', '.');
                if (!(std::strtod(text.c_str(), nullptr) > 0.0)) std::abort();
            }
        }
        for (std::size_t i = inputColumns; i < row.fields.size(); ++i) {
            const std::string lower = Lower(row.fields[i]);
            if (lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    {
        std::istringstream in(input);
        kestrine::CsvReader reader(in, 4096);
        kestrine::CsvRecord record;
        while (reader.Next(record)) {
            if (!record.error.empty()) continue;
            std::ostringstream out;
            kestrine::WriteCsvRecord(out, record.fields);
            std::istringstream again(out.str());
            kestrine::CsvReader rereader(again, 1 << 20);
            kestrine::CsvRecord copy;
            if (!rereader.Next(copy) || copy.fields != record.fields || !copy.error.empty()) {
                std::abort();
            }
        }
    }

    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    // Options give the temperatures a header leaves out, so that most inputs reach their rows.
    const int status = kestrine::cli::RunBatch(
        {"--h1", "35", "--h2", "12", "--c1", "5", "--c2", "11"}, in, out, err);
    if (status != kestrine::cli::ExitSolved && status != kestrine::cli::ExitDataErr) std::abort();
    CheckComputedRows(out.str());

    std::istringstream rateIn(input);
    std::ostringstream rateOut;
    const int rated = kestrine::cli::RunRate(
        {"--csv", "--h1", "90", "--c1", "20", "--ua", "1000", "--ch", "800", "--cc", "1200"},
        rateIn, rateOut, err);
    if (rated != kestrine::cli::ExitSolved && rated != kestrine::cli::ExitDataErr) std::abort();
    CheckRatedRows(rateOut.str());
    return 0;
}
