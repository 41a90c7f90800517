#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/exception.h"

// Registry hives in memory. Key paths are backslash-separated and relative to the hive's root
// ("Software\Marrowfield"); key and value names match without regard to ASCII case and keep the
// spelling they were created with. The default value of a key has the empty name.
namespace kestrine {

// A read of the wrong type, a malformed key path, a file that cannot be written.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// Registry value types by their numbers in the export format's "hex(n):" notation.
enum class RegType : std::uint32_t {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    MultiSz = 7,
    Qword = 11,
};

struct RegValue {
    std::uint32_t Type = static_cast<std::uint32_t>(RegType::Sz);
    std::string Text;                // Sz, ExpandSz (UTF-8)
    std::vector<std::string> Texts;  // MultiSz
    std::uint64_t Number = 0;        // Dword (low 32 bits), Qword
    // Binary, None and any type without its own field; also the data, as read, of a typed value
    // that its field cannot hold exactly (a dword not 4 bytes long, text that is no UTF-16), so
    // that it is written back unchanged. The field then holds what could be made of it.
    std::vector<std::uint8_t> Bytes;

    static RegValue String(std::string text);
    static RegValue ExpandString(std::string text);
    static RegValue Dword(std::uint32_t n);
    static RegValue Qword(std::uint64_t n);
    static RegValue MultiString(std::vector<std::string> texts);
    static RegValue Raw(std::uint32_t type, std::vector<std::uint8_t> bytes);
    bool Is(RegType t) const { return Type == static_cast<std::uint32_t>(t); }
    bool operator==(const RegValue&) const = default;
};

// One hive in memory. Every change is also recorded, so that a save can replay exactly the
// changes of this run onto what another process saved meanwhile.
class Hive {
  public:
    // The deepest a key may lie below the root, as in the registry.
    static constexpr std::size_t MaxKeyDepth = 512;

    Hive();
    Hive(const Hive&);
    Hive& operator=(const Hive&);
    Hive(Hive&&) noexcept;
    Hive& operator=(Hive&&) noexcept;
    ~Hive();

    // Key paths: names joined by "\", "" for the root; one trailing "\" is ignored. A path
    // with an empty name, a name holding a line break or text that is no UTF-8, or more than
    // MaxKeyDepth names raises ERegistryException, as does a value name of that kind.
    bool KeyExists(std::string_view keyPath) const;
    // Creates the key and its missing parents (recorded as a change even when it exists).
    void CreateKey(std::string_view keyPath);
    // The key and value names as first spelled; empty when the key is absent.
    std::vector<std::string> SubKeyNames(std::string_view keyPath) const;
    std::vector<std::string> ValueNames(std::string_view keyPath) const;

    // nullptr when the key or the value is absent.
    const RegValue* FindValue(std::string_view keyPath, std::string_view name) const;
    // Creates the key and its parents as needed. A value of an existing name keeps its place
    // and spelling. Text that is no UTF-8, and a multi-string entry holding a NUL, raise
    // ERegistryException.
    void SetValue(std::string_view keyPath, std::string_view name, RegValue value);
    // Both return whether there was something to delete; only then is it a change.
    bool DeleteValue(std::string_view keyPath, std::string_view name);
    // The key with all its subkeys; deleting the root raises ERegistryException.
    bool DeleteKey(std::string_view keyPath);

    // Whether anything changed since the hive was loaded or last saved.
    bool HasChanges() const;

  private:
    friend class SettingsStore;
    friend class RegFileCodec;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads as the registry classes do: an absent key or value gives the default.
// A text value gives its text; any other type raises "Invalid data type for '<name>'".
std::string ReadText(const Hive& hive, std::string_view keyPath, std::string_view name,
                     std::string_view defaultText = {});
// A 32-bit number value as it is, a REG_SZ converted to an integer (text that is no integer
// gives the default); any other type raises "Invalid data type for '<name>'".
std::int32_t ReadNumber(const Hive& hive, std::string_view keyPath, std::string_view name,
                        std::int32_t defaultNumber);
void WriteText(Hive& hive, std::string_view keyPath, std::string_view name, std::string_view text);
// Writes a 32-bit number, or decimal text when a REG_SZ of that name exists already.
void WriteNumber(Hive& hive, std::string_view keyPath, std::string_view name, std::int32_t n);

}  // namespace kestrine
