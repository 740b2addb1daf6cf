// The entries that the Microsoft Exchange Server service and its providers
// need in mapisvc.inf, as the INI lines they are written as.
#pragma once

#include <string>
#include <vector>

class ServiceFileTable {
public:
    // The 68 lines in order, section headers and key=value entries, ending
    // in a null entry.
    static const char* const* lines();

    std::vector<std::string> sectionNames() const;
    // The keys of the first section of that name, in order.
    std::vector<std::string> sectionKeys(const std::string& section) const;
    // The key's value in the first section of that name, or "".
    std::string entryValue(const std::string& section, const std::string& key) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    std::vector<Entry> sectionEntries(const std::string& section) const;
};
