#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The version block (VS_VERSIONINFO) in the published Windows binary layout. Every node is
// wLength, wValueLength, wType, a NUL-terminated UTF-16LE key, padding to a 32-bit boundary,
// the value, and the children, each again on a 32-bit boundary. Boundaries are counted from
// the start of the block. The builder writes the layout windres writes, byte for byte.
namespace kestrine {

// Values of the fixed record's fields as Windows defines them.
inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFixedInfoStrucVersion = 0x00010000;
inline constexpr std::uint32_t kFileOsNtWindows32 = 0x00040004;  // VOS_NT_WINDOWS32
inline constexpr std::uint32_t kFileTypeApp = 1;                 // VFT_APP
inline constexpr std::size_t kFixedInfoSize = 52;                // sizeof(VS_FIXEDFILEINFO)

// A four-part version, most significant part first ("1.0.1.0" is {1, 0, 1, 0}).
using VersionNumber = std::array<std::uint16_t, 4>;

// "1.0.1.0"; missing trailing parts count as 0 ("1.2" is 1.2.0.0). Nullopt for anything else.
std::optional<VersionNumber> ParseVersionNumber(std::string_view text);
std::string VersionNumberText(const VersionNumber& version);

struct VersionBlockSpec {
    VersionNumber FileVersion{};
    VersionNumber ProductVersion{};
    std::uint32_t FlagMask = 0x3F;
    std::uint32_t Flags = 0;
    std::uint32_t FileOs = kFileOsNtWindows32;
    std::uint32_t FileType = kFileTypeApp;
    std::uint32_t FileSubtype = 0;
    std::uint16_t Language = 0x0809;  // English (United Kingdom)
    std::uint16_t CodePage = 1252;
    // The string table in block order: key and value, UTF-8.
    std::vector<std::pair<std::string, std::string>> Strings;
};

// The program's own version information: `version` is the project version, used for both
// fixed versions and the "FileVersion" text; the product version text and the company name
// are build settings.
VersionBlockSpec KestrineVersionBlockSpec(const VersionNumber& version,
                                          std::string_view productVersionText,
                                          std::string_view company);

// One node of the tree, as it is stored. ValueLength is kept apart from Value so that a node
// can claim another length than it carries.
struct VersionNode {
    std::string Key;                  // UTF-8
    std::uint16_t Type = 0;           // 1: text, ValueLength counts UTF-16 units; 0: binary
    std::uint16_t ValueLength = 0;    // wValueLength as stored
    std::vector<std::uint8_t> Value;  // the stored value bytes
    std::vector<VersionNode> Children;

    // A text value: UTF-16LE with its NUL, ValueLength in UTF-16 units including the NUL.
    static VersionNode Text(std::string key, std::string_view utf8Value);
    static VersionNode Binary(std::string key, std::vector<std::uint8_t> value);
    // A node that only groups children (StringFileInfo, a string table, VarFileInfo).
    static VersionNode Group(std::string key, std::vector<VersionNode> children);
};

// The 52-byte VS_FIXEDFILEINFO of a desc.
std::vector<std::uint8_t> FixedFileInfoBytes(const VersionBlockSpec& desc);
// "080904e4": language and code page as eight lower-case hexadecimal digits.
std::string TranslationKey(std::uint16_t language, std::uint16_t codePage);

// The tree of a desc: the root "VS_VERSION_INFO" with the fixed record, StringFileInfo with one
// table keyed by the translation, and VarFileInfo with its "Translation" entry.
VersionNode VersionBlockTree(const VersionBlockSpec& desc);
// Throws std::length_error for a node longer than 65535 bytes and std::invalid_argument for a
// key or text that is not valid UTF-8.
std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node);
std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockSpec& desc);

namespace version_text {
// Invalid UTF-8 throws std::invalid_argument.
std::u16string Utf8ToUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
}  // namespace version_text

}  // namespace kestrine
