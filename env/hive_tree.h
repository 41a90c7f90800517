#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "env/hive.h"

// The key tree behind Hive, shared by the hive, the file codec and the store. Every operation
// is a loop: no recursion follows the depth of a tree that came from a file.
namespace kestrine {
namespace detail {

std::string Fold(std::string_view s);
bool SameName(std::string_view a, std::string_view b);
// A key or value name: no line break, UTF-8.
bool ValidName(std::string_view name);
// The names of a key path; raises ERegistryException for a malformed one or one deeper than
// Hive::MaxKeyDepth.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

// The values of one key in the order they were first set, found by folded name.
class ValueList {
  public:
    using Entry = std::pair<std::string, RegValue>;

    ValueList() = default;
    ValueList(const ValueList& other);
    ValueList& operator=(const ValueList& other);
    ValueList(ValueList&&) noexcept = default;
    ValueList& operator=(ValueList&&) noexcept = default;

    Entry* Find(std::string_view name);
    // A value of an existing name keeps its place and spelling.
    void Set(std::string_view name, RegValue value);
    bool Delete(std::string_view name);

    bool empty() const { return entries_.empty(); }
    std::list<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::list<Entry>::const_iterator end() const { return entries_.end(); }

  private:
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

struct KeyNode {
    std::string name;
    // Whether the file gets a section for the key although it has subkeys and no values: keys
    // named by a section of the file read, and keys made through the hive. The others come
    // back from their subkeys' sections, and leaving them out keeps a saved file no larger
    // than what was read.
    bool listed = false;
    std::map<std::string, std::unique_ptr<KeyNode>, std::less<>> subKeys;  // by folded name
    ValueList values;

    KeyNode() = default;
    KeyNode(const KeyNode&) = delete;
    KeyNode& operator=(const KeyNode&) = delete;
    ~KeyNode();

    KeyNode* Find(std::string_view sub) const;
    // The subkey, made (not listed) when it is missing.
    KeyNode& Open(std::string_view sub);
    bool Erase(std::string_view sub);
};

// Replaces to's values and subkeys with copies of from's.
void CopyTree(const KeyNode& from, KeyNode& to);

enum class ChangeKind { CreateKey, SetValue, DeleteValue, DeleteKey };

struct Change {
    ChangeKind kind;
    std::string keyPath;
    std::string name;
    RegValue value;
};

}  // namespace detail

struct Hive::Impl {
    using KeyNode = detail::KeyNode;
    using Change = detail::Change;
    using ChangeKind = detail::ChangeKind;

    Impl() = default;
    Impl(const Impl& other) : changes(other.changes) { detail::CopyTree(other.root, root); }

    KeyNode root;
    std::vector<Change> changes;

    KeyNode* Find(const std::vector<std::string_view>& names);
    // Makes the missing keys of the path, all listed: what the hive makes shows in the file.
    KeyNode& Open(const std::vector<std::string_view>& names);
    bool DeleteKey(const std::vector<std::string_view>& names);
    void Apply(const Change& c);
};

}  // namespace kestrine
