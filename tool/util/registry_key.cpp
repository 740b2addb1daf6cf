/*
 * Keeps the values of one registry key in memory and carries changes back to the registry. Loading
 * goes through the same setters that callers use; RK_LOADING, in the flags the key shares with its
 * values, keeps them from writing back what was just read. With RK_ON_DEMAND the handle is closed
 * after each load or write. open must come first, since later reopening uses the path and base key
 * it stores.
 */
#include "tool/util/registry_key.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ascii_case.h"

namespace {

constexpr DWORD kNameCapacity = 260;
constexpr DWORD kDataCapacity = 2048;

}  // namespace

// ---------------------------------------------------------------- RegistryValue

RegistryValue::RegistryValue(RegistryKey& key, const char* name) : name(name), key(&key) {}

RegistryValue::~RegistryValue() = default;

char* RegistryValue::ensureTextBuffer() {
    if (!textBuffer) {
        textBuffer = std::make_unique<char[]>(kTextCapacity);
        textBuffer[0] = '\0';
    }
    return textBuffer.get();
}

void RegistryValue::writeThrough(DWORD valueType, const BYTE* data, DWORD size) {
    if (key->flags & RK_LOADING) return;
    if (key->flags & RK_ON_DEMAND) {
        if (!key->ensureOpen(KEY_SET_VALUE)) return;
    } else if (key->handle == nullptr) {
        return;
    }
    RegSetValueExA(key->handle, name.c_str(), 0, valueType, data, size);
    key->closeIfOnDemand();
}

RegistryValue& RegistryValue::setString(const char* text) {
    type = REG_SZ;
    char* buffer = ensureTextBuffer();
    size_t length = std::strlen(text);
    // The copy in memory is cut to 2047 characters and a NUL, but the registry gets the full text:
    // 3000 characters go out as 3001 bytes.
    size_t kept = std::min(length, kTextCapacity - 1);
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    writeThrough(REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length + 1));
    return *this;
}

RegistryValue& RegistryValue::setDword(DWORD newNumber) {
    type = REG_DWORD;
    number = newNumber;
    // REG_DWORD data is little-endian, so shifts lay out the bytes whatever the host order:
    // 0x12345678 becomes 78 56 34 12.
    const BYTE littleEndian[4] = {static_cast<BYTE>(newNumber), static_cast<BYTE>(newNumber >> 8),
                                  static_cast<BYTE>(newNumber >> 16), static_cast<BYTE>(newNumber >> 24)};
    writeThrough(REG_DWORD, littleEndian, sizeof littleEndian);
    return *this;
}

void RegistryValue::setBinary(const BYTE* data, DWORD size) {
    // An empty block is ignored: the earlier type and content stay, and nothing is written.
    if (size == 0) return;
    type = REG_BINARY;
    bytes.assign(data, data + size);
    writeThrough(REG_BINARY, data, size);
}

void RegistryValue::setMultiString(const BYTE* data, DWORD size, bool keepList) {
    if (!keepList) {
        type = REG_MULTI_SZ;
        strings.clear();
        // For the five bytes a, NUL, b, NUL, NUL, end is 4, so start runs through 0, 2 and 4 and
        // the list becomes "a", "b".
        if (size > 2) {
            // The final extra NUL is not part of any string; a block without
            // it loses its last string rather than read past its end.
            DWORD end = data[size - 1] == '\0' ? size - 1 : size;
            DWORD start = 0;
            while (start < end) {
                const BYTE* terminator = static_cast<const BYTE*>(std::memchr(data + start, '\0', size - start));
                if (terminator == nullptr) break;
                DWORD stop = static_cast<DWORD>(terminator - data);
                if (stop >= end) break;
                strings.emplace_back(reinterpret_cast<const char*>(data + start), stop - start);
                start = stop + 1;
            }
        }
    }
    writeThrough(REG_MULTI_SZ, data, size);
}

void RegistryValue::refreshIfAsked() {
    if (!(key->flags & RK_REFRESH) || (key->flags & RK_LOADING)) return;
    bool reachable = (key->flags & RK_ON_DEMAND) ? key->ensureOpen(KEY_QUERY_VALUE) : key->handle != nullptr;
    if (reachable) key->loadValues();
}

void RegistryValue::layOutStrings(char* buffer, size_t capacity) const {
    if (capacity == 0) return;
    size_t last = capacity - 1;  // kept for the closing NUL
    size_t position = 0;
    for (const std::string& string : strings) {
        if (position >= last) break;
        // One byte is set aside for this string's own NUL. With capacity 8, "abc" and "defg"
        // become abc, NUL, de, NUL, NUL: the second string has room for 7 - 4 - 1 = 2 characters.
        size_t room = last - position - 1;
        size_t kept = std::min(string.size(), room);
        std::memcpy(buffer + position, string.data(), kept);
        position += kept;
        buffer[position++] = '\0';
    }
    buffer[position] = '\0';
}

const char* RegistryValue::text() {
    // The reload must come before the switch, as it can change the type as well.
    refreshIfAsked();
    char* buffer = ensureTextBuffer();
    switch (type) {
        case REG_BINARY: {
            size_t length = std::min(bytes.size(), kTextCapacity - 1);
            const void* terminator = std::memchr(bytes.data(), '\0', length);
            if (terminator != nullptr) length = static_cast<const BYTE*>(terminator) - bytes.data();
            std::memcpy(buffer, bytes.data(), length);
            buffer[length] = '\0';
            break;
        }
        case REG_DWORD:
            std::snprintf(buffer, kTextCapacity, "%lu", static_cast<unsigned long>(number));
            break;
        case REG_MULTI_SZ:
            layOutStrings(buffer, kTextCapacity);
            break;
        // A REG_SZ text is already in the buffer, put there by setString; a value never set gives
        // an empty text.
        default:
            break;
    }
    return buffer;
}

char* RegistryValue::multiStringText(char* buffer, size_t capacity) {
    if (type != REG_MULTI_SZ) {
        if (capacity > 0) buffer[0] = '\0';
        return buffer;
    }
    refreshIfAsked();
    layOutStrings(buffer, capacity);
    return buffer;
}

// ---------------------------------------------------------------- RegistryKey

RegistryKey::RegistryKey(DWORD flags) : flags(flags) {}

RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::open(const char* newPath, HKEY newBaseKey, REGSAM access, bool reopen) {
    // A reopen leaves path alone, because ensureOpen passes newPath as a pointer into that very
    // string.
    if (!reopen) {
        if (!path) {
            path = newPath;
        } else if (!equalsIgnoringAsciiCase(path->c_str(), newPath)) {
            // Another path destroys the old values, so references and text pointers handed out
            // earlier become invalid.
            values.clear();
            valuesByFoldedName.clear();
            path = newPath;
        }
        baseKey = newBaseKey;
    }
    close();

    REGSAM openAccess = access;
    // The first on-demand open only serves the load below, so the caller's access is not used;
    // ensureOpen later asks for the rights an operation needs.
    if ((flags & RK_ON_DEMAND) && !reopen)
        openAccess = KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY;
    else if (flags & RK_CREATE)
        openAccess = access | KEY_CREATE_SUB_KEY;

    LSTATUS status;
    if (flags & RK_CREATE)
        status = RegCreateKeyExA(baseKey, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, openAccess, nullptr,
                                 &handle, nullptr);
    else
        status = RegOpenKeyExA(baseKey, path->c_str(), 0, openAccess, &handle);
    if (status != ERROR_SUCCESS) {
        handle = nullptr;
        return false;
    }
    // A reopen must not load: loadValues itself reopens through ensureOpen, and a nested load
    // would close the handle before the outer operation used it.
    return reopen ? true : loadValues();
}

// Without RK_ON_DEMAND this returns true even when the handle is null, so callers must test the
// handle themselves.
bool RegistryKey::ensureOpen(REGSAM access) {
    if (handle == nullptr && (flags & RK_ON_DEMAND)) {
        if (!path) return false;
        return open(path->c_str(), baseKey, access, true);
    }
    return true;
}

void RegistryKey::close() {
    if (handle != nullptr) {
        RegCloseKey(handle);
        handle = nullptr;
    }
}

void RegistryKey::closeIfOnDemand() {
    if (flags & RK_ON_DEMAND) close();
}

// Adds or updates values but removes none: one deleted from the registry keeps its last content
// here, and references stay valid.
bool RegistryKey::loadValues() {
    DWORD remembered = flags;
    if ((flags & RK_ON_DEMAND) && !ensureOpen(KEY_QUERY_VALUE)) return false;
    if (handle == nullptr) return false;

    DWORD valueCount = 0;
    if (RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        closeIfOnDemand();
        return false;
    }

    std::vector<BYTE> data(kDataCapacity);
    // RK_LOADING makes writeThrough return at once, before it could close the handle being
    // enumerated. RK_ON_DEMAND with RK_REFRESH, 6, becomes 12 here; remembered restores the 6
    // afterwards.
    flags = (flags | RK_LOADING) & ~RK_ON_DEMAND;
    for (DWORD index = 0; index < valueCount; ++index) {
        char valueName[kNameCapacity] = {};
        // Both sizes are set anew per entry because RegEnumValueA overwrites them with actual
        // lengths.
        DWORD nameSize = kNameCapacity;
        DWORD valueType = REG_NONE;
        DWORD dataSize = kDataCapacity;
        if (RegEnumValueA(handle, index, valueName, &nameSize, nullptr, &valueType, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            continue;
        switch (valueType) {
            case REG_SZ: {
                // Registry data need not end in a NUL; never read past it.
                const char* characters = reinterpret_cast<const char*>(data.data());
                std::string text(characters, std::find(characters, characters + dataSize, '\0'));
                value(valueName).setString(text.c_str());
                break;
            }
            case REG_BINARY:
                value(valueName).setBinary(data.data(), dataSize);
                break;
            case REG_DWORD: {
                BYTE littleEndian[4] = {};
                // Data shorter than four bytes is filled up with zeros: 34 12 gives 0x1234.
                std::memcpy(littleEndian, data.data(), std::min<DWORD>(dataSize, sizeof littleEndian));
                value(valueName).setDword(
                    static_cast<DWORD>(littleEndian[0]) | static_cast<DWORD>(littleEndian[1]) << 8 |
                    static_cast<DWORD>(littleEndian[2]) << 16 | static_cast<DWORD>(littleEndian[3]) << 24);
                break;
            }
            case REG_MULTI_SZ:
                value(valueName).setMultiString(data.data(), dataSize, false);
                break;
            default:
                break;
        }
    }
    flags = remembered;
    if (flags & RK_ON_DEMAND) close();
    return true;
}

RegistryValue& RegistryKey::value(const char* name) {
    std::string folded(name);
    for (char& c : folded) c = foldAsciiCase(c);
    // A new name gets a null entry, filled in below through this reference. The first spelling
    // asked for becomes the name used for writing, and nothing reaches the registry until a setter
    // runs.
    RegistryValue*& found = valuesByFoldedName[folded];
    if (!found) {
        values.push_back(std::make_unique<RegistryValue>(*this, name));
        found = values.back().get();
    }
    return *found;
}
