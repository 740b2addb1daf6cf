// The emulation's accounting of MAPI objects and buffers, for the tests: what
// a test is handed it must give back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mapiemu/accounting.h"

namespace testsupport {

// The live objects and outstanding buffers when the check is made.
class LeakCheck {
public:
    LeakCheck() : objects_(MapiEmuLiveObjects()), buffers_(MapiEmuOutstandingBuffers()) {}

    long newObjects() const { return MapiEmuLiveObjects() - objects_; }
    long newBuffers() const { return MapiEmuOutstandingBuffers() - buffers_; }

    // A failure (not fatal) for every object or buffer still out since then.
    void expectAllBack(const std::string& context = "") const {
        EXPECT_EQ(newObjects(), 0) << "MAPI objects leaked " << context;
        EXPECT_EQ(newBuffers(), 0) << "MAPI buffers leaked " << context;
    }

private:
    long objects_;
    long buffers_;
};

// A fixture's first member: made before everything the test opens, and
// checked when the fixture is gone, after everything the test opened is.
class LeakCheckAtEnd : public LeakCheck {
public:
    LeakCheckAtEnd() = default;
    LeakCheckAtEnd(const LeakCheckAtEnd&) = delete;
    LeakCheckAtEnd& operator=(const LeakCheckAtEnd&) = delete;
    ~LeakCheckAtEnd() { expectAllBack(); }
};

}  // namespace testsupport
