#include "env/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "entry/number_text.h"
#include "entry/utf8.h"

namespace kestrine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// ---- Names ----------------------------------------------------------------------------------

char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = FoldChar(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldChar(x) == FoldChar(y);
           });
}

bool StartsWithFolded(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

// ---- UTF-8 and UTF-16 -----------------------------------------------------------------------

// One code point at i, advancing past it; false (advancing one byte) on a malformed sequence.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    std::size_t len = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1Fu, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07u, least = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (s.size() - i < len) {
        ++i;
        return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

// Offset of the first malformed byte, if any.
std::optional<std::size_t> FirstBadUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        if (!NextUtf8(s, i, cp)) return at;
    }
    return std::nullopt;
}

bool IsUtf8(std::string_view s) {
    return !FirstBadUtf8(s);
}

constexpr char32_t kReplacement = 0xFFFD;

// Appends the UTF-8 form of UTF-16LE data; malformed units become U+FFFD. Returns the output
// offset of the first malformed unit, if any.
std::optional<std::size_t> Utf16LeToUtf8(const unsigned char* p, std::size_t n, std::string& out) {
    std::optional<std::size_t> bad;
    const auto fail = [&] {
        if (!bad) bad = out.size();
        AppendUtf8(out, kReplacement);
    };
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const char32_t u = p[i] | (p[i + 1] << 8);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char32_t low = p[i + 2] | (p[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            fail();
        } else {
            AppendUtf8(out, u);
        }
    }
    if (i < n) fail();
    return bad;
}

// UTF-8 text (malformed bytes become U+FFFD) as UTF-16LE.
void AppendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text) {
    const auto unit = [&](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!NextUtf8(text, i, cp)) cp = kReplacement;
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
}

// Single-byte text of REGEDIT4 files: UTF-8 when it is, otherwise Latin-1.
std::string SingleByteText(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (char c : bytes)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// ---- Key paths ------------------------------------------------------------------------------

bool ValidName(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos && IsUtf8(name);
}

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
    const auto bad = [&] {
        throw ERegistryException("Invalid registry key path '" + std::string(path) + "'");
    };
    std::string_view rest = path;
    if (!rest.empty() && rest.back() == '\\') {
        rest.remove_suffix(1);
        if (rest.empty()) bad();
    }
    std::vector<std::string_view> names;
    if (rest.empty()) return names;
    for (;;) {
        const std::size_t sep = rest.find('\\');
        const std::string_view name = rest.substr(0, sep);
        if (name.empty() || !ValidName(name)) bad();
        names.push_back(name);
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
    }
    return names;
}

void CheckValueName(std::string_view name) {
    if (!ValidName(name)) {
        throw ERegistryException("Invalid registry value name '" + std::string(name) + "'");
    }
}

// ---- The tree -------------------------------------------------------------------------------

struct KeyNode {
    std::string name;
    std::string folded;
    std::vector<KeyNode> subKeys;  // ordered by folded name
    std::vector<std::pair<std::string, RegValue>> values;

    std::vector<KeyNode>::iterator LowerBound(const std::string& f) {
        return std::lower_bound(
            subKeys.begin(), subKeys.end(), f,
            [](const KeyNode& k, const std::string& x) { return k.folded < x; });
    }
    KeyNode* Find(std::string_view sub) {
        const std::string f = Fold(sub);
        const auto it = LowerBound(f);
        return it != subKeys.end() && it->folded == f ? &*it : nullptr;
    }
    KeyNode& Open(std::string_view sub) {
        std::string f = Fold(sub);
        auto it = LowerBound(f);
        if (it == subKeys.end() || it->folded != f) {
            KeyNode node;
            node.name = std::string(sub);
            node.folded = std::move(f);
            it = subKeys.insert(it, std::move(node));
        }
        return *it;
    }
    std::pair<std::string, RegValue>* FindValue(std::string_view n) {
        for (auto& v : values) {
            if (SameName(v.first, n)) return &v;
        }
        return nullptr;
    }
    void Set(std::string_view n, RegValue value) {
        if (auto* v = FindValue(n)) {
            v->second = std::move(value);
        } else {
            values.emplace_back(std::string(n), std::move(value));
        }
    }
    bool Delete(std::string_view n) {
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const auto& v) { return SameName(v.first, n); });
        if (it == values.end()) return false;
        values.erase(it);
        return true;
    }
};

enum class ChangeKind { CreateKey, SetValue, DeleteValue, DeleteKey };

struct Change {
    ChangeKind kind;
    std::string keyPath;
    std::string name;
    RegValue value;
};

}  // namespace

struct Hive::Impl {
    KeyNode root;
    std::vector<Change> changes;

    KeyNode* Find(const std::vector<std::string_view>& names) {
        KeyNode* key = &root;
        for (std::string_view n : names) {
            key = key->Find(n);
            if (!key) return nullptr;
        }
        return key;
    }
    KeyNode& Open(const std::vector<std::string_view>& names) {
        KeyNode* key = &root;
        for (std::string_view n : names)
            key = &key->Open(n);
        return *key;
    }
    bool DeleteKey(const std::vector<std::string_view>& names) {
        std::vector<std::string_view> parentNames(names.begin(), names.end() - 1);
        KeyNode* parent = Find(parentNames);
        if (!parent) return false;
        const std::string f = Fold(names.back());
        const auto it = parent->LowerBound(f);
        if (it == parent->subKeys.end() || it->folded != f) return false;
        parent->subKeys.erase(it);
        return true;
    }
    void Apply(const Change& c) {
        const auto names = SplitKeyPath(c.keyPath);
        switch (c.kind) {
            case ChangeKind::CreateKey:
                Open(names);
                break;
            case ChangeKind::SetValue:
                Open(names).Set(c.name, c.value);
                break;
            case ChangeKind::DeleteValue:
                if (KeyNode* key = Find(names)) key->Delete(c.name);
                break;
            case ChangeKind::DeleteKey:
                DeleteKey(names);
                break;
        }
    }
};

Hive::Hive() : impl_(std::make_unique<Impl>()) {}
Hive::Hive(const Hive& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Hive& Hive::operator=(const Hive& other) {
    if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}
Hive::Hive(Hive&&) noexcept = default;
Hive& Hive::operator=(Hive&&) noexcept = default;
Hive::~Hive() = default;

bool Hive::KeyExists(std::string_view keyPath) const {
    return impl_->Find(SplitKeyPath(keyPath)) != nullptr;
}

void Hive::CreateKey(std::string_view keyPath) {
    impl_->Open(SplitKeyPath(keyPath));
    impl_->changes.push_back({ChangeKind::CreateKey, std::string(keyPath), {}, {}});
}

std::vector<std::string> Hive::SubKeyNames(std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const KeyNode* key = impl_->Find(SplitKeyPath(keyPath))) {
        for (const KeyNode& sub : key->subKeys)
            names.push_back(sub.name);
    }
    return names;
}

std::vector<std::string> Hive::ValueNames(std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const KeyNode* key = impl_->Find(SplitKeyPath(keyPath))) {
        for (const auto& v : key->values)
            names.push_back(v.first);
    }
    return names;
}

const RegValue* Hive::FindValue(std::string_view keyPath, std::string_view name) const {
    KeyNode* key = impl_->Find(SplitKeyPath(keyPath));
    if (!key) return nullptr;
    const auto* v = key->FindValue(name);
    return v ? &v->second : nullptr;
}

void Hive::SetValue(std::string_view keyPath, std::string_view name, RegValue value) {
    const auto names = SplitKeyPath(keyPath);
    CheckValueName(name);
    const auto badText = [&](const char* why) {
        throw ERegistryException("Cannot store value '" + std::string(name) + "': " + why);
    };
    if (!IsUtf8(value.Text)) badText("its text is not UTF-8");
    for (const std::string& t : value.Texts) {
        if (!IsUtf8(t)) badText("its text is not UTF-8");
        if (t.find('\0') != std::string::npos) badText("a multi-string entry holds a NUL");
    }
    impl_->Open(names).Set(name, value);
    impl_->changes.push_back(
        {ChangeKind::SetValue, std::string(keyPath), std::string(name), std::move(value)});
}

bool Hive::DeleteValue(std::string_view keyPath, std::string_view name) {
    KeyNode* key = impl_->Find(SplitKeyPath(keyPath));
    CheckValueName(name);
    if (!key || !key->Delete(name)) return false;
    impl_->changes.push_back(
        {ChangeKind::DeleteValue, std::string(keyPath), std::string(name), {}});
    return true;
}

bool Hive::DeleteKey(std::string_view keyPath) {
    const auto names = SplitKeyPath(keyPath);
    if (names.empty()) throw ERegistryException("The root key cannot be deleted");
    if (!impl_->DeleteKey(names)) return false;
    impl_->changes.push_back({ChangeKind::DeleteKey, std::string(keyPath), {}, {}});
    return true;
}

bool Hive::HasChanges() const {
    return !impl_->changes.empty();
}

// ---- RegValue -------------------------------------------------------------------------------

RegValue RegValue::String(std::string text) {
    RegValue v;
    v.Type = static_cast<std::uint32_t>(RegType::Sz);
    v.Text = std::move(text);
    return v;
}

RegValue RegValue::ExpandString(std::string text) {
    RegValue v;
    v.Type = static_cast<std::uint32_t>(RegType::ExpandSz);
    v.Text = std::move(text);
    return v;
}

RegValue RegValue::Dword(std::uint32_t n) {
    RegValue v;
    v.Type = static_cast<std::uint32_t>(RegType::Dword);
    v.Number = n;
    return v;
}

RegValue RegValue::Qword(std::uint64_t n) {
    RegValue v;
    v.Type = static_cast<std::uint32_t>(RegType::Qword);
    v.Number = n;
    return v;
}

RegValue RegValue::MultiString(std::vector<std::string> texts) {
    RegValue v;
    v.Type = static_cast<std::uint32_t>(RegType::MultiSz);
    v.Texts = std::move(texts);
    return v;
}

RegValue RegValue::Raw(std::uint32_t type, std::vector<std::uint8_t> bytes) {
    RegValue v;
    v.Type = type;
    v.Bytes = std::move(bytes);
    return v;
}

// ---- Typed reads and writes -----------------------------------------------------------------

namespace {

[[noreturn]] void WrongType(std::string_view name) {
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

bool IsText(const RegValue& v) {
    return v.Is(RegType::Sz) || v.Is(RegType::ExpandSz);
}

}  // namespace

std::string ReadText(const Hive& hive, std::string_view keyPath, std::string_view name,
                     std::string_view defaultText) {
    const RegValue* v = hive.FindValue(keyPath, name);
    if (!v) return std::string(defaultText);
    if (!IsText(*v)) WrongType(name);
    return v->Text;
}

std::int32_t ReadNumber(const Hive& hive, std::string_view keyPath, std::string_view name,
                        std::int32_t defaultNumber) {
    const RegValue* v = hive.FindValue(keyPath, name);
    if (!v) return defaultNumber;
    if (v->Is(RegType::Dword))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v->Number));
    if (!v->Is(RegType::Sz)) WrongType(name);
    try {
        return ParseInt(v->Text);
    } catch (const EConvertError&) {
        return defaultNumber;
    }
}

void WriteText(Hive& hive, std::string_view keyPath, std::string_view name, std::string_view text) {
    hive.SetValue(keyPath, name, RegValue::String(std::string(text)));
}

void WriteNumber(Hive& hive, std::string_view keyPath, std::string_view name, std::int32_t n) {
    const RegValue* old = hive.FindValue(keyPath, name);
    if (old && old->Is(RegType::Sz)) {
        hive.SetValue(keyPath, name, RegValue::String(std::to_string(n)));
    } else {
        hive.SetValue(keyPath, name, RegValue::Dword(static_cast<std::uint32_t>(n)));
    }
}

// ---- The file format ------------------------------------------------------------------------

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view TrimLeft(std::string_view s) {
    const std::size_t b = s.find_first_not_of(kBlanks);
    return b == std::string_view::npos ? std::string_view{} : s.substr(b);
}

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
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        n = (n << 4) | static_cast<std::uint32_t>(d);
    }
    return n;
}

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
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) ++i;
        out += s[i];
    }
    return std::nullopt;
}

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
            if (!v.Text.empty() && v.Text.back() == '\0') v.Text.pop_back();
            break;
        case RegType::MultiSz: {
            std::string all = DecodeText(v, bytes, singleByte);
            // Each entry ends in a NUL, and the list in one more.
            for (int i = 0; i < 2 && !all.empty() && all.back() == '\0'; ++i)
                all.pop_back();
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
        if (TrimRight(bytes.substr(0, bytes.find('\n'))) == kHeader4) return SingleByteText(bytes);
        ParseFail(LineAt(bytes, *bad), "the text is not valid UTF-8");
    }
    return std::string(bytes);
}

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

void AppendSubKeys(std::string& out, const std::string& path, const KeyNode& key) {
    for (const KeyNode& sub : key.subKeys) {
        const std::string subPath = path + "\\" + sub.name;
        AppendKey(out, subPath, sub);
        AppendSubKeys(out, subPath, sub);
    }
}

}  // namespace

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
    const bool singleByte = header == kHeader4;

    Hive hive;
    Hive::Impl& impl = *hive.impl_;
    KeyNode* key = nullptr;
    bool inDeletedKey = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t lineNo = i + 1;
        const std::string_view line = TrimLeft(TrimRight(lines[i]));
        if (line.empty() || line[0] == ';') continue;

        if (line[0] == '[') {
            if (line.back() != ']') ParseFail(lineNo, "a key line must end with ']'");
            std::string_view path = line.substr(1, line.size() - 2);
            const bool remove = path.starts_with('-');
            if (remove) path.remove_prefix(1);
            if (!StartsWithFolded(path, rootName) ||
                (path.size() > rootName.size() && path[rootName.size()] != '\\')) {
                ParseFail(lineNo, "the key is not under " + std::string(rootName));
            }
            path.remove_prefix(std::min(path.size(), rootName.size() + 1));
            std::vector<std::string_view> names;
            try {
                names = SplitKeyPath(path);
            } catch (const ERegistryException& e) {
                ParseFail(lineNo, e.Message());
            }
            if (remove) {
                if (names.empty()) ParseFail(lineNo, "the root key cannot be deleted");
                impl.DeleteKey(names);
                key = nullptr;
            } else {
                key = &impl.Open(names);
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

        if (!key) {
            if (inDeletedKey) continue;
            ParseFail(lineNo, "a value before the first key");
        }
        if (value) {
            key->Set(name, std::move(*value));
        } else {
            key->Delete(name);
        }
    }
    return hive;
}

std::string RegFileCodec::Format(const Hive& hive, std::string_view rootName) {
    const KeyNode& root = hive.impl_->root;
    std::string out(kHeader5);
    out += "\r\n\r\n";
    const std::string rootPath(rootName);
    if (!root.values.empty()) AppendKey(out, rootPath, root);
    AppendSubKeys(out, rootPath, root);
    return out;
}

Hive ParseRegFile(std::string_view bytes, std::string_view rootName) {
    return RegFileCodec::Parse(bytes, rootName);
}

std::string FormatRegFile(const Hive& hive, std::string_view rootName) {
    return RegFileCodec::Format(hive, rootName);
}

// ---- The store ------------------------------------------------------------------------------

namespace {

[[noreturn]] void FailIo(std::string_view what, const fs::path& path, int error) {
    throw ERegistryException(std::string(what) + " '" + path.string() +
                             "': " + std::strerror(error));
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    int Close() {
        const int r = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return r;
    }

  private:
    int fd_;
};

// Writers take "<file>.lock" exclusively. The lock file stays: removing it would let two
// writers hold locks on different files.
class FileLock {
  public:
    explicit FileLock(const fs::path& file)
        : path_(WithSuffix(file, ".lock")),
          fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_.Get() < 0) FailIo("Cannot open lock file", path_, errno);
        while (::flock(fd_.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) FailIo("Cannot lock", path_, errno);
        }
    }

  private:
    fs::path path_;
    Fd fd_;
};

// The whole file; nullopt when it does not exist. Raises ERegistryException when it cannot be
// read.
std::optional<std::string> ReadFileBytes(const fs::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        FailIo("Cannot read settings file", file, errno);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            FailIo("Cannot read settings file", file, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

void SyncFolder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) FailIo("Cannot open folder", folder, errno);
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) FailIo("Cannot sync folder", folder, errno);
}

// Renames the file to "<file>.corrupt-<UTC time>[-n]", never over another file. Call with the
// lock held.
fs::path MoveAside(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    for (int n = 1;; ++n) {
        std::string suffix = std::string(".corrupt-") + stamp;
        if (n > 1) suffix += "-" + std::to_string(n);
        const fs::path aside = WithSuffix(file, suffix);
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(file.c_str(), aside.c_str()) != 0) {
            FailIo("Cannot move aside unreadable settings file", file, errno);
        }
        SyncFolder(Folder(file));
        return aside;
    }
}

// The file as a writer holding the lock sees it; an unparseable file is moved aside, so that
// the save that follows cannot destroy it.
Hive ReadLocked(const fs::path& file, std::string_view rootName, std::ostream& diag) {
    const auto bytes = ReadFileBytes(file);
    if (!bytes) return Hive();
    try {
        return ParseRegFile(*bytes, rootName);
    } catch (const ERegistryException& e) {
        const fs::path aside = MoveAside(file);
        diag << "Settings file '" << file.string() << "' cannot be read (" << e.Message()
             << "); it was moved to '" << aside.string() << "' and its settings start empty."
             << std::endl;
        return Hive();
    }
}

// Temporary files of writers that died before their rename; only a lock holder may call this.
void RemoveStaleTemporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(Folder(file), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void WriteAll(int fd, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            FailIo("Cannot write settings file", path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplaceFile(const fs::path& file, std::string_view contents,
                 const std::function<void()>& beforeReplace) {
    const fs::path temp = WithSuffix(file, ".tmp-" + std::to_string(::getpid()));
    try {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (fd.Get() < 0) FailIo("Cannot create settings file", temp, errno);
        struct stat old;
        if (::stat(file.c_str(), &old) == 0) ::fchmod(fd.Get(), old.st_mode & 07777);
        WriteAll(fd.Get(), contents, temp);
        if (::fsync(fd.Get()) != 0) FailIo("Cannot write settings file", temp, errno);
        if (fd.Close() != 0) FailIo("Cannot write settings file", temp, errno);
        if (beforeReplace) beforeReplace();
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            FailIo("Cannot replace settings file", file, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(Folder(file));
}

}  // namespace

SettingsStore::SettingsStore(fs::path file, std::string rootName, bool readOnly, std::ostream& diag)
    : file_(std::move(file)), rootName_(std::move(rootName)), readOnly_(readOnly), diag_(&diag) {
    try {
        const auto bytes = ReadFileBytes(file_);
        if (!bytes) return;
        try {
            hive_ = ParseRegFile(*bytes, rootName_);
        } catch (const ERegistryException& e) {
            if (readOnly_) {
                diag << "Settings file '" << file_.string() << "' cannot be read (" << e.Message()
                     << "); its settings are ignored." << std::endl;
                return;
            }
            // Under the lock: another process may have replaced the file meanwhile.
            FileLock lock(file_);
            hive_ = ReadLocked(file_, rootName_, diag);
        }
    } catch (const ERegistryException& e) {
        diag << e.Message() << "; the settings start empty." << std::endl;
        hive_ = Hive();
    }
}

void SettingsStore::Save() {
    if (readOnly_ || !hive_.HasChanges()) return;
    const fs::path folder = Folder(file_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw ERegistryException("Cannot create folder '" + folder.string() + "': " + ec.message());
    }
    FileLock lock(file_);
    RemoveStaleTemporaries(file_);
    Hive merged = ReadLocked(file_, rootName_, *diag_);
    for (const Change& change : hive_.impl_->changes)
        merged.impl_->Apply(change);
    ReplaceFile(file_, FormatRegFile(merged, rootName_), beforeReplace_);
    hive_ = std::move(merged);
}

SettingsPaths DefaultSettingsPaths() {
    const auto env = [](const char* name) -> std::optional<fs::path> {
        const char* v = std::getenv(name);
        if (!v || !*v) return std::nullopt;
        return fs::path(v);
    };
    SettingsPaths paths;
    if (auto user = env("KESTRINE_USER_REGISTRY")) {
        paths.User = *user;
    } else {
        // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
        fs::path config;
        if (auto xdg = env("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) {
            config = *xdg;
        } else if (auto home = env("HOME")) {
            config = *home / ".config";
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
            config = fs::path(pw->pw_dir) / ".config";
        }
        paths.User = config / "Marrowfield" / "user.reg";
    }
    paths.Machine = env("KESTRINE_MACHINE_REGISTRY").value_or("/etc/xdg/Marrowfield/machine.reg");
    return paths;
}

}  // namespace kestrine
