// What must hold for any bytes given as a hive file: reading and writing
// them back changes nothing, and an edit reads back as the edit. Empty when
// it holds, else what went wrong. Shared by the fuzzer and the native tests.
#pragma once

#include <string>
#include <vector>

#include "emulation/win32/registry_document.h"

namespace hivecheck {

using mapiemu::HiveDocument;
using mapiemu::HiveProblem;
using mapiemu::RegistryKeyNode;

inline void collectPaths(const RegistryKeyNode& key, std::vector<std::string>& path,
                         std::vector<std::vector<std::string>>& paths) {
    paths.push_back(path);
    for (const RegistryKeyNode* subkey : key.subkeys()) {
        path.push_back(subkey->name());
        collectPaths(*subkey, path, paths);
        path.pop_back();
    }
}

inline std::vector<std::vector<std::string>> keyPaths(const HiveDocument& hive) {
    std::vector<std::vector<std::string>> paths;
    std::vector<std::string> path;
    collectPaths(hive.root(), path, paths);
    return paths;
}

// Every key, its marks and its values, as one text to compare.
inline std::string describe(HiveDocument& hive) {
    std::string out;
    for (const std::vector<std::string>& path : keyPaths(hive)) {
        const RegistryKeyNode* key = hive.key(path);
        for (const std::string& name : path) out += "\\" + name;
        out += key->isWriteDenied() ? " denied\n" : "\n";
        for (const mapiemu::RegistryValueEntry& value : key->values()) {
            out += "  " + value.name + " " + std::to_string(value.type) + ":";
            out.append(value.data.begin(), value.data.end());
            out += "\n";
        }
    }
    return out;
}

inline mapiemu::RegistryValueEntry fuzzValue() {
    mapiemu::RegistryValueEntry value;
    value.name = "Fuzz";
    value.type = REG_SZ;
    value.data = {'v', 0, 0, 0};
    return value;
}

inline std::string checkHiveText(const std::string& bytes) {
    HiveDocument hive("HKEY_CURRENT_USER");
    HiveProblem problem;
    if (!hive.read(bytes, problem)) return problem.line == 0 ? "a problem without a line" : std::string();
    std::string written = hive.text();
    bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                 static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (!utf16 && written != bytes) return "reading and writing changed the file";
    std::string before = describe(hive);
    if (hive.text() != written) return "reading the values changed the file";

    HiveDocument again("HKEY_CURRENT_USER");
    if (!again.read(written, problem)) return "what was written does not read: " + problem.message;
    if (again.text() != written) return "a second write differs from the first";
    if (describe(again) != before) return "what was written reads as something else";

    // An edit in every key, then one new key and one removed value.
    for (const std::vector<std::string>& path : keyPaths(hive)) hive.setValue(*hive.editableKey(path), fuzzValue());
    std::vector<std::vector<std::string>> paths = keyPaths(hive);
    RegistryKeyNode& last = *hive.editableKey(paths.back());
    hive.addSubkey(last, "Fuzz New");
    if (!last.values().empty()) hive.removeValue(last, last.values().front().name);
    hive.setWriteDenied(*hive.editableKey(paths.front()), !hive.root().isWriteDenied());
    std::string edited = hive.text();
    std::string expected = describe(hive);
    HiveDocument reread("HKEY_CURRENT_USER");
    if (!reread.read(edited, problem)) return "an edited hive does not read: " + problem.message;
    if (reread.text() != edited) return "an edited hive does not write back as it reads";
    if (describe(reread) != expected) return "an edited hive reads as something else";
    return std::string();
}

}  // namespace hivecheck
