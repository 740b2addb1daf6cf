// mapiemu mailbox, deliver and list, run as a person seeding a workstation
// runs them.
#include <string>
#include <vector>

#include "tests/process/mapiemu_process.h"

namespace {

using MapiemuMailboxTest = mapiemutest::MapiemuProcessTest;

TEST_F(MapiemuMailboxTest, MailboxesAreMadeListedAndFilledFromFiles) {
    testsupport::ProcessResult made = mapiemu({"mailbox", "add", "EX1", "alice", "Alice Exämple"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "Made the mailbox alice (Alice Exämple, alice@EX1) on EX1.\n");
    // The server is found whatever the case of its name. Bob brings his own address, whereas alice
    // above got one made of alias and server, alice@EX1.
    ASSERT_EQ(mapiemu({"mailbox", "add", "ex1", "bob", "Bob Smith", "bob@korvane.example"}).status, 0);
    testsupport::ProcessResult listed = mapiemu({"mailbox", "list", "Ex1"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "alice\tAlice Exämple\talice@EX1\nbob\tBob Smith\tbob@korvane.example\n");

    // The subject is an encoded word: =C3=BC and =C3=9F are the UTF-8 bytes of ü and ß, so the
    // listing must show Grüße.
    testsupport::writeFile(workstation_.driveC("mail/plain.eml"),
                           "From: Carol <carol@example.org>\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\n\nHello\n");
    // The first part has no disposition and is the text; the other two are attachments, which
    // gives the 2 in the listing.
    testsupport::writeFile(workstation_.driveC("mail/two.eml"),
                           "From: dave@EX1\nSubject: Files\nContent-Type: multipart/mixed; boundary=b\n\n"
                           "--b\n\nsee attached\n--b\nContent-Disposition: attachment; filename=a.txt\n\na\n"
                           "--b\nContent-Disposition: attachment; filename=b.txt\n\nb\n--b--\n");
    testsupport::writeFile(workstation_.driveC("mail/junk.eml"), "\x01\x02 not a message");
    // The three deliveries name their files in three ways: a drive path with backslashes, one with
    // slashes, and the host's own path. The reply repeats the path as it was typed.
    testsupport::ProcessResult delivered = mapiemu({"deliver", "EX1", "alice", "C:\\mail\\plain.eml"});
    EXPECT_EQ(delivered.status, 0) << delivered.err;
    EXPECT_EQ(delivered.out, "Delivered C:\\mail\\plain.eml to the Inbox of alice.\n");
    // The alias is matched without regard to case, but the reply uses the spelling it was made
    // with.
    EXPECT_EQ(mapiemu({"deliver", "EX1", "ALICE", "C:/mail/two.eml", "--read"}).out,
              "Delivered C:/mail/two.eml to the Inbox of alice, read.\n");
    // Bytes that form no message are still delivered, and are listed with no sender, an empty
    // subject and no attachments.
    ASSERT_EQ(mapiemu({"deliver", "EX1", "alice", workstation_.driveC("mail/junk.eml").string()}).status, 0);

    testsupport::ProcessResult inbox = mapiemu({"list", "EX1", "alice"});
    EXPECT_EQ(inbox.status, 0) << inbox.err;
    // Each line gives the read state, sender, subject and number of attachments, in the order of
    // delivery.
    EXPECT_EQ(inbox.out,
              "unread\tCarol <carol@example.org>\tGrüße\t0\n"
              "read\tdave@EX1\tFiles\t2\n"
              "unread\t(no sender)\t\t0\n");
    // An empty folder is a success with no output, unlike an unknown folder, which is refused in
    // the next test.
    testsupport::ProcessResult sent = mapiemu({"list", "EX1", "alice", "sent items"});
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(sent.out, "");
}

TEST_F(MapiemuMailboxTest, BadInputIsRefusedWithAMessage) {
    // Several cases rest on this mailbox: the alias already taken, the address already taken, and
    // the commands that need a mailbox to get as far as the file or folder.
    ASSERT_EQ(mapiemu({"mailbox", "add", "EX1", "alice", "Alice Example"}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The rows also fix which check speaks first. The delivery to zoe names a file that the test
    // never writes, yet the complaint is about the mailbox. ALICE is reported as alice, the alias
    // already there.
    const Case cases[] = {
        {{"mailbox", "add", "EX1", "alice"},
         "mapiemu mailbox: usage: mailbox add SERVER ALIAS \"Display Name\" [SMTP-ADDRESS]\n"},
        {{"mailbox", "add", "EX1", "ALICE", "Other"}, "mapiemu mailbox: mailbox alice already exists on EX1\n"},
        {{"mailbox", "add", "EX1", "bob", "Bob", "alice@EX1"},
         "mapiemu mailbox: SMTP address alice@EX1 already belongs to alice\n"},
        {{"mailbox", "add", "../EX1", "bob", "Bob"}, "mapiemu mailbox: invalid server name \"../EX1\"\n"},
        {{"mailbox", "add", "EX1", "bo/b", "Bob"}, "mapiemu mailbox: invalid mailbox alias \"bo/b\"\n"},
        {{"mailbox", "add", "EX1", "bob", "Bob", "bob"}, "mapiemu mailbox: invalid SMTP address \"bob\"\n"},
        {{"mailbox", "list", "EX2"}, "mapiemu mailbox: there is no Exchange server named \"EX2\"\n"},
        {{"mailbox", "remove", "EX1"}, "mapiemu mailbox: unknown subcommand \"remove\"; add or list\n"},
        {{"deliver", "EX1", "alice"}, "mapiemu deliver: usage: deliver SERVER ALIAS FILE.eml [--read]\n"},
        {{"deliver", "EX1", "zoe", "C:\\x.eml"}, "mapiemu deliver: there is no mailbox \"zoe\" on EX1\n"},
        {{"deliver", "EX1", "alice", "C:\\missing.eml"},
         "mapiemu deliver: cannot read the message file \"C:\\missing.eml\"\n"},
        {{"list", "EX2", "alice"}, "mapiemu list: there is no Exchange server named \"EX2\"\n"},
        {{"list", "EX1", "alice", "Junk"},
         "mapiemu list: there is no folder \"Junk\"; Inbox, Outbox, \"Sent Items\" or \"Deleted Items\"\n"},
    };
    for (const Case& c : cases) {
        testsupport::ProcessResult result = mapiemu(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments[0];
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
    // Had one of the refused adds for bob left something behind, it would be a second line here.
    EXPECT_EQ(mapiemu({"mailbox", "list", "EX1"}).out, "alice\tAlice Example\talice@EX1\n");
}

}  // namespace
