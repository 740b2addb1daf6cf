// The built mapiemu run as the administrator runs it, against a fresh
// emulated workstation.
#pragma once

#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace mapiemutest {

class MapiemuProcessTest : public ::testing::Test {
protected:
    testsupport::ProcessResult mapiemu(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), PELMORA_MAPIEMU);
        return testsupport::runProcess(arguments, workstation_.root());
    }

    testsupport::FreshWorkstation workstation_;
};

}  // namespace mapiemutest
