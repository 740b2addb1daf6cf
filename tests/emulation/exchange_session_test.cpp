// Logging on to Exchange profiles: the session's tables, the stores and
// their folders as the product's helpers walk them, and the failures MAPI
// gives for profiles it cannot serve.
#include "emulation/mapi/profile_store.h"
#include "tests/emulation/exchange_fixture.h"

namespace {

// The length is given because the bytes contain a zero: without the 16 the string would end after
// 11 bytes and could not equal a full identifier. The public store's constant below has the same
// need, as its first zero comes after 10 bytes.
const std::string kPrivateStoreUid("\x54\x94\xA1\xC0\x29\x7F\x10\x1B\xA5\x87\x08\x00\x2B\x2A\x25\x17", 16);
const std::string kPublicStoreUid("\x78\xB2\xFA\x70\xAF\xF7\x11\xCD\x9B\xC8\x00\xAA\x00\x2F\xC4\x5A", 16);

class ExchangeSessionTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        makeServer();
    }

    // Returns the names in the order the hierarchy table yields them, and callers compare with an
    // ordered list, so folder order is part of what they check. The display name is requested
    // first, which is why it is read from lpProps[0]. The status check is an EXPECT because a
    // fatal gtest assertion cannot be used in a function that returns a value.
    std::vector<std::string> childNames(IMAPIFolder* folder) {
        MapiObject<IMAPITable> hierarchy;
        EXPECT_EQ(folder->GetHierarchyTable(MAPI_DEFERRED_ERRORS, hierarchy.put()), S_OK);
        RowSet rows = allRows(hierarchy.get(), {PR_DISPLAY_NAME, PR_ENTRYID, PR_FOLDER_TYPE});
        std::vector<std::string> names;
        for (ULONG i = 0; i < rows.count(); ++i) names.push_back(text(rows[i].lpProps[0]));
        return names;
    }

    // Opens a folder from an entry identifier property, such as one element of a GetProps answer.
    // The call points straight at the property's bytes, so the buffer behind entryId must stay
    // alive until it returns. A failure is recorded without stopping the test, and the holder is
    // returned either way.
    MapiObject<IMAPIFolder> openById(IMsgStore* store, const SPropValue& entryId) {
        ULONG type = 0;
        MapiObject<IMAPIFolder> folder;
        EXPECT_EQ(store->OpenEntry(entryId.Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId.Value.bin.lpb), nullptr,
                                   MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS, &type, folder.putUnknown()),
                  S_OK);
        return folder;
    }
};

TEST_F(ExchangeSessionTest, StoreTableHasThePrivateStoreAsDefaultAndThePublicStore) {
    MapiObject<IMAPISession> session = logon("alice");
    MapiObject<IMAPITable> stores;
    ASSERT_EQ(session->GetMsgStoresTable(0, stores.put()), S_OK);
    // The column order fixes the indexes used below: 0 is the default flag, 1 the provider, 2 the
    // name and 3 the resource flags. Adding a column anywhere but at the end shifts them.
    RowSet rows = allRows(stores.get(), {PR_DEFAULT_STORE, PR_MDB_PROVIDER, PR_DISPLAY_NAME, PR_RESOURCE_FLAGS});
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_EQ(rows[0].lpProps[0].Value.b, TRUE);
    EXPECT_EQ(bytes(rows[0].lpProps[1]), kPrivateStoreUid);
    EXPECT_EQ(text(rows[0].lpProps[2]), "Mailbox - Alice Example");
    EXPECT_EQ(rows[0].lpProps[3].Value.l, static_cast<LONG>(STATUS_DEFAULT_STORE));
    EXPECT_EQ(rows[1].lpProps[0].Value.b, FALSE);
    EXPECT_EQ(bytes(rows[1].lpProps[1]), kPublicStoreUid);
    EXPECT_EQ(text(rows[1].lpProps[2]), "Public Folders");

    // The restriction the product finds the private store with.
    SPropValue uid{};
    uid.ulPropTag = PR_MDB_PROVIDER;
    // SBinary takes a writable pointer, hence the cast. It borrows the constant's bytes, which
    // outlive the query.
    uid.Value.bin = {16, reinterpret_cast<LPBYTE>(const_cast<char*>(kPrivateStoreUid.data()))};
    SRestriction restriction{};
    restriction.rt = RES_PROPERTY;
    restriction.res.resProperty = {RELOP_EQ, PR_MDB_PROVIDER, &uid};
    // The macro declares a structure with room for exactly one tag and the same layout as
    // SPropTagArray, which is what makes the cast in the query valid.
    SizedSPropTagArray(1, entryIdOnly) = {1, {PR_ENTRYID}};
    RowSet privateStore;
    // The table already read above is queried again with its own columns and restriction. Of the
    // two rows the restriction leaves one, and as the entry identifier is now the sole column it
    // is found at lpProps[0].
    ASSERT_EQ(HrQueryAllRows(stores.get(), reinterpret_cast<LPSPropTagArray>(&entryIdOnly), &restriction, nullptr, 0,
                             privateStore.put()),
              S_OK);
    ASSERT_EQ(privateStore.count(), 1u);
    MapiObject<IMsgStore> store;
    // A reference into the row set, not a copy, so privateStore has to live until both
    // OpenMsgStore calls are done.
    const SBinary& id = privateStore[0].lpProps[0].Value.bin;
    // The identifier is a good one, so the refusal comes from the flag bit alone. The next call
    // repeats it with an accepted flag and succeeds.
    EXPECT_EQ(session->OpenMsgStore(0, id.cb, reinterpret_cast<LPENTRYID>(id.lpb), nullptr, 0x40000000, store.put()),
              MAPI_E_UNKNOWN_FLAGS);
    ASSERT_EQ(session->OpenMsgStore(0, id.cb, reinterpret_cast<LPENTRYID>(id.lpb), nullptr, MAPI_BEST_ACCESS,
                                    store.put()),
              S_OK);
    MapiBuffer<SPropValue> name;
    ASSERT_EQ(HrGetOneProp(store.get(), PR_DISPLAY_NAME, name.put()), S_OK);
    EXPECT_EQ(text(*name.get()), "Mailbox - Alice Example");
}

TEST_F(ExchangeSessionTest, FoldersAreLaidOutAsInAnExchangeMailbox) {
    MapiObject<IMAPISession> session = logon("Alice");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    ULONG type = 0;
    MapiObject<IMAPIFolder> root;
    // A zero length with a null identifier asks for the store's root folder, which lies above the
    // folders a user sees: Inbox and the others are children of its first child.
    ASSERT_EQ(store->OpenEntry(0, nullptr, nullptr, MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS, &type, root.putUnknown()),
              S_OK);
    EXPECT_EQ(type, MAPI_FOLDER);
    EXPECT_EQ(childNames(root.get()),
              (std::vector<std::string>{"Top of Information Store", "Views", "Common Views", "Finder"}));

    // GetProps answers in the order of these tags, and the checks below go by position: 0 is the
    // IPM subtree, 1 the Outbox, 7 the public folders and 8 the provider.
    SizedSPropTagArray(9, wellKnown) = {
        9,
        {PR_IPM_SUBTREE_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID, PR_IPM_SENTMAIL_ENTRYID,
         PR_VIEWS_ENTRYID, PR_COMMON_VIEWS_ENTRYID, PR_FINDER_ENTRYID, PR_IPM_PUBLIC_FOLDERS_ENTRYID, PR_MDB_PROVIDER}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    // One missing property is enough to turn S_OK into this warning. It is a success code, so
    // count and values are still filled in and have to be freed.
    ASSERT_EQ(store->GetProps(reinterpret_cast<LPSPropTagArray>(&wellKnown), 0, &count, values.put()),
              MAPI_W_ERRORS_RETURNED);
    ASSERT_EQ(count, 9u);
    // The loop stops before index 7, the one that fails: there the tag keeps its property id but
    // has its type replaced by PT_ERROR, and Value holds the error code instead of data.
    for (ULONG i = 0; i < 7; ++i) EXPECT_EQ(values.get()[i].ulPropTag, wellKnown.aulPropTag[i]) << i;
    EXPECT_EQ(values.get()[7].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_IPM_PUBLIC_FOLDERS_ENTRYID)));
    EXPECT_EQ(values.get()[7].Value.err, MAPI_E_NOT_FOUND) << "only the public store has it";
    EXPECT_EQ(bytes(values.get()[8]), kPrivateStoreUid);

    MapiObject<IMAPIFolder> subtree = openById(store.get(), values.get()[0]);
    EXPECT_EQ(childNames(subtree.get()),
              (std::vector<std::string>{"Inbox", "Outbox", "Sent Items", "Deleted Items"}));
    MapiObject<IMAPIFolder> outbox = openById(store.get(), values.get()[1]);
    MapiBuffer<SPropValue> outboxName;
    ASSERT_EQ(HrGetOneProp(outbox.get(), PR_DISPLAY_NAME, outboxName.put()), S_OK);
    EXPECT_EQ(text(*outboxName.get()), "Outbox");

    // The receive folder is the Inbox child of the IPM subtree.
    ULONG size = 0;
    MapiBuffer<ENTRYID> inboxId;
    MapiBuffer<char> explicitClass;
    // The class asked for is IPM.Note, but explicitClass names the registered class that matched,
    // here the shorter prefix IPM.
    ASSERT_EQ(store->GetReceiveFolder(const_cast<LPTSTR>("IPM.Note"), 0, &size, inboxId.put(), explicitClass.put()),
              S_OK);
    EXPECT_STREQ(explicitClass.get(), "IPM");
    MapiObject<IMAPITable> hierarchy;
    ASSERT_EQ(subtree->GetHierarchyTable(0, hierarchy.put()), S_OK);
    RowSet rows = allRows(hierarchy.get(), {PR_DISPLAY_NAME, PR_ENTRYID, PR_CONTENT_COUNT, PR_SUBFOLDERS});
    // Row 0 is the Inbox because the child list checked above starts with it. The raw bytes are
    // compared, without CompareEntryIDs, so both ways of reaching the folder must give the
    // identical identifier. The explicit size keeps zero bytes from cutting the string short.
    EXPECT_EQ(bytes(rows[0].lpProps[1]), std::string(reinterpret_cast<const char*>(inboxId.get()), size));
    EXPECT_EQ(rows[0].lpProps[2].Value.l, 0);
    EXPECT_EQ(rows[0].lpProps[3].Value.b, FALSE);
}

TEST_F(ExchangeSessionTest, StatusTableAndIdentityNameTheLoggedOnMailbox) {
    // The profile is written Alice here and alice in the first test, and both expect the mailbox
    // of Alice Example.
    MapiObject<IMAPISession> session = logon("Alice");
    MapiObject<IMAPITable> status;
    ASSERT_EQ(session->GetStatusTable(0, status.put()), S_OK);
    RowSet rows;
    // Null columns leave the table's default column set in place, while the second read picks four
    // by name. Both must see the same six rows.
    ASSERT_EQ(HrQueryAllRows(status.get(), nullptr, nullptr, nullptr, 0, rows.put()), S_OK);
    RowSet typed = allRows(status.get(), {PR_RESOURCE_TYPE, PR_DISPLAY_NAME, PR_STATUS_CODE, PR_IDENTITY_DISPLAY});
    ASSERT_EQ(rows.count(), 6u) << "the table's own columns, as the logon reads them";
    ASSERT_EQ(typed.count(), 6u);
    // Expected types in row order. The store provider appears twice, and the first of the two, row
    // 2, is the private mailbox whose name is checked below.
    const ULONG types[] = {MAPI_SUBSYSTEM,      MAPI_SPOOLER,            MAPI_STORE_PROVIDER, MAPI_STORE_PROVIDER,
                           MAPI_TRANSPORT_PROVIDER, MAPI_AB_PROVIDER};
    for (ULONG i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<ULONG>(typed[i].lpProps[0].Value.l), types[i]) << i;
        EXPECT_EQ(typed[i].lpProps[2].Value.l, static_cast<LONG>(STATUS_AVAILABLE)) << i;
    }
    EXPECT_EQ(text(typed[0].lpProps[3]), "Alice Example");
    EXPECT_EQ(text(typed[2].lpProps[1]), "Mailbox - Alice Example");

    ULONG size = 0;
    MapiBuffer<ENTRYID> identity;
    // The identity is an entry identifier with its size returned separately. Opening it through
    // the session, not a store, gives the address book entry of the user.
    ASSERT_EQ(session->QueryIdentity(&size, identity.put()), S_OK);
    ULONG type = 0;
    MapiObject<IMailUser> user;
    ASSERT_EQ(session->OpenEntry(size, identity.get(), nullptr, 0, &type, user.putUnknown()), S_OK);
    EXPECT_EQ(type, MAPI_MAILUSER);
    MapiBuffer<SPropValue> address;
    ASSERT_EQ(HrGetOneProp(user.get(), PR_SMTP_ADDRESS, address.put()), S_OK);
    EXPECT_EQ(text(*address.get()), "alice@ex1.korvane.example");
}

TEST_F(ExchangeSessionTest, ProfilesMapiCannotServeFailAsMapiWould) {
    // Made while the server and the mailbox were there, gone since.
    admin({"mailbox", "add", "EX9", "alice", "Alice Elsewhere"});
    admin({"mailbox", "add", "EX1", "zoe", "Zoe Zed"});
    admin({"profile", "add", "NoServer", "--exchange", "EX9", "alice"});
    admin({"profile", "add", "NoMailbox", "--exchange", "EX1", "zoe"});
    // Removing the whole EX9 directory takes the server away from NoServer. Removing only zoe's
    // directory leaves EX1 standing, so NoMailbox finds its server but not its mailbox, and the
    // two get different error codes.
    std::filesystem::remove_all(workstation_.root() / "exchange" / "EX9");
    std::filesystem::remove_all(workstation_.root() / "exchange" / "EX1" / "zoe");
    mapiemu::ProfileStore profiles;
    MAPIUID uid;
    ASSERT_EQ(profiles.createProfile("Unconfigured"), S_OK);
    // The Exchange service is added with an empty property list, so this profile has a service but
    // no settings for it. Empty, created next, has no service whatever and still logs on.
    ASSERT_EQ(profiles.createService("Unconfigured", "MSEMS", {}, uid), S_OK);
    ASSERT_EQ(profiles.createProfile("Empty"), S_OK);
    struct Case {
        const char* profile;
        HRESULT result;
    };
    const Case cases[] = {
        {"NoServer", MAPI_E_NETWORK_ERROR},
        {"NoMailbox", MAPI_E_LOGON_FAILED},
        {"Unconfigured", MAPI_E_UNCONFIGURED},
        {"Empty", S_OK},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with an empty holder. Otherwise a
        // session from one case could satisfy or spoil the check of the next.
        MapiObject<IMAPISession> session;
        EXPECT_EQ(MAPILogonEx(0, const_cast<LPTSTR>(c.profile), nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED,
                              session.put()),
                  c.result)
            << c.profile;
        EXPECT_EQ(static_cast<bool>(session), c.result == S_OK) << c.profile;
    }
    // A profile without services logs on to nothing: no store at all.
    MapiObject<IMAPISession> empty = logon("Empty");
    MapiObject<IMAPITable> stores;
    ASSERT_EQ(empty->GetMsgStoresTable(0, stores.put()), S_OK);
    // Starts at 1 so that the zero expected below must have been written by GetRowCount.
    ULONG count = 1;
    ASSERT_EQ(stores->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(ExchangeSessionTest, PersonalFoldersAloneGiveNoExchangePrivateStore) {
    mapiemu::ProfileStore profiles;
    MAPIUID uid;
    ASSERT_EQ(profiles.createProfile("Local"), S_OK);
    // The path is given in Windows form and checked further down through driveC: C:\Mail\local
    // corresponds to Mail/local under the emulated drive.
    ASSERT_EQ(profiles.createService("Local", "MSPST MS", {mapiemu::Property::text(PR_PST_PATH, "C:\\Mail\\local")},
                                     uid),
              S_OK);
    MapiObject<IMAPISession> session = logon("Local");
    MapiObject<IMAPITable> stores;
    ASSERT_EQ(session->GetMsgStoresTable(0, stores.put()), S_OK);
    RowSet rows = allRows(stores.get(), {PR_DEFAULT_STORE, PR_MDB_PROVIDER, PR_DISPLAY_NAME});
    ASSERT_EQ(rows.count(), 1u);
    EXPECT_EQ(rows[0].lpProps[0].Value.b, TRUE);
    // The store is the default one, yet its provider is not Exchange's. The restriction used in
    // the first test would therefore match no row here.
    EXPECT_NE(bytes(rows[0].lpProps[1]), kPrivateStoreUid);
    EXPECT_EQ(text(rows[0].lpProps[2]), "Personal Folders");
    EXPECT_TRUE(std::filesystem::is_directory(workstation_.driveC("Mail/local/.Outbox/cur")));

    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    MapiObject<IMAPIFolder> inbox = openFolder(store.get(), PR_NULL);
    MapiBuffer<SPropValue> subtree;
    EXPECT_EQ(HrGetOneProp(store.get(), PR_IPM_SUBTREE_ENTRYID, subtree.put()), S_OK);
}

TEST_F(ExchangeSessionTest, LoggedOffStoreAndBadEntryIdentifiersAreRefused) {
    MapiObject<IMAPISession> session = logon("Alice");
    MapiObject<IMsgStore> store = openDefaultStore(session.get());
    ULONG type = 0;
    MapiObject<IUnknown> object;
    const char garbage[] = "not an entry identifier";
    // sizeof counts the terminating zero too, so 24 bytes are passed.
    EXPECT_EQ(store->OpenEntry(sizeof garbage, reinterpret_cast<LPENTRYID>(const_cast<char*>(garbage)), nullptr, 0,
                               &type, object.put()),
              MAPI_E_INVALID_ENTRYID);
    // A null identifier alone would open the root folder, so here the flag, and in the next call
    // the interface, is the reason for the refusal.
    EXPECT_EQ(store->OpenEntry(0, nullptr, nullptr, 0x40000000, &type, object.put()), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(store->OpenEntry(0, nullptr, &IID_IMessage, 0, &type, object.put()), MAPI_E_INTERFACE_NOT_SUPPORTED);

    // The code in the plan is MAPI_E_NOT_FOUND. It hits the first OpenEntry after this line, and
    // the identical call that follows succeeds, which shows that the fault is used up and the
    // store unharmed.
    workstation_.planFaults("IMsgStore::OpenEntry 0x8004010F 1\n");
    EXPECT_EQ(store->OpenEntry(0, nullptr, nullptr, 0, &type, object.put()), MAPI_E_NOT_FOUND);
    EXPECT_EQ(store->OpenEntry(0, nullptr, nullptr, 0, &type, object.put()), S_OK);

    ULONG flags = 0x1000;
    // A refused flag must leave the store logged on, since the second StoreLogoff still has to
    // succeed. The argument is passed by pointer, so it is set afresh before that call.
    EXPECT_EQ(store->StoreLogoff(&flags), MAPI_E_UNKNOWN_FLAGS);
    flags = LOGOFF_NO_WAIT;
    ASSERT_EQ(store->StoreLogoff(&flags), S_OK);
    EXPECT_EQ(store->OpenEntry(0, nullptr, nullptr, 0, &type, object.put()), MAPI_E_END_OF_SESSION);
    MapiBuffer<SPropValue> value;
    // Reading properties is cut off as well as opening entries. The object itself remains valid
    // memory until its holder releases it.
    EXPECT_EQ(HrGetOneProp(store.get(), PR_DISPLAY_NAME, value.put()), MAPI_E_END_OF_SESSION);
    // Another logon to the same store is its own.
    MapiObject<IMsgStore> again = openDefaultStore(session.get());
    EXPECT_EQ(again->OpenEntry(0, nullptr, nullptr, 0, &type, object.put()), S_OK);
}

}  // namespace
