/*
 * Holds the wanted INI lines as plain text and answers questions about them by scanning that text
 * anew on each call. Headers are told from entries by the first character after trimming. A caller
 * asks for the section names first, then for a section's keys, then for a key's value; the last
 * two share one scan that splits a section into entries.
 */
#include "tool/service_file_table.h"

#include "tool/text_trim.h"

namespace {

// The order matters: a line belongs to the nearest header above it, so moving a header changes the
// owner of the entries around it. Names that refer to sections must match their headers: the six
// under Providers and the one under Sections each have a section here. The closing null ends the
// scans.
const char* const kServiceFileLines[] = {
    "[Services]",
    "MSEMS=Microsoft Exchange Server",
    "[Default Services]",
    "MSEMS=Microsoft Exchange Server",
    "[MSEMS]",
    "PR_DISPLAY_NAME=Microsoft Exchange Server",
    "Sections=MSEMS_MSMail_Section",
    "PR_SERVICE_DLL_NAME=emsui.dll",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_SERVICE_ENTRY_NAME=EMSCfg",
    "PR_RESOURCE_FLAGS=SERVICE_SINGLE_COPY",
    "WIZARD_ENTRY_NAME=EMSWizardEntry",
    "Providers=EMS_DSA, EMS_MDB_public, EMS_MDB_private, EMS_RXP, EMS_MSX, EMS_Hook",
    "PR_SERVICE_SUPPORT_FILES=emsui.dll,emsabp.dll,emsmdb.dll",
    "[EMS_MDB_public]",
    "PR_RESOURCE_TYPE=MAPI_STORE_PROVIDER",
    "PR_PROVIDER_DLL_NAME=EMSMDB.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_FLAGS=STATUS_NO_DEFAULT_STORE",
    "66090003=06000000",
    "660A0003=03000000",
    "34140102=78b2fa70aff711cd9bc800aa002fc45a",
    "PR_DISPLAY_NAME=Public Folders",
    "PR_PROVIDER_DISPLAY=Microsoft Exchange Message Store",
    "[EMS_MDB_private]",
    "PR_PROVIDER_DLL_NAME=EMSMDB.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_TYPE=MAPI_STORE_PROVIDER",
    "PR_RESOURCE_FLAGS=STATUS_PRIMARY_IDENTITY|STATUS_DEFAULT_STORE|STATUS_PRIMARY_STORE",
    "66090003=0C000000",
    "660A0003=01000000",
    "34140102=5494A1C0297F101BA58708002B2A2517",
    "PR_DISPLAY_NAME=Private Folders",
    "PR_PROVIDER_DISPLAY=Microsoft Exchange Message Store",
    "[EMS_DSA]",
    "PR_DISPLAY_NAME=Microsoft Exchange Directory Service",
    "PR_PROVIDER_DISPLAY=Microsoft Exchange Directory Service",
    "PR_PROVIDER_DLL_NAME=EMSABP.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_TYPE=MAPI_AB_PROVIDER",
    "[MSEMS_MSMail_Section]",
    "UID=13DBB0C8AA05101A9BB000AA002FC45A",
    "66000003=01050000",
    "66010003=04000000",
    "66050003=03000000",
    "66040003=02000000",
    "[EMS_RXP]",
    "PR_DISPLAY_NAME=Microsoft Exchange Remote Transport",
    "PR_PROVIDER_DISPLAY=Microsoft Exchange Remote Transport",
    "PR_PROVIDER_DLL_NAME=EMSUI.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_TYPE=MAPI_TRANSPORT_PROVIDER",
    "66090003=40000000",
    "660A0003=0A000000",
    "[EMS_MSX]",
    "PR_DISPLAY_NAME=Microsoft Exchange Transport",
    "PR_PROVIDER_DISPLAY=Microsoft Exchange Transport",
    "PR_PROVIDER_DLL_NAME=EMSMDB.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_TYPE=MAPI_TRANSPORT_PROVIDER",
    "66090003=00000000",
    "[EMS_Hook]",
    "PR_DISPLAY_NAME=MS Exchange Hook",
    "PR_PROVIDER_DISPLAY=MS Exchange Hook",
    "PR_PROVIDER_DLL_NAME=EMSMDB.DLL",
    "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
    "PR_RESOURCE_TYPE=MAPI_HOOK_PROVIDER",
    "PR_RESOURCE_FLAGS=HOOK_INBOUND",
    nullptr,
};

// The test for an empty line also protects sectionNameOf, which needs at least one character.
bool isSectionHeader(const std::string& trimmedLine) { return !trimmedLine.empty() && trimmedLine[0] == '['; }

// "[EMS_RXP]" gives "EMS_RXP": the first and the last character go,
// whatever the last one is.
std::string sectionNameOf(std::string trimmedLine) {
    // Blanks written over the brackets let trim remove them together with any padding, so "[ MSEMS
    // ]" would give "MSEMS" too.
    trimmedLine.front() = ' ';
    trimmedLine.back() = ' ';
    return trim(trimmedLine);
}

}  // namespace

const char* const* ServiceFileTable::lines() { return kServiceFileLines; }

// A header that occurred twice would be listed twice, while the lookups by name reach only the
// first.
std::vector<std::string> ServiceFileTable::sectionNames() const {
    std::vector<std::string> names;
    for (const char* const* line = lines(); *line != nullptr; ++line) {
        std::string trimmed = trim(*line);
        if (isSectionHeader(trimmed)) names.push_back(sectionNameOf(trimmed));
    }
    return names;
}

// The wanted header switches collecting on, and the next header of whatever name ends the scan;
// for "EMS_Hook", the last section, the closing null does. An unknown name, or one in different
// letter case, gives an empty list.
std::vector<ServiceFileTable::Entry> ServiceFileTable::sectionEntries(const std::string& section) const {
    std::vector<Entry> entries;
    bool inside = false;
    for (const char* const* line = lines(); *line != nullptr; ++line) {
        std::string trimmed = trim(*line);
        if (isSectionHeader(trimmed)) {
            if (inside) break;
            inside = sectionNameOf(trimmed) == section;
            continue;
        }
        if (!inside) continue;
        // Only the first equals sign splits, so a value may contain more of them.
        // "PR_SERVICE_DLL_NAME=emsui.dll" gives the value "emsui.dll"; blanks beside the sign
        // would be kept.
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        entries.push_back({trimmed.substr(0, equals), trimmed.substr(equals + 1)});
    }
    return entries;
}

std::vector<std::string> ServiceFileTable::sectionKeys(const std::string& section) const {
    std::vector<std::string> keys;
    for (const Entry& entry : sectionEntries(section)) keys.push_back(entry.key);
    return keys;
}

std::string ServiceFileTable::entryValue(const std::string& section, const std::string& key) const {
    // The loop runs on after a match, so the last of several equal keys would win.
    std::string value;
    for (const Entry& entry : sectionEntries(section))
        if (entry.key == key) value = entry.value;
    return value;
}
