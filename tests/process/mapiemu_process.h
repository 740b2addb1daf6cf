// The built mapiemu run as the administrator runs it, against a fresh
// emulated workstation.
#pragma once

#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace mapiemutest {

// Over ::testing::Test, or a parameterised test's own base.
template <class TestBase = ::testing::Test>
class MapiemuProcessFixture : public TestBase {
protected:
    testsupport::ProcessResult mapiemu(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), PELMORA_MAPIEMU);
        return testsupport::runProcess(arguments, workstation_.root());
    }

    testsupport::FreshWorkstation workstation_;
};

using MapiemuProcessTest = MapiemuProcessFixture<>;

}  // namespace mapiemutest
