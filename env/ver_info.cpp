/*
 * Locates a version resource block in a source, cuts it out and answers queries on it. The source,
 * a file or an image in memory, is tried as a bare block, then as ELF, then as PE, and the first
 * locator that reports a range decides. The bytes are then cut to the length the root node
 * declares, and the root must parse. Queries keep no index: each one walks the node tree again
 * from offset 0. TVerInfoRes holds such a block and decodes the translation and the fixed fields
 * on construction, since its string lookups build their paths from the translation.
 */
#include "env/ver_info.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "env/version_block.h"

namespace kestrine {

namespace {

constexpr const char* kNoVersionInfo = "No Version Info Available.";
constexpr const char* kCannotObtain = "Cannot obtain version info.";
constexpr const char* kNoLanguage = "No language info.";
constexpr const char* kNoFixedInfo = "No fixed file info";

// wLength is 16 bits, so no block is longer than this.
constexpr std::size_t kMaxBlock = 0xFFFF;

// Built byte by byte, so neither host byte order nor alignment matters: 0x34 0x12 gives 0x1234.
// The caller must know that two bytes are there.
std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{Le16(p)} | (std::uint32_t{Le16(p + 2)} << 16);
}
std::uint64_t Le64(const std::uint8_t* p) {
    return std::uint64_t{Le32(p)} | (std::uint64_t{Le32(p + 4)} << 32);
}

// ---------------------------------------------------------------------------------------
// Where the bytes come from: a file, read piecewise, or an image in memory.

class Source {
  public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;

    // Subtracts instead of adding, so a huge offset taken from a header cannot wrap round. With a
    // size of 100, offset 96 allows n = 4 but not 5, and offset 100 allows only n = 0.
    bool Has(std::uint64_t offset, std::uint64_t n) const {
        return offset <= Size() && n <= Size() - offset;
    }
    // Nullopt when the range lies outside the source.
    std::optional<std::vector<std::uint8_t>> Bytes(std::uint64_t offset, std::uint64_t n) const {
        // Checked before the allocation, so a bogus length in a header cannot ask for more memory
        // than the source is long.
        if (!Has(offset, n)) return std::nullopt;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
        if (n > 0) Read(offset, out.size(), out.data());
        return out;
    }
    std::optional<std::uint16_t> U16(std::uint64_t offset) const {
        std::uint8_t b[2];
        if (!Has(offset, 2)) return std::nullopt;
        Read(offset, 2, b);
        return Le16(b);
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const {
        std::uint8_t b[4];
        if (!Has(offset, 4)) return std::nullopt;
        Read(offset, 4, b);
        return Le32(b);
    }
    std::optional<std::uint64_t> U64(std::uint64_t offset) const {
        std::uint8_t b[8];
        if (!Has(offset, 8)) return std::nullopt;
        Read(offset, 8, b);
        return Le64(b);
    }

  private:
    // The range is inside the source; a failure is an I/O error.
    virtual void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const = 0;
};

class MemorySource final : public Source {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }

  private:
    // Needs no check of its own: the public readers of Source call Has first.
    void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
        std::copy_n(bytes_.data() + offset, n, out);
    }
    // A view, so the image must outlive this object. The block that ReadBlock returns is a
    // separate copy.
    std::span<const std::uint8_t> bytes_;
};

class FileSource final : public Source {
  public:
    explicit FileSource(const std::filesystem::path& file) {
        // The size query finds no block in a file it cannot open, nor in anything but a file
        // (a FIFO is not even opened: the open could block).
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) throw ENoVerInfoError(kNoVersionInfo);
        in_.open(file, std::ios::binary);
        if (!in_) throw ENoVerInfoError(kNoVersionInfo);
        // The size is taken once, here. If the file shrinks afterwards, ranges still pass Has and
        // the short read raises in Read.
        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_.tellg();
        if (!in_ || end < 0) throw ENoVerInfoError(kNoVersionInfo);
        size_ = static_cast<std::uint64_t>(end);
    }
    std::uint64_t Size() const override { return size_; }

  private:
    void Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
        // Error flags left by an earlier failed read would make this seek and read fail too.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        if (!in_ || static_cast<std::size_t>(in_.gcount()) != n) {
            throw EVerInfoError(kCannotObtain);
        }
    }
    // Mutable because Read is const yet moves the stream position; two threads must not read
    // through one FileSource at the same time.
    mutable std::ifstream in_;
    std::uint64_t size_ = 0;
};

// ---------------------------------------------------------------------------------------
// Finding the block in a file. Nullopt: the file has none. A block that is there but whose
// bytes are not in the file raises, as GetFileVersionInfo fails after a successful size query.

struct Range {
    // Both count from the start of the source. The size is only an upper bound, as the block's own
    // length word decides where it ends.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A bare block starts with three 16-bit words, so its key is at byte 6. The 32 bytes compared
// include the NUL, which rules out longer keys with the same beginning; unlike KeyIs, the match is
// case-sensitive.
std::optional<Range> LocateRaw(const Source& src) {
    static constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
    const auto head = src.Bytes(6, sizeof kRootKey);
    if (!head) return std::nullopt;
    for (std::size_t i = 0; i < sizeof kRootKey / 2; ++i) {
        if (Le16(head->data() + 2 * i) != kRootKey[i]) return std::nullopt;
    }
    return Range{0, src.Size()};
}

std::optional<Range> LocateElf(const Source& src) {
    static constexpr char kSectionName[] = ".kestrine_version";  // with its NUL
    constexpr std::uint32_t kShtNobits = 8;
    constexpr std::uint16_t kShnXindex = 0xFFFF;

    const auto ident = src.Bytes(0, 16);
    if (!ident || (*ident)[0] != 0x7F || (*ident)[1] != 'E' || (*ident)[2] != 'L' ||
        (*ident)[3] != 'F') {
        return std::nullopt;
    }
    const std::uint8_t elfClass = (*ident)[4];
    const std::uint8_t encoding = (*ident)[5];
    // Encoding 1 is little-endian, the only order the Le readers handle. Class 1 is 32-bit and
    // class 2 is 64-bit, which differ in field offsets and entry sizes.
    if (encoding != 1 || (elfClass != 1 && elfClass != 2)) return std::nullopt;
    const bool is64 = elfClass == 2;

    std::optional<std::uint64_t> shoff = src.U64(0x28);
    if (!is64) shoff = src.U32(0x20);
    const auto shentsize = src.U16(is64 ? 0x3A : 0x2E);
    const auto shnum = src.U16(is64 ? 0x3C : 0x30);
    const auto shstrndx = src.U16(is64 ? 0x3E : 0x32);
    // The bytes read from each section header. The table is stepped by the declared entry size,
    // which may be larger but not smaller.
    const std::uint64_t minEntry = is64 ? 64 : 40;
    if (!shoff || !shentsize || !shnum || !shstrndx || *shoff == 0 || *shentsize < minEntry) {
        return std::nullopt;
    }

    struct Section {
        std::uint32_t name, type, link;
        std::uint64_t offset, size;
    };
    auto section = [&](std::uint64_t i) -> std::optional<Section> {
        const auto bytes = src.Bytes(*shoff + i * *shentsize, minEntry);
        if (!bytes) return std::nullopt;
        const std::uint8_t* p = bytes->data();
        // The two classes order and size their fields differently: the link is at byte 40 in a
        // 64-bit header and at byte 24 in a 32-bit one.
        if (is64) return Section{Le32(p), Le32(p + 4), Le32(p + 40), Le64(p + 24), Le64(p + 32)};
        return Section{Le32(p), Le32(p + 4), Le32(p + 24), Le32(p + 16), Le32(p + 20)};
    };

    // With many sections the real count and string-table index live in section 0.
    std::uint64_t count = *shnum;
    std::uint64_t strndx = *shstrndx;
    // A count of 0 means the real one is in the size field of section 0, and an index of 0xFFFF
    // means the real one is in its link field. Both must be settled before the bounds check below.
    if (count == 0 || strndx == kShnXindex) {
        const auto first = section(0);
        if (!first) return std::nullopt;
        if (count == 0) count = first->size;
        if (strndx == kShnXindex) strndx = first->link;
    }
    // The division comes first so that the product cannot overflow: with 64-byte entries in a
    // 6400-byte file, any count above 100 stops here. Once this passes, the header of every index
    // below count lies inside the source.
    if (count > src.Size() / *shentsize || !src.Has(*shoff, count * *shentsize) ||
        strndx >= count) {
        return std::nullopt;
    }
    const auto names = section(strndx);
    if (!names || !src.Has(names->offset, names->size)) return std::nullopt;

    for (std::uint64_t i = 0; i < count; ++i) {
        const auto s = section(i);
        // The name must start inside the string table with room for all 18 bytes, NUL included.
        // Testing the start first keeps the subtraction from wrapping. A section that fails is
        // skipped, not treated as an error.
        if (!s || s->name >= names->size || names->size - s->name < sizeof kSectionName) continue;
        const auto name = src.Bytes(names->offset + s->name, sizeof kSectionName);
        if (!name || !std::equal(name->begin(), name->end(), kSectionName)) continue;
        // A NOBITS section takes up no bytes in the file, so its offset and size give nothing to
        // read. The named section does exist, so this raises instead of letting ReadBlock go on to
        // the PE locator.
        if (s->type == kShtNobits || !src.Has(s->offset, s->size)) {
            throw EVerInfoError(kCannotObtain);
        }
        return Range{s->offset, s->size};
    }
    return std::nullopt;
}

std::optional<Range> LocatePe(const Source& src) {
    constexpr std::uint32_t kRtVersion = 16;
    constexpr std::uint32_t kSubdirectory = 0x80000000;
    constexpr std::uint64_t kSectionHeader = 40;

    // An empty optional is unequal to any number, so a source too short for the field is rejected
    // by the same test.
    if (src.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
    const auto lfanew = src.U32(0x3C);
    if (!lfanew || src.U32(*lfanew) != 0x00004550) return std::nullopt;  // "PE\0\0"
    // Widened to 64 bits, since a header offset near 2^32 would otherwise wrap to the start of the
    // file.
    const std::uint64_t coff = *lfanew + std::uint64_t{4};
    const auto sectionCount = src.U16(coff + 2);
    const auto optionalSize = src.U16(coff + 16);
    const std::uint64_t opt = coff + 20;
    const auto magic = src.U16(opt);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;
    std::uint64_t dirCountAt = 0;
    if (*magic == 0x10B) {
        dirCountAt = 92;  // PE32
    } else if (*magic == 0x20B) {
        dirCountAt = 108;  // PE32+
    } else {
        return std::nullopt;
    }
    // The directory entries follow the 4-byte count, 8 bytes each, and resources are entry 2. That
    // gives offset 112 for PE32 and 128 for PE32+.
    const std::uint64_t resourceDirAt = dirCountAt + 4 + 2 * 8;
    const auto dirCount = src.U32(opt + dirCountAt);
    // A count of at least 3 is needed for entry 2 to exist, and the optional header must be long
    // enough to hold it: 120 bytes for PE32, 136 for PE32+.
    if (!dirCount || *dirCount <= 2 || *optionalSize < resourceDirAt + 8) return std::nullopt;
    const auto rsrcRva = src.U32(opt + resourceDirAt);
    if (!rsrcRva || *rsrcRva == 0) return std::nullopt;

    // The section table starts where the optional header ends by its declared size, not at a fixed
    // offset.
    const auto table = src.Bytes(opt + *optionalSize, *sectionCount * kSectionHeader);
    if (!table) return std::nullopt;
    // The file offset of `n` bytes at `rva`, when all of them are in the file.
    auto map = [&](std::uint64_t rva, std::uint64_t n) -> std::optional<std::uint64_t> {
        for (std::size_t i = 0; i < *sectionCount; ++i) {
            const std::uint8_t* h = table->data() + i * kSectionHeader;
            const std::uint32_t virtualSize = Le32(h + 8), va = Le32(h + 12);
            const std::uint32_t rawSize = Le32(h + 16), rawPointer = Le32(h + 20);
            // A virtual size of 0 falls back to the raw size; otherwise such a section would
            // contain no address at all.
            const std::uint64_t extent = virtualSize != 0 ? virtualSize : rawSize;
            if (rva < va || rva - va >= extent) continue;
            const std::uint64_t inSection = rva - va;
            // An address may lie in the part of a section that exists only in memory, past its raw
            // data. With va 0x3000, raw size 0x200 and raw pointer 0x800, rva 0x3010 maps to 0x810
            // and at most 0x1F0 bytes can follow.
            if (inSection > rawSize || n > rawSize - inSection) return std::nullopt;
            const std::uint64_t offset = rawPointer + inSection;
            if (!src.Has(offset, n)) return std::nullopt;
            return offset;
        }
        return std::nullopt;
    };
    // The OffsetToData of the entry `pick` chooses in the directory at `dirOffset` from the
    // resource root; nullopt when there is none.
    auto entry =
        [&](std::uint64_t dirOffset,
            const std::function<bool(std::uint32_t)>& pick) -> std::optional<std::uint32_t> {
        // Mapping all 16 header bytes first is what makes it valid to dereference the two counts
        // below without a test.
        const auto header = map(*rsrcRva + dirOffset, 16);
        if (!header) return std::nullopt;
        const auto named = src.U16(*header + 12);
        const auto ids = src.U16(*header + 14);
        const std::uint64_t n = std::uint64_t{*named} + *ids;
        // The whole entry array must map as one piece. Two 16-bit counts make at most 131070
        // entries, so n * 8 cannot overflow.
        const auto entries = map(*rsrcRva + dirOffset + 16, n * 8);
        if (!entries) return std::nullopt;
        for (std::uint64_t i = 0; i < n; ++i) {
            const auto name = src.U32(*entries + i * 8);
            if (name && pick(*name)) return src.U32(*entries + i * 8 + 4);
        }
        return std::nullopt;
    };

    // Type RT_VERSION, then the first name, then the first language.
    const auto types = entry(0, [](std::uint32_t name) { return name == kRtVersion; });
    if (!types || !(*types & kSubdirectory)) return std::nullopt;
    const auto names = entry(*types & ~kSubdirectory, [](std::uint32_t) { return true; });
    if (!names || !(*names & kSubdirectory)) return std::nullopt;
    const auto languages = entry(*names & ~kSubdirectory, [](std::uint32_t) { return true; });
    if (!languages || (*languages & kSubdirectory)) return std::nullopt;
    // The offset of the data entry counts from the resource root, but the address stored in that
    // entry is an RVA, so the data is mapped below without adding rsrcRva.
    const auto dataEntry = map(*rsrcRva + std::uint64_t{*languages}, 8);
    if (!dataEntry) return std::nullopt;
    const auto dataRva = src.U32(*dataEntry);
    const auto dataSize = src.U32(*dataEntry + 4);
    const auto data = map(*dataRva, *dataSize);
    // Up to here a broken structure counts as no resource. Now the entry has been found, so data
    // that is not in the file is an error.
    if (!data) throw EVerInfoError(kCannotObtain);
    return Range{*data, *dataSize};
}

// The block at its root's length. A block of length 0 counts as none.
std::optional<std::vector<std::uint8_t>> TakeBlock(std::span<const std::uint8_t> data);

std::optional<std::vector<std::uint8_t>> ReadBlock(const Source& src) {
    std::optional<Range> range = LocateRaw(src);
    if (!range) range = LocateElf(src);
    if (!range) range = LocatePe(src);
    if (!range) return std::nullopt;
    // The cap keeps a large file or section from being loaded whole, and cannot cut a block short,
    // because a block's length fits in 16 bits.
    const auto data = src.Bytes(range->offset, std::min<std::uint64_t>(range->size, kMaxBlock));
    if (!data) throw EVerInfoError(kCannotObtain);
    return TakeBlock(*data);
}

// ---------------------------------------------------------------------------------------
// The walker. Offsets are from the block's start; every length is checked against the end of
// the enclosing node before it is trusted.

struct Node {
    std::size_t begin = 0;
    std::size_t end = 0;  // begin + wLength
    // Counted in UTF-16 units when type is 1 and in bytes otherwise, as declared; it may reach
    // past the end of the node.
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::size_t keyBegin = 0;
    std::size_t keyUnits = 0;  // without the NUL
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;  // the value as far as it lies inside the node
    // Not clamped to end: a value at or past it means that the node has no children.
    std::size_t childrenBegin = 0;
};

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays. Padding is relative to the block's
// start, so pass offsets into the block, not addresses.
std::size_t Align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Nullopt unless the header, the declared length and a terminated key all fit below limit. A value
// that is too long is no failure; it is cut at the node's end.
std::optional<Node> ParseNode(std::span<const std::uint8_t> block, std::size_t begin,
                              std::size_t limit) {
    limit = std::min(limit, block.size());
    if (begin > limit || limit - begin < 6) return std::nullopt;
    Node node;
    node.begin = begin;
    const std::uint16_t length = Le16(block.data() + begin);
    if (length < 6 || length > limit - begin) return std::nullopt;
    node.end = begin + length;
    node.valueLength = Le16(block.data() + begin + 2);
    node.type = Le16(block.data() + begin + 4);
    node.keyBegin = begin + 6;
    std::size_t pos = node.keyBegin;
    while (true) {
        // pos never passes node.end: the length is at least 6, and pos moves by 2 only when 2
        // bytes remain. The subtraction therefore cannot wrap.
        if (node.end - pos < 2) return std::nullopt;  // no NUL inside the node
        if (Le16(block.data() + pos) == 0) break;
        pos += 2;
    }
    node.keyUnits = (pos - node.keyBegin) / 2;
    // For a root at 0 with a 15-unit key, the NUL is at 36 and the value starts at Align4(38) =
    // 40. A 52-byte value then ends at 92, where the children begin.
    const std::size_t valueBegin = Align4(pos + 2);
    const std::size_t declared =
        node.type == 1 ? std::size_t{node.valueLength} * 2 : std::size_t{node.valueLength};
    // A node without a value may end before the padding does. Clamping both ends keeps valueBegin
    // <= valueEnd <= end, which the callers' subspan arithmetic relies on.
    node.valueBegin = std::min(valueBegin, node.end);
    node.valueEnd = std::min(valueBegin + declared, node.end);
    node.childrenBegin = Align4(valueBegin + declared);
    return node;
}

// Calls `visit` for each well-formed child in order until it returns true. A malformed child
// ends the list: the next one cannot be found without trusting its length.
bool ForEachChild(std::span<const std::uint8_t> block, const Node& parent,
                  const std::function<bool(const Node&)>& visit) {
    // Each child is at least 6 bytes long, so pos always advances and the loop ends. False means
    // that no visit returned true, whether the list ran out or broke off at a malformed child.
    std::size_t pos = parent.childrenBegin;
    while (pos < parent.end) {
        const auto child = ParseNode(block, pos, parent.end);
        if (!child) return false;
        if (visit(*child)) return true;
        pos = Align4(child->end);
    }
    return false;
}

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Case is ignored for ASCII letters only; other characters must match exactly.
bool KeyIs(std::span<const std::uint8_t> block, const Node& node, std::u16string_view key) {
    if (node.keyUnits != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (FoldAscii(Le16(block.data() + node.keyBegin + 2 * i)) != FoldAscii(key[i])) {
            return false;
        }
    }
    return true;
}

// Does no bounds check: the caller must know that count units from begin lie inside the block.
std::u16string Units(std::span<const std::uint8_t> block, std::size_t begin, std::size_t count) {
    std::u16string units;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = Le16(block.data() + begin + 2 * i);
        if (c == 0) break;
        units += c;
    }
    return units;
}

std::string Key(std::span<const std::uint8_t> block, const Node& node) {
    return version_text::Utf16ToUtf8(Units(block, node.keyBegin, node.keyUnits));
}

// The text of a value, up to its first NUL.
std::string Text(std::span<const std::uint8_t> bytes) {
    // The halving drops an odd last byte, which a value cut off at its node's end can have.
    return version_text::Utf16ToUtf8(Units(bytes, 0, bytes.size() / 2));
}

// Takes one path part per round: "\\VarFileInfo\\Translation" moves from the root to VarFileInfo
// and then to Translation. Leading and repeated backslashes are skipped, so "\\" and an empty path
// both give the root.
std::optional<Node> FindNode(std::span<const std::uint8_t> block, std::string_view path) {
    auto node = ParseNode(block, 0, block.size());
    while (node) {
        while (!path.empty() && path.front() == '\\')
            path.remove_prefix(1);
        if (path.empty()) return node;
        const std::size_t cut = std::min(path.find('\\'), path.size());
        std::u16string key;
        try {
            key = version_text::Utf8ToUtf16(path.substr(0, cut));
        } catch (const std::invalid_argument&) {
            // A part that cannot be converted to UTF-16 is treated as a key that is not there.
            return std::nullopt;
        }
        path.remove_prefix(cut);
        std::optional<Node> found;
        ForEachChild(block, *node, [&](const Node& child) {
            if (!KeyIs(block, child, key)) return false;
            // The first child with a matching key is taken, with no return to a later duplicate if
            // the rest of the path is missing below it.
            found = child;
            return true;
        });
        // Stays empty when no child matched, which ends the loop.
        node = found;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> TakeBlock(std::span<const std::uint8_t> data) {
    if (data.empty()) return std::nullopt;
    if (data.size() < 2) throw EVerInfoError(kCannotObtain);
    const std::uint16_t length = Le16(data.data());
    if (length == 0) return std::nullopt;
    // The root claims more bytes than its range holds, so the block is truncated.
    if (length > data.size()) throw EVerInfoError(kCannotObtain);
    // Exactly as long as the block, so that nothing past it can be reached.
    std::vector<std::uint8_t> block(data.begin(), data.begin() + length);
    // A block that is returned has a root that parses, so a later query for "\\" on it finds a
    // node.
    if (!ParseNode(block, 0, block.size())) throw EVerInfoError(kCannotObtain);
    return block;
}

}  // namespace

// Each word holds two parts, high half first: ms 0x00060001 and ls 0x1DB10000 give 6, 1, 7601 and
// 0.
std::string FormatVersion(std::uint32_t ms, std::uint32_t ls) {
    return VersionNumberText(
        {static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms & 0xFFFF),
         static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls & 0xFFFF)});
}

// A path that is not a regular file or cannot be opened raises ENoVerInfoError, while a readable
// file without a block gives nullopt.
std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const std::filesystem::path& file) {
    return ReadBlock(FileSource(file));
}

std::optional<std::vector<std::uint8_t>> FindVersionBlock(std::span<const std::uint8_t> image) {
    return ReadBlock(MemorySource(image));
}

std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> block,
                                              std::string_view path) {
    const auto node = FindNode(block, path);
    if (!node) return std::nullopt;
    // The length is passed on as declared, so it can exceed the bytes supplied when the value was
    // cut at its node's end. Use the size of Bytes for bounds.
    return VersionValue{block.subspan(node->valueBegin, node->valueEnd - node->valueBegin),
                        node->valueLength, node->type};
}

std::vector<std::pair<std::string, std::string>> VersionStringTable(
    std::span<const std::uint8_t> block, std::string_view tableKey) {
    std::vector<std::pair<std::string, std::string>> strings;
    // A backslash in the key would make FindNode descend further, and the children of some other
    // node would be listed as strings.
    if (tableKey.find('\\') != std::string_view::npos) return strings;
    const auto table = FindNode(block, "\\StringFileInfo\\" + std::string(tableKey));
    if (!table) return strings;
    ForEachChild(block, *table, [&](const Node& s) {
        strings.emplace_back(Key(block, s),
                             Text(block.subspan(s.valueBegin, s.valueEnd - s.valueBegin)));
        // Returning false keeps the walk going to the last child. If a malformed one ends it
        // early, the strings gathered so far are still returned.
        return false;
    });
    return strings;
}

TVerInfoRes::TVerInfoRes(const std::filesystem::path& fileName)
    : TVerInfoRes(fileName.string(), ReadVersionBlock(fileName)) {}

TVerInfoRes TVerInfoRes::FromImage(std::span<const std::uint8_t> image, std::string fileName) {
    return TVerInfoRes(std::move(fileName), FindVersionBlock(image));
}

TVerInfoRes::TVerInfoRes(std::string fileName, std::optional<std::vector<std::uint8_t>> block)
    : fileName_(std::move(fileName)) {
    if (!block) throw ENoVerInfoError(kNoVersionInfo);
    buffer_ = std::move(*block);

    // A list too short for one entry has no entry to take.
    const auto translation = QueryVersionValue(buffer_, "\\VarFileInfo\\Translation");
    // The list holds pairs of 16-bit words, language then code page. Only the first pair is used,
    // and its four bytes must really be present, whatever length is declared.
    if (!translation || translation->Bytes.size() < 4) throw EVerInfoError(kNoLanguage);
    language_ = Le16(translation->Bytes.data());
    codePage_ = Le16(translation->Bytes.data() + 2);

    const auto fixed = QueryVersionValue(buffer_, "\\");
    // The fixed information is the value of the root node itself. The loop below reads 13 fields
    // of 4 bytes, so kFixedInfoSize must not be less than 52.
    if (!fixed || fixed->Bytes.size() < kFixedInfoSize) throw eNoFixeVerInfo(kNoFixedInfo);
    // The array order is the order in the block, as the index gives the offset: FileFlags has
    // index 7 and is read from byte 28. Moving an entry would silently swap fields.
    std::uint32_t* fields[] = {
        &fixed_.Signature,     &fixed_.StrucVersion,     &fixed_.FileVersionMS,
        &fixed_.FileVersionLS, &fixed_.ProductVersionMS, &fixed_.ProductVersionLS,
        &fixed_.FileFlagsMask, &fixed_.FileFlags,        &fixed_.FileOS,
        &fixed_.FileType,      &fixed_.FileSubtype,      &fixed_.FileDateMS,
        &fixed_.FileDateLS,
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = Le32(fixed->Bytes.data() + 4 * i);
    }

    // The names reach flags_ in this order, not in the order of their bits.
    static constexpr std::pair<std::uint32_t, const char*> kFlagNames[] = {
        {0x02, "Pre-release"},
        {0x08, "Private build"},
        {0x20, "Special build"},
        {0x01, "Debug"},
    };
    // A flag counts only if the mask declares it valid: mask 0x3F with flags 0x03 gives
    // "Pre-release" and then "Debug", but mask 0x01 leaves only "Debug".
    const std::uint32_t set = fixed_.FileFlagsMask & fixed_.FileFlags;
    for (const auto& [bit, name] : kFlagNames) {
        if (set & bit) flags_.emplace_back(name);
    }
}

// Looks only in the table for the first translation. A missing string gives empty text, so callers
// cannot tell it from one that is present but empty.
std::string TVerInfoRes::StringValue(std::size_t index) const {
    const std::string path =
        "\\StringFileInfo\\" + TranslationKey() + "\\" + std::string(VersionKeyNames.at(index));
    const auto value = QueryVersionValue(buffer_, path);
    return value ? Text(value->Bytes) : std::string();
}

std::string TVerInfoRes::FileVersionText() const {
    return FormatVersion(fixed_.FileVersionMS, fixed_.FileVersionLS);
}

std::string TVerInfoRes::ProductVersionText() const {
    return FormatVersion(fixed_.ProductVersionMS, fixed_.ProductVersionLS);
}

std::string TVerInfoRes::ProductNameText() const {
    // Tied to the order of VersionKeyNames: inserting a name before position 7 would change what
    // this returns.
    return StringValue(7);
}

std::vector<std::pair<std::string, std::string>> TVerInfoRes::StringTable() const {
    return VersionStringTable(buffer_, TranslationKey());
}

std::string TVerInfoRes::TranslationKey() const {
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments.
    return ::kestrine::TranslationKey(language_, codePage_);
}

// Errors from the constructor pass through to the caller. A missing product name is not one of
// them: the caption then starts with the space.
std::string VersionCaption(const std::filesystem::path& fileName) {
    const TVerInfoRes info(fileName);
    return info.ProductNameText() + " " + info.FileVersionText();
}

}  // namespace kestrine
