/*
 * Exercises profile administration from creating a profile to configuring and deleting a service
 * in it. The fixture holds one IProfAdmin for the length of a test; services are reached through
 * an IMsgServiceAdmin opened for a named profile. A service can be created only after the service
 * file describes it, and its UID, read from the service table, is what later calls need to
 * configure or delete it. Results are read back through MAPI tables or through a listing made by
 * another process, which sees only what was stored.
 */
#include <cstring>
#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

class ProfileAdminTest : public EmulatedMapiTest {
protected:
    // The base class prepares the workstation that MAPIAdminProfiles works on, so it goes first. A
    // failed ASSERT here keeps the test body from running with an empty profAdmin_.
    void SetUp() override {
        EmulatedMapiTest::SetUp();
        ASSERT_EQ(MAPIAdminProfiles(0, profAdmin_.put()), S_OK);
    }
    // Fixture members are destroyed only after TearDown, so the interface is released by hand
    // while the base class's set-up still stands.
    void TearDown() override {
        profAdmin_.reset();
        EmulatedMapiTest::TearDown();
    }

    // MAPI declares its string parameters as writable, hence the cast. The profile gets no
    // password and no flags.
    HRESULT createProfile(const char* name) {
        return profAdmin_->CreateProfile(const_cast<LPTSTR>(name), nullptr, 0, 0);
    }

    // "name*" for the default profile, in table order.
    std::vector<std::string> profileTable() {
        MapiObject<IMAPITable> table;
        EXPECT_EQ(profAdmin_->GetProfileTable(0, table.put()), S_OK);
        RowSet rows;
        EXPECT_EQ(HrQueryAllRows(table.get(), nullptr, nullptr, nullptr, 0, rows.put()), S_OK);
        std::vector<std::string> names;
        for (ULONG i = 0; i < rows.count(); ++i) {
            const SRow& row = rows[i];
            // The values are read by position below, so these checks pin the order of the default
            // columns.
            EXPECT_EQ(row.lpProps[0].ulPropTag, PR_DISPLAY_NAME);
            EXPECT_EQ(row.lpProps[1].ulPropTag, PR_DEFAULT_PROFILE);
            // Copied into a std::string because the row set frees its memory when this method
            // returns.
            names.push_back(std::string(row.lpProps[0].Value.lpszA) + (row.lpProps[1].Value.b ? "*" : ""));
        }
        return names;
    }

    // The Exchange service of `profile`, configured for a mailbox; its UID.
    MAPIUID addExchangeService(const char* profile, const char* mailbox, const char* server) {
        // The profile must exist, hold no other service, and describeExchangeService() must have
        // run before. CreateMsgService does not hand back a UID, so the new service is looked up
        // in the service table and then configured by it.
        MapiObject<IMsgServiceAdmin> services;
        EXPECT_EQ(profAdmin_->AdminServices(const_cast<LPTSTR>(profile), nullptr, 0, 0, services.put()), S_OK);
        EXPECT_EQ(services->CreateMsgService(const_cast<LPTSTR>("MSEMS"), nullptr, 0, 0), S_OK);
        MapiObject<IMAPITable> table;
        EXPECT_EQ(services->GetMsgServiceTable(0, table.put()), S_OK);
        // The column order set here decides the order in each row: the name is lpProps[0] and the
        // UID lpProps[1].
        SizedSPropTagArray(2, columns) = {2, {PR_SERVICE_NAME, PR_SERVICE_UID}};
        RowSet rows;
        EXPECT_EQ(HrQueryAllRows(table.get(), reinterpret_cast<LPSPropTagArray>(&columns), nullptr, nullptr, 0,
                                 rows.put()),
                  S_OK);
        MAPIUID uid{};
        // Guards the access to rows[0]. The caller then gets an all-zero UID along with the
        // recorded failure.
        if (rows.count() != 1) {
            ADD_FAILURE() << "one service expected";
            return uid;
        }
        // The bytes belong to the row set, so they are copied into the UID that is returned.
        std::memcpy(uid.ab, rows[0].lpProps[1].Value.bin.lpb, sizeof uid.ab);
        SPropValue settings[2] = {{PR_PROFILE_UNRESOLVED_NAME, 0, {}}, {PR_PROFILE_UNRESOLVED_SERVER, 0, {}}};
        settings[0].Value.lpszA = const_cast<LPSTR>(mailbox);
        settings[1].Value.lpszA = const_cast<LPSTR>(server);
        // Both settings go in one call, since a service lacking a needed one is refused with
        // MAPI_E_UNCONFIGURED.
        EXPECT_EQ(services->ConfigureMsgService(&uid, 0, 0, 2, settings), S_OK);
        return uid;
    }

    MapiObject<IProfAdmin> profAdmin_;
};

TEST_F(ProfileAdminTest, ProfilesAreListedInRegistryOrderWithTheFirstAsDefault) {
    EXPECT_EQ(profileTable(), std::vector<std::string>{});
    // The mixed case shows the order: ignoring case gives archive, Home, Work, while a plain byte
    // comparison would put Home first. Work is the default as the first one created, wherever it
    // is listed.
    for (const char* name : {"Work", "archive", "Home"}) ASSERT_EQ(createProfile(name), S_OK) << name;
    EXPECT_EQ(profileTable(), (std::vector<std::string>{"archive", "Home", "Work*"}));

    ASSERT_EQ(profAdmin_->SetDefaultProfile(const_cast<LPTSTR>("home"), 0), S_OK);
    EXPECT_EQ(profileTable(), (std::vector<std::string>{"archive", "Home*", "Work"}));
    // Deleting the default promotes no other profile, so no name carries the star afterwards.
    ASSERT_EQ(profAdmin_->DeleteProfile(const_cast<LPTSTR>("HOME"), 0), S_OK);
    EXPECT_EQ(profileTable(), (std::vector<std::string>{"archive", "Work"}));
}

TEST_F(ProfileAdminTest, CreateAndDeleteRefuseWhatTheyCannotDo) {
    ASSERT_EQ(createProfile("Work"), S_OK);
    EXPECT_EQ(createProfile("WORK"), MAPI_E_NO_ACCESS) << "names match without regard to case";
    // A backslash separates key names in the registry, so it cannot be part of a profile's name.
    for (const char* bad : {"", "Sales\\Europe", "a-name-of-sixty-five-characters-is-one-more-than-a-profile-may-hav"})
        EXPECT_EQ(createProfile(bad), MAPI_E_INVALID_PARAMETER) << bad;
    EXPECT_EQ(profAdmin_->CreateProfile(nullptr, nullptr, 0, 0), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(profAdmin_->CreateProfile(const_cast<LPTSTR>("Other"), nullptr, 0, 0x100), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(profAdmin_->DeleteProfile(const_cast<LPTSTR>("Nobody"), 0), MAPI_E_NOT_FOUND);
    // None of the refused calls left a profile behind or removed Work.
    EXPECT_EQ(profileTable(), std::vector<std::string>{"Work*"});

    MapiBuffer<MAPIERROR> error;
    // The table was read successfully since DeleteProfile failed, and the record of that failure
    // is still there.
    ASSERT_EQ(profAdmin_->GetLastError(MAPI_E_NOT_FOUND, 0, error.put()), S_OK);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->lpszError, "There is no profile named \"Nobody\".");

    MapiObject<IMsgServiceAdmin> services;
    // An unknown profile is refused when its services are opened, not at their first use.
    EXPECT_EQ(profAdmin_->AdminServices(const_cast<LPTSTR>("Nobody"), nullptr, 0, 0, services.put()),
              MAPI_E_NOT_FOUND);
}

TEST_F(ProfileAdminTest, AServiceNeedsTheServiceFileToDescribeIt) {
    ASSERT_EQ(createProfile("Work"), S_OK);
    MapiObject<IMsgServiceAdmin> services;
    ASSERT_EQ(profAdmin_->AdminServices(const_cast<LPTSTR>("Work"), nullptr, 0, 0, services.put()), S_OK);
    // The stock service file of a fresh workstation has no Exchange service.
    EXPECT_EQ(services->CreateMsgService(const_cast<LPTSTR>("MSEMS"), nullptr, 0, 0), MAPI_E_NOT_FOUND);
    describeExchangeService();
    // With the service file now describing MSEMS, an unlisted name is still not found, and an
    // unknown flag is refused for a service that could be created.
    EXPECT_EQ(services->CreateMsgService(const_cast<LPTSTR>("NOSUCH"), nullptr, 0, 0), MAPI_E_NOT_FOUND);
    EXPECT_EQ(services->CreateMsgService(const_cast<LPTSTR>("MSEMS"), nullptr, 0, 0x1000), MAPI_E_UNKNOWN_FLAGS);
    ASSERT_EQ(services->CreateMsgService(const_cast<LPTSTR>("MSEMS"), nullptr, 0, 0), S_OK);
    // Listed under [Services] but named only there: the display name comes from the list.
    ASSERT_EQ(services->CreateMsgService(const_cast<LPTSTR>("MSPST MS"), nullptr, 0, 0), S_OK);

    MapiObject<IMAPITable> table;
    ASSERT_EQ(services->GetMsgServiceTable(0, table.put()), S_OK);
    SizedSPropTagArray(3, columns) = {3, {PR_SERVICE_NAME, PR_DISPLAY_NAME, PR_RESOURCE_FLAGS}};
    // Sorting by name fixes which row is which for the checks below: MSEMS comes before MSPST MS.
    SSortOrderSet byName{1, 0, 0, {{PR_SERVICE_NAME, TABLE_SORT_ASCEND}}};
    RowSet rows;
    ASSERT_EQ(HrQueryAllRows(table.get(), reinterpret_cast<LPSPropTagArray>(&columns), nullptr, &byName, 0, rows.put()),
              S_OK);
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_STREQ(rows[0].lpProps[0].Value.lpszA, "MSEMS");
    EXPECT_STREQ(rows[0].lpProps[1].Value.lpszA, "Microsoft Exchange Server");
    // The property is a signed long, so the flag is cast to match.
    EXPECT_EQ(rows[0].lpProps[2].Value.l, static_cast<LONG>(SERVICE_SINGLE_COPY));
    EXPECT_STREQ(rows[1].lpProps[0].Value.lpszA, "MSPST MS");
    EXPECT_STREQ(rows[1].lpProps[1].Value.lpszA, "Personal Folders File (.pst)");
}

TEST_F(ProfileAdminTest, ConfigurationIsStoredWhereAnotherProcessSeesIt) {
    describeExchangeService();
    ASSERT_EQ(createProfile("Work"), S_OK);
    addExchangeService("Work", "jdoe", "EXCH01");

    // A second process cannot see this one's memory, so the listing proves that the settings
    // reached the workstation's storage.
    testsupport::ProcessResult listing = testsupport::runProcess({PELMORA_MAPIEMU, "profile", "list"}, workstation_.root());
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_EQ(listing.out,
              "Work (default)\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox jdoe, Microsoft Exchange server EXCH01\n");
}

TEST_F(ProfileAdminTest, ConfigureRefusesUnknownServicesAndIncompleteSettings) {
    describeExchangeService();
    ASSERT_EQ(createProfile("Work"), S_OK);
    MAPIUID uid = addExchangeService("Work", "jdoe", "EXCH01");
    // This interface is opened anew, and the UID found through an earlier one still names the
    // service.
    MapiObject<IMsgServiceAdmin> services;
    ASSERT_EQ(profAdmin_->AdminServices(const_cast<LPTSTR>("Work"), nullptr, 0, 0, services.put()), S_OK);

    // An all-zero UID belongs to no service. The four calls below each fail for a reason of their
    // own: unknown UID, null UID, unknown flag, empty server name.
    MAPIUID unknown{};
    SPropValue emptyServer{PR_PROFILE_UNRESOLVED_SERVER, 0, {}};
    emptyServer.Value.lpszA = const_cast<LPSTR>("");
    EXPECT_EQ(services->ConfigureMsgService(&unknown, 0, 0, 0, nullptr), MAPI_E_NOT_FOUND);
    EXPECT_EQ(services->ConfigureMsgService(nullptr, 0, 0, 0, nullptr), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(services->ConfigureMsgService(&uid, 0, 0x100, 0, nullptr), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(services->ConfigureMsgService(&uid, 0, 0, 1, &emptyServer), MAPI_E_UNCONFIGURED);

    testsupport::ProcessResult listing = testsupport::runProcess({PELMORA_MAPIEMU, "profile", "list"}, workstation_.root());
    EXPECT_NE(listing.out.find("server EXCH01"), std::string::npos) << "a refused configuration keeps the old one";

    EXPECT_EQ(services->DeleteMsgService(&uid), S_OK);
    // The UID stops being valid with the first deletion, so repeating it finds nothing.
    EXPECT_EQ(services->DeleteMsgService(&uid), MAPI_E_NOT_FOUND);
}

TEST_F(ProfileAdminTest, PlannedFaultsReachEveryAdministrationCall) {
    // The fixture's own profAdmin_ was obtained before this plan and stays usable. Opening another
    // fails every time, while CreateProfile fails only at its second call.
    workstation_.planFaults("MAPIAdminProfiles 0x80040115\n"
                           "IProfAdmin::CreateProfile 0x80070005 2\n");
    MapiObject<IProfAdmin> another;
    EXPECT_EQ(MAPIAdminProfiles(0, another.put()), MAPI_E_NETWORK_ERROR);
    EXPECT_FALSE(another);
    EXPECT_EQ(createProfile("First"), S_OK);
    EXPECT_EQ(createProfile("Second"), MAPI_E_NO_ACCESS);
    // A planned failure creates nothing: Second is absent.
    EXPECT_EQ(profileTable(), std::vector<std::string>{"First*"});
}

}  // namespace
