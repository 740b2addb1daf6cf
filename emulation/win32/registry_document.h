// A hive file: the text format of a registry export ("Windows Registry
// Editor Version 5.00"), stored as UTF-8, and the keys and values it holds.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Example]
//   ; mapiemu: deny-write
//   @="default value"
//   "Name"="text"
//
// The comment "; mapiemu: deny-write" in a key's section is the emulated
// registry's access control: that key and the keys below it refuse write
// access. Values are written as registry_value_lines.h shows.
//
// A hand-edited file loses nothing: every line stays where it was, byte for
// byte, and a change rewrites only the lines of the values it changes, so
// writing what was read gives the same file. Reading tolerates either line
// end, "REGEDIT4", "HKLM"/"HKCU" for the hive names, keys whose parents are
// not listed, a key in several sections (later lines win, as on import).
// Lines it cannot read as values, text before the first key and the keys of
// other hives are kept as text. A section is read only when its key is: a
// large hive costs little more than its bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "emulation/win32/registry_tree.h"

namespace mapiemu {

// Why a file is no hive: its line (1-based) and what is wrong there.
struct HiveProblem {
    size_t line = 0;
    std::string message;
};

class HiveDocument {
public:
    // hiveName is "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER". A new
    // document is a hive without keys, as a missing file reads.
    explicit HiveDocument(std::string hiveName);
    ~HiveDocument();
    HiveDocument(HiveDocument&&) noexcept;
    HiveDocument& operator=(HiveDocument&&) noexcept;

    // Takes a hive file's bytes; false, with the problem, when they are not
    // a registry export. A UTF-16 export (regedit's own) is read as well and
    // written back as UTF-8.
    bool read(std::string fileBytes, HiveProblem& problem);
    // The file as it is to be written, whole or as the pieces to write one
    // after another (valid until the next edit).
    std::string text() const;
    std::vector<std::string_view> pieces() const;

    // Every key with its subkeys and marks; a key's values are there once
    // key() or an edit has read them.
    const RegistryKeyNode& root() const { return *root_; }
    // The key at path with its values, or null.
    const RegistryKeyNode* key(const std::vector<std::string>& path);

    // Edits: each changes the key and the lines that hold it.
    RegistryKeyNode* editableKey(const std::vector<std::string>& path);
    RegistryKeyNode& addSubkey(RegistryKeyNode& parent, const std::string& name);
    // Only a key without subkeys; false when there is no such key.
    bool removeSubkey(RegistryKeyNode& parent, const std::string& name);
    void setValue(RegistryKeyNode& key, RegistryValueEntry value);
    bool removeValue(RegistryKeyNode& key, const std::string& name);
    void setWriteDenied(RegistryKeyNode& key, bool denied);

private:
    // One line of a section, or the lines of one continued value.
    struct Line {
        enum class Kind { Header, Value, Deletion, DenyMark, Other };
        Kind kind = Kind::Other;
        std::string text;        // as in the file, line ends included
        std::string foldedName;  // of a value or deletion: upper case
    };
    // A key's line and the lines up to the next key, or the text before the
    // first key. Its lines are split out only once its key is read.
    struct Section {
        RegistryKeyNode* key = nullptr;  // null: before the first key, or another hive's key
        size_t begin = 0, end = 0;       // in text_, while not split
        bool split = false;
        bool removed = false;
        std::vector<Line> lines;
    };
    struct KeySections {
        std::vector<Section*> sections;  // in file order
        bool valuesRead = false;
    };

    KeySections& sectionsOf(const RegistryKeyNode& key);
    void readValues(RegistryKeyNode& key);
    void readSectionLines(Section& section, RegistryKeyNode& key);
    Section& lastSectionOf(RegistryKeyNode& key);
    Section& newSection(RegistryKeyNode& key);
    std::string fullName(const RegistryKeyNode& key) const;
    std::string lineEndOf(const std::string& line) const;

    std::string hiveName_;
    std::string text_;
    std::string lineEnd_;
    std::unique_ptr<RegistryKeyNode> root_;
    std::vector<std::unique_ptr<Section>> sections_;  // in file order
    std::unordered_map<const RegistryKeyNode*, KeySections> keySections_;
};

}  // namespace mapiemu
