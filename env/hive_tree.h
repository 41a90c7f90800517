#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/hive.h"

// The key tree behind Hive, shared by the hive, the file codec and the store.
namespace kestrine {
namespace detail {

std::string Fold(std::string_view s);
bool SameName(std::string_view a, std::string_view b);
// A key or value name: no line break, UTF-8.
bool ValidName(std::string_view name);
// The names of a key path; raises ERegistryException for a malformed one.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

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

}  // namespace detail

struct Hive::Impl {
    using KeyNode = detail::KeyNode;
    using Change = detail::Change;
    using ChangeKind = detail::ChangeKind;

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
        const std::string f = detail::Fold(names.back());
        const auto it = parent->LowerBound(f);
        if (it == parent->subKeys.end() || it->folded != f) return false;
        parent->subKeys.erase(it);
        return true;
    }
    void Apply(const Change& c) {
        const auto names = detail::SplitKeyPath(c.keyPath);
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

}  // namespace kestrine
