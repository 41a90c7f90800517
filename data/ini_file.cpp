/*
 * Reads INI text into one shared constant string and describes it with views, so sections and
 * entries hold no characters of their own. Load reads a file under the size cap and passes its
 * bytes to Parse, which fills the section list in file order and an index from case-folded name to
 * list position. Lookups go through Find; the integer and float readers convert what ReadString
 * returns and fall back to the caller's default. Copies of an IniFile share the string, which
 * keeps their views valid.
 */
#include "data/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "text/number_text.h"

namespace kestrine {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds A-Z alone, without the locale. The unsigned result makes bytes above 127 sort after ASCII.
unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Quotes come off after the trim, so blanks inside them survive, and before the cut, so they do
// not count towards MaxValueChars. A lone quote character stays, since a pair needs two
// characters.
std::string_view ValueText(std::string_view raw) {
    std::string_view value = Trim(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value.substr(0, IniFile::MaxValueChars);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const unsigned char f = Fold(c);
    if (f >= 'a' && f <= 'f') return f - 'a' + 10;
    return -1;
}

// Closes the descriptor on every way out of Load, throws included. A copy would close it twice, so
// copying is deleted.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] void FailRead(const std::filesystem::path& file, int error) {
    throw EIniFileError("Cannot read file '" + file.string() +
                        "': " + std::generic_category().message(error));
}

[[noreturn]] void FailTooLarge(const std::filesystem::path& file) {
    throw EIniFileError("File '" + file.string() + "' is larger than " +
                        std::to_string(IniFile::MaxFileBytes) + " bytes");
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) noexcept {
    // The size test comes first because std::equal takes no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

// The first differing byte decides; when one text is a prefix of the other, the shorter sorts
// first, so "R22" comes before "r22a".
int CompareText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(a[i]);
        const unsigned char y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Must fold exactly as SameText does: names that compare equal have to hash equal, or the index
// would miss them.
std::size_t IniFile::FoldedHash::operator()(std::string_view s) const noexcept {
    // 64-bit FNV-1a whatever the width of size_t (32 bits on WebAssembly).
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s)
        h = (h ^ Fold(c)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool IniFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return SameText(a, b);
}

IniFile IniFile::Load(const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO in the file's place cannot stall the open.
    const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        // ENOTDIR means that part of the path is not a directory, so the file cannot exist and
        // counts as missing too.
        if (errno == ENOENT || errno == ENOTDIR) return IniFile();
        FailRead(file, errno);
    }
    struct stat st;
    // Checks the open descriptor rather than the path, so the object examined is the one read
    // below.
    if (::fstat(fd.Get(), &st) != 0) FailRead(file, errno);
    if (!S_ISREG(st.st_mode)) throw EIniFileError("'" + file.string() + "' is not a file");
    if (st.st_size > static_cast<off_t>(MaxFileBytes)) FailTooLarge(file);

    // The file may grow while it is read: the cap holds for what is read, not what stat saw.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal arrived before any byte was read; the read is simply repeated.
            if (errno == EINTR) continue;
            FailRead(file, errno);
        }
        if (bytes.size() + static_cast<std::size_t>(n) > MaxFileBytes) FailTooLarge(file);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return Parse(bytes);
}

IniFile IniFile::Parse(std::string_view input) {
    IniFile ini;
    // The views must point into this heap string, not into input, which may be gone after the
    // call. Moving or copying the IniFile leaves the characters where they are.
    auto bytes = std::make_shared<const std::string>(input);
    const std::string_view text(*bytes);
    ini.bytes_ = std::move(bytes);

    // Points into sections_, whose push_back may reallocate. It is therefore set again right after
    // each header, before any entry uses it.
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end;
        // CRLF is skipped as one line end, a lone CR or LF as one character. At the end of the
        // text pos stays put and the loop stops.
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;

        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // The line starts with "[", so close is at least 1: for "[ab]" it is 3 and the name
            // has 2 characters.
            const std::string_view name =
                Trim(line.substr(1, close == line.npos ? line.npos : close - 1));
            if (name.empty()) {
                current = nullptr;
                continue;
            }
            // The current size is the position a new section will take. For a repeated name
            // try_emplace keeps the old position, so later entries join the first section.
            const auto [at, added] = ini.index_.try_emplace(name, ini.sections_.size());
            if (added) ini.sections_.push_back(Section{name, {}});
            current = &ini.sections_[at->second];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == line.npos || current == nullptr) continue;
        current->Entries.push_back(
            Entry{Trim(line.substr(0, equals)), ValueText(line.substr(equals + 1))});
    }
    return ini;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    const std::string_view name = Trim(section);
    if (name.empty()) return nullptr;
    const auto at = index_.find(name);
    return at == index_.end() ? nullptr : &sections_[at->second];
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const Section* s = Find(section);
    const std::string_view name = Trim(key);
    if (s == nullptr || name.empty()) return std::string(defaultValue);
    for (const Entry& e : s->Entries) {
        if (SameText(e.Key, name)) return std::string(e.Value);
    }
    return std::string(defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const std::string value = ReadString(section, key, "");
    // Trimmed again because blanks inside quotes survive ValueText.
    std::string_view text = Trim(value);
    std::size_t prefix = 0;
    if (text.starts_with('$')) {
        prefix = 1;
    } else if (text.size() >= 2 && text[0] == '0' && Fold(text[1]) == 'x') {
        prefix = 2;
    }
    if (prefix == 0) {
        try {
            return ParseInt(text);
        } catch (const EConvertError&) {
            return defaultValue;
        }
    }
    text.remove_prefix(prefix);
    if (text.empty()) return defaultValue;
    std::uint64_t bits = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return defaultValue;
        bits = bits * 16 + static_cast<unsigned>(digit);
        // Testing after each digit keeps bits within 32 bits before the next multiplication, so
        // the 64-bit value cannot wrap however long the text is. Leading zeros do no harm.
        if (bits > 0xFFFFFFFFu) return defaultValue;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

double IniFile::ReadFloat(std::string_view section, std::string_view key,
                          double defaultValue) const {
    const std::string value = ReadString(section, key, "");
    if (value.empty()) return defaultValue;
    try {
        return ParseFloat(value);
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    // Each name costs its length plus one, so with 16383 left a first name of 16382 characters
    // still fits and one of 16383 does not.
    std::size_t left = SectionListChars - 1;  // the list's own terminator
    for (const Section& s : sections_) {
        if (s.Name.size() + 1 > left) break;
        left -= s.Name.size() + 1;
        names.emplace_back(s.Name);
    }
    return names;
}

bool IniFile::SectionExists(std::string_view section) const {
    const Section* s = Find(section);
    return s != nullptr && !s->Entries.empty();
}

}  // namespace kestrine
