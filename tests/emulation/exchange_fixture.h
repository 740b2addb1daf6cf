// Base of the emulated Exchange tests: a fresh workstation with an Exchange
// server's mailboxes and profiles made by the admin command, MAPI started,
// and every object and buffer back by the end of each test.
#pragma once

#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "tests/emulation/mapi_accounting.h"

// Derived fixtures that override SetUp or TearDown must call these versions: SetUp before their
// own work, TearDown after it.
class ExchangeTest : public EmulatedMapiTest {
protected:
    void SetUp() override {
        EmulatedMapiTest::SetUp();
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    }
    // MAPI objects must be released by now. Owners local to a test are, but a derived fixture has
    // to reset those it keeps as members before it calls this.
    void TearDown() override {
        MAPIUninitialize();
        EmulatedMapiTest::TearDown();
    }

    void admin(const std::vector<std::string>& arguments) { testsupport::mapiemu(workstation_.root(), arguments); }

    // EX1 with alice (whose profile is "Alice"), bob, carol and dave.
    void makeServer() {
        // Alice alone is given an SMTP address. The others get one from alias and server, such as
        // carol@EX1, which the address book tests expect.
        admin({"mailbox", "add", "EX1", "alice", "Alice Example", "alice@ex1.korvane.example"});
        admin({"mailbox", "add", "EX1", "bob", "Bob Smith"});
        admin({"mailbox", "add", "EX1", "carol", "Carol Jones"});
        admin({"mailbox", "add", "EX1", "dave", "Dave Brown"});
        // Carol and Dave have mailboxes but no profile, so logon() works for "Alice" and "Bob"
        // alone.
        admin({"profile", "add", "Alice", "--exchange", "EX1", "alice"});
        admin({"profile", "add", "Bob", "--exchange", "EX1", "bob"});
    }

    // Without a folder this is the mailbox directory itself, which serves as the Inbox:
    // mailbox("bob") / "new" holds Bob's new mail. Other folders are subdirectories with a leading
    // dot, such as ".Outbox".
    std::filesystem::path mailbox(const std::string& alias, const std::string& folder = "") {
        std::filesystem::path path = workstation_.root() / "exchange" / "EX1" / alias;
        return folder.empty() ? path : path / folder;
    }

    // The files of a Maildir folder (new/ and cur/).
    std::vector<std::filesystem::path> messageFiles(const std::filesystem::path& folder) {
        // Files in new/ come before those in cur/, but within each the order is whatever the file
        // system gives, so callers should not rely on it.
        std::vector<std::filesystem::path> files;
        for (const char* part : {"new", "cur"})
            for (const auto& entry : std::filesystem::directory_iterator(folder / part)) files.push_back(entry.path());
        return files;
    }

    // EXPECT is used here and in the helpers below because ASSERT needs a function that returns
    // void. After a failure the caller gets an empty owner, so it has to check before using it.
    MapiObject<IMAPISession> logon(const char* profile) {
        MapiObject<IMAPISession> session;
        EXPECT_EQ(MAPILogonEx(0, const_cast<LPTSTR>(profile), nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED, session.put()),
                  S_OK);
        return session;
    }

    MapiObject<IMsgStore> openDefaultStore(IMAPISession* session, ULONG flags = MDB_WRITE | MAPI_DEFERRED_ERRORS) {
        MapiObject<IMAPITable> stores;
        EXPECT_EQ(session->GetMsgStoresTable(0, stores.put()), S_OK);
        SizedSPropTagArray(2, columns) = {2, {PR_DEFAULT_STORE, PR_ENTRYID}};
        RowSet rows;
        EXPECT_EQ(HrQueryAllRows(stores.get(), reinterpret_cast<LPSPropTagArray>(&columns), nullptr, nullptr, 0,
                                 rows.put()),
                  S_OK);
        MapiObject<IMsgStore> store;
        // Looks for the row marked as default instead of taking the first. If there is none, the
        // returned owner is empty and no expectation fails here.
        for (ULONG i = 0; i < rows.count(); ++i)
            if (rows[i].lpProps[0].Value.b) {
                const SBinary& id = rows[i].lpProps[1].Value.bin;
                EXPECT_EQ(session->OpenMsgStore(0, id.cb, reinterpret_cast<LPENTRYID>(id.lpb), nullptr, flags,
                                                store.put()),
                          S_OK);
            }
        return store;
    }

    // The folder whose entry identifier the store keeps in `tag`
    // (PR_IPM_OUTBOX_ENTRYID ...), or the receive folder for PR_NULL.
    MapiObject<IMAPIFolder> openFolder(IMsgStore* store, ULONG tag, ULONG flags = MAPI_MODIFY) {
        // Both owners are declared outside the branches because entryId merely borrows from one of
        // them, and that memory must last until OpenEntry returns.
        MapiBuffer<SPropValue> id;
        ULONG size = 0;
        MapiBuffer<ENTRYID> inbox;
        LPENTRYID entryId = nullptr;
        if (tag == PR_NULL) {
            EXPECT_EQ(store->GetReceiveFolder(nullptr, 0, &size, inbox.put(), nullptr), S_OK);
            entryId = inbox.get();
        } else {
            EXPECT_EQ(HrGetOneProp(store, tag, id.put()), S_OK);
            size = id->Value.bin.cb;
            entryId = reinterpret_cast<LPENTRYID>(id->Value.bin.lpb);
        }
        ULONG type = 0;
        MapiObject<IMAPIFolder> folder;
        EXPECT_EQ(store->OpenEntry(size, entryId, nullptr, flags, &type, folder.putUnknown()), S_OK);
        // OpenEntry opens messages too, so the type is checked to show that the identifier really
        // named a folder.
        EXPECT_EQ(type, MAPI_FOLDER);
        return folder;
    }

    RowSet allRows(IMAPITable* table, std::vector<ULONG> tags) {
        // Builds an SPropTagArray by hand: its layout is a count followed by the tags, all ULONGs,
        // so {PR_ENTRYID} becomes 1, PR_ENTRYID. The tags' order is also the order of lpProps in
        // each row.
        std::vector<ULONG> array{static_cast<ULONG>(tags.size())};
        array.insert(array.end(), tags.begin(), tags.end());
        RowSet rows;
        EXPECT_EQ(HrQueryAllRows(table, reinterpret_cast<LPSPropTagArray>(array.data()), nullptr, nullptr, 0,
                                 rows.put()),
                  S_OK);
        return rows;
    }

    // A property that could not be read has type PT_ERROR, and its union holds a code, not a
    // pointer. The placeholder makes a comparison fail readably instead of following it.
    static std::string text(const SPropValue& value) {
        return PROP_TYPE(value.ulPropTag) == PT_STRING8 ? value.Value.lpszA : "<error>";
    }
    // The length comes from cb, so zero bytes inside the value are kept. The type is not checked,
    // so the caller must pass a binary property.
    static std::string bytes(const SPropValue& value) {
        return std::string(reinterpret_cast<const char*>(value.Value.bin.lpb), value.Value.bin.cb);
    }
};
