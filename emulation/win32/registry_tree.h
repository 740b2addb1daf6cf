// One hive of the emulated registry in memory: keys that keep the spelling
// they were made with and match names without regard to case, subkeys in
// the order the registry enumerates them, values in the order of creation.
// Lookups by name cost the same however many names a key holds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mapiemu/win32.h"

namespace mapiemu {

// Names are UTF-8. The data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ is
// UTF-16LE, as the registry itself holds text; the A functions convert.
struct RegistryValueEntry {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class RegistryKeyNode {
public:
    explicit RegistryKeyNode(std::string name = std::string(), RegistryKeyNode* parent = nullptr)
        : name_(std::move(name)), parent_(parent) {}
    RegistryKeyNode(const RegistryKeyNode&) = delete;
    RegistryKeyNode& operator=(const RegistryKeyNode&) = delete;

    const std::string& name() const { return name_; }
    // Null for a hive's root.
    const RegistryKeyNode* parent() const { return parent_; }

    // A key marked so refuses write access to every caller (its own access
    // control list, in effect); the mark covers the keys below it.
    bool isWriteDenied() const { return writeDenied_; }
    void setWriteDenied(bool denied) { writeDenied_ = denied; }

    RegistryKeyNode* subkey(const std::string& name);
    const RegistryKeyNode* subkey(const std::string& name) const;
    RegistryKeyNode& addSubkey(const std::string& name);  // the existing one, or a new one
    bool removeSubkey(const std::string& name);
    // In enumeration order: alphabetical without regard to case.
    const std::vector<const RegistryKeyNode*>& subkeys() const;
    size_t subkeyCount() const { return subkeys_.size(); }

    const std::vector<RegistryValueEntry>& values() const { return values_; }
    const RegistryValueEntry* value(const std::string& name) const;
    // Replaces an existing value in its place, or adds a new one at the end.
    void setValue(RegistryValueEntry value);
    bool removeValue(const std::string& name);

private:
    std::string name_;
    RegistryKeyNode* parent_;
    bool writeDenied_ = false;
    std::map<std::string, std::unique_ptr<RegistryKeyNode>> subkeys_;  // by upper-case name
    mutable std::vector<const RegistryKeyNode*> orderedSubkeys_;
    mutable bool subkeysOrdered_ = true;
    std::vector<RegistryValueEntry> values_;
    std::unordered_map<std::string, size_t> valueIndex_;  // upper-case name -> position in values_
};

// The names of a key path ("Software\\Clients\\Mail"), without empty ones.
std::vector<std::string> keyPathNames(const std::string& path);

const RegistryKeyNode* findKey(const RegistryKeyNode& hiveRoot, const std::vector<std::string>& path);
RegistryKeyNode* findKey(RegistryKeyNode& hiveRoot, const std::vector<std::string>& path);

// Whether the key at path, or a key above it, is marked as denying writes.
bool isWriteDeniedAt(const RegistryKeyNode& hiveRoot, const std::vector<std::string>& path);

}  // namespace mapiemu
