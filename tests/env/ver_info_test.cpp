/*
 * Tests reading a version block, from finding its bytes in a file to answering queries about them.
 * The helpers at the top start from one spec of the program's block and either serialise it as it
 * stands or edit its tree or raw bytes first. Small builders then wrap the result in hand-made ELF
 * and PE images. Reads go through an adapter that turns an exception into text, so tables of rows
 * can compare successes and errors alike. The last tests compare the blocks with those of the GNU
 * resource tools, and skip where these are not installed.
 */
#include "env/ver_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/version_block.h"
#include "temp_folder.h"

namespace kestrine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The expected errors are spelled as Outcome spells them, class name first, so one string
// comparison checks both the exception's class and its message.
const std::string kNoBlock = "ENoVerInfoError: No Version Info Available.";
const std::string kCannotRead = "EVerInfoError: Cannot obtain version info.";
const std::string kNoLanguage = "EVerInfoError: No language info.";
const std::string kNoFixed = "eNoFixeVerInfo: No fixed file info";

VersionBlockSpec KestrineSpec() {
    return KestrineVersionBlockSpec({1, 0, 1, 0}, "1.0.0.0", "Marrowfield");
}

Bytes KestrineBlock() {
    return BuildVersionBlock(KestrineSpec());
}

// The program's tree after `edit`; the root's children are StringFileInfo, then VarFileInfo.
Bytes EditedBlock(const std::function<void(VersionNode&)>& edit) {
    VersionNode root = VersionBlockTree(KestrineSpec());
    edit(root);
    return SerializeVersionNode(root);
}

// Overwrites two bytes, low byte first, as the block stores its 16-bit words. Both positions must
// already exist, because nothing is resized: writing 0x1234 at 0 leaves 34 12.
void SetWord(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The offset of the node whose key is `key` (ASCII), found by its UTF-16 spelling.
std::size_t NodeOffset(const Bytes& block, std::string_view key) {
    // Each ASCII character becomes itself and a zero byte, so "VS" is searched for as 56 00 53 00.
    Bytes pattern;
    for (char c : key)
        pattern.insert(pattern.end(), {static_cast<std::uint8_t>(c), 0});
    // The terminating NUL belongs to the pattern so that a longer key beginning with the same
    // letters does not match.
    pattern.insert(pattern.end(), {0, 0});
    const auto at = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    if (at == block.end()) throw std::logic_error("no node " + std::string(key));
    // The key follows three 16-bit words, so the node starts 6 bytes before the match. The first
    // match wins, so a value spelled like the key and standing earlier would be taken instead.
    return static_cast<std::size_t>(at - block.begin()) - 6;
}

// The error a read raises, as "<class>: <message>", or "none".
std::string Outcome(const std::function<void()>& read) {
    // An exception outside these three classes is not caught here and fails the calling test, so
    // an unexpected kind of error cannot pass as a version error.
    try {
        read();
        return "none";
    } catch (const ENoVerInfoError& e) {
        return std::string("ENoVerInfoError: ") + e.what();
    } catch (const EVerInfoError& e) {
        return std::string("EVerInfoError: ") + e.what();
    } catch (const eNoFixeVerInfo& e) {
        return std::string("eNoFixeVerInfo: ") + e.what();
    }
}

std::string ImageOutcome(const Bytes& image) {
    return Outcome([&] { TVerInfoRes::FromImage(image); });
}

// Every answer of a reader, one per line, for comparing two readers at once.
std::string Describe(const TVerInfoRes& info) {
    std::ostringstream out;
    out << "file " << info.FileVersionText() << "\nproduct " << info.ProductVersionText()
        << "\ntranslation " << info.TranslationKey() << "\nflags";
    for (const std::string& flag : info.FlagNames())
        out << " [" << flag << "]";
    for (std::size_t i = 0; i < VersionKeyNames.size(); ++i) {
        out << "\n" << VersionKeyNames[i] << " = " << info.StringValue(i);
    }
    for (const auto& [key, value] : info.StringTable())
        out << "\ntable " << key << " = " << value;
    return out.str();
}

fs::path WriteBytes(const TempFolder& folder, std::string_view name, const Bytes& bytes) {
    // Building the string from iterators keeps zero bytes, of which a block has many; going
    // through a C string would stop at the first one.
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

// ---------------------------------------------------------------------------------------
// Executable images around a block, laid out as linkers lay them out.

class Image {
  public:
    // Writes the low `size` bytes of the value, least significant first, and grows the image with
    // zeros when needed. It never shrinks it, so fields can be written in any order and gaps read
    // as zero. `size` must be at most 8, or the shift would exceed the value's width.
    void Put(std::size_t at, std::uint64_t value, std::size_t size) {
        if (bytes.size() < at + size) bytes.resize(at + size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[at + i] = (value >> (8 * i)) & 0xFF;
    }
    // Overwrites whatever lies in the range and zero-fills any gap before it, just as the integer
    // overload does.
    void Put(std::size_t at, const Bytes& data) {
        if (bytes.size() < at + data.size()) bytes.resize(at + data.size());
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    Bytes bytes;
};

// An ELF file whose section `name` holds `contents`; its header may claim another size.
Bytes MakeElf(const Bytes& contents, bool is64, const std::string& name = ".kestrine_version",
              std::optional<std::uint64_t> claimedSize = std::nullopt) {
    // The file is laid out as header, contents, section names, section header table. The header
    // fields that point at the table are filled in last, once its offset is known.
    Image elf;
    elf.Put(0, {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(is64 ? 2 : 1), 1, 1});
    elf.Put(0x10, 2, 2);              // ET_EXEC
    elf.Put(0x12, is64 ? 62 : 3, 2);  // x86-64, i386
    elf.Put(0x14, 1, 4);
    // The 64-bit header takes 64 bytes and the 32-bit one 52, so contents at 64 clear either.
    const std::size_t dataAt = 64;
    elf.Put(dataAt, contents);
    // The table opens with a NUL, which puts `name` at offset 1 and ".shstrtab" at 2 +
    // name.size(). For the default name of 17 characters that is 19, and the section headers below
    // refer to these offsets.
    const std::string names = std::string(1, '\0') + name + '\0' + ".shstrtab" + '\0';
    const std::size_t namesAt = dataAt + contents.size();
    elf.Put(namesAt, Bytes(names.begin(), names.end()));
    // Rounds up to a multiple of 8 for the header table: an end at 101 gives 104, and an end at
    // 104 stays there.
    const std::size_t shoff = (namesAt + names.size() + 7) / 8 * 8;
    const std::size_t entry = is64 ? 64 : 40;
    struct Section {
        std::uint64_t name, type, offset, size;
    };
    // The first entry is the null section that ELF reserves for index 0. A claimed size changes
    // only the header's figure, not the bytes written, which is how a section comes to reach past
    // the end of the file.
    const Section sections[] = {
        {0, 0, 0, 0},
        {1, 1, dataAt, claimedSize.value_or(contents.size())},  // SHT_PROGBITS
        {2 + name.size(), 3, namesAt, names.size()},            // SHT_STRTAB
    };
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        const std::size_t at = shoff + i * entry;
        elf.Put(at, sections[i].name, 4);
        elf.Put(at + 4, sections[i].type, 4);
        // Offset and size sit at 24 and 32 as 8-byte fields in a 64-bit entry, but at 16 and 20 as
        // 4-byte fields in a 32-bit one, because the flags and address before them also differ in
        // width.
        elf.Put(at + (is64 ? 24 : 16), sections[i].offset, is64 ? 8 : 4);
        elf.Put(at + (is64 ? 32 : 20), sections[i].size, is64 ? 8 : 4);
        // Stretches the file to the end of the entry. Without it the last 64-bit header would stop
        // after 40 of its 64 bytes and the table would be cut short.
        elf.Put(at + entry - 4, 0, 4);
    }
    // Both branches set the same fields at the offsets of their class: the table's position, the
    // header size, the entry size, the entry count, and 2 as the index of the section holding the
    // names.
    if (is64) {
        elf.Put(0x28, shoff, 8);
        elf.Put(0x34, 64, 2);
        elf.Put(0x3A, entry, 2);
        elf.Put(0x3C, std::size(sections), 2);
        elf.Put(0x3E, 2, 2);
    } else {
        elf.Put(0x20, shoff, 4);
        elf.Put(0x28, 52, 2);
        elf.Put(0x2E, entry, 2);
        elf.Put(0x30, std::size(sections), 2);
        elf.Put(0x32, 2, 2);
    }
    return elf.bytes;
}

// A Windows PE file with one ".rsrc" section holding one resource of `type`, name 1, language
// 0x0409. A named type may come first, as in real files; the data entry may claim another size.
Bytes MakePe(const Bytes& data, bool pe32plus, std::uint32_t type = 16, bool namedTypeFirst = false,
             std::optional<std::uint32_t> claimedSize = std::nullopt) {
    // In a resource directory entry the top bit marks the offset as leading to another directory,
    // or the name field as leading to a string; without it they are a data entry and a numeric id.
    constexpr std::uint32_t kSubdirectory = 0x80000000;
    // The section's address in memory differs from its offset in the file, so a reader has to
    // translate addresses through the section table to reach the data.
    constexpr std::uint32_t kRsrcRva = 0x1000;
    constexpr std::size_t kRsrcFile = 0x200;

    Image rsrc;
    // A directory is a 16-byte header followed by 8 bytes per entry. With one root entry the
    // offsets come to 24, 40, 64, 88, 104 and 112; a second root entry moves each of them on by 8.
    const std::size_t rootEntries = namedTypeFirst ? 2 : 1;
    const std::size_t namedDir = 16 + 8 * rootEntries;  // the named type's, left empty
    const std::size_t nameDir = namedDir + 16;
    const std::size_t languageDir = nameDir + 24;
    const std::size_t dataEntry = languageDir + 24;
    const std::size_t nameString = dataEntry + 16;
    const std::size_t dataAt = nameString + 8;
    // The words at 12 and 14 count the named and the numbered entries. Named entries come first in
    // a directory, so a reader looking for a numeric type has to step over them.
    rsrc.Put(12, namedTypeFirst ? 1 : 0, 2);
    rsrc.Put(14, 1, 2);
    if (namedTypeFirst) {
        rsrc.Put(16, kSubdirectory | nameString, 4);
        rsrc.Put(20, kSubdirectory | namedDir, 4);
        rsrc.Put(namedDir + 12, 0, 4);
        rsrc.Put(nameString, 1, 2);  // the one-character name "X"
        rsrc.Put(nameString + 2, 'X', 2);
    }
    // The numeric type takes the last root slot: offset 16 when it is alone, 24 when the named
    // type precedes it.
    rsrc.Put(16 + 8 * (rootEntries - 1), type, 4);
    rsrc.Put(20 + 8 * (rootEntries - 1), kSubdirectory | nameDir, 4);
    rsrc.Put(nameDir + 14, 1, 2);
    rsrc.Put(nameDir + 16, 1, 4);
    rsrc.Put(nameDir + 20, kSubdirectory | languageDir, 4);
    rsrc.Put(languageDir + 14, 1, 2);
    rsrc.Put(languageDir + 16, 0x0409, 4);
    rsrc.Put(languageDir + 20, dataEntry, 4);
    // Directory offsets count from the start of the section, but a data entry holds an address in
    // the loaded image, hence the added base: data at 112 is recorded as 0x1070.
    rsrc.Put(dataEntry, kRsrcRva + dataAt, 4);
    // Like the ELF builder's claimed size, this alters only what the entry says, while the data
    // written below keeps its true length.
    rsrc.Put(dataEntry + 4, claimedSize.value_or(static_cast<std::uint32_t>(data.size())), 4);
    rsrc.Put(dataAt, data);
    // The raw size is rounded up to whole 0x200-byte units, so 0x201 bytes of resources occupy
    // 0x400 in the file.
    const std::size_t rawSize = (rsrc.bytes.size() + 0x1FF) / 0x200 * 0x200;

    Image pe;
    pe.Put(0, 'M' | ('Z' << 8), 2);
    // The field at 0x3C of the DOS header tells where the PE signature starts; the COFF header
    // follows its four bytes at 0x44.
    pe.Put(0x3C, 0x40, 4);
    pe.Put(0x40, 0x00004550, 4);  // "PE\0\0"
    const std::size_t coff = 0x44;
    const std::size_t optionalSize = pe32plus ? 240 : 224;
    pe.Put(coff, pe32plus ? 0x8664 : 0x14C, 2);
    pe.Put(coff + 2, 1, 2);
    pe.Put(coff + 16, optionalSize, 2);
    pe.Put(coff + 18, 0x0102, 2);
    const std::size_t opt = coff + 20;
    // The data directories start 16 bytes later in PE32+ because some of its fields are 8 bytes
    // wide. Each directory takes 8 bytes and resources are the third, which gives the 16 added
    // below.
    const std::size_t dirs = opt + (pe32plus ? 112 : 96);
    pe.Put(opt, pe32plus ? 0x20B : 0x10B, 2);
    pe.Put(dirs - 4, 16, 4);  // NumberOfRvaAndSizes
    pe.Put(dirs + 16, kRsrcRva, 4);
    pe.Put(dirs + 20, rsrc.bytes.size(), 4);
    // The section header follows the optional header. Even with the longer one it runs from 0x148
    // to 0x170, clear of the section data at 0x200.
    const std::size_t section = opt + optionalSize;
    pe.Put(section, Bytes{'.', 'r', 's', 'r', 'c', 0, 0, 0});
    pe.Put(section + 8, rsrc.bytes.size(), 4);
    pe.Put(section + 12, kRsrcRva, 4);
    pe.Put(section + 16, rawSize, 4);
    pe.Put(section + 20, kRsrcFile, 4);
    pe.Put(section + 36, 0x40000040, 4);
    pe.Put(kRsrcFile, rsrc.bytes);
    pe.Put(kRsrcFile + rawSize - 1, 0, 1);
    return pe.bytes;
}

// ---------------------------------------------------------------------------------------

TEST(VerInfoBlock, KestrineBlockAnswersEveryQuery) {
    const TVerInfoRes info = TVerInfoRes::FromImage(KestrineBlock());
    EXPECT_EQ(info.ProductNameText() + " " + info.FileVersionText(), "Kestrine 1.0.1.0");
    EXPECT_EQ(info.ProductVersionText(), "1.0.1.0");
    EXPECT_TRUE(info.FlagNames().empty());
    EXPECT_EQ(info.Language(), 0x0809);
    EXPECT_EQ(info.CodePage(), 1252);
    // The key is the language and code page as four hex digits each: 0x0809, then 1252, which is
    // 0x04E4.
    EXPECT_EQ(info.TranslationKey(), "080904e4");

    const FixedFileInfo& fixed = info.FixedInfo();
    EXPECT_EQ(fixed.Signature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.StrucVersion, 0x00010000u);
    EXPECT_EQ(fixed.FileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.FileFlags, 0u);
    EXPECT_EQ(fixed.FileOS, 0x40004u);
    EXPECT_EQ(fixed.FileType, 1u);

    // Listed in the order of VersionKeyNames and indexed in step with it, so a key added there
    // needs an entry here, or the loop would read past the array.
    const char* expected[] = {
        "Marrowfield", "log mean temperature difference",
        "1.0.1.0",     "Kestrine",
        "Marrowfield", "",
        "Kestrine",    "Kestrine",
        "1.0.0.0",     "",
    };
    for (std::size_t i = 0; i < VersionKeyNames.size(); ++i) {
        EXPECT_EQ(info.StringValue(i), expected[i]) << VersionKeyNames[i];
    }
    // Compares the whole table with the spec, which also covers the keys' spelling, their order
    // and the entries with empty text.
    EXPECT_EQ(info.StringTable(), KestrineSpec().Strings);
}

// Table rows of variations on the program's block, each read back through the reader.
TEST(VerInfoBlock, StringValuesComeFromTheFirstTranslationsTable) {
    struct Row {
        const char* name;
        std::function<void(VersionNode&)> edit;
        std::size_t index;
        std::string expected;
    };
    const Row rows[] = {
        {"CompanyIsABuildSettingInUtf8",
         [](VersionNode& root) {
             root = VersionBlockTree(
                 KestrineVersionBlockSpec({1, 0, 1, 0}, "1.0.0.0", "Ærø Ingeniør € 𝄞"));
         },
         4, "Ærø Ingeniør € 𝄞"},
        {"KeysMatchWithoutRegardToCase",
         [](VersionNode& root) {
             // Only the spelling changes: the table's key gets capital hex digits and string 7,
             // ProductName, a mixed-case name. Both lookups still have to succeed.
             VersionNode& table = root.Children[0].Children[0];
             table.Key = "080904E4";
             table.Children[7].Key = "PRODUCTname";
         },
         7, "Kestrine"},
        {"TableOfAnotherLanguageGivesEmptyText",
         [](VersionNode& root) { root.Children[0].Children[0].Key = "040904b0"; }, 7, ""},
        {"OnlyTheFirstTranslationCounts",
         [](VersionNode& root) {
             // Adds a second string table and puts its translation first. The bytes 09 04 B0 04
             // are the words 0x0409 and 0x04B0, giving key 040904b0; the program's own pair comes
             // second and must not be consulted.
             VersionNode first =
                 VersionNode::Group("040904b0", {VersionNode::Text("Comments", "first")});
             root.Children[0].Children.push_back(first);
             root.Children[1].Children[0] = VersionNode::Binary(
                 "Translation", {0x09, 0x04, 0xB0, 0x04, 0x09, 0x08, 0xE4, 0x04});
         },
         9, "first"},
        {"TextEndsAtItsFirstNul",
         [](VersionNode& root) {
             // The explicit length 9 carries the embedded NUL and the text after it into the node;
             // a plain literal would already end at "Kes" and test nothing.
             root.Children[0].Children[0].Children[7] =
                 VersionNode::Text("ProductName", std::string_view("Kes\0trine", 9));
         },
         7, "Kes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TVerInfoRes info = TVerInfoRes::FromImage(EditedBlock(row.edit));
        EXPECT_EQ(info.StringValue(row.index), row.expected);
    }
}

TEST(VerInfoBlock, MissingProductNameGivesACaptionStartingWithABlank) {
    // The caption joins name and version with a blank. A block lacking the name is no error, so
    // the blank stays in front of an empty name.
    VersionBlockSpec desc = KestrineSpec();
    std::erase_if(desc.Strings, [](const auto& s) { return s.first == "ProductName"; });
    const TempFolder folder;
    EXPECT_EQ(VersionCaption(WriteBytes(folder, "block.bin", BuildVersionBlock(desc))), " 1.0.1.0");
}

TEST(VerInfoBlock, AMalformedStringHidesOnlyTheStringsAfterIt) {
    struct Row {
        const char* name;
        std::uint16_t length;
    };
    // The first length runs beyond the enclosing table, zero could never advance to a next string,
    // and 8 covers the 6-byte header and only the first character of the key.
    const Row rows[] = {
        {"LengthPastItsTable", 0xFFFF},
        {"LengthZero", 0},
        {"LengthInsideItsKey", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes block = KestrineBlock();
        // A node's length is its first word, so writing at the node's offset damages that string
        // alone.
        SetWord(block, NodeOffset(block, "InternalName"), row.length);
        const TVerInfoRes info = TVerInfoRes::FromImage(block);
        EXPECT_EQ(info.StringValue(2), "1.0.1.0");  // FileVersion, before it
        EXPECT_EQ(info.StringValue(3), "");
        EXPECT_EQ(info.StringValue(7), "");
        // The translation stays readable because VarFileInfo is reached through the length of
        // StringFileInfo, which is intact, and not by walking the strings.
        EXPECT_EQ(info.TranslationKey(), "080904e4");  // VarFileInfo, beside its table
    }
}

TEST(FormatVersion, WritesFourUnpaddedDecimalHalves) {
    struct Row {
        std::uint32_t ms, ls;
        const char* expected;
    };
    // Each 32-bit half holds two numbers, high word first: 0x0002000A splits into 2 and 10, and
    // 0x0000012C into 0 and 300.
    const Row rows[] = {
        {0x0002000A, 0x0000012C, "2.10.0.300"},
        {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
        {0x00010000, 0x00010000, "1.0.1.0"},
        {0, 0, "0.0.0.0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatVersion(row.ms, row.ls), row.expected);
}

TEST(VerInfoFlags, NamesTheSetFlagsWithinTheMaskInTableOrder) {
    struct Row {
        const char* name;
        std::uint32_t mask, flags;
        std::vector<std::string> expected;
    };
    // A flag is named when its bit is in both words: 0x2B under mask 0x09 leaves 0x09, thus
    // Private build and Debug. The names come in the table's order and not by bit value, which is
    // why Debug, the lowest bit, stands last.
    const Row rows[] = {
        {"NoneSet", 0x3F, 0x00, {}},
        {"PrivateSpecialDebug", 0x3F, 0x29, {"Private build", "Special build", "Debug"}},
        {"AllNamed", 0x3F, 0x2B, {"Pre-release", "Private build", "Special build", "Debug"}},
        {"SetOutsideTheMaskIgnored", 0x09, 0x2B, {"Private build", "Debug"}},
        {"UnnamedBitsNotListed", 0x3F, 0x14, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VersionBlockSpec desc = KestrineSpec();
        desc.FlagMask = row.mask;
        desc.Flags = row.flags;
        EXPECT_EQ(TVerInfoRes::FromImage(BuildVersionBlock(desc)).FlagNames(), row.expected);
    }
}

// ---------------------------------------------------------------------------------------
// Errors.

TEST(VerInfoErrors, EachFailureRaisesItsClassAndMessage) {
    struct Row {
        const char* name;
        std::function<fs::path(const TempFolder&)> make;
        std::string expected;
    };
    // Returns a maker that keeps its own copy of the bytes, because this lambda's parameter is
    // gone by the time the rows run.
    auto file = [](Bytes bytes) {
        return [bytes](const TempFolder& folder) { return WriteBytes(folder, "file", bytes); };
    };
    auto edited = [&](const std::function<void(VersionNode&)>& edit) {
        return file(EditedBlock(edit));
    };
    // Offset 0 holds the root's length, so this changes what the block claims while its real size
    // stays the same.
    auto rootLength = [&](std::uint16_t length) {
        Bytes block = KestrineBlock();
        SetWord(block, 0, length);
        return file(block);
    };
    const Bytes text = {'n', 'o', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', '\n'};
    // The root key lacking its NUL is 6 header bytes plus seven characters, 20 in all. It is
    // wrapped in an ELF section because there the section name identifies it; as a bare file it
    // would be too short to be recognised and would count as having no block.
    const Row rows[] = {
        {"WholeBlockIsRead", file(KestrineBlock()), "none"},
        {"FileWithoutBlock", file(text), kNoBlock},
        {"EmptyFile", file({}), kNoBlock},
        {"BlockOfLengthZero", rootLength(0), kNoBlock},
        {"Directory", [](const TempFolder& folder) { return folder.Path(); }, kNoBlock},
        {"NonexistentFile", [](const TempFolder& folder) { return folder / "missing"; }, kNoBlock},
        {"Fifo",
         [](const TempFolder& folder) {
             // Opening a FIFO for reading normally waits for a writer, and none ever comes here,
             // so a reader that simply opened the path would hang the test.
             const fs::path fifo = folder / "fifo";
             ::mkfifo(fifo.c_str(), 0600);
             return fifo;
         },
         kNoBlock},
        {"BlockLongerThanTheFile",
         rootLength(static_cast<std::uint16_t>(KestrineBlock().size() + 4)), kCannotRead},
        {"RootKeyWithoutItsNul",
         file(MakeElf(
             Bytes{20, 0, 0, 0, 0, 0, 'V', 0, 'S', 0, '_', 0, 'V', 0, 'E', 0, 'R', 0, 'S', 0},
             true)),
         kCannotRead},
        {"BlockWithoutTranslation", edited([](VersionNode& root) { root.Children.pop_back(); }),
         kNoLanguage},
        {"TranslationTooShortForAnEntry", edited([](VersionNode& root) {
             // One translation takes four bytes, a language word and a code page word; these two
             // hold only the language.
             root.Children[1].Children[0] = VersionNode::Binary("Translation", {0x09, 0x08});
         }),
         kNoLanguage},
        {"BlockWithoutFixedInfo",
         edited([](VersionNode& root) { root = VersionNode::Group(root.Key, root.Children); }),
         kNoFixed},
        {"FixedInfoOf48Bytes", edited([](VersionNode& root) {
             // The fixed info is thirteen 32-bit fields, 52 bytes. Value and ValueLength shrink
             // together so that the node stays consistent and only the shortness of its value is
             // tested.
             root.Value.resize(48);
             root.ValueLength = 48;
         }),
         kNoFixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the paths apart, since several rows write the same file
        // name.
        const TempFolder folder;
        const fs::path path = row.make(folder);
        // The variable needs its name: written as TVerInfoRes(path); the statement would declare a
        // new variable called path and read nothing.
        EXPECT_EQ(Outcome([&] { TVerInfoRes info(path); }), row.expected);
        EXPECT_EQ(Outcome([&] { VersionCaption(path); }), row.expected);
    }
}

TEST(VerInfoErrors, UnreadableFileHasNoVersionInfo) {
    const TempFolder folder;
    const fs::path path = WriteBytes(folder, "locked", KestrineBlock());
    fs::permissions(path, fs::perms::none);
    // Permissions do not stop a privileged user such as root, so the test first tries to open the
    // file and skips if that works.
    if (std::ifstream(path)) {
        fs::permissions(path, fs::perms::owner_all);
        GTEST_SKIP() << "file permissions do not bind this user";
    }
    // A failed EXPECT lets the function go on, so the permissions below are restored either way;
    // an ASSERT would return before that.
    EXPECT_EQ(Outcome([&] { TVerInfoRes info(path); }), kNoBlock);
    fs::permissions(path, fs::perms::owner_all);
}

TEST(VerInfoTruncation, EveryPrefixOfTheBlockRaisesAVersionError) {
    const Bytes block = KestrineBlock();
    // "VS_VERSION_INFO" is 15 characters and a NUL, 32 bytes in UTF-16, after a 6-byte header. A
    // prefix under 38 bytes is therefore not known as a block at all, while a longer one is known
    // but claims more bytes than it has.
    const std::size_t recognised = 6 + 32;  // header and "VS_VERSION_INFO" with its NUL
    for (std::size_t n = 0; n < block.size(); ++n) {
        const Bytes prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(ImageOutcome(prefix), n < recognised ? kNoBlock : kCannotRead) << n;
    }
}

// A prefix whose root length is cut to match is well formed up to the cut: whatever it still
// answers must be what the whole block answers.
TEST(VerInfoTruncation, PrefixesClaimingTheirOwnLengthAnswerOnlyWhatTheyHold) {
    // VarFileInfo first, so that cuts through the string table leave a readable block.
    const Bytes block =
        EditedBlock([](VersionNode& root) { std::swap(root.Children[0], root.Children[1]); });
    const TVerInfoRes whole = TVerInfoRes::FromImage(block);
    // Makes sure that the comparisons below ran at least once; if every cut were refused, the loop
    // would pass without checking an answer.
    bool someCutAccepted = false;
    for (std::size_t n = 0; n < block.size(); ++n) {
        SCOPED_TRACE(n);
        Bytes prefix(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        // A prefix of 0 or 1 bytes has no room for the length word.
        if (n >= 2) SetWord(prefix, 0, static_cast<std::uint16_t>(n));
        std::optional<TVerInfoRes> info;
        const std::string outcome = Outcome([&] { info.emplace(TVerInfoRes::FromImage(prefix)); });
        if (!info) {
            EXPECT_TRUE(outcome == kNoBlock || outcome == kCannotRead || outcome == kNoLanguage ||
                        outcome == kNoFixed)
                << outcome;
            continue;
        }
        someCutAccepted = true;
        EXPECT_EQ(info->FileVersionText(), whole.FileVersionText());
        for (std::size_t i = 0; i < VersionKeyNames.size(); ++i) {
            const std::string value = info->StringValue(i);
            // An empty answer is allowed, since the cut may have removed that string. A text cut
            // off halfway is not: what is returned must be complete.
            if (!value.empty()) {
                EXPECT_EQ(value, whole.StringValue(i)) << VersionKeyNames[i];
            }
        }
    }
    EXPECT_TRUE(someCutAccepted);
}

// ---------------------------------------------------------------------------------------
// Where the block is found.

TEST(VerInfoContainers, TheBlockIsFoundInEachFileFormat) {
    const Bytes block = KestrineBlock();
    // These 16 bytes lie beyond the root's length and must not be part of the block found.
    Bytes withTrailer = block;
    withTrailer.insert(withTrailer.end(), 16, 0xCC);
    Bytes padded = block;  // as a sanitizer pads the array after the block
    padded.insert(padded.end(), 64, 0);
    const Bytes text = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
    const std::uint32_t pastTheEnd = 0x10000;

    struct Row {
        const char* name;
        Bytes image;
        std::string expected;  // "the block", "none" or the error
    };
    const Row rows[] = {
        {"BareBlock", block, "the block"},
        {"BareBlockWithTrailingBytes", withTrailer, "the block"},
        {"Elf64Section", MakeElf(block, true), "the block"},
        {"Elf32Section", MakeElf(block, false), "the block"},
        {"ElfSectionLongerThanTheBlock", MakeElf(padded, true), "the block"},
        {"Pe32PlusResource", MakePe(block, true), "the block"},
        {"Pe32Resource", MakePe(block, false), "the block"},
        {"PeWithANamedTypeFirst", MakePe(block, true, 16, true), "the block"},
        {"ElfWithoutTheSection", MakeElf(block, true, ".kestrine_other"), "none"},
        {"PeWithoutAVersionResource", MakePe(block, false, 6), "none"},
        {"PlainText", text, "none"},
        {"Nothing", {}, "none"},
        {"ElfSectionPastTheEnd", MakeElf(block, true, ".kestrine_version", pastTheEnd),
         kCannotRead},
        {"PeResourcePastTheEnd", MakePe(block, true, 16, false, pastTheEnd), kCannotRead},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<Bytes> found;
        std::string outcome = Outcome([&] { found = FindVersionBlock(row.image); });
        // Separates three results without an error: nothing found stays "none", an exact match is
        // "the block", and a block with padding or trailing bytes still attached shows as "other
        // bytes".
        if (outcome == "none" && found) outcome = *found == block ? "the block" : "other bytes";
        EXPECT_EQ(outcome, row.expected);
    }
}

TEST(VerInfoContainers, TruncatedImagesYieldTheBlockOrNothing) {
    const Bytes block = KestrineBlock();
    const Bytes images[] = {MakeElf(block, true), MakeElf(block, false), MakePe(block, true),
                            MakePe(block, false)};
    for (const Bytes& image : images) {
        // Cuts at every length, leaving out the whole image. An exact block is allowed because a
        // PE cut can fall in the padding after the data; a shortened block never is.
        for (std::size_t n = 0; n < image.size(); ++n) {
            const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
            std::optional<Bytes> found;
            const std::string outcome = Outcome([&] { found = FindVersionBlock(prefix); });
            if (outcome != "none") {
                EXPECT_EQ(outcome, kCannotRead) << n;
            } else if (found) {
                EXPECT_EQ(*found, block) << n;
            }
        }
    }
}

// A core-only build has no program to read.
#ifdef KESTRINE_CLI_EXE
TEST(VerInfoExecutable, CliCarriesTheProgramsBlock) {
    EXPECT_EQ(VersionCaption(KESTRINE_CLI_EXE), "Kestrine 1.0.1.0");
    const TVerInfoRes info{fs::path(KESTRINE_CLI_EXE)};
    // The expected block is rebuilt from the build's own settings, so the executable is checked
    // byte for byte against the version, product text and company name it was configured with.
    EXPECT_EQ(info.Block(), BuildVersionBlock(KestrineVersionBlockSpec(
                                *ParseVersionNumber(KESTRINE_TEST_PROJECT_VERSION),
                                KESTRINE_TEST_PRODUCT_VERSION_TEXT, KESTRINE_TEST_COMPANY_NAME)));
}
#endif

// ---------------------------------------------------------------------------------------
// windres, the GNU resource compiler, as an independent writer of the same layout.

std::optional<fs::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH the stream is empty, the loop body never runs and the program counts as not
    // installed.
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::error_code ec;
        // An empty element in PATH stands for the current directory, so "/usr/bin::/bin" looks in
        // "." second.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        // The error code overload keeps a nonexistent or unreadable directory from throwing, and
        // the search moves on to the next one.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Makes a path one shell word. Inside single quotes only the quote itself is special, so it closes
// the string, adds an escaped quote and reopens: a'b becomes 'a'\''b'.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

std::string Commas(const VersionNumber& v) {
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
           std::to_string(v[3]);
}

// The resource script of a desc (its texts hold no quotes or backslashes).
std::string RcScript(const VersionBlockSpec& desc) {
    std::ostringstream rc;
    rc << "1 VERSIONINFO\nFILEVERSION " << Commas(desc.FileVersion) << "\nPRODUCTVERSION "
       << Commas(desc.ProductVersion) << "\nFILEFLAGSMASK " << Hex(desc.FlagMask) << "\nFILEFLAGS "
       << Hex(desc.Flags) << "\nFILEOS " << Hex(desc.FileOs) << "\nFILETYPE " << Hex(desc.FileType)
       << "\nFILESUBTYPE " << Hex(desc.FileSubtype)
       << "\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \""
       << TranslationKey(desc.Language, desc.CodePage) << "\"\n    BEGIN\n";
    // The strings are written in the spec's order, since the compiled block is compared byte for
    // byte and another order would change it.
    for (const auto& [key, value] : desc.Strings) {
        rc << "      VALUE \"" << key << "\", \"" << value << "\"\n";
    }
    rc << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", "
       << Hex(desc.Language) << ", " << desc.CodePage << "\n  END\nEND\n";
    return rc.str();
}

// The data of the first RT_VERSION resource in a .res file: a run of entries, each a header
// (DataSize, HeaderSize, type, name, ...) and its data, each entry on a 32-bit boundary.
std::optional<Bytes> ResVersionData(const std::string& res) {
    // Reads four bytes from the highest down to build a little-endian number. The cast matters
    // where char is signed: a byte such as 0xFF would otherwise be widened to all ones and spoil
    // the higher bits.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(res[at + i]);
        return v;
    };
    std::size_t pos = 0;
    while (pos + 12 <= res.size()) {
        const std::uint32_t dataSize = u32(pos), headerSize = u32(pos + 4);
        // A header shorter than the 12 bytes read here is refused, which also keeps an entry of
        // size zero from holding the loop in place. The sum is taken in 64 bits so that two large
        // sizes cannot wrap around and seem to fit.
        if (headerSize < 12 || res.size() - pos < std::uint64_t{headerSize} + dataSize) break;
        const std::uint32_t type = u32(pos + 8);
        // An ordinal type is stored as the word 0xFFFF followed by the number, so read as one
        // little-endian value the number lands in the upper half.
        if (type == 0x0010FFFF) {  // ordinal type 16
            const auto data = res.begin() + static_cast<std::ptrdiff_t>(pos + headerSize);
            return Bytes(data, data + dataSize);
        }
        // Rounds up to the next multiple of 4: an entry from 0 with a 32-byte header and 5 bytes
        // of data ends at 37, and the next one starts at 40.
        pos = (pos + headerSize + dataSize + 3) / 4 * 4;
    }
    return std::nullopt;
}

class VerInfoWindres : public ::testing::Test {
  protected:
    // A skip during set-up keeps the test body from running, so Compile can rely on windres_
    // holding a path.
    void SetUp() override {
        windres_ = FindProgram("x86_64-w64-mingw32-windres");
        if (!windres_) GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
    }
    // Compiles the desc's script to `output` in the format windres calls `format`.
    fs::path Compile(const VersionBlockSpec& desc, const std::string& format,
                     const std::string& output) {
        const fs::path rc = folder_.Write("version.rc", RcScript(desc));
        const fs::path out = folder_ / output;
        // Code page 65001 is UTF-8, the encoding in which the script is written; the names with
        // non-ASCII letters depend on it.
        const std::string command = Quoted(*windres_) + " -c 65001 --preprocessor=cpp -i " +
                                    Quoted(rc) + " -O " + format + " -o " + Quoted(out);
        // EXPECT is needed because ASSERT works only in functions returning void. The caller
        // therefore gets a path even when the command failed.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return out;
    }

    // Lives as long as the test, so compiled files remain readable after Compile returns; a second
    // call in the same test overwrites version.rc.
    TempFolder folder_;
    std::optional<fs::path> windres_;
};

TEST_F(VerInfoWindres, OurBlockIsByteForByteWindresBlock) {
    // Differs from the program's block where the encoding is delicate: numbers above one byte,
    // separate file and product versions, and a character outside the 16-bit range, which UTF-16
    // writes as a surrogate pair.
    VersionBlockSpec other = KestrineVersionBlockSpec({2, 10, 0, 300}, "2.10 beta", "Ærø € 𝄞");
    other.ProductVersion = {3, 0, 0, 65535};
    other.Flags = 0x29;
    other.Language = 0x0409;
    other.CodePage = 1200;

    struct Row {
        const char* name;
        VersionBlockSpec desc;
    };
    const Row rows[] = {{"Kestrine", KestrineSpec()}, {"FlagsVersionsAndUnicode", other}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto theirs = ResVersionData(TempFolder::Read(Compile(row.desc, "res", "v.res")));
        ASSERT_TRUE(theirs.has_value());
        const Bytes ours = BuildVersionBlock(row.desc);
        EXPECT_EQ(ours, *theirs);

        const TVerInfoRes fromTheirs = TVerInfoRes::FromImage(*theirs);
        // Compares all the answers as text, so a difference shows which one it is, where the byte
        // comparison above only shows that the blocks differ.
        EXPECT_EQ(Describe(fromTheirs), Describe(TVerInfoRes::FromImage(ours)));
        EXPECT_EQ(fromTheirs.FileVersionText(), VersionNumberText(row.desc.FileVersion));
        EXPECT_EQ(fromTheirs.ProductVersionText(), VersionNumberText(row.desc.ProductVersion));
        EXPECT_EQ(fromTheirs.StringTable(), row.desc.Strings);
    }
}

TEST_F(VerInfoWindres, ReadsTheResourceOfALinkedWindowsExecutable) {
    const auto ld = FindProgram("x86_64-w64-mingw32-ld");
    if (!ld) GTEST_SKIP() << "x86_64-w64-mingw32-ld is not installed";
    // The coff output is an object file holding just the resource, and the linker makes an image
    // from it alone. That image is only read, never run, so it needs no code.
    const fs::path object = Compile(KestrineSpec(), "coff", "version.o");
    const fs::path exe = folder_ / "kestrine.exe";
    const std::string command = Quoted(*ld) + " " + Quoted(object) + " -o " + Quoted(exe);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    EXPECT_EQ(VersionCaption(exe), "Kestrine 1.0.1.0");
    // Beyond the caption, the block must come out of the linked file unchanged, without padding
    // from its section.
    EXPECT_EQ(TVerInfoRes(exe).Block(), KestrineBlock());
}

}  // namespace
}  // namespace kestrine
