/*
 * Exercises the in-memory registry tree and the typed reads and writes on top of it. The first
 * tests fix how keys and values are named, ordered, checked and marked as changed. The typed tests
 * then store a value of one type, or none, and see whether a read gives it, gives the default or
 * raises, and which type a write leaves behind. Most tests build a new hive for each row, so no
 * row sees the values of another.
 */
#include "env/hive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "env/reg_file.h"
#include "reg_text.h"

namespace kestrine {
namespace {

using namespace test;

// ---- The hive -------------------------------------------------------------------------------

TEST(HiveNames, MatchWithoutAsciiCaseAndKeepTheirFirstSpelling) {
    Hive hive;
    hive.SetValue(R"(Software\Marrowfield)", "Left", RegValue::Dword(1));
    hive.SetValue(R"(SOFTWARE\marrowfield)", "Top", RegValue::Dword(2));
    // Hits the value set first as "Left": the number is replaced, but neither the spelling nor the
    // place in the list changes.
    hive.SetValue(R"(software\MARROWFIELD)", "LEFT", RegValue::Dword(3));

    EXPECT_EQ(hive.SubKeyNames(""), std::vector<std::string>{"Software"});
    EXPECT_EQ(hive.SubKeyNames("SoftWare"), std::vector<std::string>{"Marrowfield"});
    EXPECT_EQ(hive.ValueNames(R"(Software\Marrowfield)"),
              (std::vector<std::string>{"Left", "Top"}));
    // FindValue returns null for an absent value, so ASSERT ends the test here before the next
    // line would dereference it.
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
        // The whole path and the value name must be checked before anything is made. With
        // "Software\\Marrowfield", creating names one by one would leave Software behind when the
        // empty name is met.
        EXPECT_FALSE(hive.HasChanges());
    }
}

TEST(HiveKeyPaths, OneTrailingBackslashIsIgnored) {
    Hive hive;
    // The raw string really ends in one backslash; two of them are an empty name and are rejected.
    hive.CreateKey(R"(Software\Marrowfield\)");
    EXPECT_TRUE(hive.KeyExists(R"(Software\Marrowfield)"));
    EXPECT_EQ(hive.SubKeyNames(R"(Software\)"), std::vector<std::string>{"Marrowfield"});
}

TEST(HiveChanges, OnlyWhatChangesTheHiveIsRecorded) {
    Hive hive = ParseRegFile(Crlf("Windows Registry Editor Version 5.00\n\n"
                                  "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n\n"),
                             kRoot);
    // Parsing a file is not a change, otherwise just opening a settings file would mark it for
    // writing.
    EXPECT_FALSE(hive.HasChanges());
    EXPECT_FALSE(hive.DeleteValue("A\\B", "absent"));
    EXPECT_FALSE(hive.DeleteKey("A\\absent"));
    EXPECT_FALSE(hive.HasChanges());
    // The empty path is the root of the hive, which cannot be deleted; this raises and does not
    // return false as an absent key does.
    EXPECT_THROW(hive.DeleteKey(""), ERegistryException);

    // Lower-case "a" finds the key A, and the keys below it go with it.
    EXPECT_TRUE(hive.DeleteKey("a"));
    EXPECT_FALSE(hive.KeyExists("A\\B"));
    EXPECT_TRUE(hive.HasChanges());
}

TEST(HiveValues, SetValueRejectsTextTheFileCannotHold) {
    Hive hive;
    // C3 starts a two-byte sequence that never ends, so the text is not UTF-8.
    EXPECT_THROW(hive.SetValue("K", "x", RegValue::String("\xC3")), ERegistryException);
    // A multi-string uses NUL to end each entry, so one inside an entry would split it. The length
    // 3 is given because a plain literal would stop at the NUL.
    EXPECT_THROW(hive.SetValue("K", "x", RegValue::MultiString({std::string("a\0b", 3)})),
                 ERegistryException);
    // The value is checked before its key is made, so a refused write leaves no empty key.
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
        // The key exists in every row, so the first row tests a missing value only; the missing
        // key is tested after the loop.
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
    // Text that cannot be used falls back to the default, but a wrong type raises. The bits of
    // 0xFFFFFF88 are read as signed: 2^32 - 120 becomes -120. The text "2147483648" is one more
    // than a 32-bit signed number holds, so it gives 99 and does not wrap round.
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
        // The message repeats the caller's spelling "LEFT", not the stored "Left".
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
    // The type already stored decides the new one: a plain text stays text, and anything else, or
    // nothing, becomes a dword. The reader accepts both forms, so either can be read back.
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

// "k\k\...\k", depth names.
std::string DeepPath(std::size_t depth) {
    std::string path = "k";
    // Starts at 1 because the first name is already there: depth 3 gives "k\k\k".
    for (std::size_t i = 1; i < depth; ++i)
        path += "\\k";
    return path;
}

TEST(HiveKeyPaths, NoDeeperThanTheRegistryAllows) {
    Hive hive;
    hive.CreateKey(DeepPath(Hive::MaxKeyDepth));
    EXPECT_TRUE(hive.KeyExists(DeepPath(Hive::MaxKeyDepth)));
    // One name too many is refused as firmly as 20000, and a trailing backslash does not get a
    // path past the limit.
    for (const std::string& path :
         {DeepPath(Hive::MaxKeyDepth + 1), DeepPath(20000), DeepPath(20000) + "\\"}) {
        SCOPED_TRACE(path.size());
        EXPECT_THROW(hive.CreateKey(path), ERegistryException);
        EXPECT_THROW(hive.SetValue(path, "v", RegValue::Dword(1)), ERegistryException);
        // Even a plain question raises for such a path and does not answer false. The cast shows
        // that the result is dropped on purpose.
        EXPECT_THROW(static_cast<void>(hive.KeyExists(path)), ERegistryException);
    }
}

TEST(HiveValues, OrderIsFirstSetAndACopyStandsAlone) {
    Hive hive;
    for (const char* name : {"c", "a", "b"})
        hive.SetValue("K", name, RegValue::Dword(1));
    hive.SetValue("K\\Sub", "x", RegValue::String("1"));
    // Deleting "A" removes "a" and with it the old place and spelling, so setting it again puts
    // "A" at the end. Setting "C" only updates "c" where it stands, which gives c, b, A.
    hive.DeleteValue("K", "A");
    hive.SetValue("K", "A", RegValue::Dword(2));
    hive.SetValue("K", "C", RegValue::Dword(3));

    // The copy must own its values and subkeys: the changes made to it below may not show in the
    // first hive.
    Hive copy = hive;
    copy.SetValue("K", "d", RegValue::Dword(4));
    copy.DeleteKey("K\\Sub");
    EXPECT_EQ(hive.ValueNames("K"), (std::vector<std::string>{"c", "b", "A"}));
    EXPECT_EQ(*hive.FindValue("K", "c"), RegValue::Dword(3));
    EXPECT_TRUE(hive.KeyExists("K\\Sub"));
    EXPECT_EQ(copy.ValueNames("K"), (std::vector<std::string>{"c", "b", "A", "d"}));
    EXPECT_EQ(*copy.FindValue("k", "a"), RegValue::Dword(2));
    EXPECT_FALSE(copy.KeyExists("K\\Sub"));
}

}  // namespace
}  // namespace kestrine
