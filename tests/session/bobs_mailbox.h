// Bob's mailbox on the emulated server EXSRV with a profile "Bob", filled
// from the .eml fixtures of the JVM tests; the emulation's accounting must be
// back to zero once the test's session is gone.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "session/mapi_session.h"
#include "tests/session/session_failure.h"
#include "tests/support/leak_check.h"
#include "tests/support/workstation.h"

namespace sessiontest {

class BobsMailboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "bob", "Bob Builder", "bob@example.com"});
        testsupport::mapiemu(workstation.root(), {"profile", "add", "Bob", "--exchange", "EXSRV", "bob"});
    }

    void deliver(const std::string& fixtureName) {
        testsupport::mapiemu(workstation.root(),
                             {"deliver", "EXSRV", "bob",
                              std::string(PELMORA_SOURCE_DIR) + "/java/test/com/korvane/pelmora/inbox/" + fixtureName});
    }

    static void readInbox(MapiSession& session) {
        session.initialize();
        session.logon("Bob");
        session.read();
    }

    testsupport::LeakCheckAtEnd leakCheck;
    testsupport::FreshWorkstation workstation;
};

}  // namespace sessiontest
