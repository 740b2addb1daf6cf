// IProfAdmin over the profiles in the registry, as MAPIAdminProfiles hands
// it out.
#pragma once

#include "emulation/mapi/admin_object.h"

namespace mapiemu {

// The class declares no data of its own: the methods that work on a profile are given its name
// with the call, so one object can serve several profiles in turn. AdminServices is the step down
// from here, handing out a message service administrator for the profile it is given.
class ProfileAdmin : public AdminObject<IProfAdmin> {
public:
    ProfileAdmin() : AdminObject("IProfAdmin") {}

    HRESULT GetProfileTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT CreateProfile(LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG_PTR ulUIParam, ULONG ulFlags) override;
    HRESULT DeleteProfile(LPTSTR lpszProfileName, ULONG ulFlags) override;
    HRESULT ChangeProfilePassword(LPTSTR lpszProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewPassword,
                                  ULONG ulFlags) override;
    HRESULT CopyProfile(LPTSTR lpszOldProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewProfileName,
                        ULONG_PTR ulUIParam, ULONG ulFlags) override;
    HRESULT RenameProfile(LPTSTR lpszOldProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewProfileName,
                          ULONG_PTR ulUIParam, ULONG ulFlags) override;
    HRESULT SetDefaultProfile(LPTSTR lpszProfileName, ULONG ulFlags) override;
    HRESULT AdminServices(LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG_PTR ulUIParam, ULONG ulFlags,
                          LPSERVICEADMIN* lppServiceAdmin) override;

protected:
    bool supportsInterface(REFIID riid) const override;

private:
    // Takes the name as a std::string, unlike the interface methods above with their LPTSTR, so a
    // null pointer has to be dealt with before this is called.
    HRESULT addDefaultServices(const std::string& profile);
};

}  // namespace mapiemu
