/*
 * Packs store objects, mail users and one-off addresses into binary identifiers and parses them
 * back. Each identifier starts with four zero bytes and a 16-byte UID that tells its family,
 * followed by fixed-width fields and then NUL-terminated texts. Builders and parsers mirror each
 * other, so a layout change in one needs the same change in the other. The parsers test the length
 * before they read a field and return nothing on a mismatch.
 */
#include "emulation/exchange/entry_ids.h"

#include <cstring>
#include <vector>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Store identifiers carry this right after the header, and parseStoreEntryId refuses a different
// value, so changing it invalidates identifiers already saved.
constexpr BYTE kVersion = 1;
constexpr size_t kHeaderSize = 4 + 16;

// For stores the UID alone tells the kind; the StoreKind value itself is not written into the
// identifier.
const BYTE kPrivateStoreUid[16] = {0x54, 0x94, 0xA1, 0xC0, 0x29, 0x7F, 0x10, 0x1B,
                                   0xA5, 0x87, 0x08, 0x00, 0x2B, 0x2A, 0x25, 0x17};
const BYTE kPublicStoreUid[16] = {0x78, 0xB2, 0xFA, 0x70, 0xAF, 0xF7, 0x11, 0xCD,
                                  0x9B, 0xC8, 0x00, 0xAA, 0x00, 0x2F, 0xC4, 0x5A};
const BYTE kPersonalStoreUid[16] = {0x4E, 0x49, 0x54, 0x41, 0xF9, 0xBF, 0xB8, 0x01,
                                    0x00, 0xAA, 0x00, 0x37, 0xD9, 0x6E, 0x00, 0x00};
const BYTE kDirectoryUid[16] = {0xDC, 0xA7, 0x40, 0xC8, 0xC0, 0x42, 0x10, 0x1A,
                                0xB4, 0xB9, 0x08, 0x00, 0x2B, 0x2F, 0xE1, 0x82};
const BYTE kOneOffUid[16] = {0x81, 0x2B, 0x1F, 0xA4, 0xBE, 0xA3, 0x10, 0x19,
                             0x9D, 0x6E, 0x00, 0xDD, 0x01, 0x0F, 0x54, 0x02};

std::string uidBytes(const BYTE (&uid)[16]) { return std::string(reinterpret_cast<const char*>(uid), 16); }

std::string withHeader(const BYTE (&uid)[16]) { return std::string(4, '\0') + uidBytes(uid); }

bool hasHeader(const std::string& entryId, const BYTE (&uid)[16]) {
    // The size test must come first: compare throws when its offset lies beyond the end of the
    // string.
    return entryId.size() >= kHeaderSize && entryId.compare(0, 4, std::string(4, '\0')) == 0 &&
           entryId.compare(4, 16, uidBytes(uid)) == 0;
}

// Least significant byte first, whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void appendLong(std::string& out, ULONG value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Only the low 16 bits are kept: 0x12345 is written as 45 23.
void appendWord(std::string& out, ULONG value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Reads what appendLong and appendWord write; the caller must have checked that at + width lies
// within the bytes. The cast to BYTE keeps a byte of 0x80 or more from being sign-extended over
// the higher bits.
ULONG numberAt(const std::string& bytes, size_t at, int width) {
    ULONG value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<ULONG>(static_cast<BYTE>(bytes[at + i])) << (8 * i);
    return value;
}

// The NUL-terminated texts from `at` to the end; false when the last one is
// not terminated.
bool textsFrom(const std::string& bytes, size_t at, std::vector<std::string>& texts) {
    texts.clear();
    // Empty texts count, so "a", NUL, NUL gives "a" and "". When nothing is left the result is
    // true with no texts, which is why the callers also check how many they got.
    while (at < bytes.size()) {
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;
        texts.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// Texts that do not apply are still written as a lone NUL, because the parser expects exactly
// four. A folder of server "SRV" and alias "ann" takes 20 + 3 + 4 + 4 + 1 + 1 = 33 bytes. A text
// must not contain a NUL itself, as it would read back as two.
std::string storeEntry(EntryKind kind, const StoreLocation& store, StoreFolder folder, const std::string& message) {
    std::string id = withHeader(store.kind == StoreKind::Private  ? kPrivateStoreUid
                                : store.kind == StoreKind::Public ? kPublicStoreUid
                                                                  : kPersonalStoreUid);
    id += static_cast<char>(kVersion);
    id += static_cast<char>(kind);
    id += static_cast<char>(folder);
    for (const std::string* text : {&store.server, &store.alias, &store.path, &message}) {
        id += *text;
        id += '\0';
    }
    return id;
}

bool isKnownFolder(BYTE value) {
    // Relies on the StoreFolder values running without gaps from Root to Favorites; a folder added
    // after Favorites must become the upper bound here.
    return value >= static_cast<BYTE>(StoreFolder::Root) && value <= static_cast<BYTE>(StoreFolder::Favorites);
}

}  // namespace

bool StoreLocation::operator==(const StoreLocation& other) const {
    // Server and alias ignore case but the path does not, so two identifiers with different bytes
    // can name the same store. Compare parsed entries, not the raw strings.
    return kind == other.kind && equalsIgnoringCase(server, other.server) && equalsIgnoringCase(alias, other.alias) &&
           path == other.path;
}

bool StoreEntry::operator==(const StoreEntry& other) const {
    return kind == other.kind && store == other.store && folder == other.folder && messageName == other.messageName;
}

std::string storeEntryIdOf(const StoreLocation& store) {
    // Root only fills the folder byte, since parseStoreEntryId refuses a value that is no known
    // folder.
    return storeEntry(EntryKind::Store, store, StoreFolder::Root, std::string());
}

std::string folderEntryIdOf(const StoreLocation& store, StoreFolder folder) {
    return storeEntry(EntryKind::Folder, store, folder, std::string());
}

std::string messageEntryIdOf(const StoreLocation& store, StoreFolder folder, const std::string& uniqueName) {
    return storeEntry(EntryKind::Message, store, folder, uniqueName);
}

std::optional<StoreEntry> parseStoreEntryId(const std::string& entryId) {
    StoreEntry entry;
    if (hasHeader(entryId, kPrivateStoreUid))
        entry.store.kind = StoreKind::Private;
    else if (hasHeader(entryId, kPublicStoreUid))
        entry.store.kind = StoreKind::Public;
    else if (hasHeader(entryId, kPersonalStoreUid))
        entry.store.kind = StoreKind::Personal;
    else
        return std::nullopt;
    // The three bytes after the header must exist before they are indexed, so anything under 23
    // bytes is refused.
    if (entryId.size() < kHeaderSize + 3 || static_cast<BYTE>(entryId[kHeaderSize]) != kVersion) return std::nullopt;
    BYTE kind = static_cast<BYTE>(entryId[kHeaderSize + 1]);
    BYTE folder = static_cast<BYTE>(entryId[kHeaderSize + 2]);
    if (kind < static_cast<BYTE>(EntryKind::Store) || kind > static_cast<BYTE>(EntryKind::Message) ||
        !isKnownFolder(folder))
        return std::nullopt;
    std::vector<std::string> texts;
    if (!textsFrom(entryId, kHeaderSize + 3, texts) || texts.size() != 4) return std::nullopt;
    entry.kind = static_cast<EntryKind>(kind);
    entry.folder = static_cast<StoreFolder>(folder);
    entry.store.server = texts[0];
    entry.store.alias = texts[1];
    entry.store.path = texts[2];
    entry.messageName = texts[3];
    // A message must have a name and a store or folder must not: the two sides are equal for a
    // nameless message (true, true) and for a named folder (false, false).
    if ((entry.kind == EntryKind::Message) == entry.messageName.empty()) return std::nullopt;
    return entry;
}

std::string providerUidOf(StoreKind kind) {
    switch (kind) {
        case StoreKind::Private: return uidBytes(kPrivateStoreUid);
        case StoreKind::Public: return uidBytes(kPublicStoreUid);
        case StoreKind::Personal: return uidBytes(kPersonalStoreUid);
    }
    return std::string();
}

std::string distinguishedNameOf(const std::string& server, const std::string& alias) {
    return "/o=" + server + "/ou=First Administrative Group/cn=Recipients/cn=" + alias;
}

// In "/o=SRV/ou=First Administrative Group/cn=Recipients/cn=ann" the server ends at the slash at
// index 6, giving "SRV", and the last "/cn=" gives "ann". The middle is not checked, so
// "/o=SRV/cn=ann" is read the same way. Use the outputs only when the result is true.
bool parseDistinguishedName(const std::string& name, std::string& server, std::string& alias) {
    // Exchange compares the parts of these names without regard to case.
    if (!startsWithIgnoringCase(name, "/o=")) return false;
    size_t serverEnd = name.find('/', 3);
    size_t aliasStart = std::string::npos;
    // Searching from the end makes the last "/cn=" win over "/cn=Recipients". The test comes
    // before the decrement, so index 0 is visited and the unsigned counter ends the loop there.
    for (size_t at = name.size(); at-- > 0 && aliasStart == std::string::npos;)
        if (startsWithIgnoringCase(name.substr(at), "/cn=")) aliasStart = at;
    if (serverEnd == std::string::npos || aliasStart == std::string::npos || aliasStart < serverEnd) return false;
    server = name.substr(3, serverEnd - 3);
    alias = name.substr(aliasStart + 4);
    return !server.empty() && !alias.empty();
}

std::string mailUserEntryIdOf(const std::string& distinguishedName) {
    std::string id = withHeader(kDirectoryUid);
    appendLong(id, 1);
    appendLong(id, DT_MAILUSER);
    id += distinguishedName;
    id += '\0';
    return id;
}

std::optional<std::string> distinguishedNameOfEntryId(const std::string& entryId) {
    // Nine bytes are the two four-byte numbers and at least the name's NUL; a name that is only
    // the NUL is refused further down.
    if (!hasHeader(entryId, kDirectoryUid) || entryId.size() < kHeaderSize + 9) return std::nullopt;
    if (numberAt(entryId, kHeaderSize, 4) != 1 || numberAt(entryId, kHeaderSize + 4, 4) != DT_MAILUSER)
        return std::nullopt;
    std::vector<std::string> texts;
    if (!textsFrom(entryId, kHeaderSize + 8, texts) || texts.size() != 1 || texts[0].empty()) return std::nullopt;
    return texts[0];
}

std::string oneOffEntryIdOf(const OneOffAddress& address) {
    std::string id = withHeader(kOneOffUid);
    // Two 16-bit words, zero and the flags, put the first text at offset 24, where
    // parseOneOffEntryId looks for it.
    appendWord(id, 0);
    appendWord(id, address.flags);
    for (const std::string* text : {&address.displayName, &address.addressType, &address.address}) {
        id += *text;
        id += '\0';
    }
    return id;
}

std::optional<OneOffAddress> parseOneOffEntryId(const std::string& entryId) {
    if (!hasHeader(entryId, kOneOffUid) || entryId.size() < kHeaderSize + 4) return std::nullopt;
    if (numberAt(entryId, kHeaderSize, 2) != 0) return std::nullopt;
    OneOffAddress address;
    address.flags = numberAt(entryId, kHeaderSize + 2, 2);
    std::vector<std::string> texts;
    if (!textsFrom(entryId, kHeaderSize + 4, texts) || texts.size() != 3) return std::nullopt;
    address.displayName = texts[0];
    address.addressType = texts[1];
    address.address = texts[2];
    // The display name may be empty, but without a type or an address the identifier leads to no
    // recipient.
    if (address.addressType.empty() || address.address.empty()) return std::nullopt;
    return address;
}

std::string searchKeyOf(const std::string& addressType, const std::string& address) {
    std::string key = addressType + ":" + address;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    key += '\0';
    return key;
}

}  // namespace mapiemu
