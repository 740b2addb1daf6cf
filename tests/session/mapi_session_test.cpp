/*
 * Drives MapiSession from construction to destruction against an emulated workstation: starting
 * MAPI, loading the profile list, checking index and state, and giving the current directory back.
 * A test prepares profiles and, where it needs one, a fault plan first, then runs the session and
 * judges it by the thrown code, the recorded detail and the emulation's call counters. Those
 * counters are compared with a value taken earlier in the same test, so calls made before that do
 * not matter.
 */
#include "session/mapi_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapiemu/accounting.h"
#include "tests/support/leak_check.h"
#include "tests/session/session_failure.h"
#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FreshWorkstation;

using sessiontest::Failure;
using sessiontest::failureOf;

// The workstation starts without a profile, so a test that wants initialize() to succeed has to
// call addProfile first.
class MapiSessionTest : public ::testing::Test {
protected:
    void addProfile(const std::string& name) {
        // The mailbox is made for the first profile only; later ones find its directory on disk
        // and share it.
        if (!std::filesystem::exists(workstation.root() / "exchange" / "EXSRV" / "alice"))
            testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "alice", "Alice Archer"});
        testsupport::mapiemu(workstation.root(), {"profile", "add", name, "--exchange", "EXSRV", "alice"});
    }

    // Members are destroyed in reverse order, so this one goes last, after the workstation and
    // after the sessions local to the test body.
    testsupport::LeakCheckAtEnd leakCheck;
    FreshWorkstation workstation;
};

TEST_F(MapiSessionTest, SessionNeverInitializedCallsNoMapiFunction) {
    const char* const calls[] = {"MAPIInitialize", "MAPIUninitialize", "MAPIFreeBuffer", "FreeProws",
                                 "MAPIAdminProfiles", "SetCurrentDirectoryA"};
    std::vector<long> before;
    for (const char* call : calls) before.push_back(MapiEmuCallCount(call));

    // Construction and destruction both happen in this statement, between the two readings of the
    // counters.
    std::make_unique<MapiSession>().reset();

    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(MapiEmuCallCount(calls[i]), before[i]) << calls[i];
}

TEST_F(MapiSessionTest, InitializeLoadsTheProfilesAndDestructionUninitializes) {
    addProfile("Alice");
    addProfile("Bob");
    long uninitializeCalls = MapiEmuCallCount("MAPIUninitialize");
    {
        MapiSession session;
        session.initialize();
        EXPECT_TRUE(session.isInitialized());
        EXPECT_EQ(session.getProfileCount(), 2);
        EXPECT_EQ(session.getProfiles().size(), 2u);
        // No step failed, so nothing was recorded.
        EXPECT_STREQ(session.detailText(), "");
        EXPECT_EQ(session.getError(), nullptr);
    }
    // The block has closed, so the destructor has run: one successful start is paired with exactly
    // one MAPIUninitialize.
    EXPECT_EQ(MapiEmuCallCount("MAPIUninitialize"), uninitializeCalls + 1);
}

TEST_F(MapiSessionTest, WarningCountsAsSuccessAndRecordsNothing) {
    addProfile("Alice");
    // 00040380 differs from S_OK but has its top bit clear, so FAILED() is false for it. A session
    // that compared results with S_OK would stop here.
    workstation.planFaults("MAPIInitialize 00040380\nHrQueryAllRows 00040380\n");
    MapiSession session;
    session.initialize();
    EXPECT_TRUE(session.isInitialized());
    EXPECT_STREQ(session.detailText(), "");
}

TEST_F(MapiSessionTest, FailedMapiStartThrows10AndLeavesMapiAlone) {
    addProfile("Alice");
    workstation.planFaults("MAPIInitialize 80040605\n");
    long uninitializeCalls = MapiEmuCallCount("MAPIUninitialize");
    {
        MapiSession session;
        Failure failure = failureOf(session, [&] { session.initialize(); });
        EXPECT_EQ(failure.code, kInitializeFailed);
        EXPECT_EQ(failure.detail, "MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)");
        EXPECT_FALSE(session.isInitialized());
    }
    // A start that failed must not be undone, so the destructor leaves the counter where it was.
    EXPECT_EQ(MapiEmuCallCount("MAPIUninitialize"), uninitializeCalls);
}

TEST_F(MapiSessionTest, FailedProfileStepThrows7NamingTheCall) {
    struct Case {
        const char* plan;
        const char* detail;
    };
    // The cases move along the chain of admin object, table and rows, so the later ones fail with
    // objects already in hand that the session must still release.
    const Case cases[] = {
        {"MAPIAdminProfiles 80004005\n", "MAPIAdminProfiles MAPI_E_CALL_FAILED(80004005)"},
        {"IProfAdmin::GetProfileTable 8007000E\n", "GetProfileTable MAPI_E_NOT_ENOUGH_MEMORY(8007000E)"},
        {"HrQueryAllRows 80040403\n", "HrQueryAllRows MAPI_E_TABLE_TOO_BIG(80040403)"},
    };
    addProfile("Alice");
    for (const Case& c : cases) {
        workstation.planFaults(c.plan);
        MapiSession session;
        Failure failure = failureOf(session, [&] { session.initialize(); });
        EXPECT_EQ(failure.code, kProfileInfoFailed) << c.plan;
        EXPECT_EQ(failure.detail, c.detail);
        EXPECT_FALSE(session.isInitialized());
        EXPECT_EQ(session.getProfileCount(), 0);
    }
}

TEST_F(MapiSessionTest, NoProfilesThrows7) {
    MapiSession session;
    // No profile was added and no fault planned: an empty list alone makes initialize() fail.
    Failure failure = failureOf(session, [&] { session.initialize(); });
    EXPECT_EQ(failure.code, kProfileInfoFailed);
    EXPECT_EQ(failure.detail, "Unable to query profiles. Result is 0.");
    EXPECT_FALSE(session.isInitialized());
    EXPECT_TRUE(session.getProfiles().empty());
}

TEST_F(MapiSessionTest, GetProfileGuardsStateAndIndex) {
    addProfile("Alice");
    MapiSession session;
    // Index 0 is out of range too while no profile is loaded, so this code also shows that the
    // state is checked before the index.
    Failure notStarted = failureOf(session, [&] { session.getProfile(0); });
    EXPECT_EQ(notStarted.code, kInitializeFailed);
    EXPECT_EQ(notStarted.detail, "getProfile");

    session.initialize();
    std::string first = session.getProfile(0);
    EXPECT_EQ(first, "Alice");
    EXPECT_EQ(session.getProfile(0), first);
    // A call that succeeds leaves its name in the detail, so a detail that is not empty does not
    // mean a failure.
    EXPECT_STREQ(session.detailText(), "getProfile");

    Failure past = failureOf(session, [&] { session.getProfile(1); });
    EXPECT_EQ(past.code, kIndexOutOfRange);
    EXPECT_EQ(past.detail, "Valid range is [0-0], current index is 1.");
}

TEST_F(MapiSessionTest, CheckIndexAcceptsOnlyIndexesInsideTheCount) {
    struct Case {
        int index;
        int count;
        const char* detail;  // nullptr: passes
    };
    // The upper bound in the text is count - 1: a count of 3 gives [0-2], and a count of 0 gives
    // [0--1], where no index passes.
    const Case cases[] = {
        {3, 3, "Valid range is [0-2], current index is 3."},
        {0, 0, "Valid range is [0--1], current index is 0."},
        {-1, 5, "Valid range is [0-4], current index is -1."},
        {4, 5, nullptr},
        {0, 1, nullptr},
    };
    MapiSession session;
    for (const Case& c : cases) {
        // A marker that a passing check must leave alone and a failing one must replace.
        session.setDetail("before");
        if (c.detail) {
            Failure failure = failureOf(session, [&] { session.checkIndex(c.index, c.count); });
            EXPECT_EQ(failure.code, kIndexOutOfRange);
            EXPECT_EQ(failure.detail, c.detail);
        } else {
            EXPECT_NO_THROW(session.checkIndex(c.index, c.count));
            EXPECT_STREQ(session.detailText(), "before");
        }
    }
}

TEST_F(MapiSessionTest, CheckStateRecordsTheOperationAndThrowsByRequirement) {
    MapiSession session;
    struct Case {
        Requirement requirement;
        const char* operation;
        int code;
    };
    // The session was never started, yet RequireLoggedOn answers kNotLoggedOn: a requirement
    // reports its own code, not that of an earlier missing step.
    const Case cases[] = {
        {Requirement::RequireInitialized, "logon", kInitializeFailed},
        {Requirement::RequireLoggedOn, "read", kNotLoggedOn},
        {Requirement::RequireInboxView, "getAttachment", kNoEmailRead},
    };
    for (const Case& c : cases) {
        Failure failure = failureOf(session, [&] { session.checkState(c.requirement, c.operation); });
        EXPECT_EQ(failure.code, c.code) << c.operation;
        EXPECT_EQ(failure.detail, c.operation);
    }

    addProfile("Alice");
    session.initialize();
    session.checkState(Requirement::RequireInitialized, "send");
    EXPECT_STREQ(session.detailText(), "send");
}

// The directory a session was made in comes back at its end, and only a
// changed one is set. The directory is the emulated process's own; the
// host's stays as it was throughout.
class CurrentDirectoryTest : public MapiSessionTest {
protected:
    void SetUp() override {
        hostDirectory = fs::current_path();
        fs::create_directories(workstation.driveC("Elsewhere"));
        original = currentDirectory();
    }

    static std::string currentDirectory() {
        char buffer[MAX_PATH];
        // The call returns the length without the terminator, and the string is built only after
        // the buffer has been filled.
        return std::string(buffer, GetCurrentDirectoryA(sizeof buffer, buffer));
    }

    fs::path hostDirectory;
    std::string original;
};

TEST_F(CurrentDirectoryTest, ChangedDirectoryIsRestored) {
    // The session has to exist before the directory changes, since the one it was made in is what
    // it restores.
    auto session = std::make_unique<MapiSession>();
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\elsewhere"));
    EXPECT_EQ(currentDirectory(), "C:\\Elsewhere");
    // Read after the test's own change of directory, so the one further call is the destructor's.
    long setCalls = MapiEmuCallCount("SetCurrentDirectoryA");
    session.reset();
    EXPECT_EQ(currentDirectory(), original);
    EXPECT_EQ(MapiEmuCallCount("SetCurrentDirectoryA"), setCalls + 1);
    EXPECT_EQ(fs::current_path(), hostDirectory);
}

TEST_F(CurrentDirectoryTest, UnchangedDirectoryIsNotSet) {
    long setCalls = MapiEmuCallCount("SetCurrentDirectoryA");
    std::make_unique<MapiSession>().reset();
    EXPECT_EQ(currentDirectory(), original);
    EXPECT_EQ(MapiEmuCallCount("SetCurrentDirectoryA"), setCalls);
}

}  // namespace
