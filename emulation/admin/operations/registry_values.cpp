/*
 * Reads, writes and deletes registry keys and values through the Reg* functions, for callers that
 * name keys as text. Each operation first splits the key text into a root handle and an ANSI path
 * and converts the value name, then makes its registry calls and passes their status through
 * check. That function throws on anything but success, so a step runs only when the one before it
 * worked.
 */
#include "emulation/admin/operations/registry_values.h"

#include "emulation/admin/operations/admin_error.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/open_key.h"
#include "emulation/win32/registry_hive.h"
#include "emulation/win32/registry_rights.h"

namespace mapiemu::admin {

namespace {

struct KeyName {
    // Stays null until keyNamed recognises the hive.
    HKEY root = nullptr;
    std::string path;  // below the root, ANSI
};

std::string errorName(LSTATUS status) {
    switch (status) {
        case ERROR_FILE_NOT_FOUND:
            return "not found (ERROR_FILE_NOT_FOUND)";
        case ERROR_ACCESS_DENIED:
            return "access denied (ERROR_ACCESS_DENIED)";
        case ERROR_INVALID_PARAMETER:
            return "invalid parameter (ERROR_INVALID_PARAMETER)";
        case ERROR_KEY_DELETED:
            return "key deleted (ERROR_KEY_DELETED)";
        case ERROR_DISK_FULL:
            return "disk full (ERROR_DISK_FULL)";
        // This status alone carries extra detail, taken from takeRegistryProblem.
        case ERROR_BADDB:
            return "the hive file is not a registry file (ERROR_BADDB): " + takeRegistryProblem();
        default:
            return "error " + std::to_string(status);
    }
}

// Not-found is the caller naming what is not there; anything else is a failure.
void check(LSTATUS status, const std::string& what) {
    if (status == ERROR_SUCCESS) return;
    std::string message = what + ": " + errorName(status);
    if (status == ERROR_FILE_NOT_FOUND) refuseInput(message);
    failOperation(message);
}

// Converts one UTF-16 unit at a time: U+20AC, the euro sign, becomes byte 0x80. Characters beyond
// U+FFFF arrive as surrogate halves, which Windows-1252 has no byte for. On false, ansi may hold
// only the part converted so far and must not be used.
bool ansiOf(const std::string& utf8, std::string& ansi) {
    bool illFormed = false;
    std::u16string utf16 = utf16OfUtf8(utf8, &illFormed);
    ansi.clear();
    for (char16_t unit : utf16) {
        unsigned char byte = 0;
        if (!windows1252OfUtf16(unit, byte)) return false;
        ansi += static_cast<char>(byte);
    }
    return !illFormed;
}

// "HKLM\\Software\\X" splits at the first backslash into hive "HKLM" and path "Software\\X".
// Without a backslash the path is empty and the key is the root itself. The outcome of the
// conversion is checked only at the end, together with the hive, so both mistakes give the same
// refusal.
KeyName keyNamed(const std::string& text) {
    KeyName key;
    std::string ansi;
    bool known = ansiOf(text, ansi);
    size_t separator = ansi.find('\\');
    std::string hive = ansi.substr(0, separator);
    key.path = separator == std::string::npos ? std::string() : ansi.substr(separator + 1);
    if (equalAnsiIgnoringCase(hive, "HKEY_LOCAL_MACHINE") || equalAnsiIgnoringCase(hive, "HKLM"))
        key.root = HKEY_LOCAL_MACHINE;
    else if (equalAnsiIgnoringCase(hive, "HKEY_CURRENT_USER") || equalAnsiIgnoringCase(hive, "HKCU"))
        key.root = HKEY_CURRENT_USER;
    if (!known || !key.root) refuseInput("not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: " + text);
    return key;
}

std::string valueNamed(const std::string& text) { return ansiOfUtf8Text(text, "the value name"); }

// How messages name a value: "@" for the default one, as regedit shows it.
std::string valueLabel(const std::string& keyText, const std::string& nameText) {
    return keyText + " " + (nameText.empty() ? std::string("@") : nameText);
}

// The key's subkeys first, as RegDeleteKeyA deletes only a key without any.
LSTATUS deleteKeyTree(HKEY root, const std::string& path) {
    // All names are collected before anything is deleted, because deleting during the enumeration
    // would shift the indexes and skip keys. The inner block also ends the opened key's lifetime
    // before the recursion starts.
    std::vector<std::string> subkeys;
    {
        OpenKey opened;
        LSTATUS status = RegOpenKeyExA(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, opened.put());
        if (status != ERROR_SUCCESS) return status;
        char name[256];
        for (DWORD index = 0;; ++index) {
            // Reset on each round, as RegEnumKeyExA replaces the buffer size with the length of
            // the name it returned.
            DWORD length = sizeof name;
            status = RegEnumKeyExA(opened.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) return status;
            subkeys.emplace_back(name, length);
        }
    }
    for (const std::string& subkey : subkeys) {
        LSTATUS status = deleteKeyTree(root, path + "\\" + subkey);
        // The first failure stops the deletion, and subkeys already deleted stay deleted.
        if (status != ERROR_SUCCESS) return status;
    }
    return RegDeleteKeyA(root, path.c_str());
}

}  // namespace

std::string ansiOfUtf8Text(const std::string& utf8, const char* what) {
    std::string ansi;
    if (!ansiOf(utf8, ansi)) refuseInput(std::string(what) + " cannot be written in Windows-1252: " + utf8);
    return ansi;
}

void setRegistryValue(const std::string& keyText, const std::string& nameText, const RegistryData& data) {
    // Both names are converted before the key is created, so a refused value name leaves no new
    // key behind.
    KeyName key = keyNamed(keyText);
    std::string name = valueNamed(nameText);
    OpenKey opened;
    check(RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          opened.put(), nullptr),
          keyText);
    check(RegSetValueExA(opened.get(), name.c_str(), 0, data.type, data.bytes.data(),
                         static_cast<DWORD>(data.bytes.size())),
          valueLabel(keyText, nameText));
}

RegistryData registryValue(const std::string& keyText, const std::string& nameText) {
    KeyName key = keyNamed(keyText);
    std::string name = valueNamed(nameText);
    OpenKey opened;
    check(RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_QUERY_VALUE, opened.put()), keyText);
    RegistryData data;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second fetches the bytes. If
    // the value grows in between, the second call reports an error and check throws.
    LSTATUS status = RegQueryValueExA(opened.get(), name.c_str(), nullptr, &data.type, nullptr, &size);
    data.bytes.resize(size);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(opened.get(), name.c_str(), nullptr, &data.type, data.bytes.data(), &size);
    check(status, valueLabel(keyText, nameText));
    // The value may have shrunk between the two queries, so the buffer is cut to the size last
    // reported.
    data.bytes.resize(size);
    return data;
}

void deleteRegistryKey(const std::string& keyText) {
    KeyName key = keyNamed(keyText);
    // Catches "HKLM" as well as "HKLM\\", whose paths are empty or only backslashes. An empty path
    // opens the root, and the recursion would then delete everything below it.
    if (key.path.find_first_not_of('\\') == std::string::npos) refuseInput("a hive's root cannot be deleted");
    check(deleteKeyTree(key.root, key.path), keyText);
}

void deleteRegistryValue(const std::string& keyText, const std::string& nameText) {
    KeyName key = keyNamed(keyText);
    std::string name = valueNamed(nameText);
    OpenKey opened;
    // Deleting a value needs the set-value right, and the key is opened, not created, so a missing
    // key is refused.
    check(RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_SET_VALUE, opened.put()), keyText);
    check(RegDeleteValueA(opened.get(), name.c_str()), valueLabel(keyText, nameText));
}

void setRegistryWriteDenied(const std::string& keyText, bool denied) {
    KeyName key = keyNamed(keyText);
    check(setKeyWriteDenied(key.root, key.path.c_str(), denied), keyText);
}

}  // namespace mapiemu::admin
