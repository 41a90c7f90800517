#include "env/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kestrine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kKey = R"(Software\Marrowfield\kestrine)";
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// UTF-16LE of well-formed UTF-8, without a byte-order mark.
std::string Utf16Le(std::string_view utf8) {
    std::string out;
    const auto unit = [&](unsigned u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        unsigned cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::vector<fs::path> FilesStartingWith(const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

// Runs body in a child process; returns its wait status. The child exits 0 when body returns,
// 1 when it throws.
int RunChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

bool ExitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- The hive -------------------------------------------------------------------------------

TEST(HiveNames, MatchWithoutAsciiCaseAndKeepTheirFirstSpelling) {
    Hive hive;
    hive.SetValue(R"(Software\Marrowfield)", "Left", RegValue::Dword(1));
    hive.SetValue(R"(SOFTWARE\marrowfield)", "Top", RegValue::Dword(2));
    hive.SetValue(R"(software\MARROWFIELD)", "LEFT", RegValue::Dword(3));

    EXPECT_EQ(hive.SubKeyNames(""), std::vector<std::string>{"Software"});
    EXPECT_EQ(hive.SubKeyNames("SoftWare"), std::vector<std::string>{"Marrowfield"});
    EXPECT_EQ(hive.ValueNames(R"(Software\Marrowfield)"),
              (std::vector<std::string>{"Left", "Top"}));
    ASSERT_NE(hive.FindValue(R"(software\marrowfield)", "left"), nullptr);
    EXPECT_EQ(*hive.FindValue(R"(software\marrowfield)", "left"), RegValue::Dword(3));
    // Only ASCII letters fold.
    hive.SetValue("K", "\xC3\x84", RegValue::Dword(4));
    EXPECT_EQ(hive.FindValue("K", "\xC3\xA4"), nullptr);
}

TEST(HiveKeyPaths, MalformedPathsAndNamesAreRejected) {
    struct Row {
        const char* name;
        std::string path;
        std::string valueName;
    };
    const Row rows[] = {
        {"leading backslash", R"(\Software)", "x"},
        {"empty name inside", R"(Software\\Marrowfield)", "x"},
        {"backslash alone", R"(\)", "x"},
        {"two trailing backslashes", R"(Software\\)", "x"},
        {"line break in a key name", "Soft\nware", "x"},
        {"key name not UTF-8", "Soft\xFFware", "x"},
        {"line break in a value name", "Software", "a\r\nb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hive hive;
        EXPECT_THROW(hive.SetValue(row.path, row.valueName, RegValue::Dword(1)),
                     ERegistryException);
        EXPECT_FALSE(hive.HasChanges());
    }
}

TEST(HiveKeyPaths, OneTrailingBackslashIsIgnored) {
    Hive hive;
    hive.CreateKey(R"(Software\Marrowfield\)");
    EXPECT_TRUE(hive.KeyExists(R"(Software\Marrowfield)"));
    EXPECT_EQ(hive.SubKeyNames(R"(Software\)"), std::vector<std::string>{"Marrowfield"});
}

TEST(HiveChanges, OnlyWhatChangesTheHiveIsRecorded) {
    Hive hive = ParseRegFile(Crlf("Windows Registry Editor Version 5.00\n\n"
                                  "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n\n"),
                             kRoot);
    EXPECT_FALSE(hive.HasChanges());
    EXPECT_FALSE(hive.DeleteValue("A\\B", "absent"));
    EXPECT_FALSE(hive.DeleteKey("A\\absent"));
    EXPECT_FALSE(hive.HasChanges());
    EXPECT_THROW(hive.DeleteKey(""), ERegistryException);

    EXPECT_TRUE(hive.DeleteKey("a"));
    EXPECT_FALSE(hive.KeyExists("A\\B"));
    EXPECT_TRUE(hive.HasChanges());
}

TEST(HiveValues, SetValueRejectsTextTheFileCannotHold) {
    Hive hive;
    EXPECT_THROW(hive.SetValue("K", "x", RegValue::String("\xC3")), ERegistryException);
    EXPECT_THROW(hive.SetValue("K", "x", RegValue::MultiString({std::string("a\0b", 3)})),
                 ERegistryException);
    EXPECT_FALSE(hive.KeyExists("K"));
}

// ---- Typed reads and writes -----------------------------------------------------------------

TEST(TypedReads, ReadTextGivesTextOrTheDefault) {
    struct Row {
        const char* name;
        std::optional<RegValue> stored;
        std::optional<std::string> text;  // none: raises
    };
    const Row rows[] = {
        {"absent value gives the default", std::nullopt, "fallback"},
        {"text", RegValue::String("abc"), "abc"},
        {"expandable text, not expanded", RegValue::ExpandString("%HOME%"), "%HOME%"},
        {"number is the wrong type", RegValue::Dword(1), std::nullopt},
        {"binary is the wrong type", RegValue::Raw(3, {1}), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hive hive;
        hive.CreateKey(kKey);
        if (row.stored) hive.SetValue(kKey, "Caption", *row.stored);
        if (row.text) {
            EXPECT_EQ(ReadText(hive, kKey, "CAPTION", "fallback"), *row.text);
        } else {
            EXPECT_THROW(ReadText(hive, kKey, "CAPTION", "fallback"), ERegistryException);
        }
    }
    EXPECT_EQ(ReadText(Hive(), R"(No\Such\Key)", "Caption", "fallback"), "fallback");
}

TEST(TypedReads, ReadNumberGivesANumberOrTheDefault) {
    struct Row {
        const char* name;
        std::optional<RegValue> stored;
        std::optional<std::int32_t> number;  // none: raises
    };
    const Row rows[] = {
        {"absent value gives the default", std::nullopt, 99},
        {"dword", RegValue::Dword(120), 120},
        {"dword above 2^31 is negative", RegValue::Dword(0xFFFFFF88u), -120},
        {"integer text", RegValue::String("120"), 120},
        {"integer text with blanks", RegValue::String(" 120 "), 120},
        {"negative integer text", RegValue::String("-7"), -7},
        {"text that is no number gives the default", RegValue::String("abc"), 99},
        {"empty text gives the default", RegValue::String(""), 99},
        {"decimal text gives the default", RegValue::String("1.5"), 99},
        {"text out of range gives the default", RegValue::String("2147483648"), 99},
        {"expandable text is the wrong type", RegValue::ExpandString("5"), std::nullopt},
        {"qword is the wrong type", RegValue::Qword(1), std::nullopt},
        {"binary is the wrong type", RegValue::Raw(3, {120, 0, 0, 0}), std::nullopt},
        {"multi-string is the wrong type", RegValue::MultiString({"1"}), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hive hive;
        if (row.stored) hive.SetValue(kKey, "Left", *row.stored);
        if (row.number) {
            EXPECT_EQ(ReadNumber(hive, kKey, "Left", 99), *row.number);
        } else {
            EXPECT_THROW(ReadNumber(hive, kKey, "Left", 99), ERegistryException);
        }
    }
}

TEST(TypedReads, WrongTypeErrorNamesTheValueAsAsked) {
    Hive hive;
    hive.SetValue(kKey, "Left", RegValue::Qword(1));
    try {
        ReadNumber(hive, kKey, "LEFT", 0);
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'LEFT'");
    }
}

TEST(TypedWrites, WriteNumberKeepsAnExistingPlainText) {
    struct Row {
        const char* name;
        std::optional<RegValue> stored;
        std::int32_t n;
        RegValue written;
    };
    const Row rows[] = {
        {"new value is a dword", std::nullopt, 120, RegValue::Dword(120)},
        {"negative is two's complement", std::nullopt, -120, RegValue::Dword(0xFFFFFF88u)},
        {"dword stays a dword", RegValue::Dword(5), 7, RegValue::Dword(7)},
        {"text stays text", RegValue::String("5"), -7, RegValue::String("-7")},
        {"expandable text becomes a dword", RegValue::ExpandString("5"), 7, RegValue::Dword(7)},
        {"binary becomes a dword", RegValue::Raw(3, {5}), 7, RegValue::Dword(7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hive hive;
        if (row.stored) hive.SetValue(kKey, "Left", *row.stored);
        WriteNumber(hive, kKey, "Left", row.n);
        ASSERT_NE(hive.FindValue(kKey, "Left"), nullptr);
        EXPECT_EQ(*hive.FindValue(kKey, "Left"), row.written);
    }
}

// ---- The file format ------------------------------------------------------------------------

// As regedit exports a whole hive: every value type, escapes, the default value, an empty key,
// wrapped hex data, keys in order without regard to case.
const std::string kEveryType = Crlf(R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software]

[HKEY_CURRENT_USER\Software\Marrowfield]

[HKEY_CURRENT_USER\Software\Marrowfield\kestrine]
@="default"
"Path"="C:\\Program Files\\Kestrine \"1.0\""
"Quote\"d\\Name"="v"
"Unit"="°C Δt 😀"
"Empty"=""
"Left"=dword:00000078
"Negative"=dword:ffffff88
"Expand"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00
"Multi"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00
"Big"=hex(b):08,07,06,05,04,03,02,01
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\
  2f,30
"Nothing"=hex(0):
"Link"=hex(6):ab,cd

[HKEY_CURRENT_USER\Software\Marrowfield\kestrine\Empty Key]

[HKEY_CURRENT_USER\Software\Marrowfield\kestrine\layout]
"Split"=dword:00000001

[HKEY_CURRENT_USER\Software\Marrowfield\kestrine\MainForm]
"Visible"="1"

)");

TEST(RegFile, EveryValueTypeParsesAndFormatsAsRegeditWrites) {
    const Hive hive = ParseRegFile(kEveryType, kRoot);

    std::vector<std::uint8_t> blob;
    for (std::uint8_t b = 0; b <= 0x30; ++b)
        blob.push_back(b);
    const std::pair<const char*, RegValue> values[] = {
        {"", RegValue::String("default")},
        {"Path", RegValue::String(R"(C:\Program Files\Kestrine "1.0")")},
        {R"(Quote"d\Name)", RegValue::String("v")},
        {"Unit", RegValue::String("°C Δt 😀")},
        {"Empty", RegValue::String("")},
        {"Left", RegValue::Dword(120)},
        {"Negative", RegValue::Dword(0xFFFFFF88u)},
        {"Expand", RegValue::ExpandString("%PATH%")},
        {"Multi", RegValue::MultiString({"one", "two"})},
        {"Big", RegValue::Qword(0x0102030405060708u)},
        {"Blob", RegValue::Raw(3, blob)},
        {"Nothing", RegValue::Raw(0, {})},
        {"Link", RegValue::Raw(6, {0xAB, 0xCD})},
    };
    std::vector<std::string> names;
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        names.emplace_back(name);
        ASSERT_NE(hive.FindValue(kKey, name), nullptr);
        EXPECT_EQ(*hive.FindValue(kKey, name), value);
    }
    EXPECT_EQ(hive.ValueNames(kKey), names);
    EXPECT_TRUE(hive.KeyExists(std::string(kKey) + R"(\Empty Key)"));

    EXPECT_EQ(FormatRegFile(hive, kRoot), kEveryType);
}

TEST(RegFile, Utf16WithByteOrderMarkReadsLikeUtf8) {
    const std::string utf16 = "\xFF\xFE" + Utf16Le(kEveryType);
    EXPECT_EQ(FormatRegFile(ParseRegFile(utf16, kRoot), kRoot), kEveryType);
}

TEST(RegFile, ReadingAcceptsWhatRegeditAccepts) {
    struct Row {
        const char* name;
        std::string input;
        std::string formatted;  // after kHeader
    };
    const Row rows[] = {
        {"comments and blank lines",
         "; exported\n[HKEY_CURRENT_USER\\A]\n  ; indented\n\n\"x\"=\"1\"\n",
         "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"},
        {"LF line ends after a UTF-8 byte-order mark",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"",
         "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"},
        {"=- deletes a value",
         "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"X\"=-\n\"absent\"=-\n",
         "[HKEY_CURRENT_USER\\A]\n\"y\"=\"2\"\n\n"},
        {"[-key] deletes the key with its subkeys; values under it are ignored",
         "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\A\\B\\C]\n"
         "[-HKEY_CURRENT_USER\\a\\b]\n\"z\"=\"3\"\n",
         "[HKEY_CURRENT_USER\\A]\n\n"},
        {"keys sort without case, parents first, first spelling kept",
         "[HKEY_CURRENT_USER\\beta]\n\"z\"=\"1\"\n\"a\"=\"2\"\n[HKEY_CURRENT_USER\\Alpha\\x]\n"
         "[HKEY_CURRENT_USER\\BETA\\Gamma]\n",
         "[HKEY_CURRENT_USER\\Alpha]\n\n[HKEY_CURRENT_USER\\Alpha\\x]\n\n"
         "[HKEY_CURRENT_USER\\beta]\n\"z\"=\"1\"\n\"a\"=\"2\"\n\n[HKEY_CURRENT_USER\\beta\\Gamma]"
         "\n\n"},
        {"a repeated name replaces the value in its place",
         "[HKEY_CURRENT_USER\\A]\n\"Left\"=dword:1\n\"Top\"=dword:2\n\"LEFT\"=dword:3\n",
         "[HKEY_CURRENT_USER\\A]\n\"Left\"=dword:00000003\n\"Top\"=dword:00000002\n\n"},
        {"blanks around = and a trailing backslash on the key",
         "[HKEY_CURRENT_USER\\A\\]\n\"x\" = \"1\"  \n@ =dword:7F\n",
         "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n@=dword:0000007f\n\n"},
        {"root name in another case", "[hkey_current_user\\A]\n", "[HKEY_CURRENT_USER\\A]\n\n"},
        {"values of the root key", "[HKEY_CURRENT_USER]\n\"x\"=\"1\"\n",
         "[HKEY_CURRENT_USER]\n\"x\"=\"1\"\n\n"},
        {"continuation lines with any indentation",
         "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n02,\\\n\t\t03\n",
         "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,02,03\n\n"},
        {"hex(3) is binary, hex(1) quoted text",
         "[HKEY_CURRENT_USER\\A]\n\"b\"=hex(3):01\n\"s\"=hex(1):61,00,00,00\n",
         "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01\n\"s\"=\"a\"\n\n"},
        {"text with a line break stays hex(1)",
         "[HKEY_CURRENT_USER\\A]\n\"s\"=hex(1):61,00,0a,00,00,00\n",
         "[HKEY_CURRENT_USER\\A]\n\"s\"=hex(1):61,00,0a,00,00,00\n\n"},
        {"data its type cannot hold is written back as read",
         "[HKEY_CURRENT_USER\\A]\n\"d\"=hex(4):01,02,03\n\"s\"=hex(1):00,d8\n\"m\"=hex(7):41\n",
         "[HKEY_CURRENT_USER\\A]\n\"d\"=hex(4):01,02,03\n\"s\"=hex(1):00,d8\n\"m\"=hex(7):41\n\n"},
        {"REGEDIT4 strings are single bytes",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"e\"=hex(2):25,50,25,00\n\"m\"=hex(7):61,00,62,00,"
         "00\n",
         "[HKEY_CURRENT_USER\\A]\n\"e\"=hex(2):25,00,50,00,25,00,00,00\n"
         "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\n"},
        {"REGEDIT4 in Latin-1",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"u\"=\"\xB0"
         "C\"\n",
         "[HKEY_CURRENT_USER\\A]\n\"u\"=\"\xC2\xB0"
         "C\"\n\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool hasHeader = row.input.find("Windows Registry") != std::string::npos ||
                               row.input.starts_with("REGEDIT4");
        const std::string input =
            hasHeader ? row.input : "Windows Registry Editor Version 5.00\n\n" + row.input;
        EXPECT_EQ(FormatRegFile(ParseRegFile(input, kRoot), kRoot),
                  std::string(kHeader) + Crlf(row.formatted));
    }
}

TEST(RegFile, ValuesSurviveAFormatAndAParse) {
    struct Row {
        const char* name;
        RegValue value;
    };
    const Row rows[] = {
        {"text with line breaks", RegValue::String("a\r\nb\n")},
        {"text with a NUL", RegValue::String(std::string("a\0b", 3))},
        {"text with quotes and backslashes", RegValue::String(R"(\"\\"")")},
        {"expandable text beyond the BMP", RegValue::ExpandString("%X% \xF0\x9F\x98\x80")},
        {"multi-string with empty entries", RegValue::MultiString({"a", "", "b", ""})},
        {"empty multi-string", RegValue::MultiString({})},
        {"qword above 32 bits", RegValue::Qword(0x8000000000000001u)},
        {"type without a field of its own", RegValue::Raw(0x12345678, {1, 2})},
        {"empty binary", RegValue::Raw(3, {})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hive hive;
        hive.SetValue(kKey, "v", row.value);
        const Hive again = ParseRegFile(FormatRegFile(hive, kRoot), kRoot);
        ASSERT_NE(again.FindValue(kKey, "v"), nullptr);
        EXPECT_EQ(*again.FindValue(kKey, "v"), row.value);
    }
}

TEST(RegFile, MalformedInputRaisesNamingTheLine) {
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n";
    struct Row {
        const char* name;
        std::string input;
        int line;
    };
    const Row rows[] = {
        {"empty file", "", 1},
        {"missing header", "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n", 1},
        {"bad hex digit", head + "\"b\"=hex:4g,00\r\n", 4},
        {"hex byte of three digits", head + "\"b\"=hex:01,400\r\n", 4},
        {"empty hex byte", head + "\"b\"=hex:01,,02\r\n", 4},
        {"bad hex type", head + "\"b\"=hex(z):01\r\n", 4},
        {"hex data continued past the end", head + "\"b\"=hex:01,\\\r\n", 4},
        {"unterminated string", head + "\"x\"=\"abc\r\n", 4},
        {"string ending in an escaped quote", head + "\"x\"=\"abc\\\"\r\n", 4},
        {"unterminated name", head + "\"x=dword:1\r\n", 4},
        {"text after a string", head + "\"x\"=\"a\" b\r\n", 4},
        {"dword of nine digits", head + "\"d\"=dword:000000078\r\n", 4},
        {"dword not hex", head + "\"d\"=dword:0000007g\r\n", 4},
        {"unknown value data", head + "\"d\"=42\r\n", 4},
        {"no =", head + "\"d\" 42\r\n", 4},
        {"wrong root", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\A]\r\n", 3},
        {"root name as a prefix", std::string(kHeader) + "[HKEY_CURRENT_USERS\\A]\r\n", 3},
        {"empty name in a key path", std::string(kHeader) + "[HKEY_CURRENT_USER\\A\\\\B]\r\n", 3},
        {"key line without ]", std::string(kHeader) + "[HKEY_CURRENT_USER\\A\r\n", 3},
        {"deleting the root", std::string(kHeader) + "[-HKEY_CURRENT_USER]\r\n", 3},
        {"value before any key", std::string(kHeader) + "\"x\"=\"1\"\r\n", 3},
        {"invalid UTF-8", head + "\r\n\"x\"=\"\xC3(\"\r\n", 5},
        {"UTF-16 with a lone surrogate",
         "\xFF\xFE" + Utf16Le(head + "\"x\"=\"") + std::string("\x00\xD8", 2) + Utf16Le("\"\r\n"),
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            ParseRegFile(row.input, kRoot);
            ADD_FAILURE() << "parsed";
        } catch (const ERegistryException& e) {
            EXPECT_NE(e.Message().find("line " + std::to_string(row.line) + ":"), std::string::npos)
                << e.Message();
        }
    }
}

// ---- The store ------------------------------------------------------------------------------

class SettingsStoreTest : public ::testing::Test {
  protected:
    SettingsStore Open(bool readOnly = false) {
        return SettingsStore(file_, std::string(kRoot), readOnly, diag_);
    }
    std::string Contents() const { return TempFolder::Read(file_); }

    TempFolder folder_;
    fs::path file_ = folder_ / "user.reg";
    std::ostringstream diag_;
};

TEST_F(SettingsStoreTest, AbsentFileIsEmptyAndSavesReloadExactly) {
    SettingsStore store = Open();
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    store.Save();
    EXPECT_FALSE(fs::exists(file_)) << "nothing changed, nothing written";

    store.Root().CreateKey(std::string(kKey) + R"(\Empty)");
    WriteNumber(store.Root(), kKey, "Left", 120);
    store.Save();
    EXPECT_FALSE(store.Root().HasChanges());
    EXPECT_EQ(Contents(), FormatRegFile(store.Root(), kRoot));

    SettingsStore again = Open();
    EXPECT_EQ(ReadNumber(again.Root(), kKey, "Left", 0), 120);
    EXPECT_TRUE(again.Root().KeyExists(std::string(kKey) + R"(\Empty)"));
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, ReadOnlyStoreNeverWrites) {
    SettingsStore store = Open(true);
    WriteText(store.Root(), kKey, "x", "1");
    store.Save();
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(SettingsStoreTest, SavesMergeOtherStoresChanges) {
    const std::string gone = std::string(kKey) + R"(\Gone)";
    {
        SettingsStore first = Open();
        WriteText(first.Root(), kKey, "Kept", "1");
        WriteText(first.Root(), kKey, "Shared", "0");
        first.Root().CreateKey(gone);
        first.Save();
    }
    SettingsStore a = Open();
    SettingsStore b = Open();
    WriteText(a.Root(), kKey, "FromA", "a");
    WriteText(a.Root(), kKey, "Shared", "a");
    a.Root().DeleteKey(gone);
    WriteText(b.Root(), kKey, "FromB", "b");
    WriteText(b.Root(), kKey, "Shared", "b");
    a.Save();
    b.Save();

    const SettingsStore result = Open();
    EXPECT_EQ(ReadText(result.Root(), kKey, "Kept"), "1");
    EXPECT_EQ(ReadText(result.Root(), kKey, "FromA"), "a");
    EXPECT_EQ(ReadText(result.Root(), kKey, "FromB"), "b");
    EXPECT_EQ(ReadText(result.Root(), kKey, "Shared"), "b") << "last saver wins";
    EXPECT_FALSE(result.Root().KeyExists(gone));
    EXPECT_EQ(FormatRegFile(b.Root(), kRoot), Contents()) << "the saver holds the merged hive";
}

TEST_F(SettingsStoreTest, TwoWriterProcessesLoseNothing) {
    constexpr int kValues = 200;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                std::ostringstream diag;
                SettingsStore store(file_, std::string(kRoot), false, diag);
                for (int i = 0; i < kValues; ++i) {
                    WriteNumber(store.Root(), kKey,
                                "c" + std::to_string(child) + "v" + std::to_string(i), i);
                    store.Save();
                }
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(ExitedCleanly(status));
    }

    const Hive hive = ParseRegFile(Contents(), kRoot);
    EXPECT_EQ(hive.ValueNames(kKey).size(), 2u * kValues);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kValues; ++i) {
            ASSERT_EQ(
                ReadNumber(hive, kKey, "c" + std::to_string(child) + "v" + std::to_string(i), -1),
                i);
        }
    }
}

TEST_F(SettingsStoreTest, WriterKilledBeforeTheRenameLeavesTheOldFile) {
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    const int status = RunChild([&] {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "new");
        store.SetBeforeReplaceHookForTest([] { raise(SIGKILL); });
        store.Save();
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Contents(), before);
    const auto temps = FilesStartingWith(folder_.Path(), "user.reg.tmp-");
    ASSERT_EQ(temps.size(), 1u) << "the stop came after the temporary file was written";
    EXPECT_NE(TempFolder::Read(temps[0]).find("\"new\""), std::string::npos);

    SettingsStore store = Open();
    EXPECT_EQ(ReadText(store.Root(), kKey, "Version"), "old");
    WriteText(store.Root(), kKey, "Other", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "Other"), "1");
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, FailedWriteRaisesAndLeavesTheFileAlone) {
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    // The file size limit makes the write of the temporary file fail.
    const int status = RunChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size() + 100, before.size() + 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Big", std::string(10000, 'x'));
        try {
            store.Save();
        } catch (const ERegistryException& e) {
            if (e.Message().find("user.reg.tmp-") != std::string::npos &&
                e.Message().find(std::strerror(EFBIG)) != std::string::npos) {
                return;
            }
        }
        throw 0;
    });
    EXPECT_TRUE(ExitedCleanly(status));
    EXPECT_EQ(Contents(), before);
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
}

TEST_F(SettingsStoreTest, FolderThatCannotBeMadeRaises) {
    folder_.Write("blocker", "a file, not a folder");
    SettingsStore store(folder_ / "blocker" / "user.reg", std::string(kRoot), false, diag_);
    WriteText(store.Root(), kKey, "x", "1");
    try {
        store.Save();
        FAIL() << "saved";
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find("blocker"), std::string::npos) << e.Message();
    }
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideIntactAndTheStoreStartsEmpty) {
    const std::string garbage[] = {"not a registry file\n", std::string("\0\1\2", 3)};
    for (const std::string& bytes : garbage) {
        folder_.Write("user.reg", bytes);
        const SettingsStore store = Open();
        EXPECT_TRUE(store.Root().SubKeyNames("").empty());
        EXPECT_FALSE(fs::exists(file_));
    }
    std::set<std::string> aside;
    for (const fs::path& p : FilesStartingWith(folder_.Path(), "user.reg.corrupt-")) {
        aside.insert(TempFolder::Read(p));
        EXPECT_NE(diag_.str().find(p.string()), std::string::npos) << diag_.str();
    }
    EXPECT_EQ(aside, std::set<std::string>(std::begin(garbage), std::end(garbage)))
        << "each moved aside, none overwritten";
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos);

    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
}

TEST_F(SettingsStoreTest, FileCorruptedBeforeASaveIsMovedAside) {
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
    folder_.Write("user.reg", "garbage");
    store.Save();

    const auto aside = FilesStartingWith(folder_.Path(), "user.reg.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempFolder::Read(aside[0]), "garbage");
    EXPECT_NE(diag_.str().find(aside[0].string()), std::string::npos) << diag_.str();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
}

TEST_F(SettingsStoreTest, ReadOnlyStoreLeavesACorruptFileInPlace) {
    folder_.Write("user.reg", "garbage");
    const SettingsStore store = Open(true);
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    EXPECT_EQ(Contents(), "garbage");
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.corrupt-").empty());
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos) << diag_.str();
}

// ---- Default paths --------------------------------------------------------------------------

TEST(DefaultSettingsPaths, FromTheEnvironment) {
    const char* const vars[] = {"KESTRINE_USER_REGISTRY", "KESTRINE_MACHINE_REGISTRY",
                                "XDG_CONFIG_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* var : vars) {
        const char* v = std::getenv(var);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    struct Row {
        const char* name;
        const char* env[4];  // as vars; nullptr: unset
        const char* user;
        const char* machine;
    };
    const Row rows[] = {
        {"files named outright", {"/a/u.reg", "/b/m.reg", "/x", "/h"}, "/a/u.reg", "/b/m.reg"},
        {"XDG config home",
         {nullptr, nullptr, "/x", "/h"},
         "/x/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"home without XDG",
         {nullptr, nullptr, nullptr, "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"empty variables count as unset",
         {"", "", "", "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"relative XDG config home is ignored",
         {nullptr, nullptr, "rel", "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int i = 0; i < 4; ++i) {
            if (row.env[i]) {
                setenv(vars[i], row.env[i], 1);
            } else {
                unsetenv(vars[i]);
            }
        }
        const SettingsPaths paths = DefaultSettingsPaths();
        EXPECT_EQ(paths.User, fs::path(row.user));
        EXPECT_EQ(paths.Machine, fs::path(row.machine));
    }
    for (int i = 0; i < 4; ++i) {
        if (saved[i]) {
            setenv(vars[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(vars[i]);
        }
    }
}

}  // namespace
}  // namespace kestrine
