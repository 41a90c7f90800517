/*
 * Pins down how IniFile turns text into sections, keys and typed values, and how it takes that
 * text from disk. The parsing tests walk tables of rows: each row's text goes through
 * IniFile::Parse, and one read from the result is compared with the row's expected value. The load
 * tests put real files in a TempFolder and go through IniFile::Load, which reads a missing file as
 * empty but throws EIniFileError for one it cannot read whole. No state passes from one test to
 * another, so their order does not matter.
 */
#include "data/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../env/temp_folder.h"

namespace kestrine {
namespace {

using namespace std::string_literals;

// No row's file holds this text, so a result equal to it proves that nothing matched. That keeps
// an absent key apart from a present but empty value such as "k=", which must read as "".
constexpr const char* kDefault = "<default>";

TEST(IniRead, ValuesFollowThePrivateProfileRules) {
    struct Row {
        const char* name;
        // A std::string rather than a char pointer: the row with a NUL byte is written with the s
        // suffix, and a pointer would end its text at that byte.
        std::string file;
        std::string section;
        std::string key;
        std::string expected;
    };
    // The rows fix the order of the steps on a value: blanks around it go first, then one matching
    // pair of quotes, then the cut to 2047 characters. In the last row the quoted value is 2049
    // characters long; cutting before unquoting would leave an opening quote and 2046 letters
    // instead of the 2047 letters expected.
    const Row rows[] = {
        {"section and key match without regard to case", "[R22]\nTCrit=1\n", "r22", "tcrit", "1"},
        {"blanks around names in the file ignored", "  [ R22 ]  \n \t TCrit \t=5\n", "R22", "TCrit",
         "5"},
        {"blanks around the requested names ignored", "[R22]\nTCrit=5\n", " R22\t", " TCrit ", "5"},
        {"value after the first equals sign", "[a]\nk=x=y\n", "a", "k", "x=y"},
        {"blanks around the value removed, inside kept", "[a]\nk= \t a  b \t\n", "a", "k", "a  b"},
        {"double quotes removed, blanks inside them kept", "[a]\nk=\" x \"\n", "a", "k", " x "},
        {"single quotes removed", "[a]\nk='x'\n", "a", "k", "x"},
        {"only one pair of quotes removed", "[a]\nk=\"\"x\"\"\n", "a", "k", "\"x\""},
        {"quotes of different kinds kept", "[a]\nk=\"x'\n", "a", "k", "\"x'"},
        {"a lone quote kept", "[a]\nk=\"\n", "a", "k", "\""},
        {"an empty value is a value", "[a]\nk=\n", "a", "k", ""},
        {"absent key", "[a]\nk=1\n", "a", "j", kDefault},
        {"absent section", "[a]\nk=1\n", "b", "k", kDefault},
        {"blank section name never matches", "[ ]\nk=1\n", " ", "k", kDefault},
        {"empty section name never matches", "[]\nk=1\n", "", "k", kDefault},
        {"blank key never matches", "[a]\n \t=1\n", "a", " ", kDefault},
        {"comment line ignored", "[a]\n ;k=1\nk=2\n", "a", "k", "2"},
        {"line without equals sign ignored", "[a]\nk\nk=3\n", "a", "k", "3"},
        {"entries before the first section belong to none", "k=1\n[a]\n", "a", "k", kDefault},
        {"first of a repeated key wins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        {"repeated section continues the first", "[a]\nx=1\n[b]\ny=2\n[A]\nk=3\n", "a", "k", "3"},
        {"key repeated in a repeated section: first wins", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1"},
        {"header without closing bracket names the rest of its line", "[a b\nk=1\n", "a b", "k",
         "1"},
        {"text after the closing bracket ignored", "[a] ; x\nk=1\n", "a", "k", "1"},
        {"CR line ends", "[a]\rk=1\rj=2", "a", "j", "2"},
        {"CRLF line ends leave no CR in the value", "[a]\r\nk=1\r\n", "a", "k", "1"},
        {"LF CR is two line ends", "[a]\n\rk=1\n\r", "a", "k", "1"},
        {"no line end after the last value", "[a]\nk=last", "a", "k", "last"},
        {"NUL bytes are ordinary bytes", "[a]\nk=x\0y\n"s, "a", "k", "x\0y"s},
        {"bytes of any value", "[\xff\x01]\n\x80=\x7f\x02\n", "\xff\x01", "\x80", "\x7f\x02"},
        {"only ASCII letters fold", "[\xc3\x84]\nk=1\n", "\xc3\xa4", "k", kDefault},
        {"value cut to 2047 characters", "[a]\nk=" + std::string(3000, 'v') + "\n", "a", "k",
         std::string(2047, 'v')},
        {"value cut after its quotes are removed", "[a]\nk=\"" + std::string(2047, 'v') + "\"\n",
         "a", "k", std::string(2047, 'v')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IniFile::Parse(row.file).ReadString(row.section, row.key, kDefault),
                  row.expected);
    }
}

TEST(IniRead, IntegersInDecimalOrHexadecimal) {
    struct Row {
        const char* name;
        const char* value;
        std::int32_t expected;
    };
    // No row expects -7 as a number read from the file, so getting it back means the value was
    // refused.
    constexpr std::int32_t kDef = -7;
    // Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while $100000000 needs
    // 33 bits and gives the default. Decimal text must fit the signed range: 2147483648 is one
    // above the highest number and is refused, but -2147483648 is still read.
    const Row rows[] = {
        {"decimal", "42", 42},
        {"signed decimal", "-12", -12},
        {"plus sign", "+3", 3},
        {"hexadecimal after 0x", "0x1F", 31},
        {"hexadecimal after 0X, small letters", "0X1f", 31},
        {"hexadecimal after $", "$1F", 31},
        {"eight hexadecimal digits are the bits of the number", "$FFFFFFFF", -1},
        {"more than 32 bits", "$100000000", kDef},
        {"prefix without digits", "0x", kDef},
        {"sign before a hexadecimal number", "-$1F", kDef},
        {"hexadecimal digits without prefix", "1F", kDef},
        {"beyond 32 bits in decimal", "2147483648", kDef},
        {"lowest 32-bit number", "-2147483648", INT32_MIN},
        {"quotes removed first", "'42'", 42},
        {"empty", "", kDef},
        {"fraction", "1.5", kDef},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IniFile ini = IniFile::Parse("[a]\nk=" + std::string(row.value) + "\n");
        EXPECT_EQ(ini.ReadInteger("a", "k", kDef), row.expected);
    }
    EXPECT_EQ(IniFile::Parse("[a]\n").ReadInteger("a", "k", kDef), kDef) << "absent key";
}

TEST(IniRead, DecimalNumbersOrTheDefault) {
    struct Row {
        const char* name;
        const char* value;
        double expected;
    };
    // Differs from the expected value of each row that holds a valid number, so a refused value
    // cannot pass for a converted one.
    constexpr double kDef = 96.1;
    // The whole value has to be a number. "1,5" gives the default and not 1, and forms that the C
    // library's strtod would accept, such as "inf" and "0x10", are refused as well.
    const Row rows[] = {
        {"exponent", "1.5e3", 1500.0},
        {"sign and exponent sign", "-2.5E-1", -0.25},
        {"no integer digits", ".5", 0.5},
        {"no fraction digits", "5.", 5.0},
        {"blanks inside quotes", "\" 2 \"", 2.0},
        {"empty", "", kDef},
        {"letters", "abc", kDef},
        {"decimal comma", "1,5", kDef},
        {"infinity refused", "inf", kDef},
        {"hexadecimal refused", "0x10", kDef},
        {"out of range", "1e999", kDef},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IniFile ini = IniFile::Parse("[a]\nk=" + std::string(row.value) + "\n");
        // Exact comparison works here because 1500, -0.25, 0.5, 5 and 2 have exact binary forms,
        // and the default comes back unchanged.
        EXPECT_EQ(ini.ReadFloat("a", "k", kDef), row.expected);
    }
}

TEST(IniSections, ListedInFileOrderThroughOneBuffer) {
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    };
    // 15 names of 1023 characters and their terminators leave 1023 of the 16384 characters,
    // one of which ends the list.
    std::string fifteen;
    // Makes fifteen different names, 'a' to 'o' repeated, since a repeated section would be listed
    // only once.
    for (char c = 'a'; c < 'a' + 15; ++c)
        fifteen += "[" + std::string(1023, c) + "]\n";
    std::vector<std::string> fifteenNames;
    for (char c = 'a'; c < 'a' + 15; ++c)
        fifteenNames.push_back(std::string(1023, c));
    std::vector<std::string> sixteenNames = fifteenNames;
    // With its terminator this name takes 1023 characters: 15 * 1024 + 1023 + 1 for the end of the
    // list is 16384, the whole buffer. One more character and it no longer fits.
    sixteenNames.push_back(std::string(1022, 'z'));

    // In the last row [y] is short enough for the space that is left, yet it is missing from the
    // result: the list stops at the first name that does not fit instead of skipping it.
    const Row rows[] = {
        {"file order, sections without entries included", "[b]\n[a]\nk=1\n[c]\n", {"b", "a", "c"}},
        {"a repeated section listed once, in its first spelling",
         "[Ab]\n[x]\n[aB]\nk=1\n",
         {"Ab", "x"}},
        {"blank names never listed", "[ ]\nk=1\n[]\n[a]\n", {"a"}},
        {"no sections", "k=1\n; [a]\n", {}},
        {"last name fits the buffer exactly", fifteen + "[" + std::string(1022, 'z') + "]\n",
         sixteenNames},
        {"a name beyond the buffer and every later one left out",
         fifteen + "[" + std::string(1023, 'z') + "]\n[y]\n", fifteenNames},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IniFile::Parse(row.file).ReadSections(), row.expected);
    }
}

// Existence is stricter than being listed: ReadSections includes a bare header, while
// SectionExists wants at least one line with an equals sign under that name, in the first section
// or in a repeat. An entry with a blank key counts, though ReadString can never match it.
TEST(IniSections, PresentOnlyWithAnEntry) {
    struct Row {
        const char* name;
        const char* file;
        const char* section;
        bool expected;
    };
    const Row rows[] = {
        {"with an entry", "[a]\nk=1\n", "A", true},
        {"with an empty value", "[a]\nk=\n", "a", true},
        {"with an entry of blank key", "[a]\n=1\n", "a", true},
        {"entry in a later repeat", "[a]\n[b]\nk=1\n[a]\nk=1\n", "a", true},
        {"header only", "[a]\n[b]\nk=1\n", "a", false},
        {"comments and other lines only", "[a]\n;k=1\nk\n", "a", false},
        {"blank name", "[ ]\nk=1\n", " ", false},
        {"absent", "[a]\nk=1\n", "b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IniFile::Parse(row.file).SectionExists(row.section), row.expected);
    }
}

TEST(IniLoad, MissingFilesReadAsEmpty) {
    const TempFolder folder;
    // The first name is absent from a folder that exists, the second lies in a folder that does
    // not.
    for (const char* name : {"absent.ini", "no-folder/absent.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IniFile::Load(folder / name).ReadSections().empty());
    }
    // A regular file used as a folder makes the system report "not a directory" instead of "no
    // such file"; Load has to treat both as a missing file.
    const auto notAFolder = folder.Write("file", "x");
    EXPECT_TRUE(IniFile::Load(notAFolder / "absent.ini").ReadSections().empty())
        << "a file in the place of a folder";
}

TEST(IniLoad, ReadsTheFileUpToTheCap) {
    const TempFolder folder;
    std::string bytes = "[a]\nk=1\n";
    // Pads with line ends to exactly the cap, which adds bytes but no entries. The cap itself is
    // still accepted; the next test goes one byte above it.
    bytes.resize(IniFile::MaxFileBytes, '\n');
    const IniFile ini = IniFile::Load(folder.Write("full.ini", bytes));
    EXPECT_EQ(ini.ReadString("a", "k", ""), "1");
}

TEST(IniLoad, RefusesWhatItCannotReadWhole) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js's file system reads a FIFO as an empty file";
#endif
    const TempFolder folder;
    struct Row {
        const char* name;
        std::filesystem::path file;
        const char* message;
    };
    const auto large = folder.Write("large.ini", std::string(IniFile::MaxFileBytes + 1, '\n'));
    std::filesystem::create_directory(folder / "dir.ini");
    const auto fifo = folder / "fifo.ini";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // Load has to recognise the FIFO without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto loop = folder / "loop.ini";
    // The link points to itself, so resolving it fails with an error other than "not found". That
    // must be reported and not read as an empty file.
    std::filesystem::create_symlink(loop, loop);
    const Row rows[] = {
        {"a file above the cap", large, "is larger than 4194304 bytes"},
        {"a folder", folder / "dir.ini", "is not a file"},
        {"a FIFO with no writer", fifo, "is not a file"},
        {"a file that cannot be opened", loop, "Cannot read file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            IniFile::Load(row.file);
            // Reached only when Load returns normally. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError& e) {
            // The message has to name the file as well as the reason; the words around the two are
            // left open.
            EXPECT_NE(e.Message().find(row.file.string()), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(row.message), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
}  // namespace kestrine
