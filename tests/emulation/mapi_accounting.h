// Base of the emulated MAPI tests: a fresh workstation per test, and every
// object and buffer handed out back by the end of it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "emulation/core/workstation.h"
#include "mapiemu/mapi.h"
#include "tests/support/leak_check.h"
#include "tests/support/workstation.h"

class EmulatedMapiTest : public ::testing::Test {
protected:

    // The workstation's mapisvc.inf after setup added the Exchange service.
    void describeExchangeService() {
        mapiemu::ensureWorkstation(workstation_.root());
        testsupport::writeFile(workstation_.driveC("Windows/system32/mapisvc.inf"),
                               "[Services]\r\n"
                               "MSEMS=Microsoft Exchange Server\r\n"
                               "MSPST MS=Personal Folders File (.pst)\r\n"
                               "\r\n"
                               "[MSEMS]\r\n"
                               "PR_DISPLAY_NAME=Microsoft Exchange Server\r\n"
                               "PR_SERVICE_DLL_NAME=emsui.dll\r\n"
                               "PR_SERVICE_ENTRY_NAME=EMSCfg\r\n"
                               "PR_RESOURCE_FLAGS=SERVICE_SINGLE_COPY\r\n"
                               "\r\n"
                               "[MSPST MS]\r\n"
                               "PR_SERVICE_DLL_NAME=mspst.dll\r\n");
    }

    testsupport::LeakCheckAtEnd leakCheck_;
    testsupport::FreshWorkstation workstation_;
};
