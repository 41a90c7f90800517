#include "env/hive.h"

#include <algorithm>
#include <utility>

#include "env/hive_tree.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace kestrine {

namespace {

// Folds ASCII letters alone. The bytes of multi-byte UTF-8 characters lie above 0x7F and pass
// through, so the length stays the same, and names that differ only in the case of an accented
// letter remain distinct.
char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void CheckValueName(std::string_view name) {
    if (!detail::ValidName(name)) {
        throw ERegistryException("Invalid registry value name '" + std::string(name) + "'");
    }
}

}  // namespace

namespace detail {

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

// An empty name passes, since it names a key's default value; SplitKeyPath refuses empty key names
// itself. Line breaks are barred because the file format is read line by line.
bool ValidName(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos && IsUtf8(name);
}

// The names are views into path, so they may be used only while the caller's text lives.
// "Software\Marrowfield\" gives two names and "" gives none, which stands for the root; "\" alone,
// a leading "\" and a doubled one are refused.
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
        // Tested before adding, so 512 names pass and one more raises.
        if (names.size() == Hive::MaxKeyDepth) {
            throw ERegistryException("the key is nested deeper than " +
                                     std::to_string(Hive::MaxKeyDepth) + " levels");
        }
        names.push_back(name);
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
    }
    return names;
}

// The index holds iterators into its own list; copied as they are, they would point into other's
// entries. Setting the entries one by one rebuilds both in the same order. Moving needs no such
// care, as list iterators stay valid when the list is moved.
ValueList::ValueList(const ValueList& other) {
    for (const Entry& e : other.entries_)
        Set(e.first, e.second);
}

ValueList& ValueList::operator=(const ValueList& other) {
    if (this != &other) {
        ValueList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ValueList::Entry* ValueList::Find(std::string_view name) {
    const auto it = index_.find(Fold(name));
    return it == index_.end() ? nullptr : &*it->second;
}

void ValueList::Set(std::string_view name, RegValue value) {
    // One lookup serves both cases: a new folded name gets an empty slot, filled below with the
    // position of the appended entry; a known one leads to its entry, of which only the value is
    // replaced.
    const auto [it, added] = index_.try_emplace(Fold(name));
    if (added) {
        it->second = entries_.emplace(entries_.end(), std::string(name), std::move(value));
    } else {
        it->second->second = std::move(value);
    }
}

bool ValueList::Delete(std::string_view name) {
    const auto it = index_.find(Fold(name));
    if (it == index_.end()) return false;
    // The list entry goes first, because the iterator to it is stored in the index entry erased
    // next.
    entries_.erase(it->second);
    index_.erase(it);
    return true;
}

KeyNode::~KeyNode() {
    // Subtrees are taken apart from a list, so that no destructor runs inside another.
    std::vector<std::unique_ptr<KeyNode>> doomed;
    const auto detach = [&doomed](KeyNode& key) {
        for (auto& [folded, sub] : key.subKeys)
            doomed.push_back(std::move(sub));
        key.subKeys.clear();
    };
    detach(*this);
    while (!doomed.empty()) {
        const std::unique_ptr<KeyNode> key = std::move(doomed.back());
        doomed.pop_back();
        detach(*key);
    }
}

KeyNode* KeyNode::Find(std::string_view sub) const {
    const auto it = subKeys.find(Fold(sub));
    return it == subKeys.end() ? nullptr : it->second.get();
}

KeyNode& KeyNode::Open(std::string_view sub) {
    auto [it, added] = subKeys.try_emplace(Fold(sub));
    if (added) {
        it->second = std::make_unique<KeyNode>();
        it->second->name = std::string(sub);
    }
    return *it->second;
}

bool KeyNode::Erase(std::string_view sub) {
    return subKeys.erase(Fold(sub)) > 0;
}

// Works from a list of pairs still to copy: a child is made empty and gets its name, flag and
// values when its pair is taken off. The two trees must be distinct, since to loses its subkeys
// before from is read.
void CopyTree(const KeyNode& from, KeyNode& to) {
    to.subKeys.clear();
    std::vector<std::pair<const KeyNode*, KeyNode*>> pending{{&from, &to}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->name = source->name;
        copy->listed = source->listed;
        copy->values = source->values;
        for (const auto& [folded, sub] : source->subKeys) {
            auto& slot = copy->subKeys.emplace_hint(copy->subKeys.end(), folded, nullptr)->second;
            slot = std::make_unique<KeyNode>();
            pending.emplace_back(sub.get(), slot.get());
        }
    }
}

}  // namespace detail

using namespace detail;

KeyNode* Hive::Impl::Find(const std::vector<std::string_view>& names) {
    KeyNode* key = &root;
    for (std::string_view n : names) {
        key = key->Find(n);
        if (!key) return nullptr;
    }
    return key;
}

KeyNode& Hive::Impl::Open(const std::vector<std::string_view>& names) {
    KeyNode* key = &root;
    // Every key on the way is marked, existing ones too, unlike KeyNode::Open, with which the file
    // reader leaves parents unmarked.
    for (std::string_view n : names) {
        key = &key->Open(n);
        key->listed = true;
    }
    return *key;
}

bool Hive::Impl::DeleteKey(const std::vector<std::string_view>& names) {
    // Needs at least one name: the last is cut off to reach the parent, which owns the key.
    // Callers must rule out the root first.
    const std::vector<std::string_view> parentNames(names.begin(), names.end() - 1);
    KeyNode* parent = Find(parentNames);
    return parent && parent->Erase(names.back());
}

void Hive::Impl::Apply(const Change& c) {
    const auto names = SplitKeyPath(c.keyPath);
    switch (c.kind) {
        case ChangeKind::CreateKey:
            Open(names);
            break;
        case ChangeKind::SetValue:
            Open(names).values.Set(c.name, c.value);
            break;
        case ChangeKind::DeleteValue:
            if (KeyNode* key = Find(names)) key->values.Delete(c.name);
            break;
        case ChangeKind::DeleteKey:
            DeleteKey(names);
            break;
    }
}

Hive::Hive() : impl_(std::make_unique<Impl>()) {}
// The change list is copied along, so a copy of an altered hive reports changes too.
Hive::Hive(const Hive& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Hive& Hive::operator=(const Hive& other) {
    if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}
// Defaulted here because Impl is incomplete in hive.h, where unique_ptr could not destroy it. A
// moved-from hive has no Impl and can only be assigned to or destroyed.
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
        for (const auto& [folded, sub] : key->subKeys)
            names.push_back(sub->name);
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

// The pointer leads into the tree: setting the same name again changes what it shows, and deleting
// the value or a key above it ends it.
const RegValue* Hive::FindValue(std::string_view keyPath, std::string_view name) const {
    KeyNode* key = impl_->Find(SplitKeyPath(keyPath));
    if (!key) return nullptr;
    const auto* v = key->values.Find(name);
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
        // The stored form ends each entry with a NUL, so such an entry would come back as two.
        if (t.find('\0') != std::string::npos) badText("a multi-string entry holds a NUL");
    }
    // The tree takes a copy here because the record below takes the value itself by move.
    impl_->Open(names).values.Set(name, value);
    impl_->changes.push_back(
        {ChangeKind::SetValue, std::string(keyPath), std::string(name), std::move(value)});
}

bool Hive::DeleteValue(std::string_view keyPath, std::string_view name) {
    KeyNode* key = impl_->Find(SplitKeyPath(keyPath));
    CheckValueName(name);
    if (!key || !key->values.Delete(name)) return false;
    impl_->changes.push_back(
        {ChangeKind::DeleteValue, std::string(keyPath), std::string(name), {}});
    return true;
}

bool Hive::DeleteKey(std::string_view keyPath) {
    const auto names = SplitKeyPath(keyPath);
    // Impl::DeleteKey takes the last name off without looking, so the empty path must end here.
    if (names.empty()) throw ERegistryException("The root key cannot be deleted");
    if (!impl_->DeleteKey(names)) return false;
    impl_->changes.push_back({ChangeKind::DeleteKey, std::string(keyPath), {}, {}});
    return true;
}

// Counts records, not differences: setting a value to what it already was counts as a change.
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

// The bytes are not decoded: with a Dword type, Number stays 0.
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
    // The 32 bits are taken as signed, so a stored 0xFFFFFFFF reads as -1, which is also how
    // WriteNumber stores -1 in a Dword.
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
    // An existing Sz stays text, so 12 is stored as "12"; a value of any other type, ExpandSz
    // included, is replaced by a Dword.
    const RegValue* old = hive.FindValue(keyPath, name);
    if (old && old->Is(RegType::Sz)) {
        hive.SetValue(keyPath, name, RegValue::String(std::to_string(n)));
    } else {
        hive.SetValue(keyPath, name, RegValue::Dword(static_cast<std::uint32_t>(n)));
    }
}

}  // namespace kestrine
