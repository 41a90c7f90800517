#include "cli/csv.h"

namespace kestrine {

namespace {
constexpr int kEof = std::char_traits<char>::eof();
}

CsvReader::CsvReader(std::istream& in, std::size_t maxRecordBytes)
    : buf_(in.rdbuf()), maxRecordBytes_(maxRecordBytes) {}

int CsvReader::Get() {
    return buf_ ? buf_->sbumpc() : kEof;
}
int CsvReader::Peek() {
    return buf_ ? buf_->sgetc() : kEof;
}

// Consumes the rest of a line ending c (which has been read): CRLF counts as one break.
void CsvReader::EndLine(int c) {
    if (c == '\r' && Peek() == '\n') Get();
    ++line_;
}

void CsvReader::SkipRestOfLine() {
    for (int c = Get(); c != kEof; c = Get()) {
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return;
        }
    }
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.assign(1, std::string());
    record.error.clear();
    record.line = line_;
    if (Peek() == kEof) return false;

    std::size_t bytes = 0;
    const auto fail = [&](const char* why) {
        record.error = why;
        SkipRestOfLine();
        return true;
    };
    bool quoted = false;      // inside a quoted field
    bool afterQuote = false;  // a quoted field has closed; only a separator may follow
    bool fieldStart = true;
    for (;;) {
        const int c = Get();
        if (c == kEof) {
            if (quoted) record.error = "unterminated quoted field";
            return true;
        }
        if (++bytes > maxRecordBytes_) return fail("record too long");
        if (quoted) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get();
                    record.fields.back() += '"';
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n' || (c == '\r' && Peek() != '\n')) ++line_;
                record.fields.back() += static_cast<char>(c);
            }
            continue;
        }
        if (c == ',') {
            record.fields.emplace_back();
            fieldStart = true;
            afterQuote = false;
            continue;
        }
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return true;
        }
        if (afterQuote) return fail("text after a closing quote");
        if (c == '"') {
            if (!fieldStart) return fail("quote inside an unquoted field");
            quoted = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        record.fields.back() += static_cast<char>(c);
    }
}

void WriteCsvField(std::ostream& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (char c : field) {
        if (c == '"') out << '"';
        out << c;
    }
    out << '"';
}

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << ',';
        WriteCsvField(out, fields[i]);
    }
    out << '\n';
}

}  // namespace kestrine
