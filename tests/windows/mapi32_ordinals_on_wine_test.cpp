// Our MAPI32 import libraries bind by ordinal (cmake/mapi32.def for 32-bit,
// cmake/mapi32_x86_64.def for 64-bit); Wine's MAPI32.dll, written apart from
// us, exports the same functions by name as well, so each ordinal can be
// checked against the name it stands for.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/workstation.h"
#include "tests/windows/wine_test.h"

namespace windowstest {
namespace {

class Mapi32OrdinalsOnWine : public WineTest {
protected:
    testsupport::ProcessResult askMapi32(const std::vector<std::string>& pairs) {
        std::vector<std::string> arguments{
            wine().install(hostProgram("mapi32_ordinals.exe"), "C:\\pelmora\\mapi32_ordinals.exe")};
        arguments.insert(arguments.end(), pairs.begin(), pairs.end());
        testsupport::ProcessResult run = wine().run(arguments);
        run.out = withLfLineEnds(run.out);
        return run;
    }
};

// The entries of a definition file: NAME -> ORDINAL, NAME as the file spells it.
std::map<std::string, std::string> definitionEntries(const std::string& file, const std::regex& entry) {
    std::istringstream lines(testsupport::readFile(sourceFile(file)));
    std::map<std::string, std::string> entries;
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_search(line, match, entry)) entries[match[1]] = match[2];
    return entries;
}

// "MAPILogonEx@20 @11 NONAME" gives MAPILogonEx@20 -> 11.
std::map<std::string, std::string> thirtyTwoBitEntries() {
    return definitionEntries("cmake/mapi32.def", std::regex(R"(^(\w+@\d+)\s+@(\d+)\s+NONAME)"));
}

#if PELMORA_WINDOWS_64BIT

// What Wine's 64-bit MAPI32.dll holds for the functions we bind: the ordinal
// of each, and its 32-bit stdcall name even though x86-64 has no decoration;
// the plain name only for these. (A 64-bit program asking for the others by
// name would not load, so the binding is by ordinal here too.)
const std::set<std::string> kExportedUnderPlainName = {"MAPILogonEx",      "MAPIAllocateBuffer", "MAPIFreeBuffer",
                                                       "MAPIAdminProfiles", "MAPIInitialize",     "MAPIUninitialize",
                                                       "OpenStreamOnFile"};

TEST_F(Mapi32OrdinalsOnWine, EachOrdinalIsTheFunctionItNames) {
    // "MAPILogonEx @11 NONAME" gives MAPILogonEx -> 11.
    const std::map<std::string, std::string> plain =
        definitionEntries("cmake/mapi32_x86_64.def", std::regex(R"(^(\w+)\s+@(\d+)\s+NONAME)"));
    ASSERT_EQ(plain.size(), 12u) << "the twelve MAPI32 functions of the import library";

    // The same functions at the same ordinals as the 32-bit binding.
    std::map<std::string, std::string> decoratedOf;
    for (const auto& [decorated, ordinal] : thirtyTwoBitEntries()) {
        const std::string name = decorated.substr(0, decorated.find('@'));
        EXPECT_EQ(plain.count(name) ? plain.at(name) : "none", ordinal) << name;
        decoratedOf[name] = decorated;
    }

    std::vector<std::string> pairs;
    std::string expected;
    for (const auto& [name, ordinal] : plain) {
        ASSERT_TRUE(decoratedOf.count(name)) << name << " is not bound by the 32-bit build";
        pairs.push_back(name + ":" + ordinal);
        pairs.push_back(decoratedOf[name] + ":" + ordinal);
        expected += name + " " + ordinal + (kExportedUnderPlainName.count(name) ? " same\n" : " no such name\n");
        expected += decoratedOf[name] + " " + ordinal + " same\n";
    }
    testsupport::ProcessResult run = askMapi32(pairs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

#else

TEST_F(Mapi32OrdinalsOnWine, EachOrdinalIsTheFunctionItNames) {
    std::vector<std::string> pairs;
    std::string expected;
    for (const auto& [name, ordinal] : thirtyTwoBitEntries()) {
        pairs.push_back(name + ":" + ordinal);
        expected += name + " " + ordinal + " same\n";
    }
    ASSERT_EQ(pairs.size(), 12u) << "the twelve MAPI32 functions of the import library";
    testsupport::ProcessResult run = askMapi32(pairs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

#endif

}  // namespace
}  // namespace windowstest
