#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Streaming CSV (RFC 4180): fields separated by ",", records by CRLF, LF or CR, fields in
// double quotes with "" for a quote. One record in memory at a time.
namespace kestrine {

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // line on which the record starts, from 1
    std::string error;     // why the record is malformed; empty when it is well formed
    // An empty line: no data, not a record.
    bool Blank() const { return error.empty() && fields.size() == 1 && fields[0].empty(); }
};

class CsvReader {
  public:
    static constexpr std::size_t DefaultMaxRecordBytes = std::size_t{1} << 20;

    explicit CsvReader(std::istream& in, std::size_t maxRecordBytes = DefaultMaxRecordBytes);

    // Reads the next record; false at the end of the input. A malformed record comes back
    // with its error set and the input positioned at the start of the next line.
    bool Next(CsvRecord& record);

  private:
    int Get();
    int Peek();
    void SkipRestOfLine();
    void EndLine(int c);

    std::streambuf* buf_;
    std::size_t maxRecordBytes_;
    std::size_t line_ = 1;
};

// Writes one field, quoted when it holds a comma, a quote or a line break.
void WriteCsvField(std::ostream& out, std::string_view field);
void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

}  // namespace kestrine
