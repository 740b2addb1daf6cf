/*
 * Builds paths to the Windows build's products and to source files from directories compiled in as
 * macros, and skips or fails a test whose files are missing.
 */
#include "tests/windows/windows_build.h"

#include <cstdlib>
#include <cstring>

namespace windowstest {

namespace fs = std::filesystem;

fs::path distFile(const std::string& name) { return fs::path(PELMORA_WINDOWS_BUILD_DIR) / "dist" / name; }

fs::path hostProgram(const std::string& name) {
    return fs::path(PELMORA_WINDOWS_BUILD_DIR) / "tests" / "wine_host" / name;
}

fs::path sourceFile(const std::string& relative) { return fs::path(PELMORA_SOURCE_DIR) / relative; }

// Only the exact value "1" counts: unset, empty or "true" all read as not required.
bool windowsChecksRequired() {
    const char* required = std::getenv("PELMORA_REQUIRE_WINDOWS");
    return required && std::strcmp(required, "1") == 0;
}

// GTEST_FAIL and GTEST_SKIP return from this function only, so a caller has to check stopped()
// before it goes on.
void WindowsBuildTest::require(bool available, const std::string& what) {
    if (available) return;
    if (windowsChecksRequired()) GTEST_FAIL() << what << " is missing, and PELMORA_REQUIRE_WINDOWS=1 asks for it";
    GTEST_SKIP() << what << " is missing (build the windows-" PELMORA_WINDOWS_ARCH
                    " preset; install Wine with scripts/setup)";
}

void WindowsBuildTest::SetUp() {
    require(fs::exists(distFile("Quendril.dll")) && fs::exists(distFile("Tarnwick.exe")),
            "the windows-" PELMORA_WINDOWS_ARCH " build in " PELMORA_WINDOWS_BUILD_DIR);
}

}  // namespace windowstest
