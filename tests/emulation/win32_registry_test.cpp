// The emulated registry through its A functions, against a fresh workstation.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/registry_handle.h"
#include "mapiemu/win32.h"
#include "tests/support/workstation.h"

namespace {

using testsupport::FreshWorkstation;
using testsupport::readFile;
using testsupport::writeFile;

// Exercises the registry functions for values, keys, access rights and errors, and checks that
// what they do is kept in the hive files below the workstation's registry folder. Tests set keys
// up through createKey and setString, read them back through the functions, and in places read,
// replace or write-protect the .reg files or run mapiemu on the same root. Each test declares its
// workstation before its Key handles, so the handles are destroyed first.
const char* const kMailClientKey = "Software\\Clients\\Mail";
const char* const kProfilesKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";

using Key = RegistryHandle;

// The size counts the terminating NUL, as the registry expects for text, so "x" is stored as two
// bytes. The status is returned unjudged because many callers expect a failure.
LSTATUS setString(HKEY key, const char* name, const std::string& text, DWORD type = REG_SZ) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// Missing keys along the path are created as well, so tests can name a deep path at once. Whether
// the key was new is not reported; a test that needs to know calls the function directly.
LSTATUS createKey(HKEY root, const char* path, Key& key, REGSAM access = KEY_ALL_ACCESS) {
    return RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr);
}

// Every failure gives "<missing>", including a value too large for the 512 bytes. It suits text
// values only, since the last byte is taken to be the NUL.
std::string queryString(HKEY key, const char* name, DWORD* type = nullptr) {
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return "<missing>";
    // The stored size includes the NUL, which is dropped. An empty value has size 0, and
    // subtracting 1 from that would wrap round to a huge length.
    return std::string(buffer, size ? size - 1 : 0);
}

// Names come in the order of enumeration, which the callers compare. Any failure ends the list,
// not just running out of keys.
std::vector<std::string> subkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // The call replaces the buffer size with the length of the name, so it has to be set again
        // in every round. Otherwise a short name would leave too little room for a longer one.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

TEST(Win32Registry, FreshWorkstationHasTheMailClientKeyWithoutDefaultAndAnEmptyProfilesKey) {
    FreshWorkstation workstation;
    Key mail;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_READ, mail.put()), ERROR_SUCCESS);
    DWORD size = 0;
    // The empty name stands for the key's default value. The key was opened just above, so this
    // error can only mean that the value is absent.
    EXPECT_EQ(RegQueryValueExA(mail.get(), "", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    Key profiles;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProfilesKey, 0, KEY_READ, profiles.put()), ERROR_SUCCESS);
    // The odd starting values prove that the zeros checked below were written by the call.
    DWORD subkeys = 99, values = 99;
    char className[260];
    DWORD classLength = sizeof className;
    ASSERT_EQ(RegQueryInfoKeyA(profiles.get(), className, &classLength, nullptr, &subkeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(classLength, 0u);

    // Searching backwards from position 0 can match only at the start, so 0 means the file begins
    // with this line.
    EXPECT_EQ(readFile(workstation.root() / "registry" / "HKEY_LOCAL_MACHINE.reg").rfind(
                  "Windows Registry Editor Version 5.00\r\n", 0),
              0u);
}

// The inner block closes the writing handle before anything is read back, so the checks rely on
// what reached the file.
TEST(Win32Registry, ValuesOfEveryTypeSurviveAnotherProcessReadingTheFile) {
    FreshWorkstation workstation;
    {
        Key key;
        ASSERT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Korvane\\Types", key), ERROR_SUCCESS);
        DWORD number = 0xFFFFFFFF;
        const BYTE binary[] = {0x00, 0x01, 0xFE, 0xFF};
        // The array has 14 bytes: 5 and two NULs, 5 and one NUL, and the NUL the compiler adds,
        // which serves as the end of the list.
        const char multi[] = "first\0\0third\0";  // an empty string in the middle
        // A null name addresses the default value, just as an empty one does, and the file shows
        // it as @.
        ASSERT_EQ(setString(key.get(), nullptr, "the default"), ERROR_SUCCESS);
        // The bytes 0x80 and 0xE9 are the euro sign and é in Windows-1252. The quotes and
        // backslashes test the escaping in the file.
        ASSERT_EQ(setString(key.get(), "Text", "say \"\\hi\\\" \x80 caf\xE9"), ERROR_SUCCESS);
        ASSERT_EQ(setString(key.get(), "Path", "%SystemRoot%\\system32", REG_EXPAND_SZ), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "Number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "Binary", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi),
                                 sizeof multi),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "Nothing", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
        // The file holds one value per line, so a line break in a name is refused.
        ASSERT_EQ(setString(key.get(), "Two\nLines", "x"), ERROR_INVALID_PARAMETER);
    }
    std::string hive = readFile(workstation.root() / "registry" / "HKEY_CURRENT_USER.reg");
    // Text is stored as UTF-8, where 0x80 turns into E2 82 AC and 0xE9 into C3 A9. Each quote and
    // backslash of the value gets a backslash in front.
    EXPECT_NE(hive.find("[HKEY_CURRENT_USER\\Software\\Korvane\\Types]\r\n"
                        "@=\"the default\"\r\n"
                        "\"Text\"=\"say \\\"\\\\hi\\\\\\\" \xE2\x82\xAC caf\xC3\xA9\"\r\n"),
              std::string::npos)
        << hive;
    EXPECT_NE(hive.find("\"Number\"=dword:ffffffff\r\n\"Binary\"=hex:00,01,fe,ff\r\n"), std::string::npos) << hive;

    // Another process reads the file afresh: what it lists is what was set.
    testsupport::ProcessResult listed = testsupport::runProcess(
        {PELMORA_MAPIEMU, "reg", "get", "HKCU\\Software\\Korvane\\Types", "List"}, workstation.root());
    // NULs between the strings are printed as \0, so the empty middle string stays visible, while
    // those at the end are left out.
    EXPECT_EQ(listed.out, "REG_MULTI_SZ first\\0\\0third\n");

    Key key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\KORVANE\\types", 0, KEY_QUERY_VALUE, key.put()),
              ERROR_SUCCESS);
    struct Expected {
        const char* name;
        DWORD type;
        std::string data;
    };
    // The rows follow the order in which the values were set, because enumeration is expected to
    // keep it. Text sizes include the NUL, so "the default" has 11 + 1 = 12 bytes. The path comes
    // back with %SystemRoot% unexpanded, and explicit lengths keep data that starts with or
    // contains a NUL whole.
    const Expected expected[] = {
        {"", REG_SZ, std::string("the default", 12)},
        {"Text", REG_SZ, std::string("say \"\\hi\\\" \x80 caf\xE9", 18)},
        {"Path", REG_EXPAND_SZ, std::string("%SystemRoot%\\system32", 22)},
        {"Number", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"Binary", REG_BINARY, std::string("\x00\x01\xFE\xFF", 4)},
        {"List", REG_MULTI_SZ, std::string("first\0\0third\0", 14)},
        {"Nothing", REG_NONE, std::string()},
    };
    DWORD index = 0;
    for (const Expected& value : expected) {
        char name[64];
        // Going in, this is the size of the buffer with room for the NUL; coming out, it is the
        // length without it. That is why it is set anew for each value.
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        BYTE data[64];
        DWORD size = sizeof data;
        ASSERT_EQ(RegEnumValueA(key.get(), index++, name, &nameLength, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(name, nameLength), value.name);
        EXPECT_EQ(type, value.type) << value.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), value.data) << value.name;
    }
    char name[64];
    DWORD nameLength = sizeof name;
    // The index is now 7, one past the last value, so the refused name with the line break has
    // left no entry behind.
    EXPECT_EQ(RegEnumValueA(key.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST(Win32Registry, EnumValueFollowsTheDocumentedSizeRules) {
    FreshWorkstation workstation;
    Key key;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Sizes", key), ERROR_SUCCESS);
    ASSERT_EQ(setString(key.get(), "Name", "0123456789"), ERROR_SUCCESS);

    char name[16];
    DWORD nameLength = 4;  // "Name" needs 5 with its NUL
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // Five bytes are just enough for four letters and the NUL, and the length reported back is 4.
    nameLength = 5;
    DWORD size = 0;
    DWORD type = 0;
    ASSERT_EQ(RegEnumValueA(key.get(), 0, name, &nameLength, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(nameLength, 4u);
    EXPECT_EQ(size, 11u);  // a null data pointer asks for the size
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    BYTE data[8];
    size = sizeof data;
    nameLength = sizeof name;
    // Eight bytes cannot take the 11 of the value, so the call fails but still reports the size a
    // second attempt would need.
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &nameLength, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    nameLength = sizeof name;
    // A data buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &nameLength, nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER);

    DWORD longestName = 0, largestData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                               &largestData, nullptr, nullptr),
              ERROR_SUCCESS);
    // The longest name is given without its NUL but the largest data with it, so a caller has to
    // add 1 for the name buffer only.
    EXPECT_EQ(longestName, 4u);
    EXPECT_EQ(largestData, 11u);
}

TEST(Win32Registry, KeysMatchWithoutRegardToCaseKeepTheirSpellingAndEnumerateAlphabetically) {
    FreshWorkstation workstation;
    // The names are created out of order and in mixed case, so neither the order of creation nor
    // plain byte order gives the expected list.
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) {
        Key key;
        std::string path = std::string("Software\\Order\\") + name;
        ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, path.c_str(), key), ERROR_SUCCESS);
    }
    Key again;
    DWORD disposition = 0;
    // Opening the key under another spelling must not rename it: the list below still shows
    // "Alpha".
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\order\\ALPHA", 0, nullptr, 0, KEY_READ, nullptr,
                              again.put(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    Key order;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Order", 0, KEY_READ, order.put()), ERROR_SUCCESS);
    // Case is ignored in sorting. By byte value "Delta" would come before "beta".
    EXPECT_EQ(subkeyNames(order.get()), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));

    char name[4];
    DWORD length = sizeof name;  // "Alpha" does not fit
    EXPECT_EQ(RegEnumKeyExA(order.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = sizeof name;
    // Four keys have the indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(order.get(), 4, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST(Win32Registry, DocumentedErrors) {
    FreshWorkstation workstation;
    Key readOnly;
    // This handle may query values and nothing else, so both setting a value and listing subkeys
    // through it are refused below.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_QUERY_VALUE, readOnly.put()), ERROR_SUCCESS);
    Key missing;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_READ, missing.put()),
              ERROR_FILE_NOT_FOUND);
    // A failed open must leave the holder empty, so there is no handle to close.
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(setString(readOnly.get(), "", "x"), ERROR_ACCESS_DENIED);
    char name[16];
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(readOnly.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(HKEY_LOCAL_MACHINE, "nothing"), ERROR_FILE_NOT_FOUND);
    // No call in this test has returned this value as a handle, so both using it and closing it
    // must report an invalid handle.
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7777));
    EXPECT_EQ(setString(bogus, "x", "y"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // The reserved argument is 1 where 0 is required. That is reported before the missing write
    // access, which would give a different error on this handle.
    EXPECT_EQ(RegSetValueExA(readOnly.get(), "x", 1, REG_SZ, nullptr, 0), ERROR_INVALID_PARAMETER);

    Key parent;
    // The handle is on Child, the last key of the path, while Parent is created along the way.
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Parent\\Child", parent), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_ACCESS_DENIED);  // it has a subkey
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent\\Child"), ERROR_SUCCESS);
    // The handle outlives its key. Writing through it must say that the key is gone and not bring
    // it back.
    EXPECT_EQ(setString(parent.get(), "x", "y"), ERROR_KEY_DELETED);
    // With the child gone the same call that was refused above succeeds.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_FILE_NOT_FOUND);
}

TEST(Win32Registry, AKeyMarkedDenyWriteRefusesWriteAccessToEveryone) {
    FreshWorkstation workstation;
    // The mark is set through the tool before any key is opened, so the opens below have to find
    // it in the hive.
    testsupport::mapiemu(workstation.root(), {"reg", "deny-write", "HKLM\\Software\\Clients\\Mail"});

    struct Case {
        REGSAM access;
        LSTATUS expected;
    };
    // Asking for a single write right is enough to be refused, even together with a right that
    // would be granted alone.
    for (const Case& c : {Case{KEY_READ, ERROR_SUCCESS}, Case{KEY_QUERY_VALUE | KEY_SET_VALUE, ERROR_ACCESS_DENIED},
                          Case{KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED}, Case{KEY_ALL_ACCESS, ERROR_ACCESS_DENIED}}) {
        Key key;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, c.access, key.put()), c.expected) << c.access;
    }
    Key below;
    // Only read access is asked for, but creating the key would change its marked parent, so it is
    // refused all the same.
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail\\Below", below, KEY_READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMailClientKey), ERROR_ACCESS_DENIED);
    // The rest of the hive stays writable.
    Key other;
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, "Software\\Clients\\News", other), ERROR_SUCCESS);
}

TEST(Win32Registry, AHiveFileThatCannotBeWrittenRefusesWriteAccess) {
    FreshWorkstation workstation;
    Key opened;
    // This handle gets full access while the file is still writable. It is used further down to
    // show that a right granted earlier does not get past the file's mode.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_ALL_ACCESS, opened.put()), ERROR_SUCCESS);
    auto hive = workstation.root() / "registry" / "HKEY_LOCAL_MACHINE.reg";
    std::string before = readFile(hive);
    ASSERT_EQ(::chmod(hive.c_str(), 0444), 0);

    Key key;
    // Write access is already refused on opening, not only at the first write, while reading the
    // same key still works.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_SET_VALUE, key.put()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_READ, key.put()), ERROR_SUCCESS);
    EXPECT_EQ(setString(opened.get(), "", "Microsoft Outlook"), ERROR_ACCESS_DENIED);
    // The refused write must not leave a partial change in the file.
    EXPECT_EQ(readFile(hive), before);
    // The other hive is not affected.
    Key user;
    // Each root key has its own file, so write protection on one does not stop changes in the
    // other.
    EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Still", user), ERROR_SUCCESS);
    ::chmod(hive.c_str(), 0644);
}

TEST(Win32Registry, AHandEditedHiveLoadsAndAWriteChangesOnlyTheLineOfItsValue) {
    FreshWorkstation workstation;
    testsupport::mapiemu(workstation.root(), {"init"});
    auto hive = workstation.root() / "registry" / "HKEY_LOCAL_MACHINE.reg";
    // The text is split around the line of the default value, so the final check can name that
    // line alone as changed.
    const std::string before = "REGEDIT4\n; edited by hand\n[HKLM\\Software\\Clients\\Mail]\n";
    const std::string after =
        "\"Flags\"=DWORD:0000002A\n"
        "\"Blob\"=hex:01,02,\\\n"
        "   03\n"
        "; about the next line\n"
        "this line is not a value\n";
    // The blanks around the name, the equals sign and the value have to be accepted by the reader.
    // They vanish once this line is rewritten.
    writeFile(hive, before + "  @ = \"Mozilla Thunderbird\"  \n" + after);
    Key mail;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientKey, 0, KEY_ALL_ACCESS, mail.put()), ERROR_SUCCESS);
    EXPECT_EQ(queryString(mail.get(), nullptr), "Mozilla Thunderbird");
    DWORD flags = 0, size = sizeof flags;
    ASSERT_EQ(RegQueryValueExA(mail.get(), "flags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size),
              ERROR_SUCCESS);
    // The hex digits 2A are 2 * 16 + 10 = 42. The value is also found under a lowercase name.
    EXPECT_EQ(flags, 42u);
    BYTE blob[8];
    size = sizeof blob;
    ASSERT_EQ(RegQueryValueExA(mail.get(), "Blob", nullptr, nullptr, blob, &size), ERROR_SUCCESS);
    // Two bytes stand before the continuation and one after it, and all three must arrive as one
    // value.
    EXPECT_EQ(size, 3u);

    ASSERT_EQ(setString(mail.get(), "", "Microsoft Outlook"), ERROR_SUCCESS);
    // The new line has the usual compact form and keeps the file's line feed. The continued data,
    // the comment and the unreadable line stay byte for byte.
    EXPECT_EQ(readFile(hive), before + "@=\"Microsoft Outlook\"\n" + after);
}

TEST(Win32Registry, TwoWritersAtOnceLoseNothing) {
    FreshWorkstation workstation;
    Key key;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Busy", key), ERROR_SUCCESS);
    // The other side writes this many values and this thread four times as many. Their names start
    // differently, so neither overwrites the other's and every lost update lowers the final count.
    const int kValuesEach = 25;
    // Another process writes its values through mapiemu while this one writes its own.
    std::thread otherProcess([&] {
        // Every value is set by a process of its own, which has to read the hive and write it back
        // while this thread does the same.
        for (int index = 0; index < kValuesEach; ++index)
            testsupport::runProcess({PELMORA_MAPIEMU, "reg", "set", "HKCU\\Software\\Busy",
                                     "process" + std::to_string(index), "REG_SZ", "p"},
                                    workstation.root());
    });
    for (int index = 0; index < kValuesEach * 4; ++index) {
        Key own;
        // The key is opened again for each write, so opening is tested against a changing file
        // too.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Busy", 0, KEY_SET_VALUE, own.put()), ERROR_SUCCESS);
        ASSERT_EQ(setString(own.get(), ("thread" + std::to_string(index)).c_str(), "t"), ERROR_SUCCESS);
    }
    // The count is only final once the other writer has finished.
    otherProcess.join();
    DWORD values = 0;
    // The handle dates from before all the writes, so a correct count also shows that it sees what
    // other processes have added since.
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // 25 values from the other side and 100 from this one make 125, which is 25 * 5.
    EXPECT_EQ(values, static_cast<DWORD>(kValuesEach * 5));
}

}  // namespace
