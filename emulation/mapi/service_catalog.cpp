/*
 * Reads message service descriptions from the MAPI service file and turns them into registry-ready
 * properties. Every lookup goes through profileString, which asks GetPrivateProfileStringA afresh,
 * so no parsed copy of the file is kept here. describeService fills a ServiceDescription that
 * servicePropertiesOf then converts, and the names from defaultServices can be passed to
 * describeService in turn.
 */
#include "emulation/mapi/service_catalog.h"

#include <sstream>
#include <vector>

namespace mapiemu {

namespace {

// Counts the terminating null, so a single value is cut after 4095 characters.
constexpr DWORD kProfileStringSize = 4096;

// A null key makes Windows return the section's key names, each ended by a null. Building the
// string from the returned length keeps those inner nulls. A missing section, a missing key and an
// empty value all give an empty string.
std::string profileString(const std::string& section, const char* key) {
    std::vector<char> text(kProfileStringSize);
    DWORD length = GetPrivateProfileStringA(section.c_str(), key, "", text.data(), kProfileStringSize,
                                            serviceFilePath().c_str());
    return std::string(text.data(), length);
}

// Turns "SERVICE_SINGLE_COPY | SERVICE_PRIMARY_IDENTITY" into the two flags ORed together. Names
// must match in case, unknown ones are passed over, and an empty text gives 0.
ULONG resourceFlagsOf(const std::string& names) {
    struct NamedFlag {
        const char* name;
        ULONG flag;
    };
    static const NamedFlag flags[] = {
        {"SERVICE_DEFAULT_STORE", SERVICE_DEFAULT_STORE},
        {"SERVICE_SINGLE_COPY", SERVICE_SINGLE_COPY},
        {"SERVICE_CREATE_WITH_STORE", SERVICE_CREATE_WITH_STORE},
        {"SERVICE_PRIMARY_IDENTITY", SERVICE_PRIMARY_IDENTITY},
        {"SERVICE_NO_PRIMARY_IDENTITY", SERVICE_NO_PRIMARY_IDENTITY},
    };
    ULONG result = 0;
    std::istringstream words(names);
    std::string word;
    while (std::getline(words, word, '|')) {
        // For a blank word the search gives npos, so the erase empties it; on the next line npos +
        // 1 wraps to 0, which is still a valid position.
        word.erase(0, word.find_first_not_of(" \t"));
        word.erase(word.find_last_not_of(" \t") + 1);
        for (const NamedFlag& named : flags)
            if (word == named.name) result |= named.flag;
    }
    return result;
}

}  // namespace

// Where Windows' MAPI looks: the system folder of the Windows directory the
// environment names, C:\Windows unless it names another.
std::string serviceFilePath() {
    std::vector<char> systemRoot(MAX_PATH);
    // On success the length excludes the null. A buffer that is too small gives the needed size
    // instead, and an unset variable gives 0, so only a length strictly between 0 and the buffer
    // size means usable text.
    DWORD length = GetEnvironmentVariableA("SYSTEMROOT", systemRoot.data(), static_cast<DWORD>(systemRoot.size()));
    std::string windows = length > 0 && length < systemRoot.size() ? std::string(systemRoot.data(), length)
                                                                   : std::string("C:\\Windows");
    return windows + "\\system32\\mapisvc.inf";
}

// The description is written only once both lookups have succeeded; on false the caller's object
// is unchanged.
bool describeService(const std::string& service, ServiceDescription& description) {
    if (service.empty()) return false;
    std::string listed = profileString("Services", service.c_str());
    // With no key, the section's key names come back: none means no section.
    std::string sectionKeys = profileString(service, nullptr);
    if (listed.empty() || sectionKeys.empty()) return false;
    description = ServiceDescription();
    description.name = service;
    description.displayName = profileString(service, "PR_DISPLAY_NAME");
    // Must be noted before the next line fills in the [Services] entry, after which the two
    // sources look the same.
    description.hasOwnDisplayName = !description.displayName.empty();
    if (description.displayName.empty()) description.displayName = listed;
    description.resourceFlags = resourceFlagsOf(profileString(service, "PR_RESOURCE_FLAGS"));
    description.dllName = profileString(service, "PR_SERVICE_DLL_NAME");
    description.entryName = profileString(service, "PR_SERVICE_ENTRY_NAME");
    return true;
}

// Splits the null-separated key list. For "AB\0C\0" the first pass takes positions 0 to 2 and
// moves start to 3, the second takes "C" and moves start to 5, the size, which ends the loop.
std::vector<std::string> defaultServices() {
    std::string keys = profileString("Default Services", nullptr);
    std::vector<std::string> services;
    for (size_t start = 0; start < keys.size();) {
        size_t end = keys.find('\0', start);
        // Covers a last name with no null after it.
        if (end == std::string::npos) end = keys.size();
        if (end > start) services.push_back(keys.substr(start, end - start));
        start = end + 1;
    }
    return services;
}

// Display name and flags are in the result even when empty or zero, while the DLL and entry names
// are left out when empty.
std::vector<Property> servicePropertiesOf(const ServiceDescription& description) {
    std::vector<Property> properties{Property::text(PR_DISPLAY_NAME, description.displayName),
                                     Property::integer(PR_RESOURCE_FLAGS, static_cast<LONG>(description.resourceFlags))};
    if (!description.dllName.empty()) properties.push_back(Property::text(PR_SERVICE_DLL_NAME, description.dllName));
    if (!description.entryName.empty())
        properties.push_back(Property::text(PR_SERVICE_ENTRY_NAME, description.entryName));
    return properties;
}

}  // namespace mapiemu
