/*
 * Parses registry export text into a Hive, formats the Hive back to text, and compares the result
 * with what is expected. Most cases run the full circle, so the parser and the formatter check
 * each other: text goes in and normalized text comes out, or a value goes in and an equal value
 * comes out. Malformed text must raise ERegistryException with the number of the offending line.
 * Tables drive the larger tests, and each row is traced by name so that a failure points at its
 * row. The last test edits a parsed Hive to pin which keys get a section of their own.
 */
#include "env/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reg_text.h"

namespace kestrine {
namespace {

using namespace test;

// UTF-16LE of well-formed UTF-8, without a byte-order mark.
std::string Utf16Le(std::string_view utf8) {
    std::string out;
    const auto unit = [&](unsigned u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence: 0xC2 is below 0xE0, so 2 bytes; 0xE2 is
        // below 0xF0, so 3; 0xF0 gives 4. Nothing is validated, so a stray continuation byte in
        // the input would be taken for the start of a two-byte sequence.
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The shifted mask strips the length bits off the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For the degree sign, C2 B0, this leaves 2, and the loop below
        // makes (2 << 6) | 0x30 = 0xB0.
        unsigned cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // Code points past 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
        // ten bits, 0x3D, give D83D and its lower ten bits, 0x200, give DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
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
    // The bound is inclusive, so this makes 49 bytes: 22 on the first line of "Blob", 25 on the
    // second and 2 on the third. A parser that lost a byte at a continuation would not match.
    for (std::uint8_t b = 0; b <= 0x30; ++b)
        blob.push_back(b);
    // The rows stand in the order of the file, because their names are later compared with
    // ValueNames as a list. "Big" shows the byte order of hex(b): 08 comes first in the text and
    // is the lowest byte of the number. "Left" is hexadecimal, so 00000078 is 120.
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
        // ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(hive.FindValue(kKey, name), nullptr);
        EXPECT_EQ(*hive.FindValue(kKey, name), value);
    }
    EXPECT_EQ(hive.ValueNames(kKey), names);
    EXPECT_TRUE(hive.KeyExists(std::string(kKey) + R"(\Empty Key)"));

    // The comparison is byte for byte, so the spelling of each type, the wrapping of long hex
    // data, the blank lines and the CRLF line ends all count.
    EXPECT_EQ(FormatRegFile(hive, kRoot), kEveryType);
}

TEST(RegFile, Utf16WithByteOrderMarkReadsLikeUtf8) {
    // FF FE is the little-endian byte-order mark. The text holds an emoji, so surrogate pairs are
    // decoded on the way too.
    const std::string utf16 = "\xFF\xFE" + Utf16Le(kEveryType);
    EXPECT_EQ(FormatRegFile(ParseRegFile(utf16, kRoot), kRoot), kEveryType);
}

TEST(RegFile, ReadingAcceptsWhatRegeditAccepts) {
    struct Row {
        const char* name;
        std::string input;
        std::string formatted;  // after kHeader
    };
    // Inputs are loose and outputs are normalized. In the "=-" row, "X" removes the value stored
    // as "x", which shows that names match without regard to case, and deleting "absent" is no
    // error. In the REGEDIT4 row the bytes 25,50,25,00 are one character each and come back as
    // 25,00,50,00,25,00,00,00. The bytes 00,d8 are a lone surrogate, 0xD800, which quoted text
    // could not carry, so they stay hex(1).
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
        {"keys sort without case, parents first, first spelling kept; a parent no section names "
         "comes back from its subkey's section",
         "[HKEY_CURRENT_USER\\beta]\n\"z\"=\"1\"\n\"a\"=\"2\"\n[HKEY_CURRENT_USER\\Alpha\\x]\n"
         "[HKEY_CURRENT_USER\\BETA\\Gamma]\n",
         "[HKEY_CURRENT_USER\\Alpha\\x]\n\n"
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
        // A search through the text, not a test of its start, because one row puts three
        // byte-order mark bytes before its header. Rows without a header get the version 5 one.
        const bool hasHeader = row.input.find("Windows Registry") != std::string::npos ||
                               row.input.starts_with("REGEDIT4");
        const std::string input =
            hasHeader ? row.input : "Windows Registry Editor Version 5.00\n\n" + row.input;
        // Inputs with LF line ends must come out with CRLF, so the expected text is converted as
        // well.
        EXPECT_EQ(FormatRegFile(ParseRegFile(input, kRoot), kRoot),
                  std::string(kHeader) + Crlf(row.formatted));
    }
}

TEST(RegFile, ValuesSurviveAFormatAndAParse) {
    struct Row {
        const char* name;
        RegValue value;
    };
    // Values that are easy to lose on the way through text: line breaks and NULs inside strings,
    // empty entries of a multi-string, the top bit of a qword, and a type number with no RegValue
    // kind of its own. The NUL row passes its length, 3, because a plain literal would stop at
    // "a".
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
        // The text between the two steps is not looked at here; what counts is that the value read
        // back equals the value set.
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
        const char* message = nullptr;  // a part of it, where the row is about the wording
    };
    // The number is that of the line where the fault lies. The invalid UTF-8 row has one more
    // blank line before the bad bytes, hence 5. There C3 announces a two-byte character, but "("
    // cannot continue it.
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
        {"root name as the prefix of another hive",
         std::string(kHeader) + "[HKEY_CURRENT_USER_LOCAL_SETTINGS\\Software\\Marrowfield]\r\n", 3,
         "the key is not under HKEY_CURRENT_USER"},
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
            // Reached only when nothing was thrown. ADD_FAILURE does not leave the function, so
            // the remaining rows still run.
            ADD_FAILURE() << "parsed";
        } catch (const ERegistryException& e) {
            EXPECT_NE(e.Message().find("line " + std::to_string(row.line) + ":"), std::string::npos)
                << e.Message();
            if (row.message != nullptr) {
                EXPECT_NE(e.Message().find(row.message), std::string::npos) << e.Message();
            }
        }
    }
}

TEST(RegFile, KeysNestedDeeperThanTheRegistryAllowsAreMalformed) {
    const auto file = [](std::size_t depth, bool remove) {
        std::string path;
        for (std::size_t i = 0; i < depth; ++i)
            path += "\\k";
        return std::string(kHeader) + "[" + (remove ? "-" : "") + "HKEY_CURRENT_USER" + path +
               "]\r\n";
    };
    // The limit itself is still allowed; the first depth to fail is one more.
    EXPECT_NO_THROW(ParseRegFile(file(Hive::MaxKeyDepth, false), kRoot));
    // A deletion of a key that is too deep must raise as well, though there is nothing to delete.
    for (const bool remove : {false, true}) {
        // The braces give 20000 the type of the other element, as the list needs a single type.
        for (const std::size_t depth : {Hive::MaxKeyDepth + 1, std::size_t{20000}}) {
            try {
                ParseRegFile(file(depth, remove), kRoot);
                ADD_FAILURE() << depth << " levels were read";
            } catch (const ERegistryException& e) {
                // The number 512 is spelled out, so a change of Hive::MaxKeyDepth has to be made
                // in this text too.
                EXPECT_EQ(e.Message(),
                          "Registry file line 3: the key is nested deeper than 512 levels");
            }
        }
    }
}

TEST(RegFile, SectionsWrittenAreTheKeysTheFileNamedOrTheHiveMade) {
    // Written with their full paths, the unnamed parents of a deep key would make the file
    // grow with the square of its depth.
    Hive hive = ParseRegFile(Crlf("Windows Registry Editor Version 5.00\n\n"
                                  "[HKEY_CURRENT_USER\\a]\n\n"
                                  "[HKEY_CURRENT_USER\\a\\b\\c\\d]\n\n"),
                             kRoot);
    // The parents exist in the Hive although no section named them; only the writer leaves them
    // out.
    EXPECT_TRUE(hive.KeyExists("a\\b\\c"));
    // Keys made through the Hive are written even when empty and even as parents, so both x and
    // x\y get a section.
    hive.CreateKey("x\\y");
    EXPECT_EQ(FormatRegFile(hive, kRoot), Crlf("Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_CURRENT_USER\\a]\n\n"
                                               "[HKEY_CURRENT_USER\\a\\b\\c\\d]\n\n"
                                               "[HKEY_CURRENT_USER\\x]\n\n"
                                               "[HKEY_CURRENT_USER\\x\\y]\n\n"));
    // With d gone, c is the deepest key of its branch, and without a section of its own nothing in
    // the file would name it any more. Setting a value gives a\b a section in the same way.
    hive.DeleteKey("a\\b\\c\\d");
    hive.SetValue("a\\b", "v", RegValue::Dword(1));
    EXPECT_EQ(FormatRegFile(hive, kRoot), Crlf("Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_CURRENT_USER\\a]\n\n"
                                               "[HKEY_CURRENT_USER\\a\\b]\n"
                                               "\"v\"=dword:00000001\n\n"
                                               "[HKEY_CURRENT_USER\\a\\b\\c]\n\n"
                                               "[HKEY_CURRENT_USER\\x]\n\n"
                                               "[HKEY_CURRENT_USER\\x\\y]\n\n"));
}

}  // namespace
}  // namespace kestrine
