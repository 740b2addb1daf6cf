// libQuendril.so as the JVM finds its methods: by the JNI names, undecorated,
// in the dynamic symbol table, and nothing else of the library's there but the
// load hook that hands the Java loader the library's version.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/workstation.h"
#include "tests/wine_host/native_methods.h"

namespace {

// The names `nm -D --defined-only` lists for the library.
std::set<std::string> exportedNames() {
    testsupport::ProcessResult listing =
        testsupport::runProcess({PELMORA_NM, "-D", "--defined-only", PELMORA_QUENDRIL}, "/nonexistent");
    EXPECT_EQ(listing.status, 0) << listing.err;
    std::set<std::string> names;
    std::istringstream lines(listing.out);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    return names;
}

TEST(QuendrilExports, AreTheNativeMethodsUnderTheirJniNamesAndNothingElse) {
    std::set<std::string> mapiNames;
    for (const auto& method : nativemethods::kNativeMethods) mapiNames.insert(nativemethods::exportName(method));
    ASSERT_EQ(mapiNames.size(), 37u);
    std::vector<std::string> all = nativemethods::allExportNames();
    std::set<std::string> expected(all.begin(), all.end());
    expected.insert("JNI_OnLoad");
    EXPECT_EQ(exportedNames(), expected);
}

}  // namespace
