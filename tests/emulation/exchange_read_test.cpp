// Reading what arrived: seeded and malformed files in the contents table,
// read state, deletion, large bodies, attached messages, and a message
// edited and read back.
#include <algorithm>

#include "tests/emulation/exchange_fixture.h"

namespace {

const char kPlain[] =
    "From: Carol Jones <carol@EX1>\nTo: Bob Smith <bob@EX1>\nSubject: Lunch\nDate: Mon, 1 Jul 2024 12:00:00 +0000\n"
    "\nSee you at noon.\n";
// The body carries a raw E8 byte under an 8bit encoding, while the headers use encoded words, so
// both ways of writing Latin-1 are read.
const char kLatin1[] =
    "From: =?iso-8859-1?q?Ren=E9?= <rene@example.org>\nTo: bob@EX1\nSubject: =?iso-8859-1?q?Caf=E9?=\n"
    "MIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n\nCr\xE8me\n";
// The outer headers have no Subject. The one in the text belongs to the attached message and must
// not show up as the subject of the outer one.
const char kForwarded[] =
    "From: dave@EX1\nTo: bob@EX1\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
    "--b\nContent-Type: text/plain\n\nSee below.\n"
    "--b\nContent-Type: message/rfc822\nContent-Disposition: attachment\n\n"
    "From: someone@example.org\nSubject: The original\n\nOriginal text.\n"
    "--b--\n";
// Nothing here parses as a header, so the whole text, control bytes included, is expected back as
// the body.
const char kMalformed[] = "\x01\x02 this is no mail at all \xFF";

// Each test puts files into bob's mailbox or builds a message through MAPI, then checks both what
// the MAPI objects report and what lies on disk.
class ExchangeReadTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        makeServer();
    }

    // Drops files into bob's new/ in this order.
    void seed(const std::vector<std::pair<std::string, std::string>>& files) {
        // Later entries get later modification times, starting about 100 seconds in the past, so
        // sorting by time gives the order of the list even though the writes happen almost at
        // once.
        for (const auto& [name, contents] : files) {
            testsupport::writeFile(mailbox("bob") / "new" / name, contents);
            std::filesystem::last_write_time(mailbox("bob") / "new" / name,
                                             std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::seconds(100 - static_cast<int>(&name - &files[0].first)));
        }
    }

    // Members are destroyed in reverse order, so the inbox is released before the store and the
    // store before the session.
    struct Bob {
        MapiObject<IMAPISession> session;
        MapiObject<IMsgStore> store;
        MapiObject<IMAPIFolder> inbox;
    };
    // The flags decide what the folder permits: a test passes 0 to get an inbox that refuses
    // deletion. PR_NULL selects the inbox where other folders are named by their entry id
    // property.
    Bob logonBob(ULONG inboxFlags = MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS) {
        Bob bob;
        bob.session = logon("Bob");
        bob.store = openDefaultStore(bob.session.get());
        bob.inbox = openFolder(bob.store.get(), PR_NULL, inboxFlags);
        return bob;
    }

    // A new contents table is opened on each call, so a second call shows the state after a
    // change. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
    // value.
    RowSet inboxRows(IMAPIFolder* inbox, std::vector<ULONG> columns) {
        MapiObject<IMAPITable> contents;
        EXPECT_EQ(inbox->GetContentsTable(0, contents.put()), S_OK);
        return allRows(contents.get(), std::move(columns));
    }

    // The entry id is passed as a pointer into the caller's row, so the RowSet it came from must
    // still be alive.
    MapiObject<IMessage> openMessage(IMsgStore* store, const SPropValue& entryId, ULONG flags) {
        ULONG type = 0;
        MapiObject<IMessage> message;
        EXPECT_EQ(store->OpenEntry(entryId.Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId.Value.bin.lpb), nullptr,
                                   flags, &type, message.putUnknown()),
                  S_OK);
        return message;
    }
};

TEST_F(ExchangeReadTest, SeededAndMalformedFilesAreMessages) {
    seed({{"1-plain.eml", kPlain}, {"2-latin1.eml", kLatin1}, {"3-forwarded.eml", kForwarded},
          {"4-malformed.eml", kMalformed}});
    Bob bob = logonBob();
    // The checks below address the columns by their position in this list: row[2] is the sender
    // name, row[3] the body, row[4] the subject.
    RowSet rows = inboxRows(bob.inbox.get(), {PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_BODY, PR_SUBJECT,
                                              PR_ATTACH_NUM, PR_HASATTACH});
    ASSERT_EQ(rows.count(), 4u);
    // A null sender or subject means that the column must come back as an error, not as an empty
    // text.
    struct Expected {
        const char* sender;
        const char* subject;
        const char* body;
        bool hasAttachment;
    };
    // The third sender has no display name, so its address is expected in place of one. The fourth
    // row keeps the malformed text whole.
    const Expected expected[] = {{"Carol Jones", "Lunch", "See you at noon.\n", false},
                                 {"Ren\xE9", "Caf\xE9", "Cr\xE8me\n", false},
                                 {"dave@EX1", nullptr, "See below.", true},
                                 {nullptr, nullptr, kMalformed, false}};
    for (ULONG i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SPropValue* row = rows[i].lpProps;
        if (expected[i].sender) {
            EXPECT_EQ(text(row[2]), expected[i].sender);
        } else {
            // MAPI reports a missing column by keeping the property id and changing the type to
            // PT_ERROR, so the tag has to be checked before the value is read as text.
            EXPECT_EQ(row[2].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_SENDER_NAME)));
        }
        if (expected[i].subject) {
            EXPECT_EQ(text(row[4]), expected[i].subject);
        } else {
            EXPECT_EQ(row[4].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT)));
            EXPECT_EQ(row[4].Value.err, MAPI_E_NOT_FOUND);
        }
        EXPECT_EQ(text(row[3]), expected[i].body);
        // Comparing the whole value also shows that the read and unsent flags are not set on a
        // file that has just arrived.
        EXPECT_EQ(row[1].Value.l, static_cast<LONG>(expected[i].hasAttachment ? MSGFLAG_HASATTACH : 0));
        EXPECT_EQ(row[5].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_ATTACH_NUM))) << "only what a sender set";
        // PR_HASATTACH is worked out from the message itself, while PR_ATTACH_NUM stays an error
        // because these files carry no such property.
        EXPECT_EQ(row[6].Value.b, expected[i].hasAttachment ? TRUE : FALSE);
    }

    // The attached message has no file name and opens as a message.
    MapiObject<IMessage> forwarded = openMessage(bob.store.get(), rows[2].lpProps[0], MAPI_BEST_ACCESS);
    MapiObject<IMAPITable> attachments;
    ASSERT_EQ(forwarded->GetAttachmentTable(0, attachments.put()), S_OK);
    RowSet attachmentRows =
        allRows(attachments.get(), {PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_SIZE, PR_ATTACH_METHOD});
    ASSERT_EQ(attachmentRows.count(), 1u);
    EXPECT_EQ(attachmentRows[0].lpProps[1].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_ATTACH_LONG_FILENAME)));
    EXPECT_EQ(attachmentRows[0].lpProps[3].Value.l, static_cast<LONG>(ATTACH_EMBEDDED_MSG));
    EXPECT_GT(attachmentRows[0].lpProps[2].Value.l, 0);
    MapiObject<IAttach> attachment;
    // Attachments are numbered from 0, so this opens the only one.
    ASSERT_EQ(forwarded->OpenAttach(0, nullptr, 0, attachment.put()), S_OK);
    MapiObject<IMessage> original;
    // An embedded message is opened as an object with the IMessage interface, not as a stream of
    // bytes. Its subject then comes from the inner headers.
    ASSERT_EQ(attachment->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0, original.putUnknown()), S_OK);
    MapiBuffer<SPropValue> subject;
    ASSERT_EQ(HrGetOneProp(original.get(), PR_SUBJECT, subject.put()), S_OK);
    EXPECT_EQ(text(*subject.get()), "The original");
}

TEST_F(ExchangeReadTest, ReadStateIsTheSeenFlagAndLeavesTheFileAsItCame) {
    seed({{"1-plain.eml", kPlain}});
    Bob bob = logonBob();
    RowSet rows = inboxRows(bob.inbox.get(), {PR_ENTRYID, PR_MESSAGE_FLAGS});
    MapiObject<IMessage> message = openMessage(bob.store.get(), rows[0].lpProps[0], MAPI_MODIFY);
    // The two refused calls come first, so the success below also shows that a rejected flag
    // leaves the message usable.
    EXPECT_EQ(message->SetReadFlag(SUPPRESS_RECEIPT | CLEAR_READ_FLAG), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(message->SetReadFlag(0x1000), MAPI_E_UNKNOWN_FLAGS);
    ASSERT_EQ(message->SetReadFlag(SUPPRESS_RECEIPT), S_OK);
    ASSERT_EQ(message->SaveChanges(FORCE_SAVE), S_OK);
    // In a Maildir a seen message moves from new/ to cur/ and gets the suffix ":2," followed by
    // its flags, S for seen.
    std::filesystem::path read = mailbox("bob") / "cur" / "1-plain.eml:2,S";
    ASSERT_TRUE(std::filesystem::exists(read));
    EXPECT_EQ(testsupport::readFile(read), kPlain) << "a read flag is no reason to rewrite the message";
    EXPECT_EQ(inboxRows(bob.inbox.get(), {PR_MESSAGE_FLAGS})[0].lpProps[0].Value.l, static_cast<LONG>(MSGFLAG_READ));

    // The entry id was read while the file was still in new/ under its plain name. It must open
    // the message after the move, so an id cannot depend on the folder or the flag suffix.
    MapiObject<IMessage> again = openMessage(bob.store.get(), rows[0].lpProps[0], MAPI_MODIFY);
    ASSERT_EQ(again->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    // Clearing the flag acts at once, without SaveChanges. The file stays in cur/ and keeps ":2,"
    // with no flags after it.
    EXPECT_TRUE(std::filesystem::exists(mailbox("bob") / "cur" / "1-plain.eml:2,"));
    MapiBuffer<SPropValue> flags;
    ASSERT_EQ(HrGetOneProp(again.get(), PR_MESSAGE_FLAGS, flags.put()), S_OK);
    EXPECT_EQ(flags->Value.l, 0);
}

TEST_F(ExchangeReadTest, DeleteMessagesRemovesTheFileForGood) {
    seed({{"1-plain.eml", kPlain}, {"2-latin1.eml", kLatin1}});
    Bob bob = logonBob();
    RowSet rows = inboxRows(bob.inbox.get(), {PR_ENTRYID});
    // This copies only the length and the pointer; the bytes stay in rows, which therefore has to
    // live until the last use of the id.
    SBinary first = rows[0].lpProps[0].Value.bin;
    ENTRYLIST one{1, &first};
    Bob readOnly = logonBob(0);
    // Both refused calls name a message that exists, so they must leave the file in place for the
    // deletion that follows.
    EXPECT_EQ(readOnly.inbox->DeleteMessages(&one, 0, nullptr, 0), MAPI_E_NO_ACCESS);
    EXPECT_EQ(bob.inbox->DeleteMessages(&one, 0, nullptr, 0x1000), MAPI_E_UNKNOWN_FLAGS);
    ASSERT_EQ(bob.inbox->DeleteMessages(&one, 0, nullptr, 0), S_OK);
    EXPECT_FALSE(std::filesystem::exists(mailbox("bob") / "new" / "1-plain.eml"));
    EXPECT_TRUE(messageFiles(mailbox("bob", ".Deleted Items")).empty()) << "not moved: deleted";
    ULONG type = 0;
    MapiObject<IMessage> gone;
    EXPECT_EQ(bob.store->OpenEntry(first.cb, reinterpret_cast<LPENTRYID>(first.lpb), nullptr, MAPI_BEST_ACCESS, &type,
                                   gone.putUnknown()),
              MAPI_E_NOT_FOUND);
    // The first id is already gone and the second still exists. The call reports partial
    // completion, yet it must delete what it can, which the empty table confirms.
    SBinary both[2] = {first, rows[1].lpProps[0].Value.bin};
    ENTRYLIST two{2, both};
    EXPECT_EQ(bob.inbox->DeleteMessages(&two, 0, nullptr, 0), MAPI_W_PARTIAL_COMPLETION);
    EXPECT_EQ(inboxRows(bob.inbox.get(), {PR_ENTRYID}).count(), 0u);
}

TEST_F(ExchangeReadTest, LargeBodyComesOnlyAsAStream) {
    std::string body;
    // The numbered lines make a lost or repeated piece visible. The loop stops after 1469 lines at
    // 40022 bytes, the first length not below 40000.
    for (int i = 0; body.size() < 40000; ++i) body += "Line " + std::to_string(i) + " of a long report.\n";
    seed({{"1-long.eml", std::string("From: carol@EX1\nSubject: Long\n\n") + body}});
    Bob bob = logonBob();
    RowSet rows = inboxRows(bob.inbox.get(), {PR_ENTRYID, PR_BODY});
    // The contents table cuts the body at 255 bytes and still returns a value, while the same
    // property on the open message is refused as too large.
    EXPECT_EQ(text(rows[0].lpProps[1]), body.substr(0, 255));
    MapiObject<IMessage> message = openMessage(bob.store.get(), rows[0].lpProps[0], MAPI_BEST_ACCESS);
    MapiBuffer<SPropValue> value;
    EXPECT_EQ(HrGetOneProp(message.get(), PR_BODY, value.put()), MAPI_E_NOT_ENOUGH_MEMORY);

    MapiObject<IStream> stream;
    // Three refusals precede the valid call: an interface that does not fit a text, MAPI_CREATE
    // without MAPI_MODIFY, and a property the message does not have.
    EXPECT_EQ(message->OpenProperty(PR_BODY, &IID_IMessage, 0, 0, stream.putUnknown()), MAPI_E_INTERFACE_NOT_SUPPORTED);
    EXPECT_EQ(message->OpenProperty(PR_BODY, &IID_IStream, 0, MAPI_CREATE, stream.putUnknown()),
              MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(message->OpenProperty(PR_COMMENT, &IID_IStream, 0, 0, stream.putUnknown()), MAPI_E_NOT_FOUND);
    ASSERT_EQ(message->OpenProperty(PR_BODY, &IID_IStream, 0, 0, stream.putUnknown()), S_OK);
    std::string read;
    char piece[255];
    ULONG count = 0;
    do {
        ASSERT_EQ(stream->Read(piece, sizeof piece, &count), S_OK);
        // A short read marks the end. For 40022 bytes that is 156 full pieces and one of 242; a
        // length that divides evenly would end with a read of 0 bytes.
        read.append(piece, count);
    } while (count == sizeof piece);
    EXPECT_EQ(read, body);
    EXPECT_EQ(stream->Write("x", 1, &count), STG_E_ACCESSDENIED) << "opened for reading";
}

TEST_F(ExchangeReadTest, AnEditedMessageReadsBackInAnotherLogon) {
    // The id is copied into a string because the buffer it is read from is released at the end of
    // the block, before the second logon.
    std::string entryId;
    {
        MapiObject<IMAPISession> session = logon("Alice");
        MapiObject<IMsgStore> store = openDefaultStore(session.get());
        MapiObject<IMAPIFolder> outbox = openFolder(store.get(), PR_IPM_OUTBOX_ENTRYID);
        MapiObject<IMessage> draft;
        ASSERT_EQ(outbox->CreateMessage(nullptr, 0, draft.put()), S_OK);
        SPropValue properties[3] = {};
        properties[0].ulPropTag = PR_SUBJECT;
        properties[0].Value.lpszA = const_cast<LPSTR>("R\xE9sum\xE9 \x80");
        properties[1].ulPropTag = PR_STATUS_CODE;
        properties[1].Value.l = 0x00700001;
        // The size is computed by the store, so setting it is reported as a problem for index 2.
        // The call still returns S_OK and the other two properties are set.
        properties[2].ulPropTag = PR_MESSAGE_SIZE;
        properties[2].Value.l = 1;
        MapiBuffer<SPropProblemArray> problems;
        ASSERT_EQ(draft->SetProps(3, properties, problems.put()), S_OK);
        ASSERT_TRUE(problems);
        ASSERT_EQ(problems->cProblem, 1u);
        EXPECT_EQ(problems->aProblem[0].ulIndex, 2u);
        EXPECT_EQ(problems->aProblem[0].scode, MAPI_E_COMPUTED);

        SPropValue bob[3] = {}, carol[3] = {};
        bob[0].ulPropTag = carol[0].ulPropTag = PR_DISPLAY_NAME;
        bob[0].Value.lpszA = const_cast<LPSTR>("Bob Smith");
        carol[0].Value.lpszA = const_cast<LPSTR>("Carol Jones");
        bob[1].ulPropTag = carol[1].ulPropTag = PR_RECIPIENT_TYPE;
        bob[1].Value.l = MAPI_TO;
        carol[1].Value.l = MAPI_CC;
        bob[2].ulPropTag = carol[2].ulPropTag = PR_SMTP_ADDRESS;
        bob[2].Value.lpszA = const_cast<LPSTR>("bob@EX1");
        carol[2].Value.lpszA = const_cast<LPSTR>("carol@EX1");
        ADRLIST added{1, {{0, 3, bob}}};
        // Bob and Carol are added by separate calls, so Bob gets row id 0, the one removed below.
        ASSERT_EQ(draft->ModifyRecipients(MODRECIP_ADD, &added), S_OK);
        added.aEntries[0] = {0, 3, carol};
        ASSERT_EQ(draft->ModifyRecipients(MODRECIP_ADD, &added), S_OK);
        SPropValue bobRow{};
        bobRow.ulPropTag = PR_ROWID;
        bobRow.Value.l = 0;
        ADRLIST removed{1, {{0, 1, &bobRow}}};
        EXPECT_EQ(draft->ModifyRecipients(MODRECIP_ADD | MODRECIP_REMOVE, &removed), MAPI_E_INVALID_PARAMETER);
        ASSERT_EQ(draft->ModifyRecipients(MODRECIP_REMOVE, &removed), S_OK);
        // A second removal of row 0 finds nothing although Carol is still there, so the remaining
        // rows are not renumbered.
        EXPECT_EQ(draft->ModifyRecipients(MODRECIP_REMOVE, &removed), MAPI_E_NOT_FOUND);

        ULONG number = 0;
        MapiObject<IAttach> kept, dropped;
        ASSERT_EQ(draft->CreateAttach(nullptr, 0, &number, kept.put()), S_OK);
        SPropValue name{};
        name.ulPropTag = PR_ATTACH_LONG_FILENAME;
        name.Value.lpszA = const_cast<LPSTR>("plan.txt");
        ASSERT_EQ(kept->SetProps(1, &name, nullptr), S_OK);
        ASSERT_EQ(kept->SaveChanges(0), S_OK);
        // This overwrites number, so the deletion below hits the second attachment and plan.txt
        // stays.
        ASSERT_EQ(draft->CreateAttach(nullptr, 0, &number, dropped.put()), S_OK);
        ASSERT_EQ(dropped->SaveChanges(0), S_OK);
        ASSERT_EQ(draft->DeleteAttach(number, 0, nullptr, 0), S_OK);
        EXPECT_EQ(draft->DeleteAttach(number, 0, nullptr, 0), MAPI_E_NOT_FOUND);
        // KEEP_OPEN_READWRITE keeps the draft usable after the save, which is needed to read its
        // entry id.
        ASSERT_EQ(draft->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        MapiBuffer<SPropValue> id;
        ASSERT_EQ(HrGetOneProp(draft.get(), PR_ENTRYID, id.put()), S_OK);
        entryId = bytes(*id.get());
    }
    ASSERT_EQ(messageFiles(mailbox("alice", ".Outbox")).size(), 1u);
    std::string file = testsupport::readFile(messageFiles(mailbox("alice", ".Outbox"))[0]);
    // 0x00700001 is 0x70 times 65536 plus 1, or 7340033 in decimal.
    EXPECT_NE(file.find("X-MAPI-Property-3E040003: 7340033"), std::string::npos) << file;

    MapiObject<IMAPISession> session = logon("Alice");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    ULONG type = 0;
    MapiObject<IMessage> message;
    ASSERT_EQ(store->OpenEntry(static_cast<ULONG>(entryId.size()), reinterpret_cast<LPENTRYID>(&entryId[0]), nullptr,
                               MAPI_BEST_ACCESS, &type, message.putUnknown()),
              S_OK);
    SizedSPropTagArray(4, tags) = {4, {PR_SUBJECT, PR_STATUS_CODE, PR_MESSAGE_FLAGS, PR_DISPLAY_CC}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    ASSERT_EQ(message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, values.put()), S_OK);
    EXPECT_EQ(text(values.get()[0]), "R\xE9sum\xE9 \x80");
    EXPECT_EQ(values.get()[1].Value.l, 0x00700001);
    // The draft counts as read, as unsent because it was never submitted, and as having an
    // attachment because one of the two was kept.
    EXPECT_EQ(values.get()[2].Value.l, static_cast<LONG>(MSGFLAG_READ | MSGFLAG_UNSENT | MSGFLAG_HASATTACH));
    EXPECT_EQ(text(values.get()[3]), "Carol Jones");
    MapiObject<IMAPITable> attachments;
    ASSERT_EQ(message->GetAttachmentTable(0, attachments.put()), S_OK);
    RowSet attachmentRows = allRows(attachments.get(), {PR_ATTACH_LONG_FILENAME});
    ASSERT_EQ(attachmentRows.count(), 1u);
    EXPECT_EQ(text(attachmentRows[0].lpProps[0]), "plan.txt");

    // Deleted behind its back, the open message cannot be saved.
    std::filesystem::remove(messageFiles(mailbox("alice", ".Outbox"))[0]);
    SPropValue subject{};
    subject.ulPropTag = PR_SUBJECT;
    subject.Value.lpszA = const_cast<LPSTR>("Changed");
    // Setting a property still succeeds because the change is held in the open object; the missing
    // file is only noticed when the message is saved.
    ASSERT_EQ(message->SetProps(1, &subject, nullptr), S_OK);
    EXPECT_EQ(message->SaveChanges(0), MAPI_E_OBJECT_DELETED);
}

}  // namespace
