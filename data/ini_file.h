#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "numerics/exception.h"

// Reader of INI files with the rules of the Windows private-profile functions.
//
// Lines end at LF, CR or CRLF; the last line needs no line end. Bytes are taken as they are
// (no code-page conversion; NUL is an ordinary byte). Blanks are spaces and tabs. After
// leading blanks, a line is
//   - empty, or a comment when it starts with ";": ignored;
//   - a section header when it starts with "[": the name runs to the first "]" (or to the line
//     end when there is none) and anything after the "]" is ignored;
//   - an entry when it holds an "=": key before the first "=", value after it;
//   - anything else: ignored, and not an entry.
// Entries before the first header, or under a blank name, belong to no section. Names and keys
// match without regard to the case of the ASCII letters. A section repeated later in the file
// continues the first one (listed once, in the first spelling); of a repeated key, the first
// occurrence wins.
namespace kestrine {

// A file that exists but cannot be read whole: not a regular file, unreadable, or too large.
class EIniFileError : public Exception {
  public:
    using Exception::Exception;
};

class IniFile {
  public:
    // Larger files are refused, so that any file is read in bounded time and memory.
    static constexpr std::size_t MaxFileBytes = std::size_t{4} << 20;
    static constexpr std::size_t MaxValueChars = 2047;
    // The section list is read through one buffer of this many characters, each name followed
    // by a terminator and the list by one more.
    static constexpr std::size_t SectionListChars = 16384;

    // A file without sections.
    IniFile() = default;

    // A missing file reads as empty. Raises EIniFileError for a file that exists but is not a
    // regular file, cannot be read, or holds more than MaxFileBytes bytes.
    static IniFile Load(const std::filesystem::path& file);
    static IniFile Parse(std::string_view bytes);

    // The value: after the first "=", blanks around it removed, then one pair of enclosing
    // double or single quotes removed, then cut to MaxValueChars characters. defaultValue when
    // the section or key is not there; a blank section or key never matches.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Optional sign and decimal digits, or hexadecimal digits after "$", "0x" or "0X" (up to
    // 32 bits, taken as the bits of the signed number, so "$FFFFFFFF" is -1). Anything else,
    // or a value out of range, gives defaultValue.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // A decimal number as ParseFloat reads it; an empty or malformed value gives defaultValue.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // The section names in file order, as many as the section-list buffer holds whole: a name
    // that would not fit, and every one after it, is left out. Blank names are never listed.
    std::vector<std::string> ReadSections() const;
    // Present only when the section holds at least one entry.
    bool SectionExists(std::string_view section) const;

  private:
    struct Entry {
        std::string_view Key;
        std::string_view Value;
    };
    struct Section {
        std::string_view Name;
        std::vector<Entry> Entries;
    };
    struct FoldedHash {
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    const Section* Find(std::string_view section) const;

    // The views below point into these bytes, which never move.
    std::shared_ptr<const std::string> bytes_;
    std::vector<Section> sections_;
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> index_;
};

// Equal apart from the case of the ASCII letters.
bool SameText(std::string_view a, std::string_view b) noexcept;
// Compares with the ASCII letters folded to lower case, bytes unsigned: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b) noexcept;

}  // namespace kestrine
