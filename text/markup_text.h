#pragma once

#include <string>
#include <string_view>

namespace kestrine {

// text with the characters markup reserves as entities ("&amp;", "&lt;", "&gt;", "&quot;",
// "&#39;") and the C0 controls XML 1.0 has no place for as blanks: good in XML (SVG) and in
// HTML alike.
std::string MarkupEscaped(std::string_view text);

}  // namespace kestrine
