/*
 * Decodes UTF-8 one code point at a time and converts between it and UTF-16LE. NextUtf8 is the one
 * decoder: FirstBadUtf8 and AppendUtf16Le loop on it and end because it advances i even on
 * failure. UTF-8 output goes through AppendUtf8.
 */
#include "text/utf8.h"

namespace kestrine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Needs i < s.size(). After false, cp may hold a partly built value, so callers must not use it.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    std::size_t len = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1Fu, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07u, least = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (s.size() - i < len) {
        ++i;
        return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // A value below least is an overlong form: E0 80 80 decodes to 0, though three bytes start at
    // 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

std::optional<std::size_t> FirstBadUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        if (!NextUtf8(s, i, cp)) return at;
    }
    return std::nullopt;
}

bool IsUtf8(std::string_view s) {
    return !FirstBadUtf8(s);
}

std::optional<std::size_t> Utf16LeToUtf8(const unsigned char* p, std::size_t n, std::string& out) {
    std::optional<std::size_t> bad;
    const auto fail = [&] {
        // Taken before the replacement is appended, so it points at it; text already in out
        // counts.
        if (!bad) bad = out.size();
        AppendUtf8(out, kReplacement);
    };
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const char32_t u = p[i] | (p[i + 1] << 8);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char32_t low = p[i + 2] | (p[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step skips the low
                // half.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            fail();
        } else {
            AppendUtf8(out, u);
        }
    }
    // An odd last byte is half a unit and becomes one U+FFFD.
    if (i < n) fail();
    return bad;
}

void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text) {
    const auto unit = [&](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The failed call has moved i one byte on, so the next byte is tried as a new start.
        if (!NextUtf8(text, i, cp)) cp = kReplacement;
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
}

std::string SingleByteText(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    // Latin-1 bytes equal their code points. Without the cast, a negative char would turn into
    // U+FFFD.
    for (char c : bytes)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}
}  // namespace kestrine
