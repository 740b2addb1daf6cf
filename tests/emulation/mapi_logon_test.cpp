/*
 * Checks the conditions under which MAPILogonEx opens a session: a live MAPIInitialize count,
 * known flags, and a profile that is named or the default. The error code tells how far a logon
 * got, so the tests use it to observe the count, which has no query of its own here. A last test
 * follows a session into its table of message stores.
 */
#include "common/mapi_owners.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

class LogonTest : public EmulatedMapiTest {
protected:
    // The session is released on return, so only the result code survives and one logon does not
    // hold on to the next.
    HRESULT logon(const char* profile, ULONG flags) {
        MapiObject<IMAPISession> session;
        return MAPILogonEx(0, const_cast<LPTSTR>(profile), nullptr, flags, session.put());
    }
};

TEST_F(LogonTest, InitializationIsCountedAndChecked) {
    // The fields are version and flags; the first two structures each have one of them wrong.
    MAPIINIT_0 future{MAPI_INIT_VERSION + 1, 0};
    MAPIINIT_0 unknownFlags{MAPI_INIT_VERSION, 0x100};
    MAPIINIT_0 multithreaded{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
    EXPECT_EQ(MAPIInitialize(&future), MAPI_E_VERSION);
    EXPECT_EQ(MAPIInitialize(&unknownFlags), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(logon("Work", 0), MAPI_E_NOT_INITIALIZED) << "failed initializations count for nothing";

    ASSERT_EQ(MAPIInitialize(&multithreaded), S_OK);
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    MAPIUninitialize();
    // No profile named Work exists, so MAPI_E_LOGON_FAILED means the call got past the
    // initialization check.
    EXPECT_EQ(logon("Work", 0), MAPI_E_LOGON_FAILED) << "still initialised once";
    MAPIUninitialize();
    EXPECT_EQ(logon("Work", 0), MAPI_E_NOT_INITIALIZED);
    MAPIUninitialize();  // one too many changes nothing
    // Had the extra call taken the count to -1, this one would bring it only to 0 and the logon
    // would answer MAPI_E_NOT_INITIALIZED.
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    EXPECT_EQ(logon("Work", 0), MAPI_E_LOGON_FAILED);
    MAPIUninitialize();
}

TEST_F(LogonTest, AProfileMustBeNamedOrDefaultWithoutTheDialog) {
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    EXPECT_EQ(logon(nullptr, MAPI_EXTENDED), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(logon("", MAPI_EXTENDED), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(logon(nullptr, MAPI_EXTENDED | MAPI_USE_DEFAULT), MAPI_E_LOGON_FAILED) << "no default profile yet";
    EXPECT_EQ(logon("Nobody", MAPI_EXTENDED | MAPI_NEW_SESSION), MAPI_E_LOGON_FAILED);
    EXPECT_EQ(logon("Work", 0x40000000), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, nullptr), MAPI_E_INVALID_PARAMETER);

    // Logons made before the plan was written do not use up its 1: the next call takes the fault,
    // and the same call after it reaches the flag check.
    workstation_.planFaults("MAPILogonEx 0x80040111 1\n");
    EXPECT_EQ(logon("Nobody", 0x40000000), MAPI_E_LOGON_FAILED) << "the plan answers before any check";
    EXPECT_EQ(logon("Nobody", 0x40000000), MAPI_E_UNKNOWN_FLAGS);
    MAPIUninitialize();
}

TEST_F(LogonTest, ANamedOrDefaultProfileOpensASessionOverItsServices) {
    testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EXCH01", "jdoe", "John Doe"});
    // Work is added before Archive, which makes it the default.
    testsupport::mapiemu(workstation_.root(), {"profile", "add", "Work", "--exchange", "EXCH01", "jdoe"});
    testsupport::mapiemu(workstation_.root(), {"profile", "add", "Archive", "--pst", "C:\\Mail\\archive.pst"});
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    EXPECT_EQ(logon("WORK", MAPI_EXTENDED | MAPI_NEW_SESSION), S_OK) << "names match without regard to case";
    EXPECT_EQ(logon(nullptr, MAPI_EXTENDED | MAPI_USE_DEFAULT), S_OK) << "the first profile is the default";
    EXPECT_EQ(logon("Archive", MAPI_EXTENDED), S_OK);

    MapiObject<IMAPISession> session;
    ASSERT_EQ(MAPILogonEx(0, const_cast<LPTSTR>("Work"), nullptr, MAPI_EXTENDED, session.put()), S_OK);
    MapiObject<IMAPITable> stores;
    ASSERT_EQ(session->GetMsgStoresTable(0, stores.put()), S_OK);
    ULONG count = 0;
    ASSERT_EQ(stores->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 2u) << "the Exchange private and public stores";
    // The table and the session go before MAPIUninitialize; left to their owners, they would be
    // released after it, at the end of the scope.
    stores.reset();
    session.reset();
    MAPIUninitialize();
}

}  // namespace
