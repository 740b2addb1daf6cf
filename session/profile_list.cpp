// The MAPI profile list: read once from the profile table at start-up, and
// the registry's own view of the profiles for the person at the console when
// MAPI lists none.
#include <cstdio>

#include "common/registry_handle.h"
#include "platform/registry.h"
#include "session/mapi_session.h"

namespace {

constexpr const char* kProfilesKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";

// Names in the profile list are kept to what a 256-byte name buffer holds.
constexpr size_t kProfileNameLength = 255;

// The profile table's one column.
SizedSPropTagArray(1, profileColumns) = {1, {PR_DISPLAY_NAME}};

// A row's display name; a column MAPI could not fill counts as an empty name,
// so the list keeps the table's rows one for one.
std::string profileName(const SRow& row) {
    if (row.cValues == 0) return std::string();
    const SPropValue& value = row.lpProps[0];
    if (PROP_TYPE(value.ulPropTag) != PT_STRING8 || !value.Value.lpszA) return std::string();
    std::string name = value.Value.lpszA;
    if (name.size() > kProfileNameLength) name.resize(kProfileNameLength);
    return name;
}

}  // namespace

void MapiSession::loadProfiles() {
    try {
        MapiObject<IProfAdmin> profileAdmin;
        check(MAPIAdminProfiles(0, profileAdmin.put()), "MAPIAdminProfiles", kProfileInfoFailed);

        MapiObject<IMAPITable> profileTable;
        check(profileAdmin->GetProfileTable(0, profileTable.put()), "GetProfileTable", kProfileInfoFailed);

        RowSet rowSet;
        check(HrQueryAllRows(profileTable.get(), reinterpret_cast<LPSPropTagArray>(&profileColumns), nullptr, nullptr,
                             0, rowSet.put()),
              "HrQueryAllRows", kProfileInfoFailed);

        for (ULONG row = 0; row < rowSet.count(); ++row) profileNames.push_back(profileName(rowSet[row]));
        profileCount = static_cast<int>(profileNames.size());

        if (rowSet.count() == 0) listProfilesKey();

        if (profileCount == 0) {
            char detailBuffer[256];
            std::snprintf(detailBuffer, sizeof detailBuffer, "Unable to query profiles. Result is %d.", 0);
            fail(kProfileInfoFailed, detailBuffer);
        }
    } catch (int) {
        throw;
    } catch (...) {
        // Not a failed step: the detail stays whatever was recorded last.
        throw kProfileInfoFailed;
    }
}

void MapiSession::listProfilesKey() {
    RegistryHandle profilesKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kProfilesKey, 0, KEY_READ, profilesKey.put()) != ERROR_SUCCESS) return;

    char className[MAX_PATH] = "";
    DWORD classNameLength = MAX_PATH;
    DWORD subKeyCount = 0, maxSubKeyLength = 0, maxClassLength = 0;
    DWORD valueCount = 0, maxValueNameLength = 0, maxValueLength = 0, securityDescriptorLength = 0;
    FILETIME lastWriteTime;
    LSTATUS status = RegQueryInfoKeyA(profilesKey.get(), className, &classNameLength, nullptr, &subKeyCount,
                                      &maxSubKeyLength, &maxClassLength, &valueCount, &maxValueNameLength,
                                      &maxValueLength, &securityDescriptorLength, &lastWriteTime);
    if (status != ERROR_SUCCESS) return;

    for (DWORD index = 0; index < subKeyCount; ++index) {
        char subKeyName[255];
        DWORD subKeyNameLength = sizeof subKeyName;
        if (RegEnumKeyExA(profilesKey.get(), index, subKeyName, &subKeyNameLength, nullptr, nullptr, nullptr,
                          &lastWriteTime) == ERROR_SUCCESS)
            std::printf("(%d) %s\n", static_cast<int>(index + 1), subKeyName);
    }
    char valueName[16383];
    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD valueNameLength = sizeof valueName;
        if (RegEnumValueA(profilesKey.get(), index, valueName, &valueNameLength, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            std::printf("(%d) %s\n", static_cast<int>(index + 1), valueName);
    }
    std::fflush(stdout);
}

const char* MapiSession::getProfile(int index) {
    checkState(Requirement::RequireInitialized, "getProfile");
    checkIndex(index, profileCount);
    profileNameText = profileNames[static_cast<size_t>(index)];
    return profileNameText->c_str();
}
