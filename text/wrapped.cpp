/*
 * Fills lines greedily, word by word, splitting at blanks only and measuring width in bytes.
 * Wrapped is AppendWrapped with no head or indent, less the final newline.
 */
#include "text/wrapped.h"

namespace kestrine {

void AppendWrapped(std::string& out, std::string_view head, std::string_view text,
                   std::size_t indent, std::size_t width) {
    std::string line(head);
    // Whether the line holds a word yet: the head alone takes the first word whatever its size.
    bool hasWord = false;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
        // The 1 is the joining blank: at width 10, a line of 6 takes a word of 3 but not of 4.
        if (hasWord && line.size() + 1 + word.size() > width) {
            out += line;
            out += '\n';
            line.assign(indent, ' ');
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
        line += word;
        hasWord = true;
    }
    out += line;
    out += '\n';
}

std::string Wrapped(std::string_view text, std::size_t width) {
    std::string out;
    AppendWrapped(out, "", text, 0, width);
    // Even empty text yields a newline, so out is never empty here.
    out.pop_back();
    return out;
}

}  // namespace kestrine
