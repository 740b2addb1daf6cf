// The list of calls a fault plan may name must keep up with the emulation:
// a call missing from it could never be made to fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "emulation/core/known_calls.h"
#include "tests/support/workstation.h"

namespace {

// Returns what the first group of the pattern captured, once per match, in text order and with
// duplicates kept. The strings are copies, so a caller may pass a temporary text, as the first
// pass below does.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match)
        found.push_back((*match)[1]);
    return found;
}

TEST(KnownCallsTest, EveryCallTheEmulationAsksThePlanAboutIsKnown) {
    // The delimiter re is needed because the pattern itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    const std::regex literalCall(R"re(plannedFault\("([^"]+)"\))re");
    // Captures a bare method name, which has to be joined to an interface before it can be looked
    // up: GetProps in a file naming IMsgStore becomes IMsgStore::GetProps.
    const std::regex enteredMethod(R"re((?:enter|unsupported)\("([A-Za-z]+)"\))re");
    // Excluding semicolons keeps a match within one statement, and the interface name must be the
    // last argument.
    const std::regex propertyInterface(R"re(PropObject\([^;]*?"(I[A-Za-z]+)"\))re");
    const std::regex sessionInterface(R"re(std::string\("(I[A-Za-z]+)::"\))re");

    // Gathered over all files before any is checked, because the methods in prop_object.h are
    // paired with interfaces named elsewhere.
    std::set<std::string> propertyInterfaces;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELMORA_SOURCE_DIR "/emulation")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        files.push_back(entry.path());
        for (const std::string& name : matches(testsupport::readFile(entry.path()), propertyInterface))
            propertyInterfaces.insert(name);
    }
    ASSERT_FALSE(propertyInterfaces.empty());

    for (const std::filesystem::path& file : files) {
        std::string source = testsupport::readFile(file);
        for (const std::string& call : matches(source, literalCall))
            EXPECT_TRUE(mapiemu::isKnownFaultCall(call)) << call << " in " << file;
        // The methods of the common base belong to every object with properties.
        std::vector<std::string> interfaces = file.filename() == "prop_object.h"
                                                  ? std::vector<std::string>(propertyInterfaces.begin(),
                                                                             propertyInterfaces.end())
                                                  : matches(source, propertyInterface);
        for (const std::string& name : matches(source, sessionInterface)) interfaces.push_back(name);
        for (const std::string& method : matches(source, enteredMethod)) {
            // One known pairing is enough for a method. If its file yields no interface name,
            // nothing can be paired and the check fails.
            bool known = false;
            for (const std::string& name : interfaces) known = known || mapiemu::isKnownFaultCall(name + "::" + method);
            EXPECT_TRUE(known) << method << " in " << file;
        }
    }
}

}  // namespace
