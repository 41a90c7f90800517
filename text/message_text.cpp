#include "text/message_text.h"

#include "text/number_text.h"
#include "text/utf8.h"

namespace kestrine {

std::optional<double> StrictNumber(std::string_view text) {
    // The parser allows blanks around the number; a value given here has none.
    if (text.empty() || text.find_first_of(" \t\r\n\v\f") != std::string_view::npos) {
        return std::nullopt;
    }
    try {
        return ParseFloat(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

namespace {

void AppendEscapedBytes(std::string& out, std::string_view bytes) {
    constexpr char hex[] = "0123456789abcdef";
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
}

// Appends text escaped, character by character, up to the first character that starts at or
// beyond limit; returns where it stopped.
std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size() && i < limit) {
        const std::size_t at = i;
        char32_t cp = 0;
        const bool valid = NextUtf8(text, i, cp);
        const std::string_view bytes = text.substr(at, i - at);
        // A byte-order mark is as unseen, and tells apart names that look the same.
        if (!valid || cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || IsBidiControl(cp) ||
            cp == 0xfeff) {
            AppendEscapedBytes(out, bytes);
        } else {
            out += bytes;
        }
    }
    return i;
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, text.size());
    return out;
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    const std::size_t shown = AppendEscaped(out, text, kShown);
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out + "'";
}

std::string NotANumber(std::string_view text) {
    return text.empty() ? "an empty value is not a number" : Quoted(text) + " is not a number";
}

}  // namespace kestrine
