// Base of the emulated MAPI tests: a fresh workstation per test, and every
// object and buffer handed out back by the end of it.
#pragma once

#include <gtest/gtest.h>

#include "mapiemu/accounting.h"
#include "mapiemu/mapi.h"
#include "tests/support/workstation.h"

class EmulatedMapiTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveObjectsBefore_ = MapiEmuLiveObjects();
        buffersBefore_ = MapiEmuOutstandingBuffers();
    }
    void TearDown() override {
        EXPECT_EQ(MapiEmuLiveObjects(), liveObjectsBefore_) << "MAPI objects leaked";
        EXPECT_EQ(MapiEmuOutstandingBuffers(), buffersBefore_) << "MAPI buffers leaked";
    }

    testsupport::FreshWorkstation workstation_;

private:
    long liveObjectsBefore_ = 0;
    long buffersBefore_ = 0;
};
