// Our MAPI32 import library binds by ordinal (cmake/mapi32.def); Wine's
// MAPI32.dll, written apart from us, exports the same functions by name as
// well, so each ordinal can be checked against the name it stands for.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/workstation.h"
#include "tests/windows/wine_test.h"

namespace windowstest {
namespace {

class Mapi32OrdinalsOnWine : public WineTest {};

TEST_F(Mapi32OrdinalsOnWine, EachOrdinalIsTheFunctionItNames) {
    // "MAPILogonEx@20 @11 NONAME" gives MAPILogonEx@20:11.
    static const std::regex definition(R"(^(\w+@\d+)\s+@(\d+)\s+NONAME)");
    std::istringstream lines(testsupport::readFile(sourceFile("cmake/mapi32.def")));
    std::vector<std::string> arguments{wine().install(hostProgram("mapi32_ordinals.exe"), "C:\\pelmora\\mapi32_ordinals.exe")};
    std::string expected;
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, match, definition)) continue;
        arguments.push_back(match[1].str() + ":" + match[2].str());
        expected += match[1].str() + " " + match[2].str() + " same\n";
    }
    ASSERT_EQ(arguments.size(), 13u) << "the twelve MAPI32 functions of the import library";
    testsupport::ProcessResult run = wine().run(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withLfLineEnds(run.out), expected);
}

}  // namespace
}  // namespace windowstest
