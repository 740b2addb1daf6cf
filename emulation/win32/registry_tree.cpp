#include "emulation/win32/registry_tree.h"

#include <algorithm>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

bool sameName(const std::string& left, const std::string& right) {
    return left == right || upperCaseUtf8(left) == upperCaseUtf8(right);
}

}  // namespace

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
    if (!slot) slot = std::make_unique<RegistryKeyNode>(name);
    return *slot;
}

bool RegistryKeyNode::removeSubkey(const std::string& name) { return subkeys_.erase(upperCaseUtf8(name)) != 0; }

std::vector<const RegistryKeyNode*> RegistryKeyNode::subkeys() const {
    std::vector<const RegistryKeyNode*> ordered;
    for (const auto& entry : subkeys_) ordered.push_back(entry.second.get());
    return ordered;
}

const RegistryValueEntry* RegistryKeyNode::value(const std::string& name) const {
    for (const RegistryValueEntry& entry : values_)
        if (sameName(entry.name, name)) return &entry;
    return nullptr;
}

void RegistryKeyNode::setValue(RegistryValueEntry value) {
    for (RegistryValueEntry& entry : values_) {
        if (sameName(entry.name, value.name)) {
            entry.type = value.type;
            entry.data = std::move(value.data);
            return;
        }
    }
    values_.push_back(std::move(value));
}

bool RegistryKeyNode::removeValue(const std::string& name) {
    auto found = std::find_if(values_.begin(), values_.end(),
                              [&](const RegistryValueEntry& entry) { return sameName(entry.name, name); });
    if (found == values_.end()) return false;
    values_.erase(found);
    return true;
}

std::vector<std::string> keyPathNames(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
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
    return const_cast<RegistryKeyNode*>(findKey(static_cast<const RegistryKeyNode&>(hiveRoot), path));
}

bool isWriteDeniedAt(const RegistryKeyNode& hiveRoot, const std::vector<std::string>& path) {
    const RegistryKeyNode* key = &hiveRoot;
    if (key->isWriteDenied()) return true;
    for (const std::string& name : path) {
        key = key->subkey(name);
        if (!key) return false;
        if (key->isWriteDenied()) return true;
    }
    return false;
}

}  // namespace mapiemu
