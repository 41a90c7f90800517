// Arbitrary bytes as a file image (ELF, PE or a bare block) and as a block handed straight to
// the walker: nothing may crash or read outside the input, every answer must lie inside it, and
// an accepted block must answer every query.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "env/ver_info.h"
#include "env/version_block.h"

namespace {

void CheckInside(std::span<const std::uint8_t> input,
                 const std::optional<kestrine::VersionValue>& v) {
    if (!v || v->Bytes.empty()) return;
    if (v->Bytes.data() < input.data() ||
        v->Bytes.data() + v->Bytes.size() > input.data() + input.size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    try {
        const kestrine::TVerInfoRes info = kestrine::TVerInfoRes::FromImage(input);
        const std::vector<std::uint8_t>& block = info.Block();
        if (block.size() < 6 ||
            block.size() != static_cast<std::size_t>(block[0] | (block[1] << 8)))
            std::abort();
        for (std::size_t i = 0; i < kestrine::VersionKeyNames.size(); ++i)
            info.StringValue(i);
        info.FileVersionText();
        info.ProductVersionText();
        info.StringTable();
    } catch (const kestrine::Exception&) {
    }

    for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo",
                             "\\StringFileInfo\\080904e4\\ProductName"}) {
        CheckInside(input, kestrine::QueryVersionValue(input, path));
    }
    const auto translation = kestrine::QueryVersionValue(input, "\\VarFileInfo\\Translation");
    if (translation && translation->Bytes.size() >= 4) {
        const auto* t = translation->Bytes.data();
        const std::string key =
            kestrine::TranslationKey(static_cast<std::uint16_t>(t[0] | (t[1] << 8)),
                                     static_cast<std::uint16_t>(t[2] | (t[3] << 8)));
        kestrine::VersionStringTable(input, key);
        CheckInside(input, kestrine::QueryVersionValue(
                               input, "\\StringFileInfo\\" + key + "\\ProductName"));
    }
    return 0;
}
