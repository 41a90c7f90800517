#include "env/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "env/hive_tree.h"
#include "text/utf8.h"

namespace kestrine {

namespace {

using namespace detail;

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

bool StartsWithFolded(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

constexpr std::string_view kBlanks = " \t";

std::string_view TrimLeft(std::string_view s) {
    const std::size_t b = s.find_first_not_of(kBlanks);
    return b == std::string_view::npos ? std::string_view{} : s.substr(b);
}

// Drops the '\r' as well, which SplitLines leaves at the end of a CRLF line.
std::string_view TrimRight(std::string_view s) {
    const std::size_t e = s.find_last_not_of(" \t\r");
    return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to maxDigits hex digits and nothing else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
    // Callers allow at most 8 digits, so the shifts below cannot push bits out of the 32-bit
    // number.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        n = (n << 4) | static_cast<std::uint32_t>(d);
    }
    return n;
}

// Blank text gives an empty list, but after a comma a byte must follow: "1, ff" gives 1 and 255,
// while "01," and "01,,02" fail.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view s) {
    std::vector<std::uint8_t> bytes;
    s = TrimRight(TrimLeft(s));
    if (s.empty()) return bytes;
    for (;;) {
        const std::size_t comma = s.find(',');
        const auto n = ParseHexNumber(TrimRight(TrimLeft(s.substr(0, comma))), 2);
        if (!n) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*n));
        if (comma == std::string_view::npos) return bytes;
        s.remove_prefix(comma + 1);
    }
}

// A quoted name or string starting at s[pos] == '"'; only \\ and \" are escapes. Sets pos past
// the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& pos) {
    std::string out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        // A backslash before any other character stands for itself, so both C:\temp and C:\\temp
        // give C:\temp.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) ++i;
        out += s[i];
    }
    return std::nullopt;
}

// Goes from the last byte down: 34 12 00 00 gives 0x1234. Missing high bytes count as zero and
// bytes beyond width are ignored, a loss ValueFromHex makes up for by keeping the bytes.
std::uint64_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t width) {
    std::uint64_t n = 0;
    for (std::size_t i = std::min(width, bytes.size()); i-- > 0;)
        n = (n << 8) | bytes[i];
    return n;
}

// Decodes string data (UTF-16LE, or single bytes in REGEDIT4 files); keeps the bytes as well
// when they are no well-formed UTF-16.
std::string DecodeText(RegValue& v, const std::vector<std::uint8_t>& bytes, bool singleByte) {
    std::string text;
    if (singleByte) {
        text = SingleByteText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else if (Utf16LeToUtf8(bytes.data(), bytes.size(), text)) {
        // AppendValue prefers these bytes to the text, which keeps the value's data unchanged
        // through a save.
        v.Bytes = bytes;
    }
    return text;
}

RegValue ValueFromHex(std::uint32_t type, std::vector<std::uint8_t> bytes, bool singleByte) {
    RegValue v;
    v.Type = type;
    switch (static_cast<RegType>(type)) {
        case RegType::Sz:
        case RegType::ExpandSz:
            v.Text = DecodeText(v, bytes, singleByte);
            // Only one NUL is the terminator. Data ending in two keeps the other in the text, and
            // AppendValue then writes it as hex with a new terminator.
            if (!v.Text.empty() && v.Text.back() == '\0') v.Text.pop_back();
            break;
        case RegType::MultiSz: {
            std::string all = DecodeText(v, bytes, singleByte);
            // Each entry ends in a NUL, and the list in one more.
            for (int i = 0; i < 2 && !all.empty() && all.back() == '\0'; ++i)
                all.pop_back();
            // Data of nothing but the closing NULs is an empty list; without this test the loop
            // would add one empty entry. "a\0b\0\0" has become "a\0b" here and gives two entries.
            if (all.empty()) break;
            std::string_view rest = all;
            for (;;) {
                const std::size_t nul = rest.find('\0');
                v.Texts.emplace_back(rest.substr(0, nul));
                if (nul == std::string_view::npos) break;
                rest.remove_prefix(nul + 1);
            }
            break;
        }
        case RegType::Dword:
        case RegType::Qword: {
            const std::size_t width = v.Is(RegType::Dword) ? 4 : 8;
            v.Number = LittleEndian(bytes, width);
            // Number has to be read before the bytes are moved out. A dword given as 01,02 has the
            // Number 0x0201 and keeps its two bytes.
            if (bytes.size() != width) v.Bytes = std::move(bytes);
            break;
        }
        default:
            v.Bytes = std::move(bytes);
            break;
    }
    return v;
}

[[noreturn]] void ParseFail(std::size_t line, std::string_view what) {
    throw ERegistryException("Registry file line " + std::to_string(line) + ": " +
                             std::string(what));
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The file as UTF-8 text.
std::string DecodeFile(std::string_view bytes) {
    // A leading mark decides the encoding: FF FE means UTF-16LE, and EF BB BF is the UTF-8 mark,
    // which is dropped. Without a mark UTF-8 is tried first.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string text;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 2;
        if (const auto bad = Utf16LeToUtf8(p, bytes.size() - 2, text)) {
            ParseFail(LineAt(text, *bad), "the text is not valid UTF-16");
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (const auto bad = FirstBadUtf8(bytes)) {
        // Single bytes are the fallback for REGEDIT4 files alone, so one whose bytes happen to be
        // valid UTF-8 is taken as UTF-8.
        if (TrimRight(bytes.substr(0, bytes.find('\n'))) == kHeader4) return SingleByteText(bytes);
        ParseFail(LineAt(bytes, *bad), "the text is not valid UTF-8");
    }
    return std::string(bytes);
}

// The lines are views into text, which must outlive them. Empty lines are kept, so index plus one
// is the line number; a final line break adds no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Counts characters by skipping UTF-8 continuation bytes, so a non-ASCII value name does not bring
// the wrap forward.
std::size_t Columns(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// regedit's layout: a "\" continuation once a line reaches 77 columns, next line indented 2.
void AppendHexData(std::string& out, std::size_t column, const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
        if (i + 1 == bytes.size()) break;
        out += ',';
        column += 3;
        // Each byte and its comma take 3 columns. After "Data"=hex: (11 columns) the 22nd byte
        // brings the count to 77 and the line breaks; a continued line starts at 2 and holds 25
        // bytes.
        if (column >= 77) {
            out += "\\\r\n  ";
            column = 2;
        }
    }
}

void AppendHexValue(std::string& out, std::string_view prefix, std::uint32_t type,
                    const std::vector<std::uint8_t>& bytes) {
    char tag[24];
    if (type == static_cast<std::uint32_t>(RegType::Binary)) {
        std::snprintf(tag, sizeof tag, "hex:");
    } else {
        std::snprintf(tag, sizeof tag, "hex(%x):", static_cast<unsigned>(type));
    }
    out += prefix;
    out += tag;
    AppendHexData(out, Columns(prefix) + std::strlen(tag), bytes);
}

std::vector<std::uint8_t> TextData(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    AppendUtf16Le(bytes, text);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

void AppendValue(std::string& out, std::string_view name, const RegValue& v) {
    const std::string prefix = name.empty() ? "@=" : "\"" + Escape(name) + "\"=";
    // Kept bytes win over the decoded field, so code that changes the field of such a value must
    // also clear Bytes, or the change is not written.
    if (!v.Bytes.empty() ||
        !(v.Is(RegType::Sz) || v.Is(RegType::ExpandSz) || v.Is(RegType::Dword) ||
          v.Is(RegType::Qword) || v.Is(RegType::MultiSz))) {
        AppendHexValue(out, prefix, v.Type, v.Bytes);
    } else if (v.Is(RegType::Sz)) {
        // A line break cannot stand in a quoted string.
        if (v.Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
            !IsUtf8(v.Text)) {
            AppendHexValue(out, prefix, v.Type, TextData(v.Text));
        } else {
            out += prefix + "\"" + Escape(v.Text) + "\"";
        }
    } else if (v.Is(RegType::ExpandSz)) {
        // The format has no quoted form for this type, so it is always written as hex.
        AppendHexValue(out, prefix, v.Type, TextData(v.Text));
    } else if (v.Is(RegType::Dword)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(v.Number & 0xFFFFFFFFu));
        out += prefix + "dword:" + digits;
    } else if (v.Is(RegType::Qword)) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v.Number >> (8 * i)));
        AppendHexValue(out, prefix, v.Type, bytes);
    } else {
        std::vector<std::uint8_t> bytes;
        for (const std::string& t : v.Texts) {
            AppendUtf16Le(bytes, t);
            bytes.insert(bytes.end(), {0, 0});
        }
        // The list's own end: "a" and "b" become 61,00,00,00,62,00,00,00,00,00, and an empty list
        // is just 00,00.
        bytes.insert(bytes.end(), {0, 0});
        AppendHexValue(out, prefix, v.Type, bytes);
    }
    out += "\r\n";
}

void AppendKey(std::string& out, const std::string& path, const KeyNode& key) {
    out += "[" + path + "]\r\n";
    for (const auto& [name, value] : key.values)
        AppendValue(out, name, value);
    out += "\r\n";
}

}  // namespace

// A class because Hive grants it friendship: that is how both directions reach impl_, past the
// change list that the public calls fill.
class RegFileCodec {
  public:
    static Hive Parse(std::string_view bytes, std::string_view rootName);
    static std::string Format(const Hive& hive, std::string_view rootName);
};

Hive RegFileCodec::Parse(std::string_view bytes, std::string_view rootName) {
    const std::string text = DecodeFile(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::string_view header = lines.empty() ? std::string_view{} : TrimRight(lines[0]);
    if (header != kHeader5 && header != kHeader4) {
        ParseFail(1, "not a registry file (no \"" + std::string(kHeader5) + "\" line)");
    }
    // Matters only for string data given as hex; quoted text was decoded with the whole file.
    const bool singleByte = header == kHeader4;

    Hive hive;
    Hive::Impl& impl = *hive.impl_;
    KeyNode* key = nullptr;
    // Tells apart the two cases of having no current key: before the first section, where a value
    // is an error, and inside a deleted one, where it is dropped.
    bool inDeletedKey = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Taken now, since hex data running over several lines moves i on, and errors in it name
        // the line where the value began.
        const std::size_t lineNo = i + 1;
        const std::string_view line = TrimLeft(TrimRight(lines[i]));
        if (line.empty() || line[0] == ';') continue;

        if (line[0] == '[') {
            if (line.back() != ']') ParseFail(lineNo, "a key line must end with ']'");
            std::string_view path = line.substr(1, line.size() - 2);
            const bool remove = path.starts_with('-');
            if (remove) path.remove_prefix(1);
            // The character after the root name must be a backslash or the end: with
            // HKEY_CURRENT_USER as root, HKEY_CURRENT_USERS matches the prefix but is refused.
            if (!StartsWithFolded(path, rootName) ||
                (path.size() > rootName.size() && path[rootName.size()] != '\\')) {
                ParseFail(lineNo, "the key is not under " + std::string(rootName));
            }
            // Takes the backslash along too; min covers a path that is just the root name, which
            // leaves "" for the root.
            path.remove_prefix(std::min(path.size(), rootName.size() + 1));
            std::vector<std::string_view> names;
            try {
                names = SplitKeyPath(path);
            } catch (const ERegistryException& e) {
                ParseFail(lineNo, e.Message());
            }
            if (remove) {
                if (names.empty()) ParseFail(lineNo, "the root key cannot be deleted");
                // Removes what earlier sections of this file built; a key that is not there is no
                // error.
                impl.DeleteKey(names);
                key = nullptr;
            } else {
                // Only the key the section names gets a section of its own when saved.
                key = &impl.root;
                for (std::string_view n : names)
                    key = &key->Open(n);
                // A key named twice is found again, so its later section adds to the values of the
                // first.
                key->listed = true;
            }
            inDeletedKey = remove;
            continue;
        }

        std::string name;
        std::size_t pos = 1;
        if (line[0] == '"') {
            pos = 0;
            auto quoted = ParseQuoted(line, pos);
            if (!quoted) ParseFail(lineNo, "the value name has no closing quote");
            name = std::move(*quoted);
            if (!ValidName(name)) ParseFail(lineNo, "invalid value name");
        } else if (line[0] != '@') {
            ParseFail(lineNo, "expected a key in [...] or a \"name\"=value line");
        }
        std::string_view data = TrimLeft(line.substr(pos));
        if (!data.starts_with('=')) ParseFail(lineNo, "expected '=' after the value name");
        data = TrimLeft(data.substr(1));

        std::optional<RegValue> value;  // none: delete it
        if (data == "-") {
        } else if (data.starts_with('"')) {
            pos = 0;
            auto quoted = ParseQuoted(data, pos);
            if (!quoted) ParseFail(lineNo, "the string has no closing quote");
            if (!TrimLeft(data.substr(pos)).empty()) ParseFail(lineNo, "text after the string");
            value = RegValue::String(std::move(*quoted));
        } else if (StartsWithFolded(data, "dword:")) {
            const auto n = ParseHexNumber(data.substr(6), 8);
            if (!n) ParseFail(lineNo, "a dword needs 1 to 8 hex digits");
            value = RegValue::Dword(*n);
        } else if (StartsWithFolded(data, "hex")) {
            data.remove_prefix(3);
            std::uint32_t type = static_cast<std::uint32_t>(RegType::Binary);
            if (data.starts_with('(')) {
                const std::size_t close = data.find(')');
                const auto n = close == std::string_view::npos
                                   ? std::nullopt
                                   : ParseHexNumber(data.substr(1, close - 1), 8);
                if (!n) ParseFail(lineNo, "bad hex(type)");
                type = *n;
                data.remove_prefix(close + 1);
            }
            if (!data.starts_with(':')) ParseFail(lineNo, "expected ':' after hex");
            data.remove_prefix(1);
            std::string joined(data);
            // The line was trimmed, so a backslash is its last character if the data goes on. It
            // is dropped and the next line joined without its indent: "01,\" and "  02" become
            // "01,02".
            while (!joined.empty() && joined.back() == '\\') {
                joined.pop_back();
                if (++i == lines.size()) ParseFail(lineNo, "the hex data continues past the end");
                joined += TrimLeft(TrimRight(lines[i]));
            }
            auto bytes = ParseHexBytes(joined);
            if (!bytes) ParseFail(lineNo, "bad hex data");
            value = ValueFromHex(type, std::move(*bytes), singleByte);
        } else {
            ParseFail(lineNo, "unknown value data");
        }

        // Checked after parsing, so a malformed value raises even inside a deleted key.
        if (!key) {
            if (inDeletedKey) continue;
            ParseFail(lineNo, "a value before the first key");
        }
        if (value) {
            key->values.Set(name, std::move(*value));
        } else {
            key->values.Delete(name);
        }
    }
    return hive;
}

std::string RegFileCodec::Format(const Hive& hive, std::string_view rootName) {
    const KeyNode& root = hive.impl_->root;
    std::string out(kHeader5);
    out += "\r\n\r\n";
    std::string path(rootName);
    if (!root.values.empty()) AppendKey(out, path, root);
    // Depth first in key order, one path text that grows and shrinks with the walk.
    struct Level {
        decltype(KeyNode::subKeys)::const_iterator next, end;
        std::size_t pathLength;
    };
    std::vector<Level> levels{{root.subKeys.begin(), root.subKeys.end(), path.size()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            levels.pop_back();
            continue;
        }
        // The position moves on before the push below, which may reallocate levels and end the
        // reference level; key lies in the tree and is not affected.
        const KeyNode& key = *(level.next++)->second;
        // Cuts off what the previous sibling added: with the root name "HKCU", "HKCU\A" goes back
        // to 4 characters before "\B" is added.
        path.resize(level.pathLength);
        path += '\\';
        path += key.name;
        // A key is left out only if its subkeys' sections bring it back; one without subkeys would
        // otherwise vanish from the file.
        if (key.listed || !key.values.empty() || key.subKeys.empty()) AppendKey(out, path, key);
        levels.push_back({key.subKeys.begin(), key.subKeys.end(), path.size()});
    }
    return out;
}

Hive ParseRegFile(std::string_view bytes, std::string_view rootName) {
    return RegFileCodec::Parse(bytes, rootName);
}

std::string FormatRegFile(const Hive& hive, std::string_view rootName) {
    return RegFileCodec::Format(hive, rootName);
}

}  // namespace kestrine
