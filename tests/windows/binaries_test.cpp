// The Windows deliverables as a Windows loader and a JVM see them: what
// Quendril.dll exports, what both binaries import and from where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/workstation.h"
#include "tests/windows/pe_file.h"
#include "tests/windows/windows_build.h"
#include "tests/wine_host/native_methods.h"

namespace windowstest {
namespace {

// Import tables spell DLL names in whatever case the linker was given, so "KERNEL32.dll" has to
// become "kernel32.dll" before it can be looked up in kSystemDlls.
std::string lowerCase(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // signed char above 0x7F would become.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Starts each name on a new indented line so the list can follow a message's colon; an empty set
// gives an empty string.
std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

// MAPI32.dll's functions as our import library binds them, the same on both
// architectures (cmake/mapi32.def, cmake/mapi32_x86_64.def).
const std::set<unsigned> kMapi32Ordinals = {11, 13, 17, 19, 21, 23, 26, 75, 129, 135, 140, 147};
// Also a member of kMapi32Ordinals, so the check against that set accepts it in either binary; the
// last expectation of the import test tells the two apart.
constexpr unsigned kLaunchWizard = 26;

class WindowsBinaries : public WindowsBuildTest {
protected:
    // A read failure is recorded here without ending the test, since gtest's ASSERT macros need a
    // function returning void. The caller still gets a PeFile, possibly an empty one.
    PeFile read(const std::string& name) {
        std::string error;
        PeFile file = readPeFile(distFile(name), error);
        EXPECT_EQ(error, "");
        return file;
    }
};

#if PELMORA_WINDOWS_64BIT
TEST_F(WindowsBinaries, AreSixtyFourBitPortableExecutables) {
    for (const char* name : {"Quendril.dll", "Tarnwick.exe"}) {
        const PeFile file = read(name);
        EXPECT_EQ(file.magic, "PE32+") << name;
        EXPECT_EQ(file.format, "pei-x86-64") << name;
    }
}
#else
TEST_F(WindowsBinaries, AreThirtyTwoBitPortableExecutables) {
    for (const char* name : {"Quendril.dll", "Tarnwick.exe"}) {
        const PeFile file = read(name);
        EXPECT_EQ(file.magic, "PE32") << name;
        EXPECT_EQ(file.format, "pei-i386") << name;
    }
}
#endif

// Looks for surplus names only; the next test looks for missing ones. A native method exported
// solely under a decorated name fails both.
TEST_F(WindowsBinaries, QuendrilExportsNothingButWhatAJniLibraryMay) {
    std::set<std::string> allowed;
    for (const std::string& name : nativemethods::allExportNames()) allowed.insert(name);
    // JNI's optional hooks, the suffixed pair being the form for a statically linked library. They
    // are allowed here but required nowhere.
    for (const char* hook : {"JNI_OnLoad", "JNI_OnUnload", "JNI_OnLoad_Quendril", "JNI_OnUnload_Quendril"})
        allowed.insert(hook);
    std::set<std::string> unexpected;
    // The loop binds to a member of the temporary PeFile, which keeps the whole object alive until
    // the loop ends. An accessor returning a reference would not extend its life that way.
    for (const std::string& name : read("Quendril.dll").exports)
        if (!allowed.count(name)) unexpected.insert(name);
    EXPECT_TRUE(unexpected.empty()) << "exports that are not native methods (or decorated ones):" << joined(unexpected);
}

TEST_F(WindowsBinaries, QuendrilExportsEveryNativeMethodUndecorated) {
    const PeFile quendril = read("Quendril.dll");
    const std::set<std::string> exported(quendril.exports.begin(), quendril.exports.end());
    std::set<std::string> missing;
    for (const std::string& name : nativemethods::allExportNames())
        if (!exported.count(name)) missing.insert(name);
    EXPECT_TRUE(missing.empty()) << "native methods the JVM would not find:" << joined(missing);
}

// A plain Windows installation has these; the mingw runtime DLLs
// (libgcc_s_*, libstdc++-6, libwinpthread-1) it does not.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "advapi32.dll", "msvcrt.dll", "mapi32.dll",
                                           "user32.dll",   "ole32.dll",    "shell32.dll"};

// The needed ordinals are a lower bound: an import of another member of kMapi32Ordinals, such as
// 13, still passes, with LaunchWizard checked separately.
struct ImportCase {
    const char* binary;
    std::set<unsigned> mapi32Needed;  // the MAPI32 functions its code calls
};

// gtest finds this by argument-dependent lookup, so it must stay in ImportCase's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const ImportCase& importCase, std::ostream* out) { *out << importCase.binary; }

class WindowsImports : public WindowsBinaries, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(WindowsImports, ComeFromSystemDllsAndBindMapi32ByOrdinal) {
    const ImportCase& expected = GetParam();
    const PeFile file = read(expected.binary);
    // Guards the loop below, which would pass without checking anything if the parser had found no
    // imports. The lookup is case-sensitive, unlike the one in kSystemDlls.
    EXPECT_TRUE(file.imports.count("KERNEL32.dll")) << "objdump shows no imports of " << expected.binary;
    std::set<unsigned> mapi32;
    for (const auto& [dll, functions] : file.imports) {
        EXPECT_TRUE(kSystemDlls.count(lowerCase(dll))) << expected.binary << " imports from " << dll;
        if (lowerCase(dll) != "mapi32.dll") continue;
        for (const PeImport& function : functions) {
            EXPECT_TRUE(function.byOrdinal) << expected.binary << " imports MAPI32's " << function.name
                                            << " by name; MAPI32.dll binds by ordinal";
            // An import by name keeps the default ordinal 0; collecting it would add a second,
            // misleading failure about ordinal 0.
            if (function.byOrdinal) mapi32.insert(function.ordinal);
        }
    }
    for (unsigned ordinal : mapi32)
        EXPECT_TRUE(kMapi32Ordinals.count(ordinal)) << expected.binary << " imports MAPI32 ordinal " << ordinal;
    for (unsigned ordinal : expected.mapi32Needed)
        EXPECT_TRUE(mapi32.count(ordinal)) << expected.binary << " does not import MAPI32 ordinal " << ordinal;
    // Comparing two booleans checks both directions at once: Tarnwick.exe must import ordinal 26,
    // and Quendril.dll must not.
    EXPECT_EQ(mapi32.count(kLaunchWizard) == 1, std::string(expected.binary) == "Tarnwick.exe")
        << "LaunchWizard belongs to Tarnwick alone";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, WindowsImports,
                         ::testing::Values(
                             // MAPIInitialize, MAPIUninitialize, MAPILogonEx, MAPIFreeBuffer,
                             // HrQueryAllRows, FreeProws.
                             ImportCase{"Quendril.dll", {21, 23, 11, 17, 75, 140}},
                             // The three ways to a profile: MAPIInitialize, MAPILogonEx,
                             // MAPIUninitialize, LaunchWizard, MAPIAdminProfiles,
                             // HrQueryAllRows, FreeProws.
                             ImportCase{"Tarnwick.exe", {21, 11, 23, 26, 19, 75, 140}}),
                         [](const auto& info) {
                             std::string name = info.param.binary;
                             // gtest allows only letters, digits and underscores in these names,
                             // so "Quendril.dll" is cut at the dot to "Quendril".
                             return name.substr(0, name.find('.'));
                         });

TEST_F(WindowsBinaries, DistHoldsTheJarAndInstallNotes) {
    // The Linux build puts the one jar of every face here once this build exists.
    namespace fs = std::filesystem;
    std::vector<fs::path> jars;
    for (const auto& entry : fs::directory_iterator(distFile("")))
        if (entry.path().filename().string().rfind("pelmora-", 0) == 0 && entry.path().extension() == ".jar")
            jars.push_back(entry.path());
    // Fatal, because jars[0] is read next and would not exist in an empty vector.
    ASSERT_EQ(jars.size(), 1u) << "dist/ holds one pelmora-<version>.jar";
    const std::string jar = testsupport::readFile(jars[0]);
    // A zip archive stores entry names uncompressed in its headers, so a search of the raw bytes
    // finds them without unpacking. This shows that the names are present, not that the contents
    // are right.
    for (const char* entry : {"com/korvane/pelmora/Mapi.class", "com/korvane/pelmora/MapiException.class",
                              PELMORA_WINDOWS_64BIT ? "META-INF/native/windows-x86_64/Quendril.dll"
                                                    : "META-INF/native/windows-x86/Quendril.dll"})
        EXPECT_NE(jar.find(entry), std::string::npos) << jars[0] << " lacks " << entry;
    const std::string notes = testsupport::readFile(distFile("INSTALL.txt"));
    EXPECT_NE(notes.find("java.library.path"), std::string::npos);
    EXPECT_NE(notes.find("administrator"), std::string::npos);
    // A user picks the build by the bitness of their Outlook and Java.
    EXPECT_NE(notes.find(PELMORA_WINDOWS_64BIT ? "FOR 64-BIT WINDOWS" : "FOR 32-BIT WINDOWS"), std::string::npos);
    // Counts every LF and, separately, those preceded by CR. "a\r\nb\n" gives 2 and 1, so a single
    // bare LF is enough to fail the comparison.
    size_t lineEnds = 0, windowsLineEnds = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] != '\n') continue;
        ++lineEnds;
        if (i > 0 && notes[i - 1] == '\r') ++windowsLineEnds;
    }
    // Without this, a file with no line ends would pass the next check as 0 == 0.
    EXPECT_GT(lineEnds, 0u);
    EXPECT_EQ(windowsLineEnds, lineEnds) << "INSTALL.txt has Windows line ends";
}

}  // namespace
}  // namespace windowstest
