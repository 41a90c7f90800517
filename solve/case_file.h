#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "solve/case.h"
#include "solve/rating_fields.h"

// The case document: everything that defines a calculation, as one versioned JSON text the
// window saves and opens and the tool reads with --case. Its schema is in docs/case-file.md;
// a change there that an older reader would misread raises CaseVersion.
namespace kestrine {

inline constexpr std::string_view CaseFormatName = "kestrine-case";
inline constexpr int CaseVersion = 1;

// A stream's flow as the user gave it: its capacity rate, or its mass flow and specific heat.
struct StreamFlow {
    std::optional<double> c;
    std::optional<double> massFlow;
    std::optional<double> cp;

    // C, or m x cp; 0 where neither is given.
    double Capacity() const;
};

// The rating inputs, kept as given (UA, or U and the area) so that a window reopens them so.
struct RatingCase {
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    int shells = 1;
    double h1 = 0.0;
    double c1 = 0.0;
    std::optional<double> ua;
    std::optional<double> u;
    std::optional<double> area;
    StreamFlow hot;
    StreamFlow cold;

    // What RateExchanger takes: UA = U x area, C = m x cp.
    RatingInput Input() const;
};

struct CaseDocument {
    CaseRequest solve;                    // the five values, their marks, arrangement, sizing
    std::optional<std::string> format;    // the boxes' display format, where one was chosen
    std::optional<FoulingInput> fouling;  // the two sides' resistances, the actual area
    std::optional<RatingCase> rating;
    std::optional<std::string> units;  // the units choice's name, kept as given
};

// A document read, or the member that stops it ("solve.shells", "" for the text as a whole)
// and what is wrong with it.
struct CaseRead {
    std::optional<CaseDocument> document;
    std::string field;
    std::string problem;
};

// Reads a case document, or a JSON object that carries one as its member "case" (the tool's
// --json output). Every value is checked as the tool checks its options; nothing is taken
// from a text that is refused. Never raises.
CaseRead ParseCase(std::string_view text);

// The document as JSON text, two blanks an indent and a newline at the end; ParseCase reads
// it back to the same document.
std::string CaseText(const CaseDocument& document);

// A file's name for a message: in quote marks, escaped as Escaped does, never shortened.
std::string FileNameText(std::string_view path);

// "'file': field solve.shells: ..." or "'file': ...": a refusal as the hosts report it.
std::string CaseProblemMessage(std::string_view file, const CaseRead& read);

// What reading or writing a case file failed on, its message naming the file.
class CaseFileError : public std::runtime_error {
  public:
    CaseFileError(const std::string& message, bool unreadable)
        : std::runtime_error(message), unreadable_(unreadable) {}
    // The file could not be opened or read, rather than being refused.
    bool Unreadable() const { return unreadable_; }

  private:
    bool unreadable_;
};

// Reads the file; raises CaseFileError where it cannot be read or is refused.
CaseDocument LoadCaseFile(const std::string& path);

// The document with its numbers in base units (°C, W, W/K, m², W/m²°C, m²°C/W) and no units
// named: as a host that computes in base units takes it. Its temperatures convert with the
// unit's offset, the LMTD without; mass flows and specific heats are SI in every document.
// Raises CaseFileError naming the field units where they are none this program knows or a
// number does not fit a double in base units.
CaseDocument InBaseUnits(CaseDocument document);

// Writes the document to a temporary file next to path and renames it over path, so that a
// failed save leaves the previous file as it was. Raises CaseFileError.
void SaveCaseFile(const std::string& path, const CaseDocument& document);

}  // namespace kestrine
