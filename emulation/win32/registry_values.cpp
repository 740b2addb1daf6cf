/*
 * Converts value data between the stored form, UTF-16LE for text and raw bytes otherwise, and the
 * ANSI form callers see. copyValueOut converts first, so the sizes it compares and reports count
 * ANSI bytes, not stored ones.
 */
#include "emulation/win32/registry_values.h"

#include <cstring>
#include <string>

#include "emulation/win32/code_page.h"

namespace mapiemu {

bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<BYTE> storedDataOf(DWORD type, const BYTE* data, DWORD size) {
    if (!isTextType(type)) return std::vector<BYTE>(data, data + size);
    std::vector<BYTE> stored;
    // Size doubles and no NUL is added: "A" with its NUL, 2 bytes, is stored as 41 00 00 00.
    for (DWORD index = 0; index < size; ++index) {
        char16_t unit = utf16OfWindows1252(data[index]);
        stored.push_back(static_cast<BYTE>(unit & 0xFF));
        stored.push_back(static_cast<BYTE>(unit >> 8));
    }
    return stored;
}

std::vector<BYTE> ansiDataOf(const RegistryValueEntry& value) {
    if (!isTextType(value.type)) return value.data;
    std::u16string units;
    for (size_t index = 0; index + 1 < value.data.size(); index += 2)
        units += static_cast<char16_t>(value.data[index] | (value.data[index + 1] << 8));
    // Through UTF-8 so that a surrogate pair becomes one "?", and NULs stay.
    std::string ansi = ansiOfUtf8(utf8OfUtf16(units));
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

LSTATUS copyValueOut(const RegistryValueEntry& value, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type) *type = value.type;
    if (!size) return ERROR_SUCCESS;
    std::vector<BYTE> bytes = ansiDataOf(value);
    DWORD needed = static_cast<DWORD>(bytes.size());
    // A short buffer is left untouched, though the type has already been handed out. An exact fit
    // succeeds.
    if (data && needed > *size) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

}  // namespace mapiemu
