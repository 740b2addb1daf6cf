// A second process for the entry identifier tests: lists the Inbox of a
// profile's default store with each message's PR_ENTRYID in hex, or opens a
// message by such an identifier and prints its subject.
//   exchange_entry_ids PROFILE list
//   exchange_entry_ids PROFILE open HEX
#include <cstdio>
#include <string>

#include "common/mapi_owners.h"

namespace {

// Each byte becomes two uppercase digits with no separator, so 0A FF reads "0AFF". The bytes are
// unsigned, so "%02X" yields exactly two digits, and the three-character buffer holds them with
// their terminator.
std::string hexOf(const SBinary& binary) {
    std::string hex;
    char digits[3];
    for (ULONG i = 0; i < binary.cb; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", binary.lpb[i]);
        hex += digits;
    }
    return hex;
}

// The inverse of hexOf: "0AFF" gives the two bytes 0A and FF. The bound i + 1 < size stops at the
// last whole pair, so an odd digit at the end is dropped and an empty string gives no bytes.
std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The step and the result go to standard output in one line, which the entry identifier test
// compares word for word ("OpenEntry 8004010F"). Returning 1 lets run() report and leave in a
// single statement.
int fail(const char* step, HRESULT result) {
    std::printf("%s %08X\n", step, static_cast<unsigned>(result));
    return 1;
}

// The owners of all MAPI objects and buffers are locals here, so every return path releases them
// before main calls MAPIUninitialize.
int run(const char* profile, const std::string& action, const std::string& argument) {
    MapiObject<IMAPISession> session;
    HRESULT result = MAPILogonEx(0, const_cast<LPTSTR>(profile), nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED, session.put());
    if (FAILED(result)) return fail("MAPILogonEx", result);
    MapiObject<IMAPITable> stores;
    if (FAILED(result = session->GetMsgStoresTable(0, stores.put()))) return fail("GetMsgStoresTable", result);
    // The order of the tags fixes the order of the columns: lpProps[0] is PR_DEFAULT_STORE and
    // lpProps[1] is PR_ENTRYID.
    SizedSPropTagArray(2, storeColumns) = {2, {PR_DEFAULT_STORE, PR_ENTRYID}};
    RowSet storeRows;
    result = HrQueryAllRows(stores.get(), reinterpret_cast<LPSPropTagArray>(&storeColumns), nullptr, nullptr, 0,
                            storeRows.put());
    // A query that succeeds with S_OK but finds no rows also ends here, and then prints a result
    // of 00000000.
    if (FAILED(result) || storeRows.count() == 0) return fail("HrQueryAllRows", result);
    // A reference into the row set's memory, so storeRows has to stay alive until OpenMsgStore has
    // used it.
    const SBinary& storeId = storeRows[0].lpProps[1].Value.bin;
    MapiObject<IMsgStore> store;
    result = session->OpenMsgStore(0, storeId.cb, reinterpret_cast<LPENTRYID>(storeId.lpb), nullptr, MDB_WRITE,
                                   store.put());
    if (FAILED(result)) return fail("OpenMsgStore", result);

    ULONG type = 0;
    // Whatever action is not "open" goes on to the listing below.
    if (action == "open") {
        std::string entryId = bytesOfHex(argument);
        MapiObject<IMessage> message;
        result = store->OpenEntry(static_cast<ULONG>(entryId.size()), reinterpret_cast<LPENTRYID>(&entryId[0]),
                                  nullptr, MAPI_BEST_ACCESS, &type, message.putUnknown());
        if (FAILED(result)) return fail("OpenEntry", result);
        MapiBuffer<SPropValue> subject;
        if (FAILED(result = HrGetOneProp(message.get(), PR_SUBJECT, subject.put()))) return fail("HrGetOneProp", result);
        std::printf("%s\n", subject->Value.lpszA);
        return 0;
    }
    ULONG size = 0;
    MapiBuffer<ENTRYID> inboxId;
    // A null message class asks for the default receive folder, which is the Inbox.
    if (FAILED(result = store->GetReceiveFolder(nullptr, 0, &size, inboxId.put(), nullptr)))
        return fail("GetReceiveFolder", result);
    MapiObject<IMAPIFolder> inbox;
    result = store->OpenEntry(size, inboxId.get(), nullptr, MAPI_BEST_ACCESS, &type, inbox.putUnknown());
    if (FAILED(result)) return fail("OpenEntry", result);
    MapiObject<IMAPITable> contents;
    if (FAILED(result = inbox->GetContentsTable(0, contents.put()))) return fail("GetContentsTable", result);
    SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_SUBJECT}};
    RowSet rows;
    result = HrQueryAllRows(contents.get(), reinterpret_cast<LPSPropTagArray>(&columns), nullptr, nullptr, 0,
                            rows.put());
    if (FAILED(result)) return fail("HrQueryAllRows", result);
    // One line per message: identifier, tab, subject. A message without a subject has an error
    // value in that column instead of a string, so the type is checked before lpszA is read, and
    // the line then ends after its tab.
    for (ULONG i = 0; i < rows.count(); ++i)
        std::printf("%s\t%s\n", hexOf(rows[i].lpProps[0].Value.bin).c_str(),
                    PROP_TYPE(rows[i].lpProps[1].ulPropTag) == PT_STRING8 ? rows[i].lpProps[1].Value.lpszA : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[2] is read only when it exists. Status 2 stands for bad
    // usage or a failed MAPIInitialize, and 1 for a MAPI call that failed in run().
    if (argc < 3 || (std::string(argv[2]) == "open" && argc != 4)) {
        std::fputs("usage: exchange_entry_ids PROFILE list|open HEX\n", stderr);
        return 2;
    }
    if (FAILED(MAPIInitialize(nullptr))) return 2;
    int status = run(argv[1], argv[2], argc == 4 ? argv[3] : "");
    MAPIUninitialize();
    return status;
}
