// The MAPI profiles of the workstation, kept in the registry where Windows
// keeps them (see emulation/core/profile_session.h for the layout), read and
// written through the emulated Reg* functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulation/core/profile_session.h"
#include "emulation/core/properties.h"

namespace mapiemu {

// Profile names are 1 to 64 characters; a backslash would nest keys.
bool isValidProfileName(const std::string& name);

// The registry's answer as the MAPI result a profile call gives for it.
HRESULT mapiResultOfRegistry(LSTATUS status);

// "001e3d09" for PR_SERVICE_NAME: the property type, then its id.
std::string profileValueName(ULONG tag);
// The 32 lower-case hex digits a service key is named by.
std::string serviceKeyName(const MAPIUID& uid);

class ProfileStore {
public:
    // Profile names in registry enumeration order, as stored.
    HRESULT profileNames(std::vector<std::string>& names) const;
    // The stored spelling of `name`, matched without regard to case.
    std::optional<std::string> findProfile(const std::string& name) const;
    // The name of the default profile, when one is set and exists.
    std::optional<std::string> defaultProfile() const;

    // MAPI_E_NO_ACCESS when a profile of that name exists already.
    HRESULT createProfile(const std::string& name);
    HRESULT deleteProfile(const std::string& name);
    HRESULT setDefaultProfile(const std::string& name);
    HRESULT clearDefaultProfile();

    HRESULT services(const std::string& profile, std::vector<MAPIUID>& uids) const;
    // A new service key with a fresh UID holding PR_SERVICE_NAME and the
    // further properties given.
    HRESULT createService(const std::string& profile, const std::string& serviceName,
                          const std::vector<Property>& properties, MAPIUID& uid);
    HRESULT deleteService(const std::string& profile, const MAPIUID& uid);
    // MAPI_E_NOT_FOUND for a service the profile does not have.
    HRESULT serviceProperties(const std::string& profile, const MAPIUID& uid, PropertyBag& properties) const;
    // Stores PT_STRING8, PT_LONG, PT_BOOLEAN, PT_BINARY and PT_MV_STRING8
    // values; MAPI_E_INVALID_TYPE for others, and nothing is stored then.
    HRESULT setServiceProperties(const std::string& profile, const MAPIUID& uid, const std::vector<Property>& properties);

    // Everything a logon needs to know of the profile.
    HRESULT profileConfig(const std::string& profile, ProfileConfig& config) const;
};

}  // namespace mapiemu
