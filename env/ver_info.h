#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numerics/exception.h"

// The version information reader. The block is taken from the file it is asked about: the
// ".kestrine_version" section of an ELF file, the RT_VERSION resource of a Windows PE file, or
// the file itself when it is a bare block; it is then queried over the published layout.
namespace kestrine {

// The block exists but cannot be read, or it has no translation list.
class EVerInfoError : public Exception {
  public:
    using Exception::Exception;
};

// The file has no version block, or no file can be read there (absent, unreadable, no file).
class ENoVerInfoError : public Exception {
  public:
    using Exception::Exception;
};

// The block has no fixed record, or one shorter than 52 bytes.
class eNoFixeVerInfo : public Exception {
  public:
    using Exception::Exception;
};

inline constexpr std::array<std::string_view, 10> VersionKeyNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

// "%d.%d.%d.%d" of the four 16-bit halves, most significant first, without padding.
std::string FormatVersion(std::uint32_t ms, std::uint32_t ls);

// The block of a file, exactly as long as its root node says. Nullopt when the file has none;
// throws ENoVerInfoError when the file cannot be opened, EVerInfoError when it or the block
// cannot be read.
std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const std::filesystem::path& file);
// The same for a file's contents already in memory.
std::optional<std::vector<std::uint8_t>> FindVersionBlock(std::span<const std::uint8_t> image);

// What VerQueryValue answers for a path: the value as far as it lies inside its node, and
// wValueLength and wType as stored. Bytes points into the block that was queried.
struct VersionValue {
    std::span<const std::uint8_t> Bytes;
    std::uint16_t Length = 0;
    std::uint16_t Type = 0;
};

// Looks a path up in a block: "\" is the root's value (the fixed record),
// "\VarFileInfo\Translation", "\StringFileInfo\080904e4\ProductName". Keys match without regard
// to ASCII case. Nullopt when the path is not there or the nodes on the way are malformed; never
// reads outside `block`.
std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> block,
                                              std::string_view path);
// Every string of the table "\StringFileInfo\<tableKey>", key and text, in block order.
std::vector<std::pair<std::string, std::string>> VersionStringTable(
    std::span<const std::uint8_t> block, std::string_view tableKey);

// VS_FIXEDFILEINFO, field by field.
struct FixedFileInfo {
    std::uint32_t Signature = 0;
    std::uint32_t StrucVersion = 0;
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
};

// Everything is read on construction; a file without usable version information raises
// ENoVerInfoError, EVerInfoError or eNoFixeVerInfo and no object results.
class TVerInfoRes {
  public:
    explicit TVerInfoRes(const std::filesystem::path& fileName);
    // A file's contents already in memory; `fileName` is only kept for FileName().
    static TVerInfoRes FromImage(std::span<const std::uint8_t> image, std::string fileName = {});

    // The string-table value of VersionKeyNames[index] (index 0 to 9) in the first translation's
    // table; empty when there is none. Throws std::out_of_range for another index.
    std::string StringValue(std::size_t index) const;
    std::string FileVersionText() const;
    std::string ProductVersionText() const;  // the fixed record's product version
    std::string ProductNameText() const;     // StringValue(7)
    // Names of the set flags within the flag mask: "Pre-release", "Private build",
    // "Special build", "Debug", in that order.
    const std::vector<std::string>& FlagNames() const { return flags_; }

    // The whole table of the first translation, in block order.
    std::vector<std::pair<std::string, std::string>> StringTable() const;
    const FixedFileInfo& FixedInfo() const { return fixed_; }
    std::uint16_t Language() const { return language_; }
    std::uint16_t CodePage() const { return codePage_; }
    std::string TranslationKey() const;  // "080904e4"
    const std::string& FileName() const { return fileName_; }
    const std::vector<std::uint8_t>& Block() const { return buffer_; }

  private:
    TVerInfoRes(std::string fileName, std::optional<std::vector<std::uint8_t>> block);

    std::string fileName_;
    std::vector<std::uint8_t> buffer_;
    std::uint16_t language_ = 0;
    std::uint16_t codePage_ = 0;
    FixedFileInfo fixed_;
    std::vector<std::string> flags_;
};

// Product name, one blank and the file version of `fileName` ("Kestrine 1.0.1.0"). The reader's
// errors pass through.
std::string VersionCaption(const std::filesystem::path& fileName);

}  // namespace kestrine
