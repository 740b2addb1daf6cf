/*
 * Resolves the handle to a hive and path, appends the subkey's names, and sets the key's mark
 * inside changeHive's locked edit.
 */
#include "emulation/win32/registry_rights.h"

#include "emulation/win32/code_page.h"
#include "emulation/win32/registry_handles.h"
#include "emulation/win32/registry_hive.h"

namespace mapiemu {

LSTATUS setKeyWriteDenied(HKEY root, LPCSTR subKey, bool denied) {
    OpenRegistryKey parent;
    if (!resolveKeyHandle(root, parent)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path = parent.path;
    if (subKey)
        for (std::string& name : keyPathNames(utf8OfAnsi(subKey))) path.push_back(std::move(name));
    return changeHive(parent.hive, [&](HiveDocument& hive, bool& changed) -> LSTATUS {
        RegistryKeyNode* key = hive.editableKey(path);
        if (!key) return ERROR_FILE_NOT_FOUND;
        // Compared before the mark is touched: repeating the same mark leaves changed false, so
        // the hive file is not rewritten.
        changed = key->isWriteDenied() != denied;
        hive.setWriteDenied(*key, denied);
        return ERROR_SUCCESS;
    });
}

}  // namespace mapiemu
