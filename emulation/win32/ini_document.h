// An initialization file as the profile-string functions see it: lines
// kept byte for byte, sections and keys found without regard to case, and
// edits that touch only the lines they must.
#pragma once

#include <string>
#include <vector>

namespace mapiemu {

class IniDocument {
public:
    explicit IniDocument(const std::string& text);

    // The file's bytes: every line as it was read, with its own line end.
    std::string text() const;

    std::vector<std::string> sectionNames() const;
    // False when the section is missing; its keys in file order otherwise.
    bool keyNames(const std::string& section, std::vector<std::string>& keys) const;
    // The value with blanks around it and one pair of enclosing quotes
    // removed; false when the section or the key is missing.
    bool value(const std::string& section, const std::string& key, std::string& value) const;

    // An existing key's line keeps all but its value; a missing key goes
    // after the last entry of its section; a missing section goes at the end.
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);
    void removeSection(const std::string& section);

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        std::string text;    // without its line end
        std::string ending;  // "\r\n", "\n", or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;  // a section's name, or an entry's key
    };

    static Line parsedLine(std::string text, std::string ending);
    // First line of the first section of that name, or npos.
    size_t sectionStart(const std::string& section) const;
    // The line after the section's last line.
    size_t sectionEnd(size_t start) const;
    size_t entryLine(const std::string& section, const std::string& key) const;
    void appendLine(const std::string& text);

    std::vector<Line> lines_;
    std::string lineEnd_;  // what new lines end with: the file's style, CRLF when it has none
};

}  // namespace mapiemu
