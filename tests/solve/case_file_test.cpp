/*
 * Checks how a case document becomes text and is read back, how a text is refused, and how files
 * are saved and loaded. CaseText and ParseCase are tested against each other in memory first.
 * ParseCase returns a CaseRead that holds either a document or the field and problem of the
 * refusal, and CaseProblemMessage turns the latter into one line. SaveCaseFile and LoadCaseFile
 * are then tested in a folder made for each test, where failures arrive as CaseFileError.
 */
#include "solve/case_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

// Puts a valid format and version in front of the given members, so that a refusal can only come
// from the members. They are passed as JSON text without the outer braces.
std::string Doc(const std::string& members) {
    return R"({"format":"kestrine-case","version":1)" + (members.empty() ? "" : "," + members) +
           "}";
}

// Fills the optional parts so that a mix-up shows in the round trip. The solve and the rating have
// different arrangements, the hot stream is given by mass flow and cp but the cold one by c, and
// the rating has U and area in place of UA. In known, 15 sets the four lowest bits.
CaseDocument Full() {
    CaseDocument doc;
    doc.solve.values = {150.25, 90, 30, 92.125, 0};
    doc.solve.known = 15;
    doc.solve.flow = FlowArrangement::faCrossFlow;
    doc.solve.shells = 2;
    doc.solve.sizing = {std::nullopt, 1234.5, 0.1};
    doc.solve.ftMin = 0.8;
    doc.format = "%0.3f";
    doc.fouling = FoulingInput{0.0002, 0.0001, 3.5};
    RatingCase r;
    r.flow = FlowArrangement::faCrossHotMixed;
    r.h1 = 120;
    r.c1 = 25;
    r.u = 250;
    r.area = 20;
    r.hot = {std::nullopt, 2.0, 2000.0};
    r.cold = {6270.0, std::nullopt, std::nullopt};
    doc.rating = r;
    doc.units = "si";
    return doc;
}

// Everything a document holds comes back from its text as it went in, every digit kept.
TEST(CaseFile, TextReadsBackToTheSameDocument) {
    CaseDocument doc = Full();
    doc.solve.values[0] = 0.1 + 0.2;  // 0.30000000000000004: a double with all its digits
    const std::string text = CaseText(doc);
    const CaseRead read = ParseCase(text);
    ASSERT_TRUE(read.document) << read.field << ": " << read.problem;
    // Comparing the two texts also covers members that have no check of their own below, such as
    // the rating's temperatures.
    EXPECT_EQ(CaseText(*read.document), text);
    const CaseDocument& back = *read.document;
    EXPECT_EQ(back.solve.values, doc.solve.values);
    EXPECT_EQ(back.solve.known, 15u);
    EXPECT_EQ(back.solve.flow, FlowArrangement::faCrossFlow);
    EXPECT_EQ(back.solve.shells, 2);
    EXPECT_EQ(back.solve.sizing.ua, 1234.5);
    EXPECT_EQ(back.solve.sizing.u, 0.1);
    EXPECT_FALSE(back.solve.sizing.duty);
    EXPECT_EQ(back.solve.ftMin, 0.8);
    EXPECT_EQ(back.format, "%0.3f");
    ASSERT_TRUE(back.fouling);
    EXPECT_EQ(back.fouling->rfHot, 0.0002);
    EXPECT_EQ(back.fouling->actualArea, std::optional<double>(3.5));
    ASSERT_TRUE(back.rating);
    EXPECT_EQ(back.rating->flow, FlowArrangement::faCrossHotMixed);
    // The UA that Input() works out below must not find its way into the document: a case given by
    // U and area stays one, since UA and U together would be refused on the next read.
    EXPECT_FALSE(back.rating->ua);
    EXPECT_EQ(back.units, "si");
    // The rating as RateExchanger takes it: UA = U x area, C = m x cp.
    const RatingInput in = back.rating->Input();
    // 250 x 20 for UA and 2 x 2000 for the hot stream; the cold stream passes its c of 6270
    // through unchanged.
    EXPECT_EQ(in.ua, 5000.0);
    EXPECT_EQ(in.ch, 4000.0);
    EXPECT_EQ(in.cc, 6270.0);
}

// A document of the bare minimum is the defaults; a value left out keeps its default.
TEST(CaseFile, MembersLeftOutAreTheDefaults) {
    const CaseRead read = ParseCase(Doc(R"("solve":{"h1":40})"));
    ASSERT_TRUE(read.document) << read.problem;
    const CaseRequest defaults;
    EXPECT_EQ(read.document->solve.values[0], 40.0);
    EXPECT_EQ(read.document->solve.values[1], defaults.values[1]);
    // Giving h1 a value does not mark it as known: which values are known is a member of its own
    // and keeps its default here.
    EXPECT_EQ(read.document->solve.known, defaults.known);
    EXPECT_FALSE(read.document->rating);
    EXPECT_FALSE(read.document->units);
}

// The tool's --json output carries the case as its member "case": it opens as the case.
TEST(CaseFile, AResultCarryingItsCaseOpensAsTheCase) {
    // The outer h1 is text and status is no member of a case, and either would be refused in a
    // plain document. With a case member present, the members around it must be ignored.
    const CaseRead read =
        ParseCase(R"({"h1":"35.0","status":"Solved...","case":)" + CaseText(Full()) + "}");
    ASSERT_TRUE(read.document) << read.field << ": " << read.problem;
    EXPECT_EQ(CaseText(*read.document), CaseText(Full()));
}

// Every refusal names the member and says what is wrong with it; nothing is taken.
TEST(CaseFile, RefusalsNameTheField) {
    // Where two members conflict, the row fixes which one is blamed: ua for duty with UA, and the
    // whole cold stream for c with cp. 4294967297 is 2^32 + 1 and would become 1 if cut down to 32
    // bits, so shells has to be range checked before it is narrowed. 1e400 already fails in the
    // JSON parser, which is why that row has no field name.
    const struct {
        const char* name;
        std::string text;
        const char* field;
        const char* problem;  // a part of the problem's text
    } rows[] = {
        {"not JSON", "{\"format\":", "", "not JSON"},
        {"an array", "[1,2]", "", "not a JSON object"},
        {"another format", R"({"format":"csv","version":1})", "format", "not a Kestrine case"},
        {"no format", R"({"version":1})", "format", "not a Kestrine case"},
        {"no version", R"({"format":"kestrine-case"})", "version", "missing"},
        {"a newer version", R"({"format":"kestrine-case","version":2})", "version",
         "is 2, newer than this program reads (1)"},
        {"a version in text", R"({"format":"kestrine-case","version":"1"})", "version",
         "not a version number"},
        {"an unknown member", Doc(R"("solved":{})"), "solved", "not a member"},
        {"a value in text", Doc(R"("solve":{"h1":"35"})"), "solve.h1", "not a number"},
        {"a value beyond double", Doc(R"("solve":{"c2":1e400})"), "", "number overflow"},
        {"an unknown known name", Doc(R"("solve":{"known":["h1","h3"]})"), "solve.known", "'h3'"},
        {"an unknown arrangement", Doc(R"("solve":{"flow":"spiral"})"), "solve.flow", "'spiral'"},
        {"no shells", Doc(R"("solve":{"flow":"cross","shells":0})"), "solve.shells",
         "whole number from 1"},
        {"shells in fractions", Doc(R"("solve":{"flow":"cross","shells":1.5})"), "solve.shells",
         "whole number from 1"},
        {"shells beyond int", Doc(R"("solve":{"flow":"cross","shells":4294967297})"),
         "solve.shells", "whole number from 1"},
        {"shells without cross", Doc(R"("solve":{"shells":2})"), "solve.shells", "cross"},
        {"a negative duty", Doc(R"("solve":{"duty":-1})"), "solve.duty", ""},
        {"duty and UA", Doc(R"("solve":{"duty":1,"ua":2})"), "solve.ua", ""},
        {"U alone", Doc(R"("solve":{"u":2})"), "solve.u", ""},
        {"a floor above 1", Doc(R"("solve":{"ft_min":1.5})"), "solve.ft_min", ""},
        {"a format that does not read back", Doc(R"("solve":{"format":"%s"})"), "solve.format", ""},
        {"negative fouling", Doc(R"("solve":{"fouling":{"hot":-1e-4}})"), "solve.fouling.hot",
         "below 0"},
        {"no hot inlet", Doc(R"("rating":{"c1":25,"ua":5000,"hot":{"c":1},"cold":{"c":1}})"),
         "rating.h1", "missing"},
        {"a UA of 0", Doc(R"("rating":{"h1":120,"c1":25,"ua":0,"hot":{"c":1},"cold":{"c":1}})"),
         "rating.ua", "not above 0"},
        {"UA and U",
         Doc(R"("rating":{"h1":120,"c1":25,"ua":1,"u":1,"hot":{"c":1},"cold":{"c":1}})"),
         "rating.ua", "not both"},
        {"U without area", Doc(R"("rating":{"h1":120,"c1":25,"u":1,"hot":{"c":1},"cold":{"c":1}})"),
         "rating.area", "missing"},
        {"U x area beyond double",
         Doc(R"("rating":{"h1":1,"c1":0,"u":1e300,"area":1e300,"hot":{"c":1},"cold":{"c":1}})"),
         "rating.area", "too large"},
        {"a mass flow without cp",
         Doc(R"("rating":{"h1":120,"c1":25,"ua":1,"hot":{"mass_flow":2},"cold":{"c":1}})"),
         "rating.hot.cp", "missing"},
        {"c and a mass flow",
         Doc(R"("rating":{"h1":120,"c1":25,"ua":1,"hot":{"c":1},"cold":{"c":1,"cp":4}})"),
         "rating.cold", "not both"},
        {"no cold stream", Doc(R"("rating":{"h1":120,"c1":25,"ua":1,"hot":{"c":1}})"),
         "rating.cold", "missing"},
        {"an empty units name", Doc(R"("units":"")"), "units", "empty"},
        {"in a result's case member", R"({"case":{"format":"kestrine-case","version":3}})",
         "case.version", "newer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CaseRead read = ParseCase(row.text);
        EXPECT_FALSE(read.document);
        EXPECT_EQ(read.field, row.field);
        // An empty problem in a row matches any text, because find("") returns 0. For those rows
        // the next check is what still demands some explanation.
        EXPECT_NE(read.problem.find(row.problem), std::string::npos) << read.problem;
        EXPECT_FALSE(read.problem.empty());
    }
}

TEST(CaseFile, MessageNamesTheFileAndTheField) {
    EXPECT_EQ(CaseProblemMessage("a.json", ParseCase(Doc(R"("solve":{"h1":"x"})"))),
              "'a.json': field solve.h1 is not a number");
    // No arrangement is given either, yet the message is about the 0: the range of shells is
    // checked before the need for a cross arrangement.
    EXPECT_EQ(CaseProblemMessage("a.json", ParseCase(Doc(R"("solve":{"shells":0})"))),
              "'a.json': field solve.shells: '0' is not a whole number from 1");
    // With no field to name, the message goes straight from the file to the problem. The part in
    // brackets includes the JSON parser's own wording, so a change in that wording fails this
    // check.
    EXPECT_EQ(CaseProblemMessage("b.json", ParseCase("")),
              "'b.json': is not a Kestrine case document (not JSON: parse error at line 1, "
              "column 1: syntax error while parsing value - unexpected end of input; expected "
              "'[', '{', or a literal)");
}

class CaseFileOnDisk : public testing::Test {
  protected:
    void SetUp() override {
        // The test's own folder: tests run side by side, and under WebAssembly every process
        // has the same id.
        dir_ = fs::temp_directory_path() /
               ("kestrine-case-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by a run that broke off may have the same
        // name. Clearing it first keeps old files out of the count in SaveAndLoad.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file that cannot be opened reads as an empty string, so a file that has vanished shows up
    // as a difference in the comparison and not as an error here.
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST_F(CaseFileOnDisk, SaveAndLoad) {
    const std::string path = (dir_ / "case.json").string();
    SaveCaseFile(path, Full());
    EXPECT_EQ(CaseText(LoadCaseFile(path)), CaseText(Full()));
    // The temporary file is gone: the folder holds the case alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A save that cannot complete leaves the previous file as it was.
TEST_F(CaseFileOnDisk, AFailedSaveKeepsThePreviousFile) {
    const fs::path path = dir_ / "case.json";
    SaveCaseFile(path.string(), Full());
    // Taken from the disk and not from CaseText, so that the later comparison covers the file
    // exactly as the first save left it.
    const std::string before = Contents(path);
    // A folder where the temporary file would go: the save fails before any rename.
    fs::create_directory(path.string() + ".tmp-" + std::to_string(::getpid()));
    // A default document has other text than Full(), so a save that wrote over the file in spite
    // of the error would be noticed. The error itself depends on the folder above having the very
    // name the save uses for its temporary file.
    CaseDocument other;
    EXPECT_THROW(SaveCaseFile(path.string(), other), CaseFileError);
    EXPECT_EQ(Contents(path), before);
}

TEST_F(CaseFileOnDisk, LoadFailures) {
    try {
        (void)LoadCaseFile((dir_ / "missing.json").string());
        ADD_FAILURE() << "no error";
    } catch (const CaseFileError& e) {
        // Unreadable() separates a file that could not be read from one that was read and refused,
        // as with the future version below. The two need different answers from a caller, though
        // both arrive as CaseFileError.
        EXPECT_TRUE(e.Unreadable());
        EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos) << e.what();
    }
    const fs::path future = dir_ / "future.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadCaseFile opens it.
    std::ofstream(future) << R"({"format":"kestrine-case","version":9})";
    try {
        (void)LoadCaseFile(future.string());
        ADD_FAILURE() << "no error";
    } catch (const CaseFileError& e) {
        EXPECT_FALSE(e.Unreadable());
        // The message must carry the file name and the refused field together, in the form
        // CaseProblemMessage gives them.
        EXPECT_NE(std::string(e.what()).find("future.json': field version is 9"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace kestrine
