/*
 * Copies a text byte by byte, replacing what markup reserves, so the result can stand in an
 * attribute value as well as between tags.
 */
#include "text/markup_text.h"

namespace kestrine {

std::string MarkupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // XML 1.0 has no place for the other C0 controls.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where
                    // char is signed and be blanked here.
                    out += ' ';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace kestrine
