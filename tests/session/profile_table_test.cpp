// The profile list over a profile table the test chooses: this program's own
// MAPIAdminProfiles hands out a profile administration object over fixed rows
// while a test arms it, and forwards to the emulated workstation otherwise.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/core/object.h"
#include "emulation/core/table.h"
#include "session/mapi_session.h"
#include "tests/support/leak_check.h"
#include "tests/support/workstation.h"

namespace {

// Not owned: points at a vector local to the test and must be null again before that vector goes.
// Null means forwarding to the workstation.
const std::vector<mapiemu::PropertyBag>* armedRows = nullptr;

class FixedProfileAdmin : public mapiemu::ComObject<IProfAdmin> {
public:
    HRESULT GetLastError(HRESULT, ULONG, LPMAPIERROR* error) override {
        *error = nullptr;
        return S_OK;
    }
    // The rows are looked up at the time of the call, so they must still be armed when the session
    // asks for its table.
    HRESULT GetProfileTable(ULONG, LPMAPITABLE* table) override {
        *table = mapiemu::Table::fromRows(*armedRows, {PR_DISPLAY_NAME});
        return S_OK;
    }
    HRESULT CreateProfile(LPTSTR, LPTSTR, ULONG_PTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT DeleteProfile(LPTSTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT ChangeProfilePassword(LPTSTR, LPTSTR, LPTSTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CopyProfile(LPTSTR, LPTSTR, LPTSTR, ULONG_PTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT RenameProfile(LPTSTR, LPTSTR, LPTSTR, ULONG_PTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetDefaultProfile(LPTSTR, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT AdminServices(LPTSTR, LPTSTR, ULONG_PTR, ULONG, LPSERVICEADMIN*) override { return MAPI_E_NO_SUPPORT; }

protected:
    bool supportsInterface(REFIID riid) const override { return mapiemu::sameIid(riid, IID_IProfAdmin); }
};

mapiemu::PropertyBag profileRow(const char* displayName) {
    mapiemu::PropertyBag row;
    // A null name leaves the property out of the row altogether, which is not the same as setting
    // an empty text.
    if (displayName) row.set(mapiemu::Property::text(PR_DISPLAY_NAME, displayName));
    return row;
}

}  // namespace

// With the same name and C linkage as the emulation's function, this definition in the program is
// found first, so the session's call lands here without any change to the session.
extern "C" HRESULT WINAPI MAPIAdminProfiles(ULONG ulFlags, LPPROFADMIN* lppProfAdmin) {
    if (armedRows) {
        *lppProfAdmin = new FixedProfileAdmin();
        return S_OK;
    }
    using AdminProfiles = HRESULT(WINAPI*)(ULONG, LPPROFADMIN*);
    // RTLD_NEXT searches the libraries after this program, which skips the definition above and so
    // avoids endless recursion. The static keeps the result, so the lookup runs once.
    static auto workstationAdminProfiles = reinterpret_cast<AdminProfiles>(dlsym(RTLD_NEXT, "MAPIAdminProfiles"));
    return workstationAdminProfiles(ulFlags, lppProfAdmin);
}

namespace {

TEST(ProfileTableTest, EveryRowBecomesAProfileInTableOrder) {
    testsupport::LeakCheck leakCheck;
    testsupport::FreshWorkstation workstation;
    // Duplicates stay, and a row whose name MAPI could not give keeps its
    // place as an empty name.
    const std::vector<mapiemu::PropertyBag> rows = {profileRow("Zeta"), profileRow("Alpha"), profileRow("Zeta"),
                                                    profileRow(nullptr), profileRow("Mid")};
    // Has to come before initialize(), which is where the profile table is read.
    armedRows = &rows;
    {
        MapiSession session;
        session.initialize();
        EXPECT_EQ(session.getProfiles(), (std::vector<std::string>{"Zeta", "Alpha", "Zeta", "", "Mid"}));
        EXPECT_EQ(session.getProfileCount(), 5);
        EXPECT_STREQ(session.getProfile(2), "Zeta");
    }
    // Disarmed while the rows still exist and after the session is gone, so the check below also
    // counts the fixed admin object and its table.
    armedRows = nullptr;
    leakCheck.expectAllBack();
}

}  // namespace
