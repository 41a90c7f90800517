#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 and UTF-16 text, shared by the box and the file formats.
namespace kestrine {

// Appends cp as UTF-8; a surrogate or a value beyond Unicode becomes U+FFFD.
inline void AppendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Unicode's bidirectional formatting characters (ALM, LRM, RLM, the embeddings and overrides
// U+202A-U+202E, the isolates U+2066-U+2069): invisible, they reorder the text around them.
constexpr bool IsBidiControl(char32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// One code point at i, advancing past it; false (advancing one byte) on a malformed sequence.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp);
// Offset of the first malformed byte, if any.
std::optional<std::size_t> FirstBadUtf8(std::string_view s);
bool IsUtf8(std::string_view s);
// Appends the UTF-8 form of UTF-16LE data; malformed units become U+FFFD. Returns the output
// offset of the first malformed unit, if any.
std::optional<std::size_t> Utf16LeToUtf8(const unsigned char* p, std::size_t n, std::string& out);
// UTF-8 text (malformed bytes become U+FFFD) as UTF-16LE.
void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text);
// 8-bit text: UTF-8 when it is, otherwise Latin-1.
std::string SingleByteText(std::string_view bytes);

}  // namespace kestrine
