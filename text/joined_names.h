#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace kestrine {

// "h1, h2, c1 and c2": names joined by commas, the last by conjunction ("and", "or"), each
// between quote marks when quote is given. Any range of what a string_view takes.
template <typename Names>
std::string JoinedNames(const Names& names, std::string_view conjunction,
                        std::string_view quote = "") {
    std::string text;
    const std::size_t count = std::size(names);
    std::size_t i = 0;
    for (const auto& name : names) {
        if (i > 0) text += i + 1 == count ? " " + std::string(conjunction) + " " : ", ";
        text += std::string(quote) + std::string(std::string_view(name)) + std::string(quote);
        ++i;
    }
    return text;
}

}  // namespace kestrine
