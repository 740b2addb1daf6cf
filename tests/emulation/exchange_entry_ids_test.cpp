// Entry identifiers outlive the process that read them: another process (and
// this one) opens a message by the identifier a first process listed.
#include <algorithm>
#include <cstdio>

#include "tests/emulation/exchange_fixture.h"

namespace {

class ExchangeEntryIdsTest : public ExchangeTest {
protected:
    // Starts the helper program with the fixture's own workstation root, so the child process
    // works on the same mailboxes as the test. The program's path goes first, as argv[0].
    testsupport::ProcessResult driver(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{PELMORA_EXCHANGE_ENTRY_IDS};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testsupport::runProcess(argv, workstation_.root());
    }
};

TEST_F(ExchangeEntryIdsTest, AnotherProcessOpensWhatTheFirstListed) {
    makeServer();
    // One unread message in new/ and one read message in cur/, so that identifiers are tried from
    // both directories.
    testsupport::writeFile(mailbox("bob") / "new" / "one.eml", "Subject: First\n\none\n");
    testsupport::writeFile(mailbox("bob") / "cur" / "two.eml:2,S", "Subject: Second\n\ntwo\n");
    testsupport::ProcessResult listed = driver({"Bob", "list"});
    ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
    std::vector<std::pair<std::string, std::string>> entries;
    // Splits the listing into identifier and subject. For "0A\tFirst\n" the tab is at 2 and the
    // line end at 8, so the subject is the 5 characters from 3, and the next line starts at 9.
    for (size_t at = 0; at < listed.out.size();) {
        size_t tab = listed.out.find('\t', at), end = listed.out.find('\n', at);
        entries.emplace_back(listed.out.substr(at, tab - at), listed.out.substr(tab + 1, end - tab - 1));
        at = end + 1;
    }
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& [entryId, subject] : entries) {
        testsupport::ProcessResult opened = driver({"Bob", "open", entryId});
        EXPECT_EQ(opened.status, 0) << opened.out;
        EXPECT_EQ(opened.out, subject + "\n");
    }

    // The same identifiers here, and a read flag changes none of them.
    MapiObject<IMAPISession> session = logon("Bob");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    MapiObject<IMAPIFolder> inbox = openFolder(store.get(), PR_NULL, MAPI_BEST_ACCESS);
    // Does by hand what marking the message read does to its file: a move to cur/ with the S flag
    // added. It happens before the contents table is opened, so the identifiers read below belong
    // to the renamed file.
    std::filesystem::rename(mailbox("bob") / "new" / "one.eml", mailbox("bob") / "cur" / "one.eml:2,S");
    MapiObject<IMAPITable> contents;
    ASSERT_EQ(inbox->GetContentsTable(0, contents.put()), S_OK);
    RowSet rows = allRows(contents.get(), {PR_ENTRYID});
    ASSERT_EQ(rows.count(), 2u);
    std::vector<std::string> here;
    for (ULONG i = 0; i < rows.count(); ++i) {
        std::string hex;
        char digits[3];
        for (ULONG b = 0; b < rows[i].lpProps[0].Value.bin.cb; ++b) {
            std::snprintf(digits, sizeof digits, "%02X", rows[i].lpProps[0].Value.bin.lpb[b]);
            hex += digits;
        }
        here.push_back(hex);
    }
    // Both lists are sorted because the identifiers are compared as a set, whatever order the two
    // tables return them in.
    std::sort(here.begin(), here.end());
    std::vector<std::string> there{entries[0].first, entries[1].first};
    std::sort(there.begin(), there.end());
    EXPECT_EQ(here, there);

    // Gone is gone, in every process.
    std::filesystem::remove(mailbox("bob") / "cur" / "two.eml:2,S");
    // The subject picks the identifier, since the order of the listing is not assumed.
    const std::string& second = entries[0].second == "Second" ? entries[0].first : entries[1].first;
    // 8004010F is MAPI_E_NOT_FOUND, in the form the program's fail() prints it.
    EXPECT_EQ(driver({"Bob", "open", second}).out, "OpenEntry 8004010F\n");
}

}  // namespace
