// The hive files under mapiemu, run as the administrator runs it: hand edits
// that survive other writes, a damaged file named with its line, and no
// temporary files left by writers that were killed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/workstation.h"

// POSIX leaves this declaration to the program; runKilledAfter passes it on so that the child gets
// the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives each test its own workstation and two ways to run mapiemu on it: to its end with the
// output collected, or through runKilledAfter, which can stop it in the middle of a write.
class MapiemuHiveTest : public ::testing::Test {
protected:
    testsupport::ProcessResult mapiemu(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), PELMORA_MAPIEMU);
        return testsupport::runProcess(arguments, workstation_.root());
    }

    fs::path hive(const char* name) const { return workstation_.root() / "registry" / name; }

    // Finds temporary files by the \".tmp-\" in their names, whichever hive they belong to. The
    // directory gives them in no fixed order, so a caller that compares several has to sort them.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(workstation_.root() / "registry"))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Starts mapiemu against the workstation, kills it after delay unless
    // that is null, and returns how long it ran.
    std::chrono::microseconds runKilledAfter(const std::vector<std::string>& arguments,
                                             std::chrono::microseconds delay) {
        std::vector<std::string> words{PELMORA_MAPIEMU, "--root", workstation_.root().string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of words, so words must not grow or change from
        // here until the child is started.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        auto started = std::chrono::steady_clock::now();
        pid_t child = 0;
        EXPECT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        if (delay.count() > 0) {
            // Counted from before the spawn, so the time taken to start the process is part of the
            // delay.
            std::this_thread::sleep_until(started + delay);
            ::kill(child, SIGKILL);
        }
        // Until this wait a child that has already ended keeps its pid, so the kill above cannot
        // reach some other process. The wait also ensures that the writer is gone before the
        // caller looks at the files.
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    }

    testsupport::FreshWorkstation workstation_;
};

TEST_F(MapiemuHiveTest, HandEditedLinesSurviveTenUnrelatedWritesByteForByte) {
    ASSERT_EQ(mapiemu({"init"}).status, 0);
    // Collects lines a strict reader would trip over: a value before the first key, a byte outside
    // ASCII, a string without its closing quote, a hex value that promises to go on but does not,
    // and a lone backslash. The good lines after the bad ones must still be read as values of
    // their own.
    const std::string edited =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "\"Early\"=\"a value-like line before the first key\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail]\r\n"
        "@=\"Caf\xe9\"\r\n"
        "\"Broken\"=\"no closing quote\\\r\n"
        "\"Name\"=\"kept\"\r\n"
        "\"Odd\"=hex:01,02,\\\r\n"
        "\"Next\"=dword:00000001\r\n"
        "\\\r\n"
        "\r\n";
    testsupport::writeFile(hive("HKEY_LOCAL_MACHINE.reg"), edited);
    // Each round is a separate process that has to read the file and write it again, so a line
    // lost or altered in any round would show at the end.
    for (int write = 0; write < 10; ++write) {
        testsupport::ProcessResult set = mapiemu({"reg", "set", "HKLM\\Software\\Other", "Value" + std::to_string(write),
                                                  "REG_DWORD", std::to_string(write)});
        ASSERT_EQ(set.status, 0) << set.err;
    }
    std::string written = testsupport::readFile(hive("HKEY_LOCAL_MACHINE.reg"));
    EXPECT_EQ(written.substr(0, edited.size()), edited);
    // The ten values share one new key, placed after the edited text and in the order they were
    // set, with nothing else added.
    EXPECT_EQ(written.substr(edited.size()), "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                                             "\"Value0\"=dword:00000000\r\n"
                                             "\"Value1\"=dword:00000001\r\n"
                                             "\"Value2\"=dword:00000002\r\n"
                                             "\"Value3\"=dword:00000003\r\n"
                                             "\"Value4\"=dword:00000004\r\n"
                                             "\"Value5\"=dword:00000005\r\n"
                                             "\"Value6\"=dword:00000006\r\n"
                                             "\"Value7\"=dword:00000007\r\n"
                                             "\"Value8\"=dword:00000008\r\n"
                                             "\"Value9\"=dword:00000009\r\n"
                                             "\r\n");

    struct Shown {
        std::vector<std::string> get;
        int status;
        std::string out;
    };
    // The byte E9 in the file comes out as the UTF-8 pair C3 A9. Broken and Early stay in the
    // file, as compared above, but are not values that can be read, so asking for them gives
    // status 1 and no output.
    const Shown shown[] = {
        {{"HKLM\\Software\\Clients\\Mail", "@"}, 0, "REG_SZ Caf\xc3\xa9\n"},
        {{"HKLM\\Software\\Clients\\Mail", "Name"}, 0, "REG_SZ kept\n"},
        {{"HKLM\\Software\\Clients\\Mail", "Next"}, 0, "REG_DWORD 0x1\n"},
        {{"HKLM\\Software\\Clients\\Mail", "Broken"}, 1, ""},
        {{"HKLM", "Early"}, 1, ""},
    };
    for (const Shown& s : shown) {
        std::vector<std::string> arguments{"reg", "get"};
        arguments.insert(arguments.end(), s.get.begin(), s.get.end());
        testsupport::ProcessResult result = mapiemu(arguments);
        EXPECT_EQ(result.status, s.status) << s.get[1] << ": " << result.err;
        EXPECT_EQ(result.out, s.out) << s.get[1];
    }
}

TEST_F(MapiemuHiveTest, ADamagedHiveFailsEveryCommandThatReadsItWithItsFileAndLineAndIsKept) {
    ASSERT_EQ(mapiemu({"init"}).status, 0);
    // The mailbox has to exist, so that the profile add below can fail only over the hive.
    ASSERT_EQ(mapiemu({"mailbox", "add", "exchange1", "alice", "Alice"}).status, 0);
    // The key's line lacks its bracket and is the third, after the version line and an empty one,
    // which is where the message must point.
    const std::string damaged =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\r\n\"A\"=\"1\"\r\n";
    testsupport::writeFile(hive("HKEY_CURRENT_USER.reg"), damaged);
    const std::string named = hive("HKEY_CURRENT_USER.reg").string() + ": line 3: a key's line without its closing \"]\"";
    // Readers and writers alike: a writer that took the damaged file for an empty hive would
    // replace it and lose what could still be mended by hand.
    const std::vector<std::vector<std::string>> commands = {
        {"reg", "get", "HKCU\\Software", "A"},
        {"reg", "set", "HKCU\\Software", "A", "REG_SZ", "2"},
        {"reg", "delete", "HKCU\\Software"},
        {"reg", "deny-write", "HKCU\\Software"},
        {"profile", "list"},
        {"profile", "add", "P", "--exchange", "exchange1", "alice"},
    };
    for (const std::vector<std::string>& command : commands) {
        testsupport::ProcessResult result = mapiemu(command);
        EXPECT_NE(result.status, 0) << command[0] << " " << command[1];
        EXPECT_NE(result.err.find(named), std::string::npos) << command[0] << " " << command[1] << ": " << result.err;
    }
    EXPECT_EQ(testsupport::readFile(hive("HKEY_CURRENT_USER.reg")), damaged);

    // Both hives are now damaged, and the message must name the one that the command reads.
    testsupport::writeFile(hive("HKEY_LOCAL_MACHINE.reg"), "garbage\n");
    testsupport::ProcessResult result = mapiemu({"reg", "get", "HKLM\\Software", "x"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "mapiemu reg: HKLM\\Software: the hive file is not a registry file (ERROR_BADDB): " +
                              hive("HKEY_LOCAL_MACHINE.reg").string() +
                              ": line 1: not a registry file: its first line is not \"Windows Registry Editor "
                              "Version 5.00\"\n");
    // What reads no hive is not affected.
    EXPECT_EQ(mapiemu({"mailbox", "list", "exchange1"}).status, 0);
}

TEST_F(MapiemuHiveTest, AWriterRemovesTheTemporaryFilesOfDeadWritersAndNoneOfALiveOne) {
    ASSERT_EQ(mapiemu({"init"}).status, 0);
    pid_t gone = ::fork();
    // Leaves at once without the exit handlers and output buffers copied from the test process,
    // which would otherwise run or be written a second time.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The waitpid above matters for this name: until a child is waited for, its pid still counts
    // as existing, and its file could pass for that of a live writer.
    const std::string dead = ".HKEY_CURRENT_USER.reg.tmp-" + std::to_string(gone) + "-0";
    // The test's own pid stands for a live writer, since this process runs for as long as the
    // command does.
    const std::string live = ".HKEY_CURRENT_USER.reg.tmp-" + std::to_string(::getpid()) + "-0";
    const std::string otherHive = ".HKEY_LOCAL_MACHINE.reg.tmp-" + std::to_string(gone) + "-0";
    for (const std::string& name : {dead, live, otherHive})
        testsupport::writeFile(workstation_.root() / "registry" / name, "half a hive");

    // This writes the current user's hive only, so the file for the other hive stays even though
    // its writer is dead.
    ASSERT_EQ(mapiemu({"reg", "set", "HKCU\\Software", "x", "REG_SZ", "y"}).status, 0);
    std::vector<std::string> left = temporaries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{live, otherHive}));
}

TEST_F(MapiemuHiveTest, ThirtyKillsDuringHiveWritesThenOneWriteLeaveNoTemporaryFileAndNoTornHive) {
    ASSERT_EQ(mapiemu({"init"}).status, 0);
    // Large enough that a write takes a while, so kills land in it.
    std::string big = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Small]\r\n"
                      "\"Last\"=\"there\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n";
    // Each line is about 66 bytes, which makes a hive of nearly 4 MB.
    for (int index = 0; index < 60000; ++index)
        big += "\"Value" + std::to_string(index) + "\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff\r\n";
    testsupport::writeFile(hive("HKEY_CURRENT_USER.reg"), big);

    // The write comes last in a run: kill in the later part of one.
    std::chrono::microseconds run = runKilledAfter({"reg", "set", "HKCU\\Software\\Small", "Timed", "REG_SZ", "t"},
                                                   std::chrono::microseconds(0));
    // Spread over the run's later part, each moment shifted at random.
    std::mt19937 random(20261225);
    // The seed is fixed but the delays are not the same in each run of the test, as they scale
    // with the time just measured.
    std::uniform_int_distribution<long> jitter(0, run.count() / 30);
    // For a measured run of 120 ms, kill 0 comes at 120 * 15 / 40 = 45 ms and kill 29 at 120 * 44
    // / 40 = 132 ms, each up to 4 ms later by the jitter. The last kills may thus find a writer
    // that has already finished.
    auto delay = [&](int kill) { return std::chrono::microseconds(run.count() * (15 + kill) / 40 + jitter(random)); };
    std::set<std::string> leftovers;  // of the killed writers, before a writer removed them
    for (int kill = 0; kill < 30; ++kill) {
        runKilledAfter({"reg", "set", "HKCU\\Software\\Small", "Killed" + std::to_string(kill), "REG_SZ", "k"},
                       delay(kill));
        // A set, because the same file may be seen after several kills until some writer gets to
        // remove it.
        for (const std::string& name : temporaries()) leftovers.insert(name);
        // Last was in the hive from the start, so it must be readable whether the killed write
        // took effect or not.
        testsupport::ProcessResult read = mapiemu({"reg", "get", "HKCU\\Software\\Small", "Last"});
        ASSERT_EQ(read.status, 0) << "torn after kill " << kill << ": " << read.err;
    }
    // One writer that runs to its end has to clear away whatever the thirty left.
    ASSERT_EQ(mapiemu({"reg", "set", "HKCU\\Software\\Small", "After", "REG_SZ", "done"}).status, 0);
    EXPECT_EQ(temporaries(), std::vector<std::string>()) << leftovers.size() << " were left before";
    EXPECT_EQ(mapiemu({"reg", "get", "HKCU\\Software\\Small", "After"}).out, "REG_SZ done\n");
    // This is the last line of the big key, so a hive cut short anywhere would lack it.
    EXPECT_EQ(mapiemu({"reg", "get", "HKCU\\Software\\Big", "Value59999"}).status, 0);
    // Reported and not checked: how many kills land while a temporary file exists depends on the
    // machine's timing.
    RecordProperty("killedWritersLeavingATemporaryFile", static_cast<int>(leftovers.size()));
}

}  // namespace
