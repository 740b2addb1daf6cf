/*
 * Maps handle numbers to opened keys in one table for the whole process, locked on each access,
 * while the two predefined handles are answered without it.
 */
#include "emulation/win32/registry_handles.h"

#include <map>
#include <mutex>

namespace mapiemu {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<ULONG_PTR, OpenRegistryKey> keys;
    // Only grows, by 4 each time (0x100, 0x104, 0x108), so a closed handle's number does not come
    // to mean another key.
    ULONG_PTR next = 0x100;
};

HandleTable& handleTable() {
    static HandleTable table;
    return table;
}

bool predefinedHive(HKEY handle, RegistryHive& hive) {
    if (handle == HKEY_LOCAL_MACHINE) {
        hive = RegistryHive::LocalMachine;
        return true;
    }
    if (handle == HKEY_CURRENT_USER) {
        hive = RegistryHive::CurrentUser;
        return true;
    }
    return false;
}

}  // namespace

bool resolveKeyHandle(HKEY handle, OpenRegistryKey& key) {
    RegistryHive hive;
    if (predefinedHive(handle, hive)) {
        key = OpenRegistryKey{hive, {}, KEY_ALL_ACCESS};
        return true;
    }
    HandleTable& table = handleTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto found = table.keys.find(reinterpret_cast<ULONG_PTR>(handle));
    if (found == table.keys.end()) return false;
    // Copied under the lock, so the caller's key stays valid when another thread closes the
    // handle.
    key = found->second;
    return true;
}

HKEY addKeyHandle(const OpenRegistryKey& key) {
    HandleTable& table = handleTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    ULONG_PTR value = table.next;
    table.next += 4;
    table.keys[value] = key;
    return reinterpret_cast<HKEY>(value);
}

bool closeKeyHandle(HKEY handle) {
    RegistryHive hive;
    if (predefinedHive(handle, hive)) return true;
    HandleTable& table = handleTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    // Nothing erased means the handle was not open, so closing it twice fails the second time.
    return table.keys.erase(reinterpret_cast<ULONG_PTR>(handle)) != 0;
}

}  // namespace mapiemu
