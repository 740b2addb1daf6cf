// tarnwick -c and -f: the default mail client in HKLM\Software\Clients\Mail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/tarnwick_process.h"

namespace {

using tarnwicktest::runTarnwick;
using testsupport::mapiemu;

constexpr const char* kMailKey = "HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail";

// What `mapiemu reg get` shows for the key's default value.
std::string defaultValue(const testsupport::FreshWorkstation& workstation) {
    // A failed get becomes the marker <absent>, whether the key or only its value is missing. On
    // success the text keeps the type and the line break, so a change from REG_EXPAND_SZ to REG_SZ
    // is visible to the caller.
    auto result = testsupport::runProcess({PELMORA_MAPIEMU, "reg", "get", kMailKey, "@"}, workstation.root());
    return result.status == 0 ? result.out : "<absent>";
}

// One starting state of the registry with what both options must print for it. The stored value is
// listed separately because the message of -f does not always repeat it, as the row with other
// letter case shows.
struct MailClientCase {
    const char* title;
    std::vector<std::vector<std::string>> arrange;  // mapiemu commands
    const char* checked;                            // output of -c
    const char* forced;                             // output of -f
    const char* afterForce;                         // the default value afterwards
};

TEST(TarnwickMailClientTest, CheckAndForceTheDefaultClient) {
    // The comparison ignores case but not blanks: "microsoft outlook" counts as set and keeps its
    // spelling, while a trailing space makes -f rewrite the value. A REG_EXPAND_SZ value is shown
    // as empty even with the right text, and -f replaces it with a REG_SZ. A key that denies
    // writing is reported as not accessible by -c too, although that only shows the value.
    const MailClientCase cases[] = {
        {"key missing",
         {{"reg", "delete", kMailKey}},
         "Registry path is not accessible.\n",
         "Registry path is not accessible.\n",
         "<absent>"},
        {"no default value, as on a fresh workstation",
         {},
         "Default email client is .\n",
         "Default email client modified is now Microsoft Outlook.\n",
         "REG_SZ Microsoft Outlook\n"},
        {"already Outlook",
         {{"reg", "set", kMailKey, "@", "REG_SZ", "Microsoft Outlook"}},
         "Default email client is Microsoft Outlook.\n",
         "Default email client unmodified. Already set to Microsoft Outlook.\n",
         "REG_SZ Microsoft Outlook\n"},
        {"other letter case",
         {{"reg", "set", kMailKey, "@", "REG_SZ", "microsoft outlook"}},
         "Default email client is microsoft outlook.\n",
         "Default email client unmodified. Already set to Microsoft Outlook.\n",
         "REG_SZ microsoft outlook\n"},
        {"trailing space",
         {{"reg", "set", kMailKey, "@", "REG_SZ", "Microsoft Outlook "}},
         "Default email client is Microsoft Outlook .\n",
         "Default email client modified is now Microsoft Outlook.\n",
         "REG_SZ Microsoft Outlook\n"},
        {"another client",
         {{"reg", "set", kMailKey, "@", "REG_SZ", "Mozilla Thunderbird"}},
         "Default email client is Mozilla Thunderbird.\n",
         "Default email client modified is now Microsoft Outlook.\n",
         "REG_SZ Microsoft Outlook\n"},
        {"expandable text",
         {{"reg", "set", kMailKey, "@", "REG_EXPAND_SZ", "Microsoft Outlook"}},
         "Default email client is .\n",
         "Default email client modified is now Microsoft Outlook.\n",
         "REG_SZ Microsoft Outlook\n"},
        {"key denies writing",
         {{"reg", "set", kMailKey, "@", "REG_SZ", "Mozilla Thunderbird"}, {"reg", "deny-write", kMailKey}},
         "Registry path is not accessible.\n",
         "Registry path is not accessible.\n",
         "REG_SZ Mozilla Thunderbird\n"},
    };
    // Each row gets a workstation of its own, since -f changes the registry and would otherwise
    // set the start of the next row.
    for (const MailClientCase& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::FreshWorkstation workstation;
        tarnwicktest::initialise(workstation);
        // The commands run in the order listed, which matters for the row that denies writing: its
        // value has to be stored before the key is closed.
        for (const auto& command : c.arrange) mapiemu(workstation.root(), command);

        // -c has to come before -f, which may replace the very value that -c is expected to show.
        auto checked = runTarnwick(workstation, {"-c"});
        EXPECT_EQ(checked.out, c.checked);
        EXPECT_EQ(checked.err, "");
        // The status is 0 even where the registry path is not accessible, so only the printed text
        // tells a caller what happened.
        EXPECT_EQ(checked.status, 0);

        auto forced = runTarnwick(workstation, {"-f"});
        EXPECT_EQ(forced.out, c.forced);
        EXPECT_EQ(forced.err, "");
        EXPECT_EQ(forced.status, 0);
        // Reads the value back through mapiemu rather than trusting tarnwick's message. For the
        // missing key this also shows that -f does not create it.
        EXPECT_EQ(defaultValue(workstation), c.afterForce);
    }
}

// Here the workstation is kept across the runs, so each process sees what the one before it
// stored. The first -f replaces Mozilla Thunderbird, -c then shows the new client, and the second
// -f finds nothing left to change.
TEST(TarnwickMailClientTest, ForcedClientIsWhatTheNextCheckShows) {
    testsupport::FreshWorkstation workstation;
    tarnwicktest::initialise(workstation);
    mapiemu(workstation.root(), {"reg", "set", kMailKey, "@", "REG_SZ", "Mozilla Thunderbird"});
    EXPECT_EQ(runTarnwick(workstation, {"-f"}).status, 0);
    EXPECT_EQ(runTarnwick(workstation, {"-c"}).out, "Default email client is Microsoft Outlook.\n");
    EXPECT_EQ(runTarnwick(workstation, {"-f"}).out,
              "Default email client unmodified. Already set to Microsoft Outlook.\n");
}

}  // namespace
