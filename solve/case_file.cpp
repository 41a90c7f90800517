/*
 * Converts a case document between JSON text and CaseDocument, and moves that text to and from
 * disk. Loading runs from LoadCaseFile through ParseCase to ReadDocument, whose readers look
 * members up through Members and throw a Refusal at the first bad one; ParseCase catches it and
 * returns its field and problem instead of a document. Saving runs from CaseText through
 * SaveCaseFile, which fills a temporary file and renames it. Neither direction converts units, so
 * a caller that computes in base units has to pass a loaded document through InBaseUnits first.
 */
#include "solve/case_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "entry/box_value.h"
#include "solve/case_text.h"
#include "solve/units_choice.h"
#include "text/message_text.h"

namespace kestrine {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A member refused: where and why.
struct Refusal {
    std::string field;
    std::string problem;
};

// The empty path is the document's root: "" and "format" give "format", "solve" and "shells" give
// "solve.shells".
std::string Join(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

// Reads the members of one object, refusing one the schema does not have.
class Members {
  public:
    // Keeps a reference to the object, not a copy, so the JSON tree must outlive the reader.
    // ParseCase holds the tree until ReadDocument has returned.
    Members(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

    // Refusing an unknown member keeps a misspelt one from silently falling back to a default:
    // "shell" inside "solve" stops the read with the field "solve.shell". A member added to a
    // reader must be added to its list here too.
    void Check(std::initializer_list<std::string_view> known) const {
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            bool found = false;
            for (const std::string_view name : known)
                found = found || it.key() == name;
            if (!found) Refuse(it.key(), "is not a member this version of the document has");
        }
    }

    // The null pointer means absent. A member written as null gives a pointer to a JSON null, so
    // callers can tell the two apart.
    const Json* Find(std::string_view key) const {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // A finite number; none where the member is absent (or null, when nullable).
    std::optional<double> Number(std::string_view key, bool nullable = false) const {
        const Json* v = Find(key);
        // Without nullable, a null falls through to the next test and is refused as not a number.
        if (!v || (nullable && v->is_null())) return std::nullopt;
        if (!v->is_number()) Refuse(key, "is not a number");
        const double x = v->get<double>();
        if (!std::isfinite(x)) Refuse(key, "is too large to compute with");
        return x == 0.0 ? 0.0 : x;  // -0 says nothing
    }

    // Refuse never returns, so the dereference is reached only with a value present.
    double Required(std::string_view key) const {
        const std::optional<double> x = Number(key);
        if (!x) Refuse(key, "is missing");
        return *x;
    }

    // Absence passes through as no value; 0 is refused along with the negatives.
    std::optional<double> Positive(std::string_view key) const {
        const std::optional<double> x = Number(key);
        if (x && !(*x > 0.0)) Refuse(key, "is not above 0");
        return x;
    }

    // An empty string counts as a value, so a caller that cannot use one has to refuse it itself,
    // as ReadDocument does for units.
    std::optional<std::string> String(std::string_view key) const {
        const Json* v = Find(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) Refuse(key, "is not a string");
        return v->get<std::string>();
    }

    // The member must exist, since the pointer from Find is used untested; callers look for it
    // first. The new reader carries the longer path, so a refusal two levels down still reads
    // "solve.fouling.hot".
    Members Object(std::string_view key) const {
        const Json* v = Find(key);
        if (!v->is_object()) Refuse(key, "is not an object");
        return Members(*v, Join(path_, key));
    }

    // An absent member means counter-flow. Otherwise ParseFlowInto decides, and its wording
    // becomes the problem text.
    FlowArrangement Flow(std::string_view key) const {
        const std::optional<std::string> name = String(key);
        if (!name) return FlowArrangement::faCounterFlow;
        FlowArrangement flow = FlowArrangement::faCounterFlow;
        if (std::string problem = ParseFlowInto(*name, flow); !problem.empty())
            Refuse(key, problem);
        return flow;
    }

    int Shells(std::string_view key) const {
        const Json* v = Find(key);
        if (!v) return 1;
        // Signed and unsigned values are compared in their own type, because an unsigned value
        // above the signed range would turn negative if read as int64_t. The bound at INT_MAX
        // keeps the later cast exact: 4294967297 is refused here rather than cut down to 1. A
        // number written as 2.0 is a float to the library and is refused too.
        const bool whole = v->is_number_unsigned()
                               ? v->get<std::uint64_t>() >= 1 && v->get<std::uint64_t>() <= INT_MAX
                               : v->is_number_integer() && v->get<std::int64_t>() >= 1 &&
                                     v->get<std::int64_t>() <= INT_MAX;
        if (!whole) Refuse(key, Quoted(v->dump()) + " is not a whole number from 1");
        return static_cast<int>(v->get<std::int64_t>());
    }

    // Refusal is not derived from std::exception, so ParseCase needs a handler of its own for it.
    [[noreturn]] void Refuse(std::string_view key, std::string problem) const {
        throw Refusal{Join(path_, key), std::move(problem)};
    }
    // For a problem between several members, where no single one is at fault: the field is the
    // object itself, such as "rating.hot".
    [[noreturn]] void RefuseWhole(std::string problem) const {
        throw Refusal{path_, std::move(problem)};
    }

  private:
    const Json& object_;
    std::string path_;
};

// A name's index is its bit number in KnownMask, for reading and writing alike: h1 is bit 0 and
// lmtd bit 4, so the list h1, lmtd is 1 | 16 = 17. Reordering the names would change the meaning
// of the masks.
constexpr std::string_view kKnownNames[] = {"h1", "h2", "c1", "c2", "lmtd"};

// Members that are absent leave the defaults of CaseRequest in place. A refusal halfway leaves doc
// partly filled, which does no harm because ReadDocument then never returns it.
void ReadSolve(const Members& m, CaseDocument& doc) {
    m.Check({"h1", "h2", "c1", "c2", "lmtd", "known", "flow", "shells", "duty", "ua", "u", "ft_min",
             "format", "fouling"});
    CaseRequest& r = doc.solve;
    for (std::size_t i = 0; i < SlotNames.size(); ++i) {
        if (const auto x = m.Number(SlotNames[i])) r.values[i] = *x;
    }
    if (const Json* known = m.Find("known")) {
        if (!known->is_array()) m.Refuse("known", "is not a list of h1, h2, c1, c2, lmtd");
        // A list that is present replaces the default marks entirely, so an empty list means
        // nothing is known, while an absent one keeps the default.
        r.known = 0;
        for (const Json& name : *known) {
            KnownMask bit = 0;
            for (std::size_t i = 0; i < std::size(kKnownNames); ++i) {
                // Names must match exactly here, unlike in ParseKnownList, which ignores case. A
                // name given twice sets the same bit again and changes nothing.
                if (name.is_string() && name.get<std::string>() == kKnownNames[i])
                    bit = KnownMask{1} << i;
            }
            if (!bit) {
                m.Refuse("known",
                         "takes a list of h1, h2, c1, c2, lmtd, not " +
                             Quoted(name.is_string() ? name.get<std::string>() : name.dump()));
            }
            r.known |= bit;
        }
    }
    r.flow = m.Flow("flow");
    r.shells = m.Shells("shells");
    // Checked only once both members are read, because the problem depends on the arrangement and
    // the shells together.
    if (std::string problem = ShellsProblem(r.flow, r.shells); !problem.empty())
        m.Refuse("shells", std::move(problem));
    // These three accept null as well as absence for "not given"; the other numbers of the
    // document do not.
    r.sizing.duty = m.Number("duty", true);
    r.sizing.ua = m.Number("ua", true);
    r.sizing.u = m.Number("u", true);
    if (std::string problem = CheckSizingInput(r.sizing); !problem.empty()) {
        // The member the problem is about: a value wrong on its own, else the one too many.
        const char* key = "u";
        // CheckSizingInput returns only a text, so duty and ua are each checked again alone to see
        // whether that value is refused by itself. If both are given and each passes alone, ua is
        // named; if no branch applies, the key stays u.
        if (r.sizing.duty && !CheckSizingInput({r.sizing.duty, {}, {}}).empty())
            key = "duty";
        else if (r.sizing.ua && !CheckSizingInput({{}, r.sizing.ua, {}}).empty())
            key = "ua";
        else if (r.sizing.duty && r.sizing.ua)
            key = "ua";
        m.Refuse(key, std::move(problem));
    }
    if (const auto ftMin = m.Number("ft_min")) {
        if (std::string problem = FtMinProblem(*ftMin); !problem.empty())
            m.Refuse("ft_min", std::move(problem));
        r.ftMin = *ftMin;
    }
    if (auto format = m.String("format")) {
        if (std::string problem = FormatProblem(*format); !problem.empty())
            m.Refuse("format", std::move(problem));
        doc.format = std::move(format);
    }
    // The presence of the member alone switches fouling on: an empty object gives two resistances
    // of 0 and no actual area.
    if (m.Find("fouling")) {
        const Members f = m.Object("fouling");
        f.Check({"hot", "cold", "actual_area"});
        FoulingInput fouling;
        // Each key is paired with the field it fills. A resistance may be 0, so only negatives are
        // refused, whereas the area below has to be above 0.
        for (auto [key, value] : {std::pair{"hot", &fouling.rfHot}, {"cold", &fouling.rfCold}}) {
            const auto x = f.Number(key);
            if (x && *x < 0.0) f.Refuse(key, "is below 0");
            *value = x.value_or(0.0);
        }
        if (const auto area = f.Number("actual_area")) {
            if (!(*area > 0.0)) f.Refuse("actual_area", "is not above 0");
            fouling.actualArea = area;
        }
        doc.fouling = fouling;
    }
}

// A stream is given either as c alone or as mass_flow with cp. For example, mass_flow 2 and cp
// 4180 make a capacity of 8360, and adding c to them is refused.
StreamFlow ReadStream(const Members& m) {
    m.Check({"c", "mass_flow", "cp"});
    StreamFlow s{m.Positive("c"), m.Positive("mass_flow"), m.Positive("cp")};
    if (s.c && (s.massFlow || s.cp)) m.RefuseWhole("give c or mass_flow and cp, not both");
    if (!s.c && !s.massFlow) m.RefuseWhole("gives neither c nor mass_flow and cp");
    if (!s.c && !s.cp) m.Refuse("cp", "is missing: c = mass_flow x cp");
    if (!s.c && !s.massFlow) m.Refuse("mass_flow", "is missing: c = mass_flow x cp");
    // Each factor is already finite and above 0, but the product may still leave the range of a
    // double: 1e200 x 1e200 overflows to infinity and 1e-200 x 1e-200 underflows to 0.
    const double c = s.Capacity();
    if (!std::isfinite(c)) m.RefuseWhole("mass_flow x cp is too large to compute with");
    if (!(c > 0.0)) m.RefuseWhole("mass_flow x cp is too small to compute with");
    return s;
}

RatingCase ReadRating(const Members& m) {
    m.Check({"h1", "c1", "ua", "u", "area", "hot", "cold", "flow", "shells"});
    RatingCase r;
    r.h1 = m.Required("h1");
    r.c1 = m.Required("c1");
    r.ua = m.Positive("ua");
    r.u = m.Positive("u");
    r.area = m.Positive("area");
    // The conductance comes in exactly one form, ua or u with area. With u alone the first two
    // tests pass and the third names area as the missing member.
    if (r.ua && (r.u || r.area)) m.Refuse("ua", "give the UA or U and area, not both");
    if (!r.ua && !r.u && !r.area) m.Refuse("ua", "is missing (or u and area)");
    if (!r.ua && !r.area) m.Refuse("area", "is missing: UA = u x area");
    if (!r.ua && !r.u) m.Refuse("u", "is missing: UA = u x area");
    // Both streams are required. Looking for the key first meets the precondition of Object.
    for (auto [key, stream] : {std::pair{"hot", &r.hot}, {"cold", &r.cold}}) {
        if (!m.Find(key)) m.Refuse(key, "is missing");
        *stream = ReadStream(m.Object(key));
    }
    r.flow = m.Flow("flow");
    r.shells = m.Shells("shells");
    if (std::string problem = ShellsProblem(r.flow, r.shells); !problem.empty())
        m.Refuse("shells", std::move(problem));
    // The remaining tests work on the derived input, since u and area may each be valid while
    // their product is not. A ua given directly is already finite and above 0, so a failure here
    // can only come from the product, and the field named is area.
    const RatingInput in = r.Input();
    if (!std::isfinite(in.ua)) m.Refuse("area", "u x area is too large to compute with");
    if (!(in.ua > 0.0)) m.Refuse("area", "u x area is too small to compute with");
    if (std::string problem = RatingInputProblem(in); !problem.empty())
        m.RefuseWhole(std::move(problem));
    return r;
}

// Format and version are settled before the member names are checked, so a document of a newer
// version is refused for its version and not for a member this reader does not know.
CaseDocument ReadDocument(const Json& root) {
    const Json* object = &root;
    std::string path;
    // A wrapper is recognised only when it has no "format" of its own. Its other members are not
    // looked at, and the path starts at "case" so that refusals read "case.solve.shells".
    if (root.is_object() && !root.contains("format") && root.contains("case")) {
        object = &root["case"];
        path = "case";
    }
    if (!object->is_object())
        throw Refusal{path, "is not a Kestrine case document (not a JSON object)"};
    const Members m(*object, path);
    const Json* format = m.Find("format");
    if (!format || !format->is_string() || format->get<std::string>() != CaseFormatName) {
        throw Refusal{Join(path, "format"),
                      "is not " + Quoted(CaseFormatName) + ": not a Kestrine case document"};
    }
    const Json* version = m.Find("version");
    if (!version) m.Refuse("version", "is missing");
    // The unsigned test caps the number at 2^30 = 1073741824, so the int64_t read below cannot
    // wrap. Version 2 passes here and is refused next as newer than CaseVersion.
    if (!version->is_number_integer() || version->get<std::int64_t>() < 1 ||
        (version->is_number_unsigned() && version->get<std::uint64_t>() > (1u << 30))) {
        m.Refuse("version", Quoted(version->dump()) + " is not a version number");
    }
    if (version->get<std::int64_t>() > CaseVersion) {
        m.Refuse("version", "is " + std::to_string(version->get<std::int64_t>()) +
                                ", newer than this program reads (" + std::to_string(CaseVersion) +
                                ")");
    }
    m.Check({"format", "version", "solve", "rating", "units"});
    CaseDocument doc;
    if (m.Find("solve")) ReadSolve(m.Object("solve"), doc);
    if (m.Find("rating")) doc.rating = ReadRating(m.Object("rating"));
    // Only the name is kept. Whether it names a known choice is decided in InBaseUnits, so a
    // document with an unknown name still loads.
    doc.units = m.String("units");
    if (doc.units && doc.units->empty()) m.Refuse("units", "is empty");
    return doc;
}

// The error number is passed in because building the message, or cleaning up before the call, may
// change errno.
[[noreturn]] void Fail(std::string_view what, const std::string& path, int error) {
    throw CaseFileError(std::string(what) + " " + FileNameText(path) + ": " + std::strerror(error),
                        true);
}

// One write may take only part of the data, so the loop drops what was written and goes on: of 10
// bytes with 4 taken, 6 remain. A call interrupted by a signal is repeated. The descriptor stays
// the caller's to close.
void WriteAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write case file", path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// A given c wins over the product. An incomplete pair yields 0, which no accepted stream can have.
double StreamFlow::Capacity() const {
    if (c) return *c;
    if (massFlow && cp) return *massFlow * *cp;
    return 0.0;
}

RatingInput RatingCase::Input() const {
    RatingInput in;
    in.flow = flow;
    in.shells = shells;
    in.h1 = h1;
    in.c1 = c1;
    // Without ua or a full pair the conductance is 0, a value ReadRating refuses.
    in.ua = ua ? *ua : (u && area ? *u * *area : 0.0);
    in.ch = hot.Capacity();
    in.cc = cold.Capacity();
    return in;
}

std::string FileNameText(std::string_view path) {
    return "'" + Escaped(path) + "'";
}

CaseRead ParseCase(std::string_view text) {
    CaseRead read;
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // "parse error at line 1, column 9: syntax error ...", without the library's tag.
        std::string what = e.what();
        if (const auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
        read.problem = "is not a Kestrine case document (not JSON: " + Escaped(what) + ")";
        return read;
    }
    try {
        // The document is set only when ReadDocument returns, so after a refusal it stays empty,
        // and that is how LoadCaseFile tells the two outcomes apart.
        read.document = ReadDocument(root);
    } catch (Refusal& refusal) {
        read.field = std::move(refusal.field);
        read.problem = std::move(refusal.problem);
    } catch (const Json::exception& e) {
        read.problem = std::string("is not a Kestrine case document (") + e.what() + ")";
    }
    return read;
}

std::string CaseText(const CaseDocument& doc) {
    OrderedJson root;
    root["format"] = CaseFormatName;
    root["version"] = CaseVersion;
    // An ordered_json object stores its members in a vector, so adding another member to root may
    // move this one. The reference must not be used once "rating" or "units" has been added.
    OrderedJson& solve = root["solve"];
    const CaseRequest& r = doc.solve;
    for (std::size_t i = 0; i < SlotNames.size(); ++i)
        solve[std::string(SlotNames[i])] = r.values[i];
    // Written even when no mark is set: an empty list reads back as nothing known, while a missing
    // one would read back as the default marks.
    solve["known"] = OrderedJson::array();
    for (std::size_t i = 0; i < std::size(kKnownNames); ++i) {
        if (r.known & (KnownMask{1} << i)) solve["known"].push_back(kKnownNames[i]);
    }
    solve["flow"] = FlowName(r.flow);
    solve["shells"] = r.shells;
    const std::pair<const char*, const std::optional<double>*> sizing[] = {
        {"duty", &r.sizing.duty}, {"ua", &r.sizing.ua}, {"u", &r.sizing.u}};
    // Values not given are left out, and the reader takes the missing member as not given.
    for (const auto& [key, value] : sizing) {
        if (*value) solve[key] = **value;
    }
    solve["ft_min"] = r.ftMin;
    if (doc.format) solve["format"] = *doc.format;
    if (doc.fouling) {
        solve["fouling"] = {{"hot", doc.fouling->rfHot}, {"cold", doc.fouling->rfCold}};
        if (doc.fouling->actualArea) solve["fouling"]["actual_area"] = *doc.fouling->actualArea;
    }
    if (doc.rating) {
        const RatingCase& g = *doc.rating;
        OrderedJson& rating = root["rating"];
        rating["h1"] = g.h1;
        rating["c1"] = g.c1;
        if (g.ua) rating["ua"] = *g.ua;
        if (g.u) rating["u"] = *g.u;
        if (g.area) rating["area"] = *g.area;
        for (auto [key, stream] : {std::pair{"hot", &g.hot}, {"cold", &g.cold}}) {
            OrderedJson s = OrderedJson::object();
            if (stream->c) s["c"] = *stream->c;
            if (stream->massFlow) s["mass_flow"] = *stream->massFlow;
            if (stream->cp) s["cp"] = *stream->cp;
            rating[key] = std::move(s);
        }
        rating["flow"] = FlowName(g.flow);
        rating["shells"] = g.shells;
    }
    if (doc.units) root["units"] = *doc.units;
    // By default dump throws on a string that is not valid UTF-8; the replace handler writes a
    // replacement character instead, so such a format or units name cannot make saving fail.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string CaseProblemMessage(std::string_view file, const CaseRead& read) {
    std::string message = FileNameText(file) + ": ";
    // A problem starting with "is " continues the sentence, as in "field version is missing";
    // another wording follows a colon, as in "field solve.ft_min: takes a number from 0 to 1".
    if (!read.field.empty())
        message += "field " + read.field + (read.problem.starts_with("is ") ? " " : ": ");
    return message + read.problem;
}

CaseDocument LoadCaseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("Cannot open case file", path, errno);
    std::ostringstream text;
    // An empty file sets only the fail bit of text and yields an empty string, which ParseCase
    // refuses as not JSON.
    text << in.rdbuf();
    if (in.bad()) Fail("Cannot read case file", path, errno);
    CaseRead read = ParseCase(text.str());
    if (!read.document) throw CaseFileError(CaseProblemMessage(path, read), false);
    return std::move(*read.document);
}

void SaveCaseFile(const std::string& path, const CaseDocument& document) {
    // The text is complete before any file is touched, so a failure in building it leaves nothing
    // to clean up.
    const std::string text = CaseText(document);
    // The temporary sits in the same directory because rename cannot cross file systems. The
    // process id keeps two processes saving to one path apart.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail("Cannot create case file", temp, errno);
    try {
        WriteAll(fd, text, temp);
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name on a file without its contents.
        if (::fsync(fd) != 0) Fail("Cannot write case file", temp, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        // The exception already holds its message, so the errno changed by the cleanup no longer
        // matters.
        throw;
    }
    // Close may report a write error that was delayed until now. It stands outside the try block
    // so that the handler there cannot close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail("Cannot write case file", temp, error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail("Cannot replace case file", path, error);
    }
}

// Works on its own copy, so a conversion that throws midway returns nothing half converted.
// Without a units name the numbers count as base units already.
CaseDocument InBaseUnits(CaseDocument document) {
    if (!document.units) return document;
    UnitsChoice units;
    if (std::string problem = ParseUnitsChoice(*document.units, units); !problem.empty())
        throw CaseFileError("field units: " + problem, false);
    const auto base = [&units](Quantity q, double& x) {
        const auto converted = FromChosenUnit(units, q, x);
        if (!converted)
            throw CaseFileError("field units: a number does not fit a double in base units", false);
        x = *converted;
    };
    const auto baseOptional = [&base](Quantity q, std::optional<double>& x) {
        if (x) base(q, *x);
    };
    // SlotQuantity picks the conversion for each slot, because the LMTD is a difference and must
    // not take the offset a temperature does.
    for (std::size_t i = 0; i < document.solve.values.size(); ++i)
        base(SlotQuantity(i), document.solve.values[i]);
    baseOptional(Quantity::Duty, document.solve.sizing.duty);
    baseOptional(Quantity::Conductance, document.solve.sizing.ua);
    baseOptional(Quantity::HeatTransferCoefficient, document.solve.sizing.u);
    if (document.fouling) {
        base(Quantity::ThermalResistance, document.fouling->rfHot);
        base(Quantity::ThermalResistance, document.fouling->rfCold);
        baseOptional(Quantity::Area, document.fouling->actualArea);
    }
    if (document.rating) {
        RatingCase& r = *document.rating;
        base(Quantity::Temperature, r.h1);
        base(Quantity::Temperature, r.c1);
        baseOptional(Quantity::Conductance, r.ua);
        baseOptional(Quantity::HeatTransferCoefficient, r.u);
        baseOptional(Quantity::Area, r.area);
        baseOptional(Quantity::Conductance, r.hot.c);
        baseOptional(Quantity::Conductance, r.cold.c);
    }
    // Clearing the name marks the numbers as converted, so a second call returns the document
    // unchanged instead of converting twice.
    document.units.reset();
    return document;
}

}  // namespace kestrine
