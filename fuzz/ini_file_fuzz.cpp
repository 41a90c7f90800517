// Arbitrary bytes as a refrigerant library file: the reader never fails on them, lists only
// whole non-blank names within the section-list buffer, cuts values to their limit, and a
// coefficient row raises nothing but its two errors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/ini_file.h"
#include "data/refrig_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrine;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::Parse(input);

    std::size_t listed = 0;
    for (const std::string& name : ini.ReadSections()) {
        listed += name.size() + 1;
        if (name.empty() || name.find_first_of(" \t") == 0 ||
            name.find_last_of(" \t") == name.size() - 1 ||
            name.find_first_of("\r\n") != std::string::npos ||
            listed >= IniFile::SectionListChars) {
            std::abort();
        }
        ini.SectionExists(name);
        for (const char* key : {"k", "dp", "InternalNumber", "RNumber"}) {
            if (ini.ReadString(name, key, "").size() > IniFile::MaxValueChars) std::abort();
            ini.ReadInteger(name, key, 0);
            ini.ReadFloat(name, key, 0.0);
            std::array<double, 8> row{};
            try {
                ReadCoefficientRow(ini, name, key, row);
            } catch (const Exception&) {
            }
        }
    }
    SplitRowItems(input);
    return 0;
}
