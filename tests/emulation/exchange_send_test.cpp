// Sending as the product sends: a message built in the Outbox, attachments
// streamed from files, recipients resolved by the address book, then
// submitted; what arrives is read back as files and through MAPI.
#include <gmime/gmime.h>

#include <fcntl.h>

#include <cstring>

#include "tests/emulation/exchange_fixture.h"

namespace {

// This is 1572871 bytes. It is no multiple of 3 or 1024, so both the base64 padding and a last
// partial block are exercised.
constexpr size_t kLargeAttachment = 1536 * 1024 + 7;

// The contents depend only on the index, so each call gives the same bytes and the tests can
// rebuild what they expect. Index 1 gives 7919 >> 3 = 989, cut to the low byte 0xDD.
std::string binaryContents() {
    std::string bytes(kLargeAttachment, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

// What GMime itself reads in a delivered file.
struct MimeView {
    // A header that is absent leaves its string empty, which is how the test recognizes a copy
    // without Bcc.
    std::string from, to, cc, bcc, subject;
    std::vector<std::pair<std::string, std::string>> attachments;  // file name, bytes
};

// A null list and an empty one both give an empty string. GMime hands over the text it allocates,
// so it is copied and then released with g_free.
std::string addressesOf(InternetAddressList* list) {
    if (!list || internet_address_list_length(list) == 0) return std::string();
    char* text = internet_address_list_to_string(list, nullptr, FALSE);
    std::string result = text;
    g_free(text);
    return result;
}

// Reading the file with GMime directly keeps this check independent of the program's own parser.
// On failure the function records it and returns a view with empty fields, since a gtest ASSERT is
// not possible in a function that returns a value.
MimeView viewOf(const std::filesystem::path& file) {
    g_mime_init();
    MimeView view;
    GMimeStream* stream = g_mime_stream_fs_open(file.c_str(), O_RDONLY, 0, nullptr);
    EXPECT_TRUE(stream) << file;
    if (!stream) return view;
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    EXPECT_TRUE(message) << file;
    if (message) {
        view.from = addressesOf(g_mime_message_get_from(message));
        view.to = addressesOf(g_mime_message_get_to(message));
        view.cc = addressesOf(g_mime_message_get_cc(message));
        view.bcc = addressesOf(g_mime_message_get_bcc(message));
        // The subject is null when the header is missing, and a std::string must not be assigned a
        // null pointer.
        if (const char* subject = g_mime_message_get_subject(message)) view.subject = subject;
        GMimePartIter* parts = g_mime_part_iter_new(GMIME_OBJECT(message));
        do {
            GMimeObject* part = g_mime_part_iter_get_current(parts);
            // Containers and the body text are passed over: only a leaf part with a file name
            // counts as an attachment. The type test has to come before the cast to a part.
            if (part && GMIME_IS_PART(part) && g_mime_part_get_filename(GMIME_PART(part))) {
                GMimeStream* decoded = g_mime_stream_mem_new();
                // Writing the content to a stream undoes the transfer encoding, so the bytes can
                // be compared with the original file.
                g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), decoded);
                GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
                // The array belongs to the memory stream, so it is copied before the stream is
                // released. The explicit length keeps NUL bytes in binary data.
                view.attachments.emplace_back(g_mime_part_get_filename(GMIME_PART(part)),
                                              std::string(reinterpret_cast<char*>(array->data), array->len));
                g_object_unref(decoded);
            }
        } while (g_mime_part_iter_next(parts));
        g_mime_part_iter_free(parts);
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return view;
}

class ExchangeSendTest : public ExchangeTest {
protected:
    // The base fixture is set up before the server and the files. What is written here under
    // files/ on drive C is opened later as C:\files\.
    void SetUp() override {
        ExchangeTest::SetUp();
        makeServer();
        testsupport::writeFile(workstation_.driveC("files/report.bin"), binaryContents());
        testsupport::writeFile(workstation_.driveC("files/notes.txt"), "Notes for the meeting.\r\n");
    }

    // An ASSERT that fails here leaves only this helper, not the test that called it; the failure
    // is still recorded.
    void attachFile(IMessage* message, const std::string& path, const std::string& name) {
        ULONG number = 0;
        MapiObject<IAttach> attachment;
        ASSERT_EQ(message->CreateAttach(nullptr, 0, &number, attachment.put()), S_OK);
        SPropValue properties[4] = {};
        properties[0].ulPropTag = PR_ATTACH_METHOD;
        properties[0].Value.l = ATTACH_BY_VALUE;
        properties[1].ulPropTag = PR_ATTACH_FILENAME;
        properties[1].Value.lpszA = const_cast<LPSTR>(name.c_str());
        properties[2].ulPropTag = PR_ATTACH_LONG_FILENAME;
        properties[2].Value.lpszA = const_cast<LPSTR>(name.c_str());
        properties[3].ulPropTag = PR_ATTACH_PATHNAME;
        properties[3].Value.lpszA = const_cast<LPSTR>(path.c_str());
        ASSERT_EQ(attachment->SetProps(4, properties, nullptr), S_OK);
        MapiObject<IStream> data, file;
        // MAPI_CREATE together with MAPI_MODIFY opens a writable stream on a property that has no
        // value yet.
        ASSERT_EQ(attachment->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0,
                                           MAPI_MODIFY | MAPI_CREATE | MAPI_DEFERRED_ERRORS, data.putUnknown()),
                  S_OK);
        ASSERT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, 0, const_cast<LPTSTR>(path.c_str()), nullptr,
                                   file.put()),
                  S_OK);
        STATSTG status{};
        // STATFLAG_NONAME leaves the name out, so there is no string for the caller to free; only
        // the size is needed, as the number of bytes to copy.
        ASSERT_EQ(file->Stat(&status, STATFLAG_NONAME), S_OK);
        ASSERT_EQ(file->CopyTo(data.get(), status.cbSize, nullptr, nullptr), S_OK);
        // The order matters: the stream is committed to the attachment, then the attachment is
        // saved into its message. In MAPI it becomes permanent only when the message itself is
        // saved, which send() does later.
        ASSERT_EQ(data->Commit(STGC_OVERWRITE), S_OK);
        ASSERT_EQ(attachment->SaveChanges(FORCE_SAVE), S_OK);
    }

    // The address list the product hands to ResolveName.
    struct AddressList {
        MapiBuffer<ADRLIST> list;
        // Each recipient's properties are a separate allocation, as MAPI requires of an address
        // list, so that ResolveName can replace one entry without touching the list or the others.
        explicit AddressList(const std::vector<std::pair<std::string, LONG>>& recipients) {
            void* buffer = nullptr;
            EXPECT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(recipients.size())), &buffer), S_OK);
            list.reset(static_cast<LPADRLIST>(buffer));
            list->cEntries = static_cast<ULONG>(recipients.size());
            for (size_t i = 0; i < recipients.size(); ++i) {
                void* values = nullptr;
                EXPECT_EQ(MAPIAllocateBuffer(3 * sizeof(SPropValue), &values), S_OK);
                void* name = nullptr;
                // The name is allocated as part of the property block, so freeing the block frees
                // the name too. The extra byte holds the terminating NUL.
                MAPIAllocateMore(static_cast<ULONG>(recipients[i].first.size() + 1), values, &name);
                std::memcpy(name, recipients[i].first.c_str(), recipients[i].first.size() + 1);
                auto* props = static_cast<LPSPropValue>(values);
                props[0].ulPropTag = PR_DISPLAY_NAME;
                props[0].Value.lpszA = static_cast<LPSTR>(name);
                props[1].ulPropTag = PR_RECIPIENT_TYPE;
                props[1].Value.l = recipients[i].second;
                props[2].ulPropTag = PR_ADDRTYPE;
                props[2].Value.lpszA = const_cast<LPSTR>("EX");
                list->aEntries[i] = {0, 3, props};
            }
        }
        // The property arrays are freed first, while the list that points to them still exists;
        // the list member is destroyed after this body has run. The pointers are read at this
        // moment, so arrays that ResolveName put in are the ones freed.
        ~AddressList() {
            if (!list) return;
            for (ULONG i = 0; i < list->cEntries; ++i) MAPIFreeBuffer(list->aEntries[i].rgPropVals);
        }
    };

    // Builds, resolves, saves and submits a message in the Outbox: the
    // properties a sender sets, then the calls of a send in their order.
    HRESULT send(IMAPISession* session, const std::vector<std::pair<std::string, LONG>>& recipients,
                 const std::string& subject, const std::string& body, bool withAttachments) {
        // The result is that of ResolveName if it fails, otherwise that of SubmitMessage. Other
        // failures along the way are recorded as test failures and do not change the return value.
        MapiObject<IMsgStore> store = openDefaultStore(session);
        MapiObject<IMAPIFolder> outbox = openFolder(store.get(), PR_IPM_OUTBOX_ENTRYID);
        MapiObject<IMessage> message;
        EXPECT_EQ(outbox->CreateMessage(nullptr, 0, message.put()), S_OK);
        if (withAttachments) {
            attachFile(message.get(), "C:\\files\\report.bin", "report.bin");
            attachFile(message.get(), "C:\\files\\notes.txt", "notes.txt");
        }
        SPropValue properties[4] = {};
        properties[0].ulPropTag = PR_SUBJECT;
        properties[0].Value.lpszA = const_cast<LPSTR>(subject.c_str());
        properties[1].ulPropTag = PR_BODY;
        properties[1].Value.lpszA = const_cast<LPSTR>(body.c_str());
        // With this set, a submitted message leaves neither an Outbox file nor a copy in Sent
        // Items.
        properties[2].ulPropTag = PR_DELETE_AFTER_SUBMIT;
        properties[2].Value.b = TRUE;
        // The count is an ordinary property set by the sender, and the receiver reads the same
        // number back from the contents table.
        properties[3].ulPropTag = PR_ATTACH_NUM;
        properties[3].Value.l = withAttachments ? 2 : 0;
        EXPECT_EQ(message->SetProps(4, properties, nullptr), S_OK);
        AddressList list(recipients);
        MapiObject<IAddrBook> addressBook;
        EXPECT_EQ(session->OpenAddressBook(0, nullptr, AB_NO_DIALOG, addressBook.put()), S_OK);
        HRESULT result = addressBook->ResolveName(0, 0, nullptr, list.list.get());
        // Returning here comes before the save, so a recipient that does not resolve leaves
        // nothing in the Outbox.
        if (FAILED(result)) return result;
        // With flags of 0, ModifyRecipients replaces the whole recipient list instead of adding to
        // it. ResolveName has filled in the same list in place, so the resolved entries are what
        // is stored.
        EXPECT_EQ(message->ModifyRecipients(0, list.list.get()), S_OK);
        ULONG identitySize = 0;
        MapiBuffer<ENTRYID> identity;
        EXPECT_EQ(session->QueryIdentity(&identitySize, identity.put()), S_OK);
        // The message must stay open for writing because it is submitted through the same object.
        EXPECT_EQ(message->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        result = message->SubmitMessage(FORCE_SUBMIT);
        ULONG logoff = LOGOFF_NO_WAIT;
        EXPECT_EQ(store->StoreLogoff(&logoff), S_OK);
        return result;
    }
};

TEST_F(ExchangeSendTest, DeliversToEveryMailboxAndOutboundWithBccHidden) {
    // The body is 341 bytes long, more than the 255 a table column shows, so the cut text and the
    // whole one can be told apart further down.
    std::string body = "Dear all,\r\nthe report is attached." + std::string(300, '.') + "\r\nAlice";
    {
        // The block ends Alice's session before the files are examined and Bob logs on.
        MapiObject<IMAPISession> session = logon("Alice");
        ASSERT_EQ(send(session.get(),
                       {{"bob", MAPI_TO}, {"Carol Jones", MAPI_CC}, {"dave", MAPI_BCC}, {"ext@example.org", MAPI_TO}},
                       "Quarterly report", body, true),
                  S_OK);
    }
    EXPECT_TRUE(messageFiles(mailbox("alice", ".Outbox")).empty()) << "deleted after submit";
    EXPECT_TRUE(messageFiles(mailbox("alice", ".Sent Items")).empty());

    // One row for each place a copy goes to, with the Bcc header expected in that copy.
    struct Expected {
        std::filesystem::path folder;
        const char* bcc;
    };
    // Only Dave's own copy names him as Bcc. The copies for Bob, Carol and the outside address
    // must not reveal him.
    const Expected copies[] = {{mailbox("bob"), ""},
                               {mailbox("carol"), ""},
                               {mailbox("dave"), "Dave Brown <dave@EX1>"},
                               {workstation_.root() / "exchange" / "EX1" / "outbound", ""}};
    for (const Expected& copy : copies) {
        SCOPED_TRACE(copy.folder.string());
        // The outbound folder holds its files directly, so it is listed by hand, while mailbox
        // folders go through messageFiles.
        std::vector<std::filesystem::path> files =
            copy.folder.filename() == "outbound"
                ? std::vector<std::filesystem::path>{std::filesystem::directory_iterator(copy.folder)->path()}
                : messageFiles(copy.folder);
        ASSERT_EQ(files.size(), 1u);
        // A delivered file lies in new/ because no client has seen it yet.
        EXPECT_EQ(files[0].parent_path().filename(), copy.folder.filename() == "outbound" ? "outbound" : "new");
        MimeView view = viewOf(files[0]);
        EXPECT_EQ(view.from, "Alice Example <alice@ex1.korvane.example>");
        // The two To recipients keep their order although a Cc and a Bcc stood between them in the
        // call. The outside address has no separate display name and appears bare.
        EXPECT_EQ(view.to, "Bob Smith <bob@EX1>, ext@example.org");
        EXPECT_EQ(view.cc, "Carol Jones <carol@EX1>");
        EXPECT_EQ(view.bcc, copy.bcc);
        EXPECT_EQ(view.subject, "Quarterly report");
        ASSERT_EQ(view.attachments.size(), 2u);
        EXPECT_EQ(view.attachments[0].first, "report.bin");
        EXPECT_EQ(view.attachments[0].second, binaryContents());
        EXPECT_EQ(view.attachments[1].first, "notes.txt");
        EXPECT_EQ(view.attachments[1].second, "Notes for the meeting.\r\n");
    }
    // Neither To nor Cc tells which recipient an outbound copy is for, since both list several
    // people in all, so the file carries a Delivered-To header for it.
    EXPECT_NE(testsupport::readFile(std::filesystem::directory_iterator(workstation_.root() / "exchange" / "EX1" /
                                                                        "outbound")
                                        ->path())
                  .find("Delivered-To: ext@example.org"),
              std::string::npos);

    // Bob reads it through MAPI: the contents row the product reads, then the
    // message's attachments and recipients.
    MapiObject<IMAPISession> session = logon("Bob");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    MapiObject<IMAPIFolder> inbox = openFolder(store.get(), PR_NULL, MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS);
    MapiObject<IMAPITable> contents;
    ASSERT_EQ(inbox->GetContentsTable(0, contents.put()), S_OK);
    // The positions in this list are the indexes used on row below, from row[0] for the entry id
    // to row[6] for the attachment count.
    RowSet rows = allRows(contents.get(), {PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_BODY,
                                           PR_MESSAGE_DELIVERY_TIME, PR_SUBJECT, PR_ATTACH_NUM});
    ASSERT_EQ(rows.count(), 1u);
    const SPropValue* row = rows[0].lpProps;
    EXPECT_EQ(row[1].ulPropTag, PR_MESSAGE_FLAGS);
    EXPECT_EQ(row[1].Value.l, static_cast<LONG>(MSGFLAG_HASATTACH)) << "unread, with attachments";
    EXPECT_EQ(text(row[2]), "Alice Example");
    EXPECT_EQ(text(row[3]), body.substr(0, 255)) << "a table cuts long texts";
    EXPECT_EQ(row[4].ulPropTag, PR_MESSAGE_DELIVERY_TIME);
    EXPECT_EQ(text(row[5]), "Quarterly report");
    EXPECT_EQ(row[6].ulPropTag, PR_ATTACH_NUM);
    EXPECT_EQ(row[6].Value.l, 2);

    ULONG type = 0;
    MapiObject<IMessage> message;
    ASSERT_EQ(store->OpenEntry(row[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(row[0].Value.bin.lpb), nullptr,
                               MAPI_MODIFY, &type, message.putUnknown()),
              S_OK);
    EXPECT_EQ(type, MAPI_MESSAGE);
    MapiBuffer<SPropValue> wholeBody;
    // At 341 bytes the body still comes as a plain property value, so no stream is needed here.
    ASSERT_EQ(HrGetOneProp(message.get(), PR_BODY, wholeBody.put()), S_OK);
    EXPECT_EQ(text(*wholeBody.get()), body);

    MapiObject<IMAPITable> attachments;
    ASSERT_EQ(message->GetAttachmentTable(MAPI_DEFERRED_ERRORS, attachments.put()), S_OK);
    RowSet attachmentRows = allRows(attachments.get(), {PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_SIZE});
    ASSERT_EQ(attachmentRows.count(), 2u);
    EXPECT_EQ(text(attachmentRows[0].lpProps[1]), "report.bin");
    // The reported size is that of the decoded data alone, without base64 growth or any overhead
    // for the attachment's properties.
    EXPECT_EQ(attachmentRows[0].lpProps[2].Value.l, static_cast<LONG>(kLargeAttachment));
    EXPECT_EQ(text(attachmentRows[1].lpProps[1]), "notes.txt");
    // The 22 characters of the sentence and its CR and LF make 24, so the line end was not
    // converted on the way.
    EXPECT_EQ(attachmentRows[1].lpProps[2].Value.l, 24);
    MapiObject<IAttach> attachment;
    ASSERT_EQ(message->OpenAttach(static_cast<ULONG>(attachmentRows[0].lpProps[0].Value.l), nullptr,
                                  MAPI_DEFERRED_ERRORS, attachment.put()),
              S_OK);
    MapiObject<IStream> data;
    ASSERT_EQ(attachment->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_DEFERRED_ERRORS, data.putUnknown()),
              S_OK);
    STATSTG status{};
    ASSERT_EQ(data->Stat(&status, STATFLAG_NONAME), S_OK);
    ASSERT_EQ(status.cbSize.QuadPart, kLargeAttachment);
    std::string read(kLargeAttachment, '\0');
    ULONG count = 0;
    // One Read is expected to return the whole attachment, however large; the count is checked
    // before the contents so that a short read shows as such.
    ASSERT_EQ(data->Read(&read[0], static_cast<ULONG>(read.size()), &count), S_OK);
    EXPECT_EQ(count, kLargeAttachment);
    EXPECT_EQ(read, binaryContents());

    MapiObject<IMAPITable> recipients;
    ASSERT_EQ(message->GetRecipientTable(0, recipients.put()), S_OK);
    RowSet recipientRows =
        allRows(recipients.get(), {PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SMTP_ADDRESS});
    ASSERT_EQ(recipientRows.count(), 3u) << "the Bcc recipient is not shown to Bob";
    // The rows come grouped by type, To before Cc, and not in the order of the send, where Carol
    // stood before the outside address.
    const char* names[] = {"Bob Smith", "ext@example.org", "Carol Jones"};
    const LONG types[] = {MAPI_TO, MAPI_TO, MAPI_CC};
    // A recipient with a mailbox on the server gets the type EX and a directory path as its
    // address, while an outside one keeps SMTP. The SMTP address of Bob is still available as a
    // property of its own.
    const char* addressTypes[] = {"EX", "SMTP", "EX"};
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(text(recipientRows[i].lpProps[0]), names[i]);
        EXPECT_EQ(recipientRows[i].lpProps[1].Value.l, types[i]);
        EXPECT_EQ(text(recipientRows[i].lpProps[2]), addressTypes[i]);
    }
    EXPECT_EQ(text(recipientRows[0].lpProps[3]), "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=bob");
    EXPECT_EQ(text(recipientRows[0].lpProps[4]), "bob@EX1");
}

TEST_F(ExchangeSendTest, WithoutDeleteAfterSubmitTheSentCopyGoesWherePrSentmailEntryidSays) {
    MapiObject<IMAPISession> session = logon("Alice");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    MapiBuffer<SPropValue> sentItems;
    ASSERT_EQ(HrGetOneProp(store.get(), PR_IPM_SENTMAIL_ENTRYID, sentItems.put()), S_OK);
    MapiObject<IMAPIFolder> outbox = openFolder(store.get(), PR_IPM_OUTBOX_ENTRYID);
    MapiObject<IMessage> message;
    ASSERT_EQ(outbox->CreateMessage(nullptr, 0, message.put()), S_OK);
    SPropValue properties[2] = {};
    properties[0].ulPropTag = PR_SUBJECT;
    properties[0].Value.lpszA = const_cast<LPSTR>("Kept");
    properties[1].ulPropTag = PR_SENTMAIL_ENTRYID;
    // Only the length and the pointer are copied, so sentItems must outlive the SetProps call.
    properties[1].Value.bin = sentItems->Value.bin;
    ASSERT_EQ(message->SetProps(2, properties, nullptr), S_OK);
    // A submit without recipients is refused but does not use up the message: the calls below add
    // one and submit the same object.
    EXPECT_EQ(message->SubmitMessage(0), MAPI_E_NO_RECIPIENTS);

    MapiObject<IAddrBook> addressBook;
    ASSERT_EQ(session->OpenAddressBook(0, nullptr, AB_NO_DIALOG, addressBook.put()), S_OK);
    ULONG size = 0;
    MapiBuffer<ENTRYID> oneOff;
    // A one-off entry id packs name, type and address into one value, so this recipient needs no
    // lookup by ResolveName.
    ASSERT_EQ(addressBook->CreateOneOff(const_cast<LPTSTR>("Bob"), const_cast<LPTSTR>("SMTP"),
                                        const_cast<LPTSTR>("bob@EX1"), 0, &size, oneOff.put()),
              S_OK);
    SPropValue recipient[3] = {};
    recipient[0].ulPropTag = PR_DISPLAY_NAME;
    recipient[0].Value.lpszA = const_cast<LPSTR>("Bob");
    recipient[1].ulPropTag = PR_RECIPIENT_TYPE;
    recipient[1].Value.l = MAPI_TO;
    recipient[2].ulPropTag = PR_ENTRYID;
    // The value points into the one-off buffer, which has to live until ModifyRecipients has run.
    recipient[2].Value.bin = {size, reinterpret_cast<LPBYTE>(oneOff.get())};
    ADRLIST list{1, {{0, 3, recipient}}};
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_ADD, &list), S_OK);
    // No SaveChanges comes before this, so the submit must also cover a message that was never
    // saved.
    ASSERT_EQ(message->SubmitMessage(0), S_OK);
    SPropValue late{};
    late.ulPropTag = PR_SUBJECT;
    late.Value.lpszA = const_cast<LPSTR>("Too late");
    EXPECT_EQ(message->SetProps(1, &late, nullptr), MAPI_E_INVALID_OBJECT) << "only Release after a submit";

    EXPECT_TRUE(messageFiles(mailbox("alice", ".Outbox")).empty());
    std::vector<std::filesystem::path> sent = messageFiles(mailbox("alice", ".Sent Items"));
    ASSERT_EQ(sent.size(), 1u);
    // The last four characters are the Maildir suffix for a seen message, so the sender's own copy
    // is filed as read.
    EXPECT_EQ(sent[0].filename().string().substr(sent[0].filename().string().size() - 4), ":2,S");
    EXPECT_EQ(messageFiles(mailbox("bob")).size(), 1u) << "an SMTP address of a mailbox stays inside";
}

TEST_F(ExchangeSendTest, ResolutionFailuresAndPlannedFaultsStopTheSend) {
    // With bobby added, "bo" fits two mailboxes and is ambiguous. The full name "bob" still
    // resolves further down although "bobby" begins with it, so an exact match wins.
    admin({"mailbox", "add", "EX1", "bobby", "Bobby Tables"});
    MapiObject<IMAPISession> session = logon("Alice");
    EXPECT_EQ(send(session.get(), {{"bo", MAPI_TO}}, "s", "b", false), MAPI_E_AMBIGUOUS_RECIP);
    EXPECT_EQ(send(session.get(), {{"zed", MAPI_TO}}, "s", "b", false), MAPI_E_NOT_FOUND);
    // A plan line names a method and the code it returns; 0x80040115 is MAPI_E_NETWORK_ERROR.
    // Neither of the two sends above gets as far as SubmitMessage.
    workstation_.planFaults("IMessage::SubmitMessage 0x80040115\n");
    EXPECT_EQ(send(session.get(), {{"bob", MAPI_TO}}, "s", "b", false), MAPI_E_NETWORK_ERROR);
    MapiBuffer<MAPIERROR> error;
    // The session is asked for the error although the call that failed was made on the message.
    ASSERT_EQ(session->GetLastError(MAPI_E_NETWORK_ERROR, 0, error.put()), S_OK);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->lpszError, "The fault plan of this workstation made IMessage::SubmitMessage fail.");
    EXPECT_TRUE(messageFiles(mailbox("bob")).empty());
    // Exactly one file is right for three attempts: the two that failed to resolve returned before
    // the save, and the third was saved and then failed in the submit.
    EXPECT_EQ(messageFiles(mailbox("alice", ".Outbox")).size(), 1u) << "saved, never submitted";
}

}  // namespace
