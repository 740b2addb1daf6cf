// Name resolution as Exchange's address book does it, and the mail users and
// one-off addresses it hands out.
#include <cstring>

#include "tests/emulation/exchange_fixture.h"

namespace {

// The two extra mailboxes are there to make names collide: "Bobby Tables" shares the start "Bo"
// with "Bob Smith", and "Smith, Anna" shares "Smi" with his surname.
class ExchangeAddressBookTest : public ExchangeTest {
protected:
    // The base comes first because it starts MAPI, and the mailboxes must exist before the names
    // are looked up.
    void SetUp() override {
        ExchangeTest::SetUp();
        makeServer();
        admin({"mailbox", "add", "EX1", "bobby", "Bobby Tables"});
        admin({"mailbox", "add", "EX1", "anna", "Smith, Anna"});
        session_ = logon("Alice");
        ASSERT_EQ(session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, addressBook_.put()), S_OK);
    }
    // The address book and the session have to be released before the base calls MAPIUninitialize,
    // so they cannot wait for the fixture's destructor, which runs after TearDown.
    void TearDown() override {
        addressBook_.reset();
        session_.reset();
        ExchangeTest::TearDown();
    }

    // One entry as the product builds it: display name, type, "EX".
    static LPSPropValue entryValues(const std::string& name, LONG type) {
        // One buffer holds the three properties, and the name is chained to it with
        // MAPIAllocateMore, so a single MAPIFreeBuffer on the returned pointer frees both.
        void* values = nullptr;
        MAPIAllocateBuffer(3 * sizeof(SPropValue), &values);
        void* text = nullptr;
        // The extra byte is for the terminator, which the memcpy below copies along with the name.
        MAPIAllocateMore(static_cast<ULONG>(name.size() + 1), values, &text);
        std::memcpy(text, name.c_str(), name.size() + 1);
        auto* props = static_cast<LPSPropValue>(values);
        props[0].ulPropTag = PR_DISPLAY_NAME;
        props[0].Value.lpszA = static_cast<LPSTR>(text);
        props[1].ulPropTag = PR_RECIPIENT_TYPE;
        props[1].Value.l = type;
        props[2].ulPropTag = PR_ADDRTYPE;
        // This points at a string literal, not at MAPI memory, so it must not be written to or
        // freed on its own.
        props[2].Value.lpszA = const_cast<LPSTR>("EX");
        return props;
    }

    // The whole tag is compared, type included, so a property that came back as PT_ERROR does not
    // count as found. The result points into the entry and is null when the tag is missing.
    static const SPropValue* find(const ADRENTRY& entry, ULONG tag) {
        for (ULONG i = 0; i < entry.cValues; ++i)
            if (entry.rgPropVals[i].ulPropTag == tag) return &entry.rgPropVals[i];
        return nullptr;
    }

    MapiObject<IMAPISession> session_;
    MapiObject<IAddrBook> addressBook_;
};

// Each name is resolved in a list of its own, so one row's outcome cannot hide another's.
TEST_F(ExchangeAddressBookTest, ResolvesLikeAmbiguousNameResolution) {
    struct Case {
        const char* typed;
        HRESULT result;
        const char* displayName;
        const char* addressType;
        const char* emailAddress;
    };
    // An exact alias beats a longer match: "bob" resolves although "Bobby Tables" starts with it
    // too, while "Bo" fits both and is ambiguous. "jones" shows that a surname matches as well as
    // the start of the full name, and "BOB SMITH" that case is ignored. An Internet address that
    // is no mailbox resolves to an SMTP entry, with the text before the angle brackets as its
    // display name if there is one. Rows without a display name are those that must not resolve.
    const Case cases[] = {
        {"bob", S_OK, "Bob Smith", "EX", "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=bob"},
        {"BOB SMITH", S_OK, "Bob Smith", "EX", "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=bob"},
        {"Bob@ex1", S_OK, "Bob Smith", "EX", "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=bob"},
        {"Car", S_OK, "Carol Jones", "EX", "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=carol"},
        {"jones", S_OK, "Carol Jones", "EX", "/o=EX1/ou=First Administrative Group/cn=Recipients/cn=carol"},
        {"Smi", MAPI_E_AMBIGUOUS_RECIP, nullptr, nullptr, nullptr},
        {"Bo", MAPI_E_AMBIGUOUS_RECIP, nullptr, nullptr, nullptr},
        {"zed", MAPI_E_NOT_FOUND, nullptr, nullptr, nullptr},
        {"", MAPI_E_NOT_FOUND, nullptr, nullptr, nullptr},
        {"ext@example.org", S_OK, "ext@example.org", "SMTP", "ext@example.org"},
        {"Ext Person <ext@example.org>", S_OK, "Ext Person", "SMTP", "ext@example.org"},
        {"bad@@example.org", MAPI_E_NOT_FOUND, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list itself is on the stack, but its property array comes from MAPIAllocateBuffer,
        // as ResolveName may put a larger array in its place.
        ADRLIST list{1, {{0, 3, entryValues(c.typed, MAPI_CC)}}};
        EXPECT_EQ(addressBook_->ResolveName(0, 0, nullptr, &list), c.result);
        const ADRENTRY& entry = list.aEntries[0];
        if (c.displayName) {
            EXPECT_EQ(text(*find(entry, PR_DISPLAY_NAME)), c.displayName);
            EXPECT_EQ(text(*find(entry, PR_ADDRTYPE)), c.addressType);
            EXPECT_EQ(text(*find(entry, PR_EMAIL_ADDRESS)), c.emailAddress);
            // MAPI_CC was set before the call, so this shows that resolving adds to the caller's
            // properties without losing the recipient type.
            EXPECT_EQ(find(entry, PR_RECIPIENT_TYPE)->Value.l, MAPI_CC) << "kept";
            EXPECT_TRUE(find(entry, PR_ENTRYID));
            EXPECT_TRUE(find(entry, PR_SEARCH_KEY));
            EXPECT_TRUE(find(entry, PR_SMTP_ADDRESS));
        } else {
            EXPECT_EQ(entry.cValues, 3u) << "an unresolved entry is left as it was";
            EXPECT_FALSE(find(entry, PR_ENTRYID));
        }
        // Frees whichever array the entry holds now, the original or a replacement. A pointer kept
        // from before the call could be stale.
        MAPIFreeBuffer(list.aEntries[0].rgPropVals);
    }
}

// Three entries with three fates: "carol" resolves, "Bo" is ambiguous, and the last counts as
// resolved before the call.
TEST_F(ExchangeAddressBookTest, AListResolvesWhatItCanAndReportsTheRest) {
    MapiBuffer<ADRLIST> list;
    void* buffer = nullptr;
    // CbNewADRLIST(3) covers the header and three entries but not their property arrays. The owner
    // therefore frees just the list, and the loop at the end of the test frees the arrays.
    ASSERT_EQ(MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(3)), &buffer), S_OK);
    list.reset(static_cast<LPADRLIST>(buffer));
    list->cEntries = 3;
    list->aEntries[0] = {0, 3, entryValues("carol", MAPI_TO)};
    list->aEntries[1] = {0, 3, entryValues("Bo", MAPI_TO)};
    list->aEntries[2] = {0, 3, entryValues("dave", MAPI_BCC)};
    // An entry that carries its PR_ENTRYID already is left alone.
    list->aEntries[2].rgPropVals[2].ulPropTag = PR_ENTRYID;
    // Four bytes that are no real identifier are enough, since the entry is to be skipped by the
    // presence of the tag.
    list->aEntries[2].rgPropVals[2].Value.bin = {4, reinterpret_cast<LPBYTE>(const_cast<char*>("abcd"))};
    // Kept to compare the address later: an equal pointer shows that the array was not even
    // replaced.
    LPSPropValue untouched = list->aEntries[2].rgPropVals;

    // The two refused calls come before the real one, on the same list.
    EXPECT_EQ(addressBook_->ResolveName(0, 0x1000, nullptr, list.get()), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(addressBook_->ResolveName(0, MAPI_UNICODE, nullptr, list.get()), MAPI_E_BAD_CHARWIDTH);
    // One ambiguous name decides the result, yet "carol" in the same list is still filled in, as
    // the next checks show. A caller has to look at each entry even when the call fails.
    EXPECT_EQ(addressBook_->ResolveName(0, 0, nullptr, list.get()), MAPI_E_AMBIGUOUS_RECIP);
    EXPECT_EQ(text(*find(list->aEntries[0], PR_DISPLAY_NAME)), "Carol Jones");
    EXPECT_FALSE(find(list->aEntries[1], PR_ENTRYID));
    EXPECT_EQ(list->aEntries[2].rgPropVals, untouched);
    MapiBuffer<MAPIERROR> error;
    ASSERT_EQ(session_->GetLastError(MAPI_E_AMBIGUOUS_RECIP, 0, error.put()), S_OK);
    EXPECT_STREQ(error->lpszError, "ResolveName: \"Bo\" matches more than one mailbox.");

    // The resolved entry opens as the mailbox's mail user, while it exists.
    const SPropValue* entryId = find(list->aEntries[0], PR_ENTRYID);
    ULONG type = 0;
    MapiObject<IMailUser> user;
    ASSERT_EQ(addressBook_->OpenEntry(entryId->Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId->Value.bin.lpb),
                                      nullptr, 0, &type, user.putUnknown()),
              S_OK);
    EXPECT_EQ(type, MAPI_MAILUSER);
    MapiBuffer<SPropValue> smtp;
    ASSERT_EQ(HrGetOneProp(user.get(), PR_SMTP_ADDRESS, smtp.put()), S_OK);
    EXPECT_EQ(text(*smtp.get()), "carol@EX1");
    // With its directory gone the mailbox no longer exists, so the identifier that opened a moment
    // ago now gives MAPI_E_NOT_FOUND.
    std::filesystem::remove_all(mailbox("carol"));
    EXPECT_EQ(addressBook_->OpenEntry(entryId->Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId->Value.bin.lpb),
                                      nullptr, 0, &type, user.putUnknown()),
              MAPI_E_NOT_FOUND);
    // This has to come last, because entryId points into the first entry's array and both
    // OpenEntry calls read it.
    for (ULONG i = 0; i < list->cEntries; ++i) MAPIFreeBuffer(list->aEntries[i].rgPropVals);
}

// A one-off identifier is opened with no mailbox behind it, so name, type and address must all
// come out of the identifier itself.
TEST_F(ExchangeAddressBookTest, OneOffEntriesCarryTheirAddress) {
    ULONG size = 0;
    MapiBuffer<ENTRYID> entryId;
    // A missing display name is refused, and entryId is still empty for the call that follows.
    EXPECT_EQ(addressBook_->CreateOneOff(nullptr, const_cast<LPTSTR>("SMTP"), const_cast<LPTSTR>("x@y.org"), 0, &size,
                                         entryId.put()),
              MAPI_E_INVALID_PARAMETER);
    ASSERT_EQ(addressBook_->CreateOneOff(const_cast<LPTSTR>("Xavier"), const_cast<LPTSTR>("SMTP"),
                                         const_cast<LPTSTR>("x@y.org"), MAPI_SEND_NO_RICH_INFO, &size, entryId.put()),
              S_OK);
    ULONG type = 0;
    MapiObject<IMailUser> user;
    ASSERT_EQ(addressBook_->OpenEntry(size, entryId.get(), nullptr, 0, &type, user.putUnknown()), S_OK);
    // GetProps returns the values in the order of these tags, which is what the indexes 0, 1 and 2
    // below rely on.
    SizedSPropTagArray(3, tags) = {3, {PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    ASSERT_EQ(user->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, values.put()), S_OK);
    EXPECT_EQ(text(values.get()[0]), "Xavier");
    EXPECT_EQ(text(values.get()[1]), "SMTP");
    EXPECT_EQ(text(values.get()[2]), "x@y.org");
    // Bytes that are no identifier at all give MAPI_E_UNKNOWN_ENTRYID, unlike a well-formed one
    // whose mailbox has gone, which gives MAPI_E_NOT_FOUND.
    const char garbage[] = "nobody's entry identifier";
    EXPECT_EQ(addressBook_->OpenEntry(sizeof garbage, reinterpret_cast<LPENTRYID>(const_cast<char*>(garbage)), nullptr,
                                      0, &type, user.putUnknown()),
              MAPI_E_UNKNOWN_ENTRYID);
}

}  // namespace
