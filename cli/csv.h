#pragma once

#include <cstddef>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Streaming CSV (RFC 4180): fields separated by "," (or another separator), records by CRLF,
// LF or CR, fields in double quotes with "" for a quote. One record in memory at a time.
namespace kestrine {

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;  // line on which the record starts, from 1
    std::string error;     // why the record is malformed; empty when it is well formed
    // Of a malformed record, the text from the fault to the record's end as it stands (line
    // break excluded); nothing when the record is too long.
    std::string rest;
    // An empty line: no data, not a record.
    bool Blank() const { return error.empty() && fields.size() == 1 && fields[0].empty(); }
};

class CsvReader {
  public:
    static constexpr std::size_t DefaultMaxRecordBytes = std::size_t{1} << 20;

    explicit CsvReader(std::istream& in, std::size_t maxRecordBytes = DefaultMaxRecordBytes,
                       char separator = ',');

    // Reads the next record; false at the end of the input. A malformed record comes back
    // with its error set and the input positioned after the end of that record (quoted line
    // breaks included), so nothing inside it is read as a record of its own.
    bool Next(CsvRecord& record);

    // Reads one physical line as it stands, without its line break; false at the end of the
    // input. A line longer than the record limit is cut there and the rest of it skipped.
    bool NextLine(std::string& line, bool& tooLong);
    // Line on which the next record starts, from 1.
    std::size_t Line() const { return line_; }

    void SetSeparator(char separator) { separator_ = separator; }

    // Why the input could not be read (an errno value, or -1 where none is known); 0 while
    // it could. A read that fails ends the input there.
    int ReadError() const { return readError_; }

  private:
    bool ReadRecord(CsvRecord& record);
    bool ReadLine(std::string& line, bool& tooLong);
    int Get();
    int Peek();
    void Failed(const std::exception& e, int error);
    bool SkipRestOfRecord(bool quoted, bool fieldStart, std::string* rest);
    void EndLine(int c);

    std::streambuf* buf_;
    std::size_t maxRecordBytes_;
    char separator_;
    std::size_t line_ = 1;
    int readError_ = 0;
};

// Appends one field, quoted when it holds the separator, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field, char separator = ',');
// Appends the fields joined by the separator, without a line break.
void AppendCsvFields(std::string& out, const std::vector<std::string>& fields,
                     char separator = ',');

// Writes the fields joined by the separator and a line break.
void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields,
                    char separator = ',');

}  // namespace kestrine
