#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one word-wrapper of the help texts: the tool's usage, the module's docstrings.
namespace kestrine {

inline constexpr std::size_t kHelpWidth = 78;

// Appends head followed by text's words, in lines of at most width characters (a word longer
// than a line stands alone); lines after the first start with indent blanks. Ends with a newline.
void AppendWrapped(std::string& out, std::string_view head, std::string_view text,
                   std::size_t indent, std::size_t width = kHelpWidth);

// text's words in lines of at most width characters, with no newline after the last.
std::string Wrapped(std::string_view text, std::size_t width = kHelpWidth);

}  // namespace kestrine
