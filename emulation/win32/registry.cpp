// RegOpenKeyExA and the other registry functions of win32.h, over the hive
// files of the workstation.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "emulation/core/call_log.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/registry_handles.h"
#include "emulation/win32/registry_hive.h"
#include "emulation/win32/registry_values.h"
#include "mapiemu/win32.h"

using namespace mapiemu;

namespace {

// These are single bits and not KEY_WRITE, because KEY_WRITE also holds READ_CONTROL, which
// KEY_READ has too; testing against KEY_WRITE would make checkRights refuse plain reads of a
// marked key.
const REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Handles store only key-specific rights, so that openedKey can test them with a plain mask. A
// caller asking for GENERIC_READ gets KEY_READ, which contains KEY_QUERY_VALUE; left unmapped, the
// generic bit would fail that test on a later query. Bits that are not generic pass through
// unchanged.
REGSAM specificRights(REGSAM desired) {
    REGSAM rights = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (desired & GENERIC_READ) rights |= KEY_READ;
    if (desired & GENERIC_WRITE) rights |= KEY_WRITE;
    if (desired & GENERIC_EXECUTE) rights |= KEY_EXECUTE;
    if (desired & GENERIC_ALL) rights |= KEY_ALL_ACCESS;
    return rights;
}

// The key below parent that subKey (ANSI, may be null or empty) names.
LSTATUS pathBelow(const OpenRegistryKey& parent, LPCSTR subKey, std::vector<std::string>& path) {
    // The result starts as a copy of the parent's path and is only ever extended, so its first
    // parent.path.size() names are the parent's. RegCreateKeyExA counts on that when it walks down
    // from the parent. A null subKey yields the parent's own path.
    path = parent.path;
    if (!subKey) return ERROR_SUCCESS;
    // Paths are relative to the handle, so one that begins with a backslash is refused and not
    // read as starting at the hive's root.
    if (subKey[0] == '\\') return ERROR_BAD_PATHNAME;
    for (std::string& name : keyPathNames(utf8OfAnsi(subKey))) path.push_back(std::move(name));
    return ERROR_SUCCESS;
}

// The hive file is a line-oriented text: a line break in a name would end it.
bool isStorableName(const std::string& name) { return name.find_first_of("\r\n") == std::string::npos; }

// RegCreateKeyExA passes the whole path, the parent's names included. An empty list, which stands
// for a hive's root, passes.
bool areStorableNames(const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), isStorableName);
}

// Write rights are refused for a key marked so, or in a hive that cannot
// be written: the emulated registry's own access control.
LSTATUS checkRights(const OpenRegistryKey& key, const HiveDocument& hive) {
    // A handle without any write right passes even on a marked key, so reading stays possible. The
    // check belongs to opening and creating: RegSetValueExA and RegDeleteValueA later look only at
    // the access stored in the handle. key.access must already have gone through specificRights,
    // since generic bits are not in kWriteRights.
    if ((key.access & kWriteRights) && (isWriteDeniedAt(hive.root(), key.path) || !isHiveWritable(key.hive)))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Turns a handle into its path and rights and demands every bit of needed, not just one of them.
// An unknown handle is reported before missing rights. Whether the key still exists is not tested
// here; inspectKey and changeKey find that out.
LSTATUS openedKey(HKEY handle, REGSAM needed, OpenRegistryKey& key) {
    if (!resolveKeyHandle(handle, key)) return ERROR_INVALID_HANDLE;
    if ((key.access & needed) != needed) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Runs inspect on the node of an open key; a key deleted since it was opened
// answers ERROR_KEY_DELETED, as on Windows.
LSTATUS inspectKey(const OpenRegistryKey& key, const std::function<LSTATUS(const RegistryKeyNode&)>& inspect) {
    // An open key is held as a path and not as a node pointer, so each call looks the node up
    // again and a deletion in between shows as a null node. hive.key is used here and not findKey
    // because it also parses the key's values, which inspect may want to see.
    return inspectHive(key.hive, [&](HiveDocument& hive) -> LSTATUS {
        const RegistryKeyNode* node = hive.key(key.path);
        return node ? inspect(*node) : ERROR_KEY_DELETED;
    });
}

// The same for a change to the node, written back when change says so.
LSTATUS changeKey(const OpenRegistryKey& key,
                  const std::function<LSTATUS(HiveDocument&, RegistryKeyNode&, bool& changed)>& change) {
    // editableKey plays the part that key has in inspectKey: it finds the node and makes sure its
    // values are parsed before change runs. change reports through changed whether there is
    // anything to write.
    return changeHive(key.hive, [&](HiveDocument& hive, bool& changed) -> LSTATUS {
        RegistryKeyNode* node = hive.editableKey(key.path);
        return node ? change(hive, *node, changed) : ERROR_KEY_DELETED;
    });
}

// An empty path gives an empty path back; without the test, end() - 1 would step before the
// beginning of the vector.
std::vector<std::string> parentOf(const std::vector<std::string>& path) {
    return std::vector<std::string>(path.begin(), path.end() - (path.empty() ? 0 : 1));
}

// Copies name with its NUL into a buffer of *capacity characters; on
// success *capacity is the length without the NUL.
LSTATUS copyNameOut(const std::string& name, LPSTR buffer, LPDWORD capacity) {
    // The capacity must have room for the NUL. "Inbox" needs 6 and then sets *capacity to 5, so a
    // caller looping over an enumeration has to restore the capacity before each call. When the
    // buffer is too small, neither it nor *capacity is touched.
    if (name.size() + 1 > *capacity) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *capacity = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Keys keep no class name: an empty one for whoever asks.
LSTATUS copyEmptyClassOut(LPSTR classBuffer, LPDWORD capacity) {
    // Callers have already refused a buffer that comes without a capacity, so a null capacity
    // means that nobody wants the class. A capacity without a buffer is allowed and just receives
    // 0.
    if (!capacity) return ERROR_SUCCESS;
    if (classBuffer) {
        if (*capacity < 1) return ERROR_MORE_DATA;
        classBuffer[0] = '\0';
    }
    *capacity = 0;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

// The rights asked for are checked against the key being opened, not against those of hKey, so a
// handle opened for reading can lead to one for writing. A null lpSubKey gives a second handle to
// the same key with its own rights.
LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    noteCall("RegOpenKeyExA");
    (void)ulOptions;
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenRegistryKey parent;
    if (!resolveKeyHandle(hKey, parent)) return ERROR_INVALID_HANDLE;
    OpenRegistryKey key{parent.hive, {}, specificRights(samDesired)};
    LSTATUS status = pathBelow(parent, lpSubKey, key.path);
    if (status != ERROR_SUCCESS) return status;
    status = inspectHive(key.hive, [&](HiveDocument& hive) -> LSTATUS {
        // The parent is looked up first only to tell the two failures apart: a handle whose key
        // has been deleted answers ERROR_KEY_DELETED, a missing subkey ERROR_FILE_NOT_FOUND.
        if (!findKey(hive.root(), parent.path)) return ERROR_KEY_DELETED;
        if (!findKey(hive.root(), key.path)) return ERROR_FILE_NOT_FOUND;
        return checkRights(key, hive);
    });
    if (status != ERROR_SUCCESS) return status;
    *phkResult = addKeyHandle(key);
    return ERROR_SUCCESS;
}

// Works in two passes. The first only inspects the hive and settles the case where the key exists;
// the second changes the hive and runs only if some part of the path is missing. The handle is
// added last, so no failure leaves one behind.
LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    noteCall("RegCreateKeyExA");
    (void)lpClass;
    (void)lpSecurityAttributes;
    if (!phkResult || !lpSubKey || Reserved != 0 || (dwOptions & ~static_cast<DWORD>(REG_OPTION_VOLATILE)) != 0)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenRegistryKey parent;
    if (!resolveKeyHandle(hKey, parent)) return ERROR_INVALID_HANDLE;
    OpenRegistryKey key{parent.hive, {}, specificRights(samDesired)};
    LSTATUS status = pathBelow(parent, lpSubKey, key.path);
    if (status != ERROR_SUCCESS) return status;
    // Must come before anything is added to the hive, since the names end up in its key lines.
    if (!areStorableNames(key.path)) return ERROR_INVALID_PARAMETER;

    bool exists = false;
    status = inspectHive(key.hive, [&](HiveDocument& hive) -> LSTATUS {
        if (!findKey(hive.root(), parent.path)) return ERROR_KEY_DELETED;
        exists = findKey(hive.root(), key.path) != nullptr;
        return exists ? checkRights(key, hive) : ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;

    bool created = false;
    if (!exists) {
        status = changeHive(key.hive, [&](HiveDocument& hive, bool& changed) -> LSTATUS {
            // The parent is looked up again, because the node seen by the first pass does not
            // outlive that pass.
            RegistryKeyNode* node = hive.editableKey(parent.path);
            if (!node) return ERROR_KEY_DELETED;
            std::vector<std::string> walked = parent.path;
            // The walk starts below the parent. With parent {Software} and key {Software, A, B} it
            // begins at index 1; walked is {Software} when A is tested and {Software, A} when B
            // is, so the mark consulted is that of the key about to receive a child.
            for (size_t index = parent.path.size(); index < key.path.size(); ++index) {
                if (!node->subkey(key.path[index])) {
                    // Making a key is writing to its parent.
                    if (isWriteDeniedAt(hive.root(), walked)) return ERROR_ACCESS_DENIED;
                    changed = true;
                }
                // addSubkey hands back an existing key as it is, so the same call descends through
                // present names and creates missing ones.
                node = &hive.addSubkey(*node, key.path[index]);
                walked.push_back(key.path[index]);
            }
            // Relies on changed being false on entry. If the whole path turns out to exist by now,
            // created stays false and the caller is told REG_OPENED_EXISTING_KEY.
            created = changed;
            return checkRights(key, hive);
        });
        if (status != ERROR_SUCCESS) return status;
    }
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = addKeyHandle(key);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                PFILETIME lpftLastWriteTime) {
    noteCall("RegQueryInfoKeyA");
    // A class buffer is useless without its size, so that pair is refused here; copyEmptyClassOut
    // depends on it.
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    status = inspectKey(key, [&](const RegistryKeyNode& node) -> LSTATUS {
        // Lengths are measured after conversion to ANSI, the form the caller will receive: a
        // letter that takes two bytes in UTF-8 may take one there. The name lengths leave out the
        // NUL, so a caller adds 1 to get the capacity copyNameOut asks for.
        DWORD longestSubkey = 0, longestValueName = 0, largestData = 0;
        for (const RegistryKeyNode* subkey : node.subkeys())
            longestSubkey = std::max(longestSubkey, static_cast<DWORD>(ansiOfUtf8(subkey->name()).size()));
        for (const RegistryValueEntry& value : node.values()) {
            longestValueName = std::max(longestValueName, static_cast<DWORD>(ansiOfUtf8(value.name).size()));
            largestData = std::max(largestData, static_cast<DWORD>(ansiDataOf(value).size()));
        }
        if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(node.subkeyCount());
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = longestSubkey;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = static_cast<DWORD>(node.values().size());
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = longestValueName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = largestData;
        // The emulated registry keeps its rights as marks, not descriptors.
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    // Times are kept for the hive and not for its keys, so all keys of a hive report the same one.
    if (lpftLastWriteTime) *lpftLastWriteTime = hiveLastWriteTime(key.hive);
    // The class comes last, so an ERROR_MORE_DATA for it is returned with the counts and lengths
    // already filled in.
    return copyEmptyClassOut(lpClass, lpcchClass);
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    noteCall("RegEnumKeyExA");
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_ENUMERATE_SUB_KEYS, key);
    if (status != ERROR_SUCCESS) return status;
    status = inspectKey(key, [&](const RegistryKeyNode& node) -> LSTATUS {
        const std::vector<const RegistryKeyNode*>& subkeys = node.subkeys();
        // An index is a position at the moment of the call. Adding or deleting subkeys between
        // calls can shift it, so an enumeration should not be mixed with changes.
        if (dwIndex >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
        return copyNameOut(ansiOfUtf8(subkeys[dwIndex]->name()), lpName, lpcchName);
    });
    if (status != ERROR_SUCCESS) return status;
    if (lpftLastWriteTime) *lpftLastWriteTime = hiveLastWriteTime(key.hive);
    return copyEmptyClassOut(lpClass, lpcchClass);
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    noteCall("RegEnumValueA");
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    return inspectKey(key, [&](const RegistryKeyNode& node) -> LSTATUS {
        if (dwIndex >= node.values().size()) return ERROR_NO_MORE_ITEMS;
        const RegistryValueEntry& value = node.values()[dwIndex];
        // The name goes out before the data, so a failure of copyValueOut leaves the name and its
        // length already written.
        LSTATUS copied = copyNameOut(ansiOfUtf8(value.name), lpValueName, lpcchValueName);
        if (copied != ERROR_SUCCESS) return copied;
        return copyValueOut(value, lpType, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    noteCall("RegQueryValueExA");
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    // A null name and an empty one both mean the key's default value.
    std::string name = lpValueName ? utf8OfAnsi(lpValueName) : std::string();
    return inspectKey(key, [&](const RegistryKeyNode& node) -> LSTATUS {
        const RegistryValueEntry* value = node.value(name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        return copyValueOut(*value, lpType, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
    noteCall("RegSetValueExA");
    // A null lpData is accepted with a size of 0, which stores a value without data.
    if (Reserved != 0 || (!lpData && cbData != 0)) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    RegistryValueEntry value;
    value.name = lpValueName ? utf8OfAnsi(lpValueName) : std::string();
    if (!isStorableName(value.name)) return ERROR_INVALID_PARAMETER;
    value.type = dwType;
    value.data = storedDataOf(dwType, lpData, cbData);
    return changeKey(key, [&](HiveDocument& hive, RegistryKeyNode& node, bool& changed) -> LSTATUS {
        // value is moved out of the enclosing function, so this lambda can do its work only once.
        hive.setValue(node, std::move(value));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    noteCall("RegDeleteValueA");
    OpenRegistryKey key;
    LSTATUS status = openedKey(hKey, KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return status;
    std::string name = lpValueName ? utf8OfAnsi(lpValueName) : std::string();
    return changeKey(key, [&](HiveDocument& hive, RegistryKeyNode& node, bool& changed) -> LSTATUS {
        // When no such value exists, changed stays false and the hive is not written back.
        changed = hive.removeValue(node, name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    noteCall("RegDeleteKeyA");
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    OpenRegistryKey parent;
    // The rights of hKey do not matter: deleting is a right on the key itself.
    if (!resolveKeyHandle(hKey, parent)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path;
    // An empty lpSubKey leaves path at the handle's own key, which is then the one to be deleted.
    LSTATUS status = pathBelow(parent, lpSubKey, path);
    if (status != ERROR_SUCCESS) return status;
    if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive's root stays
    return changeHive(parent.hive, [&](HiveDocument& hive, bool& changed) -> LSTATUS {
        if (!findKey(hive.root(), parent.path)) return ERROR_KEY_DELETED;
        const RegistryKeyNode* node = findKey(hive.root(), path);
        if (!node) return ERROR_FILE_NOT_FOUND;
        // Deletion is not recursive: a key with subkeys is refused, and the caller has to delete
        // from the leaves up.
        if (node->subkeyCount() != 0 || isWriteDeniedAt(hive.root(), path)) return ERROR_ACCESS_DENIED;
        // The parent lookup cannot yield null here, because findKey has just found a key below it
        // and path is not empty.
        changed = hive.removeSubkey(*hive.editableKey(parentOf(path)), path.back());
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    noteCall("RegCloseKey");
    return closeKeyHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
