/*
 * Turns a version description into the bytes of a version information block. VersionBlockTree
 * arranges the description as nested nodes, and AppendNode writes them depth first into one
 * growing byte vector, filling in each node's length once its children are written. Text comes in
 * as UTF-8 and is stored as zero-terminated UTF-16; numbers are stored low byte first whatever the
 * host's byte order. A text, value or node too long for its 16-bit length field raises
 * std::length_error, so no length is cut short.
 */
#include "env/version_block.h"

#include <charconv>
#include <stdexcept>

#include "text/utf8.h"

namespace kestrine {

namespace version_text {

// Strict: malformed input raises std::invalid_argument instead of being replaced, and the
// exception passes through the node builders below. The lead byte gives the count of continuation
// bytes and the least code point that needs that many, which is how overlong forms are caught.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            throw std::invalid_argument("invalid UTF-8");
        }
        // Checked before the loop below reads utf8[i + k]; i is below the size here, so the
        // subtraction cannot wrap.
        if (utf8.size() - i - 1 < extra) throw std::invalid_argument("truncated UTF-8");
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw std::invalid_argument("invalid UTF-8");
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            throw std::invalid_argument("invalid UTF-8");
        }
        // Past U+FFFF a surrogate pair is needed. U+1F600 becomes 0xF600 after the subtraction;
        // its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return out;
}

// Lenient where Utf8ToUtf16 is strict: a surrogate without its partner becomes U+FFFD and nothing
// is thrown for it.
std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace version_text

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutWord(out, static_cast<std::uint16_t>(v & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(v >> 16));
}

// An empty text still writes its terminator, so it takes two bytes.
void PutUtf16z(std::vector<std::uint8_t>& out, std::string_view utf8) {
    for (char16_t c : version_text::Utf8ToUtf16(utf8))
        PutWord(out, c);
    PutWord(out, 0);
}

void PadTo4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0)
        out.push_back(0);
}

std::uint32_t High(const VersionNumber& v) {
    return (std::uint32_t{v[0]} << 16) | v[1];
}
std::uint32_t Low(const VersionNumber& v) {
    return (std::uint32_t{v[2]} << 16) | v[3];
}

// Appends the node at the end of `out`, whose size is the node's offset in the block: padding
// is relative to the block's start.
void AppendNode(std::vector<std::uint8_t>& out, const VersionNode& node) {
    const std::size_t start = out.size();
    PutWord(out, 0);  // wLength, patched below
    PutWord(out, node.ValueLength);
    PutWord(out, node.Type);
    PutUtf16z(out, node.Key);
    PadTo4(out);
    out.insert(out.end(), node.Value.begin(), node.Value.end());
    for (const VersionNode& child : node.Children) {
        // Padding goes before each child, not after it, so the gaps between children count in this
        // node's length but nothing follows the last child.
        PadTo4(out);
        AppendNode(out, child);
    }
    // The length ends with the last byte of the node; the padding after it belongs to no one.
    const std::size_t length = out.size() - start;
    // Example for key "ProductName" with text "Kestrine" at an aligned start: 6 header bytes and
    // 24 for the key make 30, padded to 32, and 18 value bytes give a length of 50.
    if (length > 0xFFFF) throw std::length_error("version block node too long: " + node.Key);
    out[start] = static_cast<std::uint8_t>(length & 0xFF);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

}  // namespace

// Missing trailing parts stay zero, so "1.2" reads as 1, 2 and zeros. Empty text, a trailing dot,
// a sign, a blank, too many parts or a part that overflows its element give nullopt.
std::optional<VersionNumber> ParseVersionNumber(std::string_view text) {
    VersionNumber v{};
    std::size_t part = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        // The order matters: the part count is tested before v[part] is written, and the end
        // before *p is read.
        if (part == v.size() || p == end || *p < '0' || *p > '9') return std::nullopt;
        const auto [next, ec] = std::from_chars(p, end, v[part]);
        if (ec != std::errc()) return std::nullopt;
        ++part;
        p = next;
        if (p == end) return v;
        if (*p != '.') return std::nullopt;
        ++p;
    }
}

std::string VersionNumberText(const VersionNumber& version) {
    std::string text;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(version[i]);
    }
    return text;
}

// The numeric file and product versions are both `version`; productVersionText reaches only the
// "ProductVersion" string, so the two may differ. The strings are written to the block in the
// order listed here.
VersionBlockSpec KestrineVersionBlockSpec(const VersionNumber& version,
                                          std::string_view productVersionText,
                                          std::string_view company) {
    VersionBlockSpec desc;
    desc.FileVersion = version;
    desc.ProductVersion = version;
    desc.Strings = {
        {"CompanyName", std::string(company)},
        {"FileDescription", "log mean temperature difference"},
        {"FileVersion", VersionNumberText(version)},
        {"InternalName", "Kestrine"},
        {"LegalCopyright", std::string(company)},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Kestrine"},
        {"ProductName", "Kestrine"},
        {"ProductVersion", std::string(productVersionText)},
        {"Comments", ""},
    };
    return desc;
}

// ValueLength counts 16-bit units with the terminator, not bytes: "Kestrine" is stored in 18 bytes
// with a ValueLength of 9.
VersionNode VersionNode::Text(std::string key, std::string_view utf8Value) {
    VersionNode node;
    node.Key = std::move(key);
    node.Type = 1;
    PutUtf16z(node.Value, utf8Value);
    if (node.Value.size() / 2 > 0xFFFF) throw std::length_error("version text too long");
    node.ValueLength = static_cast<std::uint16_t>(node.Value.size() / 2);
    return node;
}

// ValueLength counts bytes here, unlike in Text. The size must be taken before the value is moved
// into the node.
VersionNode VersionNode::Binary(std::string key, std::vector<std::uint8_t> value) {
    VersionNode node;
    node.Key = std::move(key);
    if (value.size() > 0xFFFF) throw std::length_error("version value too long");
    node.ValueLength = static_cast<std::uint16_t>(value.size());
    node.Value = std::move(value);
    return node;
}

VersionNode VersionNode::Group(std::string key, std::vector<VersionNode> children) {
    VersionNode node;
    node.Key = std::move(key);
    node.Type = 1;
    node.Children = std::move(children);
    return node;
}

// The order of the list is the record's layout: thirteen 32-bit fields, 52 bytes, which is the
// least the reader accepts. The two zeros at the end are the file date.
std::vector<std::uint8_t> FixedFileInfoBytes(const VersionBlockSpec& desc) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : {kFixedInfoSignature, kFixedInfoStrucVersion, High(desc.FileVersion),
                            Low(desc.FileVersion), High(desc.ProductVersion),
                            Low(desc.ProductVersion), desc.FlagMask, desc.Flags, desc.FileOs,
                            desc.FileType, desc.FileSubtype, std::uint32_t{0}, std::uint32_t{0}}) {
        PutDword(out, v);
    }
    return out;
}

// Fills the key from its last digit backwards, always eight lowercase digits: language 0x0809 and
// code page 0x04e4 give "080904e4".
std::string TranslationKey(std::uint16_t language, std::uint16_t codePage) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::uint32_t both = (std::uint32_t{language} << 16) | codePage;
    std::string key(8, '0');
    for (int i = 0; i < 8; ++i)
        key[7 - i] = kDigits[(both >> (4 * i)) & 0xF];
    return key;
}

VersionNode VersionBlockTree(const VersionBlockSpec& desc) {
    std::vector<VersionNode> strings;
    for (const auto& [key, value] : desc.Strings)
        strings.push_back(VersionNode::Text(key, value));

    // Language first, then code page. The same pair names the string table below, so a reader can
    // go from the translation to its strings; the two must stay in step.
    std::vector<std::uint8_t> translation;
    PutWord(translation, desc.Language);
    PutWord(translation, desc.CodePage);

    VersionNode root = VersionNode::Binary("VS_VERSION_INFO", FixedFileInfoBytes(desc));
    root.Children.push_back(VersionNode::Group(
        "StringFileInfo",
        {VersionNode::Group(TranslationKey(desc.Language, desc.CodePage), std::move(strings))}));
    root.Children.push_back(VersionNode::Group(
        "VarFileInfo", {VersionNode::Binary("Translation", std::move(translation))}));
    return root;
}

// Starts from an empty vector so that the node sits at offset 0. Children cannot be serialized
// apart and joined later, since their padding depends on their offset in the whole block.
std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node) {
    std::vector<std::uint8_t> out;
    AppendNode(out, node);
    return out;
}

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockSpec& desc) {
    return SerializeVersionNode(VersionBlockTree(desc));
}

}  // namespace kestrine
