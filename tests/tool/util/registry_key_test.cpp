/*
 * Checks RegistryValue as an object in memory and RegistryKey against the emulated registry. The
 * first group uses keys that were never opened, so nothing but the object changes. The second
 * group writes and reads the registry with plain API calls through setRaw and rawValue, which
 * shows what the key object has loaded, cached or written through, independently of its own view.
 * The flags given to the key's constructor decide whether it creates a missing key, stays open and
 * reloads on access.
 */
#include "tool/util/registry_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace {

// The pointer is good as long as the string lives; a temporary lasts to the end of the call it is
// passed to.
const BYTE* bytesOf(const std::string& block) { return reinterpret_cast<const BYTE*>(block.data()); }
DWORD sizeOf(const std::string& block) { return static_cast<DWORD>(block.size()); }

// The rows follow one rule: the last byte counts as the list's end, and of the rest each string
// closed by a NUL is kept. "a\0b\0" without its last byte is "a\0b", where b is not closed, so the
// list is {"a"}. Three NULs leave two, which are two empty strings.
TEST(RegistryValueTest, MultiStringBlockRules) {
    using Strings = std::vector<std::string>;
    const struct {
        const char* title;
        std::string block;
        Strings strings;
    } cases[] = {
        {"well formed", std::string("a\0bc\0\0", 6), {"a", "bc"}},
        {"empty string in the middle", std::string("a\0\0b\0\0", 6), {"a", "", "b"}},
        {"final extra NUL missing", std::string("a\0b\0", 4), {"a"}},
        {"last string unterminated", std::string("a\0b", 3), {"a"}},
        {"one string without the extra NUL", std::string("ab\0", 3), {}},
        {"two empty strings", std::string("\0\0\0", 3), {"", ""}},
        {"two bytes", std::string("a\0", 2), {}},
        {"empty block", std::string(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RegistryKey key(0);
        RegistryValue& value = key.value("List");
        value.setMultiString(bytesOf(c.block), sizeOf(c.block), false);
        EXPECT_EQ(value.valueType(), static_cast<DWORD>(REG_MULTI_SZ));
        EXPECT_EQ(value.stringList(), c.strings);
    }
}

TEST(RegistryValueTest, KeepListLeavesTypeAndStrings) {
    RegistryKey key(0);
    RegistryValue& value = key.value("List");
    std::string first("one\0two\0\0", 9);
    value.setMultiString(bytesOf(first), sizeOf(first), false);
    std::string second("three\0\0", 7);
    // With the last argument true the new block replaces neither the strings nor the type, and a
    // value without a type stays at type 0.
    value.setMultiString(bytesOf(second), sizeOf(second), true);
    EXPECT_EQ(value.stringList(), (std::vector<std::string>{"one", "two"}));

    RegistryValue& untyped = key.value("Other");
    untyped.setMultiString(bytesOf(second), sizeOf(second), true);
    EXPECT_EQ(untyped.valueType(), 0u);
    EXPECT_TRUE(untyped.stringList().empty());
}

// Two bytes are held back for the closing NULs. Capacity 7 takes the first 5 bytes, "abc\0d", and
// then two NULs; capacity 4 takes "ab". Capacity 1 has room for a single NUL.
TEST(RegistryValueTest, MultiStringTextLaysOutTheStringsAndCutsToTheCapacity) {
    RegistryKey key(0);
    RegistryValue& value = key.value("List");
    std::string block("abc\0de\0\0", 8);
    value.setMultiString(bytesOf(block), sizeOf(block), false);

    const struct {
        size_t capacity;
        std::string layout;
    } cases[] = {
        {16, std::string("abc\0de\0\0", 8)}, {8, std::string("abc\0de\0\0", 8)}, {7, std::string("abc\0d\0\0", 7)},
        {4, std::string("ab\0\0", 4)},       {1, std::string("\0", 1)},
    };
    for (const auto& c : cases) {
        // The 4 extra '#' bytes lie beyond the capacity passed in and would show a write past it.
        std::string buffer(c.capacity + 4, '#');
        value.multiStringText(&buffer[0], c.capacity);
        EXPECT_EQ(buffer, c.layout + std::string(c.capacity + 4 - c.layout.size(), '#')) << c.capacity;
    }
    // As plain text a list shows its first string, since the NUL after it ends the C string.
    EXPECT_STREQ(value.text(), "abc");

    char buffer[8] = "#######";
    key.value("Text").setString("not a list");
    EXPECT_STREQ(key.value("Text").multiStringText(buffer, sizeof buffer), "");
}

// Numbers are shown unsigned, binary data reads up to its first NUL, and 3000 letters are cut to
// 2047.
TEST(RegistryValueTest, TextOfEachType) {
    RegistryKey key(0);
    EXPECT_STREQ(key.value("Number").setDword(0xFFFFFFFFu).text(), "4294967295");
    std::string binary("ab\0cd", 5);
    key.value("Binary").setBinary(bytesOf(binary), sizeOf(binary));
    EXPECT_STREQ(key.value("Binary").text(), "ab");
    std::string longText(3000, 't');
    EXPECT_EQ(std::string(key.value("Long").setString(longText.c_str()).text()), std::string(2047, 't'));
    EXPECT_STREQ(key.value("Never set").text(), "");
}

TEST(RegistryValueTest, EmptyBinaryChangesNothing) {
    RegistryKey key(0);
    RegistryValue& value = key.value("Value");
    value.setString("text");
    // A length of 0 is ignored rather than turning the value into an empty binary one.
    value.setBinary(bytesOf("x"), 0);
    EXPECT_EQ(value.valueType(), static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(value.text(), "text");
}

TEST(RegistryValueTest, NamesMatchWithoutRegardToCase) {
    RegistryKey key(0);
    RegistryValue& upper = key.value("FOO");
    EXPECT_EQ(&key.value("Foo"), &upper);
    // A shorter name is no match, and asking for an unknown name adds a value, hence the count of
    // 2.
    EXPECT_NE(&key.value("Fo"), &upper);
    EXPECT_EQ(key.valueCount(), 2u);
}

// Against the emulated registry.
class RegistryKeyTest : public testing::Test {
protected:
    static constexpr const char* kPath = "Software\\Pelmora\\Test";

    testsupport::FreshWorkstation workstation;

    // Sets a value with the plain registry calls, creating the key.
    void setRaw(const char* name, DWORD type, const std::string& data) {
        HKEY handle = nullptr;
        // Returns from the helper when the key cannot be made, so the calls below never see a null
        // handle.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                  &handle, nullptr),
                  ERROR_SUCCESS);
        // The data is stored as given, so strings must bring their own closing NULs.
        EXPECT_EQ(RegSetValueExA(handle, name, 0, type, bytesOf(data), sizeOf(data)), ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    // The value as the registry holds it; "<absent>" when it does not.
    std::string rawValue(const char* name, DWORD* type = nullptr) {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPath, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return "<absent>";
        char data[4096];
        DWORD size = sizeof data;
        DWORD valueType = 0;
        // Data of more than 4096 bytes makes the query fail and would also read as "<absent>".
        LSTATUS status = RegQueryValueExA(handle, name, nullptr, &valueType, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(handle);
        if (status != ERROR_SUCCESS) return "<absent>";
        if (type) *type = valueType;
        // Stored NULs are kept in the result, which is why callers compare with lengths such as 9
        // for "Exchange\0".
        return std::string(data, size);
    }
};

TEST_F(RegistryKeyTest, MissingKeyOpensOnlyWithCreate) {
    RegistryKey plain(0);
    EXPECT_FALSE(plain.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    EXPECT_FALSE(plain.isOpen());

    RegistryKey creating(RK_CREATE);
    EXPECT_TRUE(creating.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    EXPECT_TRUE(creating.isOpen());

    // Opening without RK_CREATE now succeeds, which proves that the key was created in the
    // registry and not just in the object.
    RegistryKey again(0);
    EXPECT_TRUE(again.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
}

TEST_F(RegistryKeyTest, LoadsTheTypesItKnowsAndSkipsTheRest) {
    setRaw("", REG_SZ, std::string("Microsoft Outlook\0", 18));
    setRaw("Count", REG_DWORD, std::string("\x2a\0\0\0", 4));
    setRaw("Blob", REG_BINARY, "bytes");
    setRaw("List", REG_MULTI_SZ, std::string("x\0y\0\0", 5));
    setRaw("Expand", REG_EXPAND_SZ, std::string("%SYSTEMROOT%\0", 13));
    setRaw("Huge", REG_SZ, std::string(3000, 'h') + '\0');

    RegistryKey key(0);
    ASSERT_TRUE(key.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    // Counted before the lookups below, since asking for "Expand" or "Huge" by name adds an
    // untyped value. Of the six values set, the expandable string and the one of 3001 bytes are
    // not loaded.
    EXPECT_EQ(key.valueCount(), 4u);
    EXPECT_STREQ(key.value("").text(), "Microsoft Outlook");
    EXPECT_STREQ(key.value("COUNT").text(), "42");
    EXPECT_STREQ(key.value("blob").text(), "bytes");
    EXPECT_EQ(key.value("List").stringList(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(key.value("Expand").valueType(), 0u);
    EXPECT_STREQ(key.value("Expand").text(), "");
    EXPECT_STREQ(key.value("Huge").text(), "");
}

TEST_F(RegistryKeyTest, SettersWriteThroughAnOpenKeyOnly) {
    // Creates the key, which a RegistryKey without RK_CREATE could not open.
    setRaw("Seed", REG_SZ, std::string("s\0", 2));
    RegistryKey key(0);
    RegistryValue& closedValue = key.value("Early");
    closedValue.setString("object only");
    EXPECT_EQ(rawValue("Early"), "<absent>");

    ASSERT_TRUE(key.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE | KEY_SET_VALUE, false));
    DWORD type = 0;
    key.value("Name").setString("Exchange");
    EXPECT_EQ(rawValue("Name", &type), std::string("Exchange\0", 9));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    key.value("Number").setDword(0x01020304);
    // The number is stored with its lowest byte first, so 0x01020304 begins with 04.
    EXPECT_EQ(rawValue("Number", &type), "\x04\x03\x02\x01");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    std::string block("a\0b\0", 4);
    key.value("List").setMultiString(bytesOf(block), sizeOf(block), false);
    // The block goes out byte for byte, though as a list it would yield just "a" for want of the
    // extra NUL.
    EXPECT_EQ(rawValue("List", &type), block);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));

    key.close();
    key.value("Name").setString("changed in memory");
    EXPECT_EQ(rawValue("Name"), std::string("Exchange\0", 9));
    EXPECT_STREQ(key.value("Name").text(), "changed in memory");
}

TEST_F(RegistryKeyTest, SamePathKeepsTheValuesAnotherPathDropsThem) {
    setRaw("Seed", REG_SZ, std::string("s\0", 2));
    RegistryKey key(0);
    ASSERT_TRUE(key.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    RegistryValue* seed = &key.value("Seed");
    key.value("InMemory").setString("kept");

    // The path differs in case alone and counts as the same, so even the address of a value stays
    // good.
    ASSERT_TRUE(key.open("SOFTWARE\\pelmora\\TEST", HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    EXPECT_EQ(&key.value("Seed"), seed);
    EXPECT_STREQ(key.value("InMemory").text(), "kept");

    // The old values are dropped although the new path does not open, so pointers such as seed
    // must not be used after this.
    EXPECT_FALSE(key.open("Software\\Pelmora\\Elsewhere", HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    EXPECT_EQ(key.valueCount(), 0u);
}

TEST_F(RegistryKeyTest, OnDemandKeyOpensPerOperationAndRefreshReloads) {
    setRaw("Client", REG_SZ, std::string("first\0", 6));
    RegistryKey key(RK_ON_DEMAND | RK_REFRESH);
    ASSERT_TRUE(key.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE | KEY_SET_VALUE, false));
    // Opening loads the values and then lets go of the registry key, so isOpen is false after a
    // success.
    EXPECT_FALSE(key.isOpen());
    EXPECT_STREQ(key.value("Client").text(), "first");

    // Changed behind the object's back; RK_REFRESH makes the next lookup read it again.
    setRaw("Client", REG_SZ, std::string("second\0", 7));
    EXPECT_STREQ(key.value("Client").text(), "second");
    EXPECT_FALSE(key.isOpen());

    // Writing needs KEY_SET_VALUE in the access given to open, as the key is opened again for the
    // write.
    key.value("Client").setString("third");
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(rawValue("Client"), std::string("third\0", 6));
}

TEST_F(RegistryKeyTest, WithoutRefreshReadsServeTheLoadedValues) {
    setRaw("Client", REG_SZ, std::string("first\0", 6));
    RegistryKey key(0);
    ASSERT_TRUE(key.open(kPath, HKEY_CURRENT_USER, KEY_QUERY_VALUE, false));
    setRaw("Client", REG_SZ, std::string("second\0", 7));
    // The registry holds "second" by now, but without RK_REFRESH the value loaded by open is
    // served.
    EXPECT_STREQ(key.value("Client").text(), "first");
}

}  // namespace
