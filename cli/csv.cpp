#include "cli/csv.h"

#include <cerrno>
#include <ios>
#include <system_error>

namespace kestrine {

namespace {
constexpr int kEof = std::char_traits<char>::eof();
}

// Keeps only the stream's buffer, so the stream must outlive the reader, and its eof and fail
// flags do not change as bytes are read.
CsvReader::CsvReader(std::istream& in, std::size_t maxRecordBytes, char separator)
    : buf_(in.rdbuf()), maxRecordBytes_(maxRecordBytes), separator_(separator) {}

// A file buffer raises on a read that fails (a folder, a closed descriptor, an I/O error);
// errno still tells why when the exception carries no system error of its own.
void CsvReader::Failed(const std::exception& e, int error) {
    if (const auto* failure = dynamic_cast<const std::ios_base::failure*>(&e)) {
        const std::error_code code = failure->code();
        if (code.category() == std::system_category() || code.category() == std::generic_category())
            error = code.value();
    }
    readError_ = error != 0 ? error : -1;
    buf_ = nullptr;
}

int CsvReader::Get() {
    // A missing buffer reads as end of input. Bytes come back as non-negative ints, so 0xFF is not
    // mistaken for kEof.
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

// Follows the record's quoting to its end, keeping its text in rest when given; false when
// that text did not fit the record limit. A stray quote inside an unquoted field is data here,
// so that it cannot swallow the lines after it.
bool CsvReader::SkipRestOfRecord(bool quoted, bool fieldStart, std::string* rest) {
    bool whole = true;
    for (int c = Get(); c != kEof; c = Get()) {
        if (rest && (quoted || (c != '\n' && c != '\r'))) {
            whole = whole && rest->size() < maxRecordBytes_;
            if (whole) *rest += static_cast<char>(c);
        }
        if (quoted) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get();
                } else {
                    quoted = false;
                }
            } else if (c == '\n' || (c == '\r' && Peek() != '\n')) {
                ++line_;
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return whole;
        }
        if (c == '"' && fieldStart) quoted = true;
        fieldStart = c == separator_;
    }
    return whole;
}

// The failure is caught here, once a record rather than once a character: what was read of the
// record is returned, and the input ends there.
bool CsvReader::NextLine(std::string& line, bool& tooLong) {
    try {
        return ReadLine(line, tooLong);
    } catch (const std::exception& e) {
        Failed(e, errno);
        return !line.empty();
    }
}

bool CsvReader::Next(CsvRecord& record) {
    try {
        return ReadRecord(record);
    } catch (const std::exception& e) {
        Failed(e, errno);
        return true;
    }
}

bool CsvReader::ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    if (Peek() == kEof) return false;
    for (int c = Get(); c != kEof; c = Get()) {
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return true;
        }
        if (line.size() == maxRecordBytes_) {
            tooLong = true;
        } else {
            line += static_cast<char>(c);
        }
    }
    return true;
}

bool CsvReader::ReadRecord(CsvRecord& record) {
    record.fields.assign(1, std::string());
    record.error.clear();
    record.rest.clear();
    record.line = line_;
    if (Peek() == kEof) return false;

    std::size_t bytes = 0;
    bool quoted = false;      // inside a quoted field
    bool afterQuote = false;  // a quoted field has closed; only a separator may follow
    bool fieldStart = true;
    // Past the limit the record is still followed to its end, but nothing more is kept.
    bool keep = true;
    const auto add = [&](int c) {
        if (keep) record.fields.back() += static_cast<char>(c);
    };
    const auto end = [&] {
        if (!keep) record.error = "record too long";
        return true;
    };
    const auto fail = [&](const char* why, int c) {
        record.error = keep ? why : "record too long";
        if (keep) record.rest += static_cast<char>(c);
        if (!SkipRestOfRecord(quoted, fieldStart, keep ? &record.rest : nullptr)) {
            record.error = "record too long";
            record.rest.clear();
        }
        return true;
    };
    for (;;) {
        const int c = Get();
        if (c == kEof) {
            if (quoted && keep) record.error = "unterminated quoted field";
            return end();
        }
        if (++bytes > maxRecordBytes_) keep = false;
        if (quoted) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get();
                    add('"');
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n' || (c == '\r' && Peek() != '\n')) ++line_;
                add(c);
            }
            continue;
        }
        if (c == separator_) {
            if (keep) record.fields.emplace_back();
            fieldStart = true;
            afterQuote = false;
            continue;
        }
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return end();
        }
        if (afterQuote) return fail("text after a closing quote", c);
        if (c == '"') {
            if (!fieldStart) return fail("quote inside an unquoted field", c);
            quoted = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        add(c);
    }
}

// Quotes only a field that holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
void AppendCsvField(std::string& out, std::string_view field, char separator) {
    bool quote = false;
    for (const char c : field)
        quote = quote || c == separator || c == '"' || c == '\r' || c == '\n';
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvFields(std::string& out, const std::vector<std::string>& fields, char separator) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += separator;
        AppendCsvField(out, fields[i], separator);
    }
}

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields, char separator) {
    std::string line;
    AppendCsvFields(line, fields, separator);
    line += '\n';
    out << line;
}

}  // namespace kestrine
