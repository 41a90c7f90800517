// Arbitrary bytes as a registry file: the parser raises ERegistryException or nothing, and
// whatever it reads survives a format and a second parse unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "env/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

    std::string formatted;
    try {
        formatted = kestrine::FormatRegFile(kestrine::ParseRegFile(input, kRoot), kRoot);
    } catch (const kestrine::ERegistryException&) {
        return 0;
    }
    try {
        if (kestrine::FormatRegFile(kestrine::ParseRegFile(formatted, kRoot), kRoot) != formatted) {
            std::abort();
        }
    } catch (const kestrine::ERegistryException&) {
        std::abort();
    }
    return 0;
}
