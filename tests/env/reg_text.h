#pragma once

#include <string>
#include <string_view>

// Registry file text for the settings tests.
namespace kestrine::test {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kKey = R"(Software\Marrowfield\kestrine)";
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// The text with LF line ends made CRLF.
inline std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace kestrine::test
