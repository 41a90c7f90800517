/*
 * Checks how a refrigerant library is created from a data file, how it changes refrigerant, and
 * what it computes from the current record. The tests write a small RefLib8.rdf into a temporary
 * folder, call CreateRefrigLib and look at the library's public state. Creation loads the R22
 * section over a built-in record, and SelectRefrigerant goes back to the file for another section.
 * A file that is missing or cannot be read leaves the built-in record with StatusNotFound, whereas
 * a malformed row of coefficients throws. The superheat tests use the record to compute a vapour
 * enthalpy and to solve for the temperature that gives one.
 */
#include "data/refrig_lib.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../env/temp_folder.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// The data folder with "RefLib8.rdf" holding content.
class RefrigFolder {
  public:
    explicit RefrigFolder(std::string_view content) { Write(content); }
    // Const because it changes the file and not this object. A test can call it again to replace
    // the file while a library made from it is still in use.
    void Write(std::string_view content) const { folder_.Write(RefrigFileName, content); }
    // CreateRefrigLib is given the folder with its trailing slash in every call here.
    std::string DataFolder() const { return folder_.Path().string() + "/"; }
    std::filesystem::path File() const { return folder_ / RefrigFileName; }
    // Each call makes a new library from the file as it stands at that moment.
    std::unique_ptr<TRefrigLib> Create() const { return CreateRefrigLib(DataFolder()); }

  private:
    // Has to stay alive as long as a library made from it is used, because SelectRefrigerant reads
    // the file again.
    TempFolder folder_;
};

TEST(RefrigLibCreate, WithoutAFileHoldsTheBuiltInR22) {
    const TempFolder empty;
    const auto lib = CreateRefrigLib(empty.Path().string() + "/");
    EXPECT_EQ(lib->Data, DefaultRefrigData());
    EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound);
    EXPECT_EQ(lib->CurrentName, "");
    EXPECT_EQ(lib->SelectedIndex, -1);
    EXPECT_TRUE(lib->RefrigNames().empty());
    EXPECT_TRUE(lib->RefrigNumbers().empty());
    EXPECT_EQ(lib->RefrigFileDate(), "");
    // The file name is set even though no such file exists.
    EXPECT_EQ(lib->FileName(), empty / "RefLib8.rdf");
}

TEST(RefrigLibCreate, LoadsR22FromTheFile) {
    const RefrigFolder folder("[R22]\nRNumber=R22X\n");
    const auto lib = folder.Create();
    // The current name comes from the RNumber key and not from the section header, which is why it
    // is R22X here.
    EXPECT_EQ(lib->CurrentName, "R22X");
    EXPECT_EQ(lib->LibStatus, 0);
    // The index is that of the section name R22 in RefrigNames, so it is found although
    // CurrentName differs from it.
    EXPECT_EQ(lib->SelectedIndex, 0);
    EXPECT_EQ(lib->Data.RNumber, "R22X");
}

// Each row is the [R22] section of a file; the record is the built-in one with the row's
// changes.
TEST(RefrigLibCreate, KeysReadOverTheBuiltInRecord) {
    struct Row {
        const char* name;
        const char* section;
        // Edits a copy of the built-in record, so a row states only the fields it expects to
        // differ.
        std::function<void(TRefrigData&)> change;
    };
    const auto none = [](TRefrigData&) {};
    // A malformed single number leaves its field alone without an error. For a row of
    // coefficients, items that are all written "0" mean "not given" and keep the built-in row,
    // even when there are too few of them. The test is on the text: "0.0" is not "0", so
    // "dp=0.0,0,0" does store three zeros.
    const Row rows[] = {
        {"only RNumber", "RNumber=R22X", [](TRefrigData& d) { d.RNumber = "R22X"; }},
        {"keys without regard to case", "tcrit=50", [](TRefrigData& d) { d.TCrit = 50.0; }},
        {"malformed number leaves the field", "TCrit=abc", none},
        {"empty number leaves the field", "PCrit=", none},
        {"number out of range leaves the field", "DCrit=1e999", none},
        {"hexadecimal after 0x", "InternalNumber=0x1F",
         [](TRefrigData& d) { d.InternalNumber = 31; }},
        {"hexadecimal after $", "InternalNumber=$1F",
         [](TRefrigData& d) { d.InternalNumber = 31; }},
        {"malformed integer leaves the field", "Components=two", none},
        {"an empty text is a text", "Formula=", [](TRefrigData& d) { d.Formula = ""; }},
        {"text without its quotes", "FluidType='Halocarbon'",
         [](TRefrigData& d) { d.FluidType = "Halocarbon"; }},
        {"all zeros keep the built-in row", "dp=0,0,0", none},
        {"a single zero keeps it, though short", "dp=0", none},
        {"an empty row keeps it", "dp=", none},
        {"0.0 is not 0", "dp=0.0,0,0",
         [](TRefrigData& d) {
             d.dp = {0, 0, 0};
         }},
        {"every item looked at, only the count stored", "dp=0,0,0,5",
         [](TRefrigData& d) {
             // The 5 is beyond the three stored items, but it stops the row from counting as all
             // zeros, so the zeros before it replace the built-in values.
             d.dp = {0, 0, 0};
         }},
        {"items beyond the count ignored", "dp=1,2,3,4",
         [](TRefrigData& d) {
             d.dp = {1, 2, 3};
         }},
        {"blanks as separators", "sh=1 2 3 4 5 6",
         [](TRefrigData& d) { d.sh = {1, 2, 3, 4, 5, 6}; }},
        {"a final comma beyond the count", "bp=1,2,3,",
         [](TRefrigData& d) {
             // The last comma makes an empty fourth item, which lies beyond the count of three and
             // is never converted. Within the count the same comma is an error, as the next test
             // shows for lh.
             d.bp = {1, 2, 3};
         }},
        {"blanks after commas skipped", "dp=1,  2, \t3",
         [](TRefrigData& d) {
             d.dp = {1, 2, 3};
         }},
        {"control characters separate",
         "dp=1\x01\x02 2\x1f"
         "3",
         [](TRefrigData& d) {
             // The literal above is split after \x1f because a hex escape takes in every hex digit
             // that follows it; joined, \x1f3 would be read as one character.
             d.dp = {1, 2, 3};
         }},
        {"quoted items", "dp=\"1\",\" 2.5 \",3",
         [](TRefrigData& d) {
             // This value starts with a quote but ends in 3, so there is no outer pair to remove
             // and the quotes belong to the items. Blanks inside a quoted item do not stop its
             // conversion.
             d.dp = {1, 2.5, 3};
         }},
        {"quotes around the whole value removed first", "dp='1,2,3'",
         [](TRefrigData& d) {
             d.dp = {1, 2, 3};
         }},
        {"signs and exponents", "th=-1E-3,+2e2,.5,4.",
         [](TRefrigData& d) {
             d.th = {-0.001, 200, 0.5, 4};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RefrigFolder folder(std::string("[R22]\n") + row.section + "\n");
        TRefrigData expected = DefaultRefrigData();
        row.change(expected);
        const auto lib = folder.Create();
        EXPECT_EQ(lib->Data, expected);
        // The status is 0 even for rows whose value was ignored; a malformed single number leaves
        // no trace in it.
        EXPECT_EQ(lib->LibStatus, 0);
    }
}

TEST(RefrigLibCreate, MalformedRowOfR22StopsIt) {
    struct Row {
        const char* name;
        const char* section;
        const char* message;  // behind "<file>, [R22] "
        bool conversion;      // an EConvertError, not only an Exception
    };
    // Items are converted one by one up to the row's count, and the first failure is reported.
    // "dp=x" therefore complains about 'x' and not about the missing items. The index in "List
    // index out of bounds" counts from zero: vh=1,2,3 fills 0 to 2, and 3 is the first one
    // missing.
    const Row rows[] = {
        {"malformed item", "lh=1,2,abc,4", "lh: 'abc' is not a valid floating point value", true},
        {"fewer items than the count", "vh=1,2,3", "vh: List index out of bounds (3)", false},
        {"a final comma within the count", "lh=1,2,3,",
         "lh: '' is not a valid floating point value", true},
        {"two commas in a row", "dp=1,,3", "dp: '' is not a valid floating point value", true},
        {"a comma alone", "dp=,", "dp: '' is not a valid floating point value", true},
        {"doubled quote inside a quoted item", "dp=\"1\"\"2\",3,4",
         "dp: '1\"2' is not a valid floating point value", true},
        {"items converted in order before the count is checked", "dp=x",
         "dp: 'x' is not a valid floating point value", true},
        {"number out of range", "dp=1e999,0,0", "dp: '1e999' is not a valid floating point value",
         true},
        {"a later row after good ones", "dp=1,2,3\nsi=1,2", "si: List index out of bounds (2)",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RefrigFolder folder(std::string("[R22]\n") + row.section + "\n");
        try {
            folder.Create();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // The whole message is compared: the file, the section in brackets, then the row's key
            // and reason.
            EXPECT_EQ(e.Message(), folder.File().string() + ", [R22] " + row.message);
            // The exception is caught by reference, so its real type survives and the cast tells a
            // conversion error from a plain Exception.
            EXPECT_EQ(dynamic_cast<const EConvertError*>(&e) != nullptr, row.conversion);
        }
    }
}

TEST(RefrigLibCreate, ListsNamesSortedWithTheirNumbers) {
    const RefrigFolder folder(
        "[r22]\nInternalNumber=3\n"
        "[R134a]\nInternalNumber=$10\n"
        "[b]\n"
        "[R22]\nInternalNumber=9\n"
        "[R407C]\nInternalNumber=x\nlh=1,2\n");
    const auto lib = folder.Create();
    // The order ignores case: by plain character codes "b" would come after the names in capitals.
    // The second R22 header continues the first, so the name appears once, in its first spelling.
    EXPECT_EQ(lib->RefrigNames(), (std::vector<std::string>{"b", "R134a", "r22", "R407C"}));
    // A number that is absent (b) or malformed (R407C) is listed as -1, and r22 keeps 3, the first
    // of its two. The short lh row of R407C raises nothing, since listing does not read
    // coefficients.
    EXPECT_EQ(lib->RefrigNumbers(), (std::vector<std::int32_t>{-1, 16, 3, -1}));
    EXPECT_EQ(lib->Data.InternalNumber, 3);
    EXPECT_EQ(lib->CurrentName, "R22");
    // The position of r22 in the sorted list, not in the file, where it comes first.
    EXPECT_EQ(lib->SelectedIndex, 2);
    EXPECT_EQ(lib->LibStatus, 0);
}

TEST(RefrigLibSelect, TheCurrentNameInAnyCaseDoesNothing) {
    const RefrigFolder folder("[R22]\nTCrit=50\n");
    const auto lib = folder.Create();
    // The file changes under the live library, so TCrit shows whether a selection read it again:
    // 50 means no, 60 means yes.
    folder.Write("[R22]\nTCrit=60\n");
    lib->SelectRefrigerant("r22");
    EXPECT_EQ(lib->Data.TCrit, 50.0);
    // Compared with the current name, "R22 " is different, so the file is read. The lookup there
    // ignores blanks around the name and finds [R22].
    lib->SelectRefrigerant("R22 ");
    EXPECT_EQ(lib->Data.TCrit, 60.0) << "a blank makes another name, whose section is read";
}

TEST(RefrigLibSelect, AnAbsentNameRestoresTheBuiltInRecordForGood) {
    const RefrigFolder folder("[R22]\nTCrit=50\n[R134a]\nRNumber=R134a\nTCrit=101.06\n");
    const auto lib = folder.Create();

    lib->SelectRefrigerant("R404A");
    EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound);
    EXPECT_EQ(lib->Data, DefaultRefrigData());
    // The name goes back with the record: it is the one of the built-in R22, not the one asked
    // for.
    EXPECT_EQ(lib->CurrentName, "R22");
    EXPECT_EQ(lib->SelectedIndex, -1);

    lib->SelectRefrigerant("R134A");
    EXPECT_EQ(lib->CurrentName, "R134a");
    EXPECT_EQ(lib->Data.TCrit, 101.06);
    // R134a sorts before R22, so it has index 0 although it is second in the file.
    EXPECT_EQ(lib->SelectedIndex, 0);
    EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound) << "only construction clears it";
}

TEST(RefrigLibSelect, AHeaderWithoutEntriesIsListedButNotLoaded) {
    const RefrigFolder folder("[R12]\n;nothing\n[R22]\nTCrit=50\n");
    const auto lib = folder.Create();
    lib->SelectRefrigerant("R12");
    EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound);
    EXPECT_EQ(lib->Data, DefaultRefrigData());
    EXPECT_EQ(lib->CurrentName, "R22");
    // R12 has a header and so a place in the list, and the index points to it although the record
    // and CurrentName are those of the built-in R22. An absent name gives -1 instead.
    EXPECT_EQ(lib->SelectedIndex, 0);
}

TEST(RefrigLibSelect, AMalformedRowOfAnotherRefrigerantRaisesOnlyWhenSelected) {
    const RefrigFolder folder("[R22]\nTCrit=50\n[R12]\nvh=1,2,3\n");
    // Creation reads the coefficient rows of R22 only, so the short vh row of R12 goes unnoticed
    // until it is selected.
    const auto lib = folder.Create();
    EXPECT_EQ(lib->Data.TCrit, 50.0);
    try {
        lib->SelectRefrigerant("R12");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), folder.File().string() + ", [R12] vh: List index out of bounds (3)");
    }
}

TEST(RefrigLibSuperheat, VapourEnthalpyOfTheBuiltInR22) {
    struct Row {
        const char* name;
        double Tsat;
        // The temperature of the vapour itself, not the superheat: saturated vapour at 10 C has
        // both values at 10.
        double T;
        double expected;  // J/kg, to the two decimals given
        std::uint16_t status;
    };
    const Row rows[] = {
        {"saturated vapour at 0 C", 0, 0, 405042.80, 0},
        {"20 K of superheat at 0 C", 0, 20, 419405.05, 0},
        {"saturated vapour at 10 C", 10, 10, 408591.47, 0},
        {"1 K below saturation: computed, status 2", 0, -1, 404328.36,
         TRefrigLib::StatusBelowSaturation},
        {"within 1.0E-9 below saturation", 0, -0.5e-9, 405042.80, 0},
    };
    const TempFolder empty;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto lib = CreateRefrigLib(empty.Path().string() + "/");
        // Without a file the library starts with StatusNotFound. Clearing it leaves only what
        // SuperheatValue sets to be checked below.
        lib->LibStatus = 0;
        // Half a unit of the second decimal, the precision to which the expected values are given.
        EXPECT_NEAR(lib->SuperheatValue(row.Tsat, row.T), row.expected, 0.005);
        EXPECT_EQ(lib->LibStatus, row.status);
    }
}

TEST(RefrigLibSuperheat, RootFindsTheTemperatureOfAnEnthalpy) {
    const TempFolder empty;
    const auto lib = CreateRefrigLib(empty.Path().string() + "/");
    // The target saturation temperature and enthalpy describe the problem to the root finder and
    // have to be set before Solve. The pair is the 20 K superheat row of the previous test, so the
    // answer is known to be 20 C.
    lib->TargetSatTemp = 0;
    lib->TargetValue = 419405.05L;
    const double T = lib->Root->Solve(5.0);
    EXPECT_EQ(lib->Root->Status, RootStatus::rsConverged);
    // The target is rounded to 0.005 J/kg. From 0 to 20 C the enthalpy rises by about 718 J/kg per
    // kelvin, so rounding shifts the root by only some 7e-6 K, well inside the tolerance.
    EXPECT_NEAR(T, 20.0, 1e-4);
}

TEST(RefrigLibSuperheat, OverflowIsAnError) {
    // Each coefficient is a valid double, so the file loads without error and the failure can only
    // come from the calculation.
    const RefrigFolder folder("[R22]\nsh=1e300,1e300,1e300,1e300,1e300,1e300\n");
    const auto lib = folder.Create();
    // 1e300 times 1e10 is beyond the largest double, about 1.8e308. The result has to be an
    // exception and not an infinity handed to the caller.
    EXPECT_THROW(lib->SuperheatValue(0, 1e10), EMathError);
}

// Modification times given in local time; the tests run in the C locale.
TEST(RefrigLibCreate, FileDateInLocalTimeWithoutMidnight) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "this C library's file times end in 2038";
#endif
    struct Row {
        const char* name;
        int hour, minute, second;
        const char* expected;
    };
    // Month, day and two-digit year: 5 March 2024. The time is dropped only at exactly 00:00:00;
    // one second later it is shown again.
    const Row rows[] = {
        {"afternoon", 14, 7, 9, "03/05/24 14:07:09"},
        {"midnight: date only", 0, 0, 0, "03/05/24"},
        {"a second after midnight", 0, 0, 1, "03/05/24 00:00:01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RefrigFolder folder("[R22]\nTCrit=50\n");
        std::tm local{};
        // tm_year counts from 1900 and tm_mon from 0, so month 2 is March.
        local.tm_year = 2024 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = row.hour;
        local.tm_min = row.minute;
        local.tm_sec = row.second;
        // Lets mktime work out whether daylight saving time applies on that date; a fixed value
        // could shift the hour in some time zones.
        local.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        // The time has to be set after the file is written, which would renew it, and before
        // Create reads it.
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.File().c_str(), times, 0), 0);
        EXPECT_EQ(folder.Create()->RefrigFileDate(), row.expected);
    }
}

TEST(RefrigLibCreate, AFileThatCannotBeReadIsTakenAsMissingWithAWarning) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js's file system ignores permissions";
#endif
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* before;  // the reason's text around the quoted path
        const char* after;
    };
    const Row rows[] = {
        {"above the size cap",
         [](const std::filesystem::path& file) {
             // Sparse, and a valid start: only its size is wrong.
             std::ofstream(file) << "[R22]\nRNumber=R22X\n";
             // The stream above is a temporary, closed at the end of its statement, so the text is
             // on disk before the file is extended to one byte above the cap.
             std::filesystem::resize_file(file, IniFile::MaxFileBytes + 1);
         },
         "File ", " is larger than 4194304 bytes"},
        {"a folder",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }, "",
         " is not a file"},
        {"a FIFO", [](const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); }, "",
         " is not a file"},
        {"a loop of links",
         [](const std::filesystem::path& file) { std::filesystem::create_symlink(file, file); },
         "Cannot read file ", ": Too many levels of symbolic links"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempFolder folder;
        const std::filesystem::path file = folder / RefrigFileName;
        row.make(file);
        const auto lib = CreateRefrigLib(folder.Path().string() + "/");
        // The state is the same as with no file at all. IniFile::Load throws for such files, but
        // here creation succeeds and only FileWarning tells the cases apart.
        EXPECT_EQ(lib->Data, DefaultRefrigData());
        EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound);
        EXPECT_TRUE(lib->RefrigNames().empty());
        EXPECT_EQ(lib->RefrigFileDate(), "");
        EXPECT_EQ(lib->FileWarning(),
                  "Refrigerant library treated as missing: " + std::string(row.before) + "'" +
                      file.string() + "'" + row.after);
    }
}

TEST(RefrigLibCreate, AnUnreadableFileIsTakenAsMissingWithAWarning) {
    // The lh row is malformed and would throw if it were read, so a normal return also shows that
    // its content was not used.
    const RefrigFolder folder("[R22]\nlh=1,2,abc,4\n");
    std::filesystem::permissions(folder.File(), std::filesystem::perms::none);
    // A superuser can open the file whatever its permissions say, so the test tries it and skips
    // when the open succeeds.
    if (std::ifstream(folder.File())) GTEST_SKIP() << "file permissions do not bind this user";
    const auto lib = folder.Create();
    EXPECT_EQ(lib->LibStatus, TRefrigLib::StatusNotFound);
    EXPECT_EQ(lib->FileWarning(), "Refrigerant library treated as missing: Cannot read file '" +
                                      folder.File().string() + "': Permission denied");
}

TEST(RefrigLibSummary, WhatInfoShows) {
    const RefrigFolder folder("[R22]\nRNumber=R22X\n[R12]\nk=1\n");
    const auto lib = folder.Create();
    const auto lines = RefrigLibSummary(*lib);
    // The list of refrigerants shows section names while the current one shows its RNumber, hence
    // R22 beside R22X. The date depends on when the test runs, so it is taken from the library,
    // and a check below makes sure it is not empty.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"refrigerant file", folder.File().string()},
        {"refrigerant file exists", "yes"},
        {"refrigerant file date", lib->RefrigFileDate()},
        {"refrigerants", "R12, R22"},
        {"current refrigerant", "R22X"},
        {"LibStatus", "0"},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(lib->RefrigFileDate(), "");

    const TempFolder empty;
    // The library is a temporary that lives until the end of this statement, long enough for the
    // summary, which holds its own strings.
    const auto none = RefrigLibSummary(*CreateRefrigLib(empty.Path().string() + "/"));
    // Indexes follow the order of the list above: 1 is whether the file exists, 5 is LibStatus,
    // where "1" is StatusNotFound.
    EXPECT_EQ(none[1].second, "no");
    EXPECT_EQ(none[5].second, "1");
}

}  // namespace
}  // namespace kestrine
