// One registry key below a base key, with all its values read into memory
// at once and handed out by name; setting a value writes it through to the
// registry.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

// Mode bits of a RegistryKey.
constexpr DWORD RK_CREATE = 1;     // create the key when it is missing
constexpr DWORD RK_ON_DEMAND = 2;  // open the handle per operation only
constexpr DWORD RK_REFRESH = 4;    // reload all values before every read
constexpr DWORD RK_LOADING = 8;    // values are being loaded: setters do not write

class RegistryKey;

class RegistryValue {
public:
    static constexpr size_t kTextCapacity = 2048;

    RegistryValue(RegistryKey& key, const char* name);
    virtual ~RegistryValue();
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

    RegistryValue& setString(const char* text);
    RegistryValue& setDword(DWORD number);
    void setBinary(const BYTE* data, DWORD size);
    // A REG_MULTI_SZ block: strings each ending in NUL, then one more NUL.
    // With keepList the block is only written; the list stays as it was.
    void setMultiString(const BYTE* data, DWORD size, bool keepList);

    // The value as text; owned by the value and valid until it is destroyed.
    const char* text();
    // The strings in the registry's own layout, cut to fit the capacity.
    char* multiStringText(char* buffer, size_t capacity);

    const std::string& valueName() const { return name; }
    DWORD valueType() const { return type; }
    const std::vector<std::string>& stringList() const { return strings; }

private:
    void refreshIfAsked();
    void layOutStrings(char* buffer, size_t capacity) const;
    char* ensureTextBuffer();
    void writeThrough(DWORD valueType, const BYTE* data, DWORD size);

    std::string name;
    DWORD type = 0;
    RegistryKey* key;
    DWORD number = 0;
    std::unique_ptr<char[]> textBuffer;
    std::vector<BYTE> bytes;
    std::vector<std::string> strings;
};

class RegistryKey {
public:
    explicit RegistryKey(DWORD flags);
    virtual ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool open(const char* path, HKEY baseKey, REGSAM access, bool reopen);
    bool ensureOpen(REGSAM access);
    void close();
    void closeIfOnDemand();
    bool loadValues();
    // The value of that name (letter case aside); created empty when unknown.
    RegistryValue& value(const char* name);

    bool isOpen() const { return handle != nullptr; }
    size_t valueCount() const { return values.size(); }

private:
    friend class RegistryValue;

    HKEY handle = nullptr;
    DWORD flags;
    HKEY baseKey = nullptr;
    std::optional<std::string> path;
    std::vector<std::unique_ptr<RegistryValue>> values;
    // The same values by their name with A-Z folded, so that loading a key
    // of many values does not compare each name with all the others.
    std::unordered_map<std::string, RegistryValue*> valuesByFoldedName;
};
