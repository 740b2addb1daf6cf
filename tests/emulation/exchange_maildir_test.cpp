/*
 * Checks the on-disk mail store beneath the emulated Exchange server, with no MAPI session
 * involved. Each test makes a fresh workstation directory, acts through MaildirFolder or
 * ExchangeServer, and then looks at the files themselves as well as at what the classes report.
 * The folder tests follow a message by its unique name, which stays the same while its file moves
 * between new/ and cur/ and its flags change. The server tests cover how mailboxes are created,
 * found, refused and listed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "emulation/exchange/exchange_server.h"
#include "emulation/exchange/maildir_folder.h"
#include "emulation/exchange/maildir_index.h"
#include "tests/support/workstation.h"

namespace mapiemu {
namespace {

namespace fs = std::filesystem;
using testsupport::FreshWorkstation;
using testsupport::readFile;
using testsupport::writeFile;

// Counts every entry, hidden files and subdirectories included, so a result of 0 means that
// nothing at all was left behind.
size_t filesIn(const fs::path& directory) {
    size_t count = 0;
    for (auto it = fs::directory_iterator(directory); it != fs::directory_iterator(); ++it) ++count;
    return count;
}

TEST(ExchangeMaildir, DeliveryLandsInNewThroughTmp) {
    FreshWorkstation workstation;
    MaildirFolder inbox(workstation.root() / "box");
    // Without flags the message is unread and stays in new/ under its bare name. The empty tmp/
    // below shows that no temporary file is left after delivery.
    std::optional<std::string> name = inbox.deliver("Subject: one\n\nbody\n");
    ASSERT_TRUE(name);
    EXPECT_EQ(readFile(inbox.directory() / "new" / *name), "Subject: one\n\nbody\n");
    EXPECT_EQ(filesIn(inbox.directory() / "tmp"), 0u);
    EXPECT_EQ(filesIn(inbox.directory() / "cur"), 0u);

    // With a flag the message goes straight to cur/. The returned name leaves out the ":2,S"
    // suffix, so it can be passed to find() and setFlag() whatever the flags become.
    std::optional<std::string> read = inbox.deliver("Subject: two\n\n", "S");
    ASSERT_TRUE(read);
    EXPECT_TRUE(fs::exists(inbox.directory() / "cur" / (*read + ":2,S")));
    EXPECT_NE(*name, *read);
}

TEST(ExchangeMaildir, FlagsMoveTheFileIntoCurAndBack) {
    FreshWorkstation workstation;
    MaildirFolder inbox(workstation.root() / "box");
    std::string name = *inbox.deliver("x");
    ASSERT_TRUE(inbox.setFlag(name, 'S', true));
    EXPECT_TRUE(fs::exists(inbox.directory() / "cur" / (name + ":2,S")));
    // Flags are kept in alphabetical order, not in the order they were set: D added after S gives
    // ":2,DS".
    ASSERT_TRUE(inbox.setFlag(name, 'D', true));
    EXPECT_TRUE(fs::exists(inbox.directory() / "cur" / (name + ":2,DS")));
    EXPECT_TRUE(inbox.find(name)->hasFlag('S'));
    // Clearing S takes the letter away but leaves the file in cur/, as D is still set.
    ASSERT_TRUE(inbox.setFlag(name, 'S', false));
    EXPECT_TRUE(fs::exists(inbox.directory() / "cur" / (name + ":2,D")));
    // Three renames later there is still one message, so no copy stayed behind under an older
    // name.
    EXPECT_EQ(inbox.messages().size(), 1u);
    EXPECT_FALSE(inbox.setFlag("no-such-message", 'S', true));
}

TEST(ExchangeMaildir, RewriteKeepsNameFlagsAndDeliveryTime) {
    FreshWorkstation workstation;
    MaildirFolder inbox(workstation.root() / "box");
    std::string name = *inbox.deliver("old", "S");
    MaildirMessage before = *inbox.find(name);
    // Long enough for a rewritten file to get a different modification time, so that an equal
    // delivery time below shows it was preserved.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(inbox.rewrite(name, "new contents"));
    MaildirMessage after = *inbox.find(name);
    EXPECT_EQ(after.file, before.file);
    EXPECT_EQ(after.deliveryTime, before.deliveryTime);
    // "new contents" is 12 characters, so the size is that of the new text and not of the old one.
    EXPECT_EQ(after.size, 12u);
    EXPECT_EQ(readFile(after.file), "new contents");
    EXPECT_EQ(filesIn(inbox.directory() / "tmp"), 0u);
}

TEST(ExchangeMaildir, SeededFilesAreMessagesInArrivalOrder) {
    FreshWorkstation workstation;
    MaildirFolder inbox(workstation.root() / "box");
    // The files below are written by hand, so the directories have to exist before anything is
    // delivered.
    ASSERT_TRUE(inbox.create());
    writeFile(inbox.directory() / "new" / "zeta.eml", "Subject: first\n\n");
    // The names sort the other way round from the arrival times, and the pause keeps the times
    // apart, so only ordering by time puts "zeta.eml" first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(inbox.directory() / "cur" / "alpha.eml:2,S", "Subject: second\n\n");
    // A name with a leading dot is not a message, hence two messages from three files.
    writeFile(inbox.directory() / "new" / ".hidden", "ignored");
    std::vector<MaildirMessage> messages = inbox.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].uniqueName, "zeta.eml");
    EXPECT_EQ(messages[0].flags, "");
    EXPECT_EQ(messages[1].uniqueName, "alpha.eml");
    EXPECT_EQ(messages[1].flags, "S");
    EXPECT_LT(messages[0].deliveryTime, messages[1].deliveryTime);

    EXPECT_TRUE(inbox.remove("zeta.eml"));
    EXPECT_FALSE(inbox.find("zeta.eml"));
    EXPECT_FALSE(inbox.remove("zeta.eml"));
    // Names that are empty, climb out of the folder, contain a path or carry a flag suffix find
    // nothing, even where such a path would lead to an existing file.
    for (const char* name : {"", "..", "../box/cur/alpha.eml", "a:2,S"}) EXPECT_FALSE(inbox.find(name)) << name;
}

// A client moving a message from new/ to cur/ with a link and an unlink, or a
// rename seen half way by a read of the directory, leaves one name in two
// places for a moment: it is one message, with the flags of its cur/ file.
TEST(ExchangeMaildir, ANameInTwoPlacesIsOneMessage) {
    FreshWorkstation workstation;
    MaildirFolder inbox(workstation.root() / "box");
    std::string name = *inbox.deliver("Subject: moving\n\n");
    // The hard link puts the same message into both directories at once, which is the state
    // between the link and the unlink.
    fs::create_hard_link(inbox.directory() / "new" / name, inbox.directory() / "cur" / (name + ":2,S"));
    std::vector<MaildirMessage> messages = inbox.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].flags, "S");
    long count = 0, unread = 0;
    // The counts come from a separate function, so it needs its own check: the name must count
    // once, and as read because of the S on its cur/ file.
    maildirCounts(inbox.directory(), count, unread);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(unread, 0);
}

TEST(ExchangeServerTree, MailboxAddMakesIniAndFolders) {
    FreshWorkstation workstation;
    std::string error;
    auto server = ExchangeServer::findOrCreate(workstation.root(), "EX1", error);
    ASSERT_TRUE(server) << error;
    // \xC3\xA4 is the letter ä in UTF-8. The ini file keeps these two bytes, while findMailbox
    // returns the single ANSI byte \xE4.
    ASSERT_TRUE(server->addMailbox("alice", "Alice Ex\xC3\xA4mple", "alice@ex1.example", error)) << error;
    fs::path box = workstation.root() / "exchange" / "EX1" / "alice";
    EXPECT_EQ(readFile(box / "mailbox.ini"),
              "[Mailbox]\nDisplayName=Alice Ex\xC3\xA4mple\nSmtpAddress=alice@ex1.example\n");
    // The empty name stands for the mailbox directory itself, which has its own cur, new and tmp.
    for (const char* folder : {"", ".Outbox", ".Sent Items", ".Deleted Items"})
        for (const char* part : {"cur", "new", "tmp"}) EXPECT_TRUE(fs::is_directory(box / folder / part)) << folder;

    // Server and mailbox are both found whatever the case, but the alias comes back as it was
    // created: "ALICE" gives "alice".
    auto again = ExchangeServer::find(workstation.root(), "ex1");
    ASSERT_TRUE(again);
    std::optional<MailboxAccount> alice = again->findMailbox("ALICE");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->alias, "alice");
    EXPECT_EQ(alice->displayName, "Alice Ex\xE4mple");  // ANSI
    EXPECT_FALSE(ExchangeServer::find(workstation.root(), "EX2"));
}

TEST(ExchangeServerTree, MailboxAddRefusesBadOrDuplicateInput) {
    FreshWorkstation workstation;
    std::string error;
    auto server = ExchangeServer::findOrCreate(workstation.root(), "EX1", error);
    ASSERT_TRUE(server->addMailbox("alice", "Alice", "alice@ex1", error)) << error;
    struct Case {
        const char* alias;
        const char* displayName;
        const char* smtp;
        const char* error;
    };
    // The first two rows clash with alice in spite of the different case; the error names the
    // owner by its stored alias but repeats the address as typed. A line break is refused in names
    // and addresses, since mailbox.ini holds one value per line and "Bob\nEvil=1" would add a line
    // of its own.
    const Case cases[] = {
        {"ALICE", "Other", "other@ex1", "mailbox alice already exists on EX1"},
        {"alice2", "Other", "ALICE@ex1", "SMTP address ALICE@ex1 already belongs to alice"},
        {"../evil", "Evil", "evil@ex1", "invalid mailbox alias \"../evil\""},
        {".hidden", "Hidden", "h@ex1", "invalid mailbox alias \".hidden\""},
        {"two words", "Two", "two@ex1", "invalid mailbox alias \"two words\""},
        {"outbound", "Out", "out@ex1", "invalid mailbox alias \"outbound\""},
        {"bob", "", "bob@ex1", "invalid display name \"\""},
        {"bob", "Bob\nEvil=1", "bob@ex1", "invalid display name \"Bob\nEvil=1\""},
        {"bob", "Bob", "bob", "invalid SMTP address \"bob\""},
        {"bob", "Bob", "bob@ex1>\nBcc: x", "invalid SMTP address \"bob@ex1>\nBcc: x\""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left over from the row before cannot satisfy
        // the comparison.
        std::string message;
        EXPECT_FALSE(server->addMailbox(c.alias, c.displayName, c.smtp, message)) << c.alias;
        EXPECT_EQ(message, c.error);
    }
    // None of the refused calls left a mailbox behind: alice is still the only one.
    EXPECT_EQ(server->mailboxes().size(), 1u);
    EXPECT_FALSE(ExchangeServer::findOrCreate(workstation.root(), "../x", error));
    EXPECT_EQ(error, "invalid server name \"../x\"");
}

TEST(ExchangeServerTree, DirectoriesWithoutIniAreNotMailboxes) {
    FreshWorkstation workstation;
    std::string error;
    auto server = ExchangeServer::findOrCreate(workstation.root(), "EX1", error);
    // Carol is added before bob so that the order checked below shows sorting by alias and not the
    // order of creation.
    ASSERT_TRUE(server->addMailbox("carol", "Carol", "carol@ex1", error));
    ASSERT_TRUE(server->addMailbox("bob", "Bob", "bob@ex1", error));
    // Neither directory has a mailbox.ini, so neither may appear in the list, although both lie in
    // the server's tree.
    fs::create_directories(server->directory() / "stray");
    fs::create_directories(server->outboundDirectory());
    std::vector<MailboxAccount> boxes = server->mailboxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].alias, "bob");
    EXPECT_EQ(boxes[1].alias, "carol");
}

}  // namespace
}  // namespace mapiemu
