// The command line of tarnwick: one action per run, usage and exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/process/tarnwick_process.h"

namespace {

using tarnwicktest::runFromItsFolder;
using tarnwicktest::runTarnwick;
using tarnwicktest::usageListing;

// The two streams are checked apart: the listing goes to standard error, the reason to standard
// output. The listing uses the plain name tarnwick here, although the program was started by a
// path.
TEST(TarnwickCommandLineTest, NoArgumentIsRejected) {
    testsupport::FreshWorkstation workstation;
    auto result = runFromItsFolder(workstation, {});
    EXPECT_EQ(result.err, usageListing("tarnwick"));
    EXPECT_EQ(result.out, "\nERROR: Invalid number of arguments\n");
    EXPECT_EQ(result.status, 1);
}

// Unlike the rejections, help repeats the name it was started with, ./tarnwick, and ends with
// status 0. Standard output still gets one line break.
TEST(TarnwickCommandLineTest, HelpNamesTheProgramAsStarted) {
    testsupport::FreshWorkstation workstation;
    for (const char* option : {"-h", "-help"}) {
        SCOPED_TRACE(option);
        auto result = runFromItsFolder(workstation, {option});
        EXPECT_EQ(result.err, usageListing("./tarnwick"));
        EXPECT_EQ(result.out, "\n");
        EXPECT_EQ(result.status, 0);
    }
}

// Options are matched exactly: -H and -P fail on their case, --help on its second dash, help and p
// for want of a dash, and a lone dash names nothing.
TEST(TarnwickCommandLineTest, UnknownWordsAreRejectedWithTheListingFromTheFirstLetter) {
    testsupport::FreshWorkstation workstation;
    for (const char* word : {"--help", "-H", "-P", "help", "p", "-"}) {
        SCOPED_TRACE(word);
        auto result = runFromItsFolder(workstation, {word});
        EXPECT_EQ(result.err, usageListing("tarnwick"));
        EXPECT_EQ(result.out, "\nERROR: Invalid argument\n");
        EXPECT_EQ(result.status, 1);
    }
}

// The valid option comes first on purpose. A program that acted on each word as it read it would
// have carried out -p before reaching -z; the unchanged service file shows that the whole line is
// checked first.
TEST(TarnwickCommandLineTest, RejectedCommandLineRunsNoActionAtAll) {
    testsupport::FreshWorkstation workstation;
    tarnwicktest::initialise(workstation);
    std::string stock = testsupport::readFile(tarnwicktest::serviceFile(workstation));
    auto result = runTarnwick(workstation, {"-p", "-z"});
    EXPECT_EQ(result.out, "\nERROR: Invalid argument\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(testsupport::readFile(tarnwicktest::serviceFile(workstation)), stock);
}

TEST(TarnwickCommandLineTest, SeveralOptionsRunTheWizardOnly) {
    testsupport::FreshWorkstation workstation;
    tarnwicktest::initialise(workstation);
    // The wizard fails at once, so the run shows whether anything else ran.
    testsupport::mapiemu(workstation.root(), {"fault", "add", "LaunchWizard", "0x80040113"});
    std::string stock = testsupport::readFile(tarnwicktest::serviceFile(workstation));
    // The pairs mix different options, repeat one, and include -h, which does not win here either.
    // Each has to end in the wizard's failure text and nothing else.
    for (auto arguments : {std::vector<std::string>{"-p", "-c"}, {"-i", "-w"}, {"-x", "-x"}, {"-f", "-h"}}) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        auto result = runTarnwick(workstation, arguments);
        EXPECT_EQ(result.out,
                  "LaunchWizard MAPI_E_USER_CANCEL(80040113)Failed to create profile with LAUNCHWIZARDENTRY.\n");
        EXPECT_EQ(result.err, "");
        // A process's exit status keeps only eight bits on POSIX, so a value such as -1 is seen as
        // 255.
        EXPECT_EQ(result.status, 255);
    }
    // Read once after all four runs, so a change made by any of them would show.
    EXPECT_EQ(testsupport::readFile(tarnwicktest::serviceFile(workstation)), stock);
}

}  // namespace
