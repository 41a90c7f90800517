#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {
namespace {

// Byte sequences from the UTF-8 and UTF-16 definitions (RFC 3629, RFC 2781).
TEST(Utf8, FirstBadByteIsFound) {
    struct Case {
        const char* name;
        std::string_view bytes;
        std::optional<std::size_t> bad;
    };
    const Case cases[] = {
        {"ASCII", "abc", std::nullopt},
        {"two bytes", "caf\xC3\xA9", std::nullopt},
        {"four bytes", "\xF0\x9F\x98\x80", std::nullopt},
        {"overlong NUL", "\xC0\x80", 0},
        {"encoded surrogate", "a\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "ab\xE2\x82", 2},
        {"lone continuation", "x\x80y", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBadUtf8(c.bytes), c.bad) << c.name;
        EXPECT_EQ(IsUtf8(c.bytes), !c.bad) << c.name;
    }
}

TEST(Utf8, FromUtf16LeMarksTheFirstMalformedUnit) {
    struct Case {
        const char* name;
        std::vector<unsigned char> units;
        std::string utf8;
        std::optional<std::size_t> bad;
    };
    const Case cases[] = {
        {"ASCII", {'A', 0}, "A", std::nullopt},
        {"Latin", {0xE9, 0x00}, "\xC3\xA9", std::nullopt},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80", std::nullopt},
        {"lone high surrogate",
         {0x00, 0xD8, 'A', 0},
         "\xEF\xBF\xBD"
         "A",
         0},
        {"odd last byte", {'A', 0, 'B'}, "A\xEF\xBF\xBD", 1},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Utf16LeToUtf8(c.units.data(), c.units.size(), out), c.bad) << c.name;
        EXPECT_EQ(out, c.utf8) << c.name;
    }
}

TEST(Utf8, ToUtf16LeReplacesMalformedBytes) {
    std::vector<std::uint8_t> out;
    AppendUtf16Le(out, "A\xF0\x9F\x98\x80\xFF");
    EXPECT_EQ(out, (std::vector<std::uint8_t>{'A', 0, 0x3D, 0xD8, 0x00, 0xDE, 0xFD, 0xFF}));
}

TEST(Utf8, SingleByteTextIsUtf8OrLatin1) {
    EXPECT_EQ(SingleByteText("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(SingleByteText("caf\xE9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace kestrine
