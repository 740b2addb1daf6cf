// A test that runs the Windows build on Wine, in a prefix of its own.
#pragma once

#include <optional>

#include "tests/windows/windows_build.h"
#include "tests/windows/wine_prefix.h"

namespace windowstest {

class WineTest : public WindowsBuildTest {
protected:
    void SetUp() override {
        WindowsBuildTest::SetUp();
        if (stopped()) return;
        require(haveWine(), "Wine");
        if (stopped()) return;
        prefix_.emplace();
        ASSERT_TRUE(prefix_->ready()) << prefix_->failure();
    }

    WinePrefix& wine() { return *prefix_; }

private:
    std::optional<WinePrefix> prefix_;
};

}  // namespace windowstest
