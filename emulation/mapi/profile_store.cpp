/*
 * Keeps profiles as a tree of registry keys under HKEY_CURRENT_USER: one key for each profile,
 * below it one key for each service named by its UID in hex, and in that one value for each
 * property named by its tag. Free helpers turn tags, UIDs and properties into names and bytes and
 * back again, and the store's methods combine them with the Reg* calls. Nothing is cached, so each
 * call sees the registry as it is at that moment. A profile has to exist before a service can be
 * added to it, and registry errors leave the store as MAPI results.
 */
#include "emulation/mapi/profile_store.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "emulation/win32/open_key.h"

namespace mapiemu {

namespace {

// This value sits in the profiles key itself, beside the profile subkeys, so listing the subkeys
// does not turn it up as a profile.
constexpr const char* kDefaultProfileValue = "DefaultProfile";
// A registry key name has at most 255 characters; the last place is for the terminating nul.
constexpr DWORD kMaxKeyName = 256;
// A registry value name has at most 16383 characters, plus the nul.
constexpr DWORD kMaxValueName = 16384;

std::string profileKey(const std::string& profile) { return std::string(kProfilesKey) + "\\" + profile; }

std::string serviceKey(const std::string& profile, const MAPIUID& uid) {
    return profileKey(profile) + "\\" + serviceKeyName(uid);
}

// Compares byte by byte, so "Work" equals "WORK". The casts matter: std::tolower is undefined for
// negative values, which a plain char above 0x7F can be.
bool equalWithoutCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

LSTATUS openKey(const std::string& path, REGSAM access, OpenKey& key) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, key.put());
}

// The names of a key's subkeys, in enumeration order.
LSTATUS subkeyNames(const std::string& path, std::vector<std::string>& names) {
    // Old entries go first, so a caller who reuses a vector does not see names from an earlier
    // call, even when the key cannot be opened.
    names.clear();
    OpenKey key;
    LSTATUS status = openKey(path, KEY_READ, key);
    if (status != ERROR_SUCCESS) return status;
    for (DWORD index = 0;; ++index) {
        char name[kMaxKeyName];
        // Has to be set again on each turn, because RegEnumKeyExA overwrites it with the length of
        // the name it found; a stale short length would make the next longer name fail.
        DWORD length = sizeof name;
        status = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // Running out of subkeys is the normal end of the loop, so it is reported as success; a
        // key without subkeys gives an empty list.
        if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;
        names.emplace_back(name, length);
    }
}

// RegDeleteKeyA refuses a key that still has subkeys, so the children go first, depth first. The
// names are collected in full before anything is deleted, since deleting during an enumeration
// would shift the indexes. An error stops the walk, and what was deleted up to then stays deleted.
LSTATUS deleteKeyTree(const std::string& path) {
    std::vector<std::string> children;
    LSTATUS status = subkeyNames(path, children);
    if (status != ERROR_SUCCESS) return status;
    for (const std::string& child : children)
        if ((status = deleteKeyTree(path + "\\" + child)) != ERROR_SUCCESS) return status;
    return RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

// The reverse of profileValueName. "001e3d09" becomes 0x001E3D09, whose upper half 0x001E is the
// type and lower half 0x3D09 the id, giving the tag 0x3D09001E. Other names are refused, which
// lets a service key hold values that are not properties.
bool parseValueName(const std::string& name, ULONG& tag) {
    if (name.size() != 8) return false;
    // strtoul alone would also take leading blanks, a sign or a "0x" prefix, so each character is
    // checked first.
    for (char c : name)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    unsigned long value = std::strtoul(name.c_str(), nullptr, 16);
    tag = PROP_TAG(value >> 16, value & 0xFFFF);
    return true;
}

// The reverse of serviceKeyName: 32 hex digits give 16 bytes, so a name starting with "0aff" sets
// ab[0] to 0x0A and ab[1] to 0xFF. When the answer is false, uid may already be partly overwritten
// and must not be used.
bool parseUid(const std::string& name, MAPIUID& uid) {
    if (name.size() != 32) return false;
    for (size_t i = 0; i < 16; ++i) {
        std::string pair = name.substr(i * 2, 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        uid.ab[i] = static_cast<BYTE>(std::strtoul(pair.c_str(), nullptr, 16));
    }
    return true;
}

// Registry strings are usually stored with their nul, but the registry does not enforce it.
// Dropping however many there are at the end, including none, gives the same text either way.
std::string withoutTrailingNuls(const std::vector<BYTE>& data) {
    std::string text(data.begin(), data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// A registry value as the property its name stands for.
bool propertyOfValue(ULONG tag, DWORD type, const std::vector<BYTE>& data, Property& property) {
    // The tag decides which registry type is acceptable. A mismatch gives false, and
    // serviceProperties then leaves the value out instead of failing the whole read.
    switch (PROP_TYPE(tag)) {
    case PT_STRING8:
        // An expandable string is accepted, but its text is taken as stored, with variables such
        // as %PATH% left unexpanded.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
        property = Property::text(tag, withoutTrailingNuls(data));
        return true;
    case PT_LONG:
    case PT_BOOLEAN: {
        // The exact size is checked before the copy, so memcpy cannot read past a value that is
        // shorter than its type promises.
        if (type != REG_DWORD || data.size() != sizeof(DWORD)) return false;
        DWORD number;
        std::memcpy(&number, data.data(), sizeof number);
        property = Property::integer(tag, static_cast<LONG>(number));
        // A stored flag may be any non-zero number; 5 becomes 1, so a true boolean has one form in
        // memory.
        if (PROP_TYPE(tag) == PT_BOOLEAN) property.number = number ? 1 : 0;
        return true;
    }
    case PT_BINARY:
        if (type != REG_BINARY) return false;
        property = Property::binary(tag, std::string(data.begin(), data.end()));
        return true;
    case PT_MV_STRING8: {
        if (type != REG_MULTI_SZ) return false;
        property = Property();
        property.tag = tag;
        std::string all(data.begin(), data.end());
        size_t start = 0;
        // Each string ends with a nul and an empty string ends the list. The bytes "a\0bc\0\0"
        // give "a" from 0, then "bc" from 2, and the nul at 5 stops the loop.
        while (start < all.size() && all[start] != '\0') {
            size_t end = all.find('\0', start);
            // Data without its last nul still yields the final string; start then lies beyond the
            // end and the loop stops.
            if (end == std::string::npos) end = all.size();
            property.values.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
    default:
        return false;
    }
}

// The bytes and registry type a property is stored with.
bool valueOfProperty(const Property& property, DWORD& type, std::vector<BYTE>& data) {
    // Mirrors propertyOfValue, so the types handled in both switches have to stay in step: a type
    // added to just one could be written but not read back, or the reverse. False means the type
    // has no stored form, and setServiceProperties turns that into MAPI_E_INVALID_TYPE.
    switch (PROP_TYPE(property.tag)) {
    case PT_STRING8:
        type = REG_SZ;
        data.assign(property.bytes.begin(), property.bytes.end());
        // The nul is part of a REG_SZ value's data and is counted in its size.
        data.push_back('\0');
        return true;
    case PT_LONG:
    case PT_BOOLEAN: {
        type = REG_DWORD;
        // The bit pattern is what counts: -1 is stored as 0xFFFFFFFF, and propertyOfValue casts it
        // back to -1.
        DWORD number = static_cast<DWORD>(property.number);
        data.resize(sizeof number);
        std::memcpy(data.data(), &number, sizeof number);
        return true;
    }
    case PT_BINARY:
        type = REG_BINARY;
        data.assign(property.bytes.begin(), property.bytes.end());
        return true;
    case PT_MV_STRING8:
        type = REG_MULTI_SZ;
        data.clear();
        for (const std::string& value : property.values) {
            data.insert(data.end(), value.begin(), value.end());
            data.push_back('\0');
        }
        // The extra nul closes the list. An empty list is stored as this single nul and reads back
        // as no values.
        data.push_back('\0');
        return true;
    default:
        return false;
    }
}

// Takes the low eight bits of one random draw for each of the 16 bytes.
MAPIUID newServiceUid() {
    std::random_device random;
    MAPIUID uid;
    for (BYTE& byte : uid.ab) byte = static_cast<BYTE>(random());
    return uid;
}

}  // namespace

bool isValidProfileName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Control characters are refused along with the backslash. Without the cast, bytes from 0x80
    // up would be negative where char is signed, and accented names would be refused too.
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Both "not found" codes become MAPI_E_NOT_FOUND, which callers such as ServiceAdmin test for to
// tell a missing service from a failed call. Codes not listed here become MAPI_E_CALL_FAILED.
HRESULT mapiResultOfRegistry(LSTATUS status) {
    switch (status) {
    case ERROR_SUCCESS:
        return S_OK;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return MAPI_E_NOT_FOUND;
    case ERROR_ACCESS_DENIED:
        return MAPI_E_NO_ACCESS;
    case ERROR_NOT_ENOUGH_MEMORY:
        return MAPI_E_NOT_ENOUGH_MEMORY;
    default:
        return MAPI_E_CALL_FAILED;
    }
}

// Type and id are 16 bits each, so the name comes to exactly eight digits and the buffer of nine
// holds it with its nul. The tag 0x12340003 gives "00031234".
std::string profileValueName(ULONG tag) {
    char name[9];
    std::snprintf(name, sizeof name, "%04x%04x", static_cast<unsigned>(PROP_TYPE(tag)), static_cast<unsigned>(PROP_ID(tag)));
    return name;
}

// The zero padding matters: 0x0A has to give "0a", or the name would fall short of the 32 digits
// parseUid asks for.
std::string serviceKeyName(const MAPIUID& uid) {
    std::string name;
    char pair[3];
    for (BYTE byte : uid.ab) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        name += pair;
    }
    return name;
}

HRESULT ProfileStore::profileNames(std::vector<std::string>& names) const {
    LSTATUS status = subkeyNames(kProfilesKey, names);
    // No profiles key yet is a workstation without profiles.
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;
    return mapiResultOfRegistry(status);
}

std::optional<std::string> ProfileStore::findProfile(const std::string& name) const {
    std::vector<std::string> names;
    // A registry that cannot be read looks the same to the caller as a profile that does not
    // exist.
    if (FAILED(profileNames(names))) return std::nullopt;
    for (const std::string& stored : names)
        if (equalWithoutCase(stored, name)) return stored;
    return std::nullopt;
}

std::optional<std::string> ProfileStore::defaultProfile() const {
    OpenKey key;
    if (openKey(kProfilesKey, KEY_READ, key) != ERROR_SUCCESS) return std::nullopt;
    char name[kMaxKeyName] = {};
    DWORD type = 0;
    // One byte less than the buffer, which was zeroed above, so the text stays terminated even if
    // the stored value has no nul. A longer value makes the query fail, which counts as no
    // default.
    DWORD size = sizeof name - 1;
    if (RegQueryValueExA(key.get(), kDefaultProfileValue, nullptr, &type, reinterpret_cast<LPBYTE>(name), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // size counts the stored nul, so the text is cut at the first one. Going through findProfile
    // drops a default whose profile is gone and returns the name in its stored spelling.
    return findProfile(std::string(name, strnlen(name, size)));
}

HRESULT ProfileStore::createProfile(const std::string& name) {
    if (!isValidProfileName(name)) return MAPI_E_INVALID_PARAMETER;
    OpenKey key;
    DWORD disposition = 0;
    // RegCreateKeyExA also makes the missing keys along the path, so the very first profile brings
    // the profiles key into being; setDefaultProfile below relies on that key.
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, profileKey(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, key.put(), &disposition);
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    // The call opens a key that is already there and still reports success, so only the
    // disposition tells a new profile from an existing one. Registry key names ignore case, so
    // "work" also collides with "Work".
    if (disposition == REG_OPENED_EXISTING_KEY) return MAPI_E_NO_ACCESS;
    // The first profile of a workstation becomes its default one.
    if (!defaultProfile()) return setDefaultProfile(name);
    return S_OK;
}

HRESULT ProfileStore::deleteProfile(const std::string& name) {
    std::optional<std::string> stored = findProfile(name);
    if (!stored) return MAPI_E_NOT_FOUND;
    // Has to be read before the key is deleted: defaultProfile answers only for a profile that
    // still exists, so afterwards the match would be missed and the default value left behind.
    std::optional<std::string> wasDefault = defaultProfile();
    HRESULT result = mapiResultOfRegistry(deleteKeyTree(profileKey(*stored)));
    if (FAILED(result)) return result;
    // An exact comparison is enough, since both names come from findProfile in their stored
    // spelling.
    if (wasDefault && *wasDefault == *stored) return clearDefaultProfile();
    return S_OK;
}

// Does not check that the profile exists; defaultProfile does that when reading. The profiles key
// is opened, not created, so without it the result is MAPI_E_NOT_FOUND.
HRESULT ProfileStore::setDefaultProfile(const std::string& name) {
    OpenKey key;
    LSTATUS status = openKey(kProfilesKey, KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    status = RegSetValueExA(key.get(), kDefaultProfileValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                            static_cast<DWORD>(name.size() + 1));
    return mapiResultOfRegistry(status);
}

// Succeeds when there is nothing to clear, whether the value or the whole profiles key is absent.
HRESULT ProfileStore::clearDefaultProfile() {
    OpenKey key;
    LSTATUS status = openKey(kProfilesKey, KEY_SET_VALUE, key);
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    status = RegDeleteValueA(key.get(), kDefaultProfileValue);
    return status == ERROR_FILE_NOT_FOUND ? S_OK : mapiResultOfRegistry(status);
}

HRESULT ProfileStore::services(const std::string& profile, std::vector<MAPIUID>& uids) const {
    uids.clear();
    std::vector<std::string> names;
    HRESULT result = mapiResultOfRegistry(subkeyNames(profileKey(profile), names));
    if (FAILED(result)) return result;
    for (const std::string& name : names) {
        MAPIUID uid;
        // Subkeys whose names are not 32 hex digits are not services and are passed over.
        if (parseUid(name, uid)) uids.push_back(uid);
    }
    return S_OK;
}

HRESULT ProfileStore::createService(const std::string& profile, const std::string& serviceName,
                                    const std::vector<Property>& properties, MAPIUID& uid) {
    // Needed because RegCreateKeyExA would make a missing profile key as well, and adding a
    // service would then bring a deleted profile back.
    if (!findProfile(profile)) return MAPI_E_NOT_FOUND;
    uid = newServiceUid();
    OpenKey key;
    DWORD disposition = 0;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, serviceKey(profile, uid).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), &disposition);
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    // The service name goes first and the values are written in order, so a PR_SERVICE_NAME among
    // the caller's properties would replace it.
    std::vector<Property> all{Property::text(PR_SERVICE_NAME, serviceName)};
    all.insert(all.end(), properties.begin(), properties.end());
    HRESULT result = setServiceProperties(profile, uid, all);
    // Takes away the half-filled key. The caller gets the error that stopped the write, not the
    // outcome of this cleanup.
    if (FAILED(result)) deleteService(profile, uid);
    return result;
}

HRESULT ProfileStore::deleteService(const std::string& profile, const MAPIUID& uid) {
    PropertyBag ignored;
    // Read only for its result: a service that is missing or cannot be read gives its error here,
    // before anything is deleted.
    HRESULT result = serviceProperties(profile, uid, ignored);
    if (FAILED(result)) return result;
    return mapiResultOfRegistry(deleteKeyTree(serviceKey(profile, uid)));
}

HRESULT ProfileStore::serviceProperties(const std::string& profile, const MAPIUID& uid, PropertyBag& properties) const {
    properties = PropertyBag();
    OpenKey key;
    LSTATUS status = openKey(serviceKey(profile, uid), KEY_READ, key);
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    for (DWORD index = 0;; ++index) {
        std::vector<char> name(kMaxValueName);
        DWORD nameLength = kMaxValueName;
        DWORD type = 0;
        DWORD size = 0;
        // The first call passes no data buffer and only learns the size; the second one below
        // fetches the bytes.
        status = RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
        std::vector<BYTE> data(size);
        // The first call replaced this with the length of the name, which leaves no room for the
        // nul, so the full capacity is given again.
        nameLength = kMaxValueName;
        status = RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
        data.resize(size);
        ULONG tag = 0;
        Property property;
        // Values with a foreign name or an unexpected type are skipped, so one odd value does not
        // make the service unreadable.
        if (parseValueName(std::string(name.data(), nameLength), tag) && propertyOfValue(tag, type, data, property))
            properties.set(std::move(property));
    }
    // The UID comes from the key's name and is added after the values.
    properties.set(Property::binary(PR_SERVICE_UID, std::string(reinterpret_cast<const char*>(uid.ab), sizeof uid.ab)));
    return S_OK;
}

HRESULT ProfileStore::setServiceProperties(const std::string& profile, const MAPIUID& uid,
                                           const std::vector<Property>& properties) {
    // Everything is converted before the key is opened, so a type that cannot be stored is found
    // while the registry is still untouched. A write that fails later, in the second loop, leaves
    // the values before it in place.
    std::vector<std::pair<DWORD, std::vector<BYTE>>> values(properties.size());
    for (size_t i = 0; i < properties.size(); ++i)
        if (!valueOfProperty(properties[i], values[i].first, values[i].second)) return MAPI_E_INVALID_TYPE;
    OpenKey key;
    LSTATUS status = openKey(serviceKey(profile, uid), KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    for (size_t i = 0; i < properties.size(); ++i) {
        // The UID is the key's name, not one of its values.
        if (PROP_ID(properties[i].tag) == PROP_ID(PR_SERVICE_UID)) continue;
        status = RegSetValueExA(key.get(), profileValueName(properties[i].tag).c_str(), 0, values[i].first,
                                values[i].second.data(), static_cast<DWORD>(values[i].second.size()));
        if (status != ERROR_SUCCESS) return mapiResultOfRegistry(status);
    }
    return S_OK;
}

HRESULT ProfileStore::profileConfig(const std::string& profile, ProfileConfig& config) const {
    config = ProfileConfig();
    std::optional<std::string> stored = findProfile(profile);
    if (!stored) return MAPI_E_NOT_FOUND;
    config.name = *stored;
    std::vector<MAPIUID> uids;
    HRESULT result = services(*stored, uids);
    if (FAILED(result)) return result;
    for (const MAPIUID& uid : uids) {
        PropertyBag properties;
        // One unreadable service fails the whole configuration, so a logon does not go ahead with
        // part of a profile.
        if (FAILED(result = serviceProperties(*stored, uid, properties))) return result;
        MessageServiceConfig service;
        service.uid = uid;
        if (const Property* name = properties.find(PR_SERVICE_NAME)) service.serviceName = name->bytes;
        // Only PT_STRING8 properties are passed on, keyed by their full tag; numbers, flags,
        // binary values and string lists stay behind.
        for (const Property& property : properties.all())
            if (PROP_TYPE(property.tag) == PT_STRING8) service.textProps[property.tag] = property.bytes;
        config.services.push_back(std::move(service));
    }
    return S_OK;
}

}  // namespace mapiemu
