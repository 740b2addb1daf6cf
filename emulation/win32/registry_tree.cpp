/*
 * Holds a hive as a tree in which each node owns its subkeys, and walks paths down from the root
 * one name at a time. Lookups fold names with upperCaseUtf8, while nodes and entries keep the
 * spelling they were created with. Subkeys live in a sorted map with a list of pointers rebuilt on
 * demand; values live in a vector with an index of positions. Each pair has to be changed
 * together.
 */
#include "emulation/win32/registry_tree.h"

#include "emulation/win32/code_page.h"

namespace mapiemu {

RegistryKeyNode* RegistryKeyNode::subkey(const std::string& name) {
    auto found = subkeys_.find(upperCaseUtf8(name));
    return found == subkeys_.end() ? nullptr : found->second.get();
}

const RegistryKeyNode* RegistryKeyNode::subkey(const std::string& name) const {
    auto found = subkeys_.find(upperCaseUtf8(name));
    return found == subkeys_.end() ? nullptr : found->second.get();
}

RegistryKeyNode& RegistryKeyNode::addSubkey(const std::string& name) {
    auto& slot = subkeys_[upperCaseUtf8(name)];
    // The lookup creates an empty slot for a new name. Adding "SOFTWARE" after "Software" finds
    // the slot filled and returns the first node, old spelling included.
    if (!slot) {
        slot = std::make_unique<RegistryKeyNode>(name, this);
        subkeysOrdered_ = false;
    }
    return *slot;
}

bool RegistryKeyNode::removeSubkey(const std::string& name) {
    if (subkeys_.erase(upperCaseUtf8(name)) == 0) return false;
    // The erase destroyed the node and everything below it, so the cached list holds a dangling
    // pointer until subkeys() rebuilds it.
    subkeysOrdered_ = false;
    return true;
}

const std::vector<const RegistryKeyNode*>& RegistryKeyNode::subkeys() const {
    if (!subkeysOrdered_) {
        orderedSubkeys_.clear();
        for (const auto& entry : subkeys_) orderedSubkeys_.push_back(entry.second.get());
        subkeysOrdered_ = true;
    }
    return orderedSubkeys_;
}

const RegistryValueEntry* RegistryKeyNode::value(const std::string& name) const {
    auto found = valueIndex_.find(upperCaseUtf8(name));
    return found == valueIndex_.end() ? nullptr : &values_[found->second];
}

void RegistryKeyNode::setValue(RegistryValueEntry value) {
    // The offered position is that of a new last entry; a name already indexed keeps its old
    // position, and its entry keeps the first spelling.
    auto inserted = valueIndex_.emplace(upperCaseUtf8(value.name), values_.size());
    if (!inserted.second) {
        RegistryValueEntry& entry = values_[inserted.first->second];
        entry.type = value.type;
        entry.data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
}

bool RegistryKeyNode::removeValue(const std::string& name) {
    auto found = valueIndex_.find(upperCaseUtf8(name));
    if (found == valueIndex_.end()) return false;
    size_t position = found->second;
    valueIndex_.erase(found);
    values_.erase(values_.begin() + static_cast<long>(position));
    // Later values moved down one place: after removing position 1 of 0, 1, 2, the index entry 2
    // must become 1.
    for (auto& entry : valueIndex_)
        if (entry.second > position) --entry.second;
    return true;
}

std::vector<std::string> keyPathNames(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        // Leading, doubled and trailing backslashes give empty pieces, which are dropped.
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const RegistryKeyNode* findKey(const RegistryKeyNode& hiveRoot, const std::vector<std::string>& path) {
    const RegistryKeyNode* key = &hiveRoot;
    for (const std::string& name : path) {
        key = key->subkey(name);
        if (!key) return nullptr;
    }
    return key;
}

RegistryKeyNode* findKey(RegistryKeyNode& hiveRoot, const std::vector<std::string>& path) {
    // Casting const away is allowed because the caller passed a non-const root.
    return const_cast<RegistryKeyNode*>(findKey(static_cast<const RegistryKeyNode&>(hiveRoot), path));
}

bool isWriteDeniedAt(const RegistryKeyNode& hiveRoot, const std::vector<std::string>& path) {
    const RegistryKeyNode* key = &hiveRoot;
    if (key->isWriteDenied()) return true;
    for (const std::string& name : path) {
        key = key->subkey(name);
        // The existing keys above were all unmarked, so a missing key answers false.
        if (!key) return false;
        if (key->isWriteDenied()) return true;
    }
    return false;
}

}  // namespace mapiemu
