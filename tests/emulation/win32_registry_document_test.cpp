// A hive file's text, read and written: what a hand edit keeps, what an
// edit changes, and what is no hive at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulation/win32/code_page.h"
#include "emulation/win32/registry_document.h"
#include "tests/fuzz/registry_document_property.h"
#include "tests/support/workstation.h"

namespace {

using mapiemu::HiveDocument;
using mapiemu::HiveProblem;
using mapiemu::RegistryKeyNode;
using mapiemu::RegistryValueEntry;

// Checks that registry text is parsed into keys and values, that unedited text comes back
// unchanged, and that an edit touches only the lines it concerns. It works on strings in memory:
// readHive parses, editableKey gives the node to hand to setValue, addSubkey or a removal, and
// text() returns the result, which is often parsed again. Value data is UTF-16, low byte first,
// with a closing NUL, so ansiText and textValue convert between that form and plain strings. The
// last tests cover texts that must be refused and run the fuzzer's check over its seed files.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// The problem's line and message go into the failure output. EXPECT is used because ASSERT cannot
// return from a function that has a result, so after a failed read the caller still gets the
// document.
HiveDocument readHive(const std::string& text) {
    HiveDocument hive("HKEY_CURRENT_USER");
    HiveProblem problem;
    EXPECT_TRUE(hive.read(text, problem)) << "line " << problem.line << ": " << problem.message;
    return hive;
}

// What the A functions would hand out for a text value: ANSI, without the NUL.
std::string ansiText(const RegistryValueEntry* value) {
    // The marker keeps an absent value distinct from one whose text is empty.
    if (!value) return "<missing>";
    std::u16string units;
    // Two bytes make one unit, low byte first: E9 00 becomes U+00E9. The bound ignores an odd last
    // byte and also copes with empty data.
    for (size_t index = 0; index + 1 < value->data.size(); index += 2)
        units += static_cast<char16_t>(value->data[index] | (value->data[index + 1] << 8));
    // Only one NUL is dropped, so a surplus one would show in the comparison.
    if (!units.empty() && units.back() == u'\0') units.pop_back();
    // The way to ANSI leads through UTF-8, and U+20AC, the euro sign, comes out as the single byte
    // 0x80.
    return mapiemu::ansiOfUtf8(mapiemu::utf8OfUtf16(units));
}

// Builds the data as the registry stores it, terminator included: "new" becomes the eight bytes 6E
// 00 65 00 77 00 00 00.
RegistryValueEntry textValue(const std::string& name, const std::string& utf8) {
    RegistryValueEntry value;
    value.name = name;
    value.type = REG_SZ;
    for (char16_t unit : mapiemu::utf16OfUtf8(utf8) + u'\0') {
        value.data.push_back(static_cast<BYTE>(unit & 0xFF));
        value.data.push_back(static_cast<BYTE>(unit >> 8));
    }
    return value;
}

// Every row's text must contain a section for key X, even where the value is expected to be
// missing, because the loop stops at a null key.
TEST(HiveDocument, HandEditsReadAsMeantAndWriteBackByteForByte) {
    struct Case {
        const char* what;
        std::string text;
        std::string name;      // a value of HKCU\X
        std::string expected;  // its text as the A functions give it
    };
    // In the first two rows a backslash at a line's end must not swallow the "Name" line, since
    // what precedes it is no complete value. Both HKCU and the full root name are accepted.
    // Sections that differ only in case are one key, so "second" replaces "first", and a value set
    // to a bare minus sign is removed.
    const Case cases[] = {
        {"an unreadable line ending in a backslash keeps the next line",
         kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Broken\"=\"no end\\\r\n\"Name\"=\"kept\"\r\n", "Name", "kept"},
        {"a hex value broken off keeps its continuation line as text",
         kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Odd\"=hex:01,\\\r\n\"Name\"=\"kept\"\r\n", "Name", "kept"},
        {"a lone backslash line before an empty one", kHeader + "[HKEY_CURRENT_USER\\X]\r\n\\\r\n\r\n", "Name",
         "<missing>"},
        {"a byte that is not UTF-8 is its Windows-1252 character",
         kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Name\"=\"Caf\xe9\"\r\n", "Name", "Caf\xe9"},
        {"UTF-8 text", kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Name\"=\"Caf\xc3\xa9 \xe2\x82\xac\"\r\n", "Name",
         "Caf\xe9 \x80"},
        {"a value-like line before the first key is text",
         kHeader + "\"Name\"=\"early\"\r\n[HKEY_CURRENT_USER\\X]\r\n", "Name", "<missing>"},
        {"line feeds only, no line end at the end, REGEDIT4",
         "REGEDIT4\n\n[HKCU\\X]\n  \"Name\" = \"spaced\"  \n; note", "Name", "spaced"},
        {"a key in two sections: the later line wins",
         kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Name\"=\"first\"\r\n[HKEY_CURRENT_USER\\Y]\r\n"
                   "[HKEY_CURRENT_USER\\x]\r\n\"name\"=\"second\"\r\n",
         "Name", "second"},
        {"a deletion line takes the value away",
         kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Name\"=\"gone\"\r\n\"Name\"=-\r\n", "Name", "<missing>"},
        {"another hive's keys are text",
         kHeader + "[HKEY_LOCAL_MACHINE\\X]\r\n\"Name\"=\"theirs\"\r\n[HKEY_CURRENT_USER\\X]\r\n", "Name", "<missing>"},
        {"a byte order mark", "\xEF\xBB\xBF" + kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"Name\"=\"marked\"\r\n", "Name",
         "marked"},
    };
    for (const Case& c : cases) {
        HiveDocument hive = readHive(c.text);
        const RegistryKeyNode* key = hive.key({"X"});
        // The next check dereferences the key, so a missing one has to end the test here.
        ASSERT_NE(key, nullptr) << c.what;
        EXPECT_EQ(ansiText(key->value(c.name)), c.expected) << c.what;
        // Parsing must not tidy anything: spacing, line ends, the byte order mark and unreadable
        // lines all have to come back.
        EXPECT_EQ(hive.text(), c.text) << c.what;
        // The empty path is the hive's root. A value line before the first key, or below another
        // hive's key, must not end up there.
        EXPECT_EQ(hive.key({})->values().size(), 0u) << c.what;
    }
}

TEST(HiveDocument, AnEditChangesOnlyTheLinesOfWhatItChanges) {
    // The uppercase DWORD, the unreadable line ending in a backslash and the comment between two
    // keys are all things a rewrite of the whole file would be likely to alter or move.
    const std::string mail = kHeader +
                             "; kept\r\n"
                             "[HKEY_CURRENT_USER\\Mail]\r\n"
                             "\"A\"=DWORD:0000002A\r\n"
                             "garbage\\\r\n"
                             "\"B\"=\"two\"\r\n"
                             "; about the next key\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Mail\\Sub]\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Zeta]\r\n";
    struct Case {
        const char* what;
        std::function<void(HiveDocument&)> edit;
        std::string expected;
    };
    // The return type is spelt out because a lambda would otherwise return a copy of the node, and
    // the edit would miss the document. The key is looked up in the hive passed in, as each row
    // has its own.
    auto mailKey = [](HiveDocument& hive) -> RegistryKeyNode& { return *hive.editableKey({"Mail"}); };
    // A new key comes after Mail\Sub, the end of its parent's subtree, and brings an empty line of
    // its own. The value with the empty name is written as @. In the last row, substr skips the
    // header and the 8 bytes of "; kept" with its CRLF, because the root's section goes between
    // that comment and the first key.
    const Case cases[] = {
        {"a changed value is rewritten where it was, its name spelt as before",
         [&](HiveDocument& hive) { hive.setValue(mailKey(hive), textValue("b", "new")); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER\\Mail]\r\n\"A\"=DWORD:0000002A\r\ngarbage\\\r\n\"B\"=\"new\"\r\n"
                   "; about the next key\r\n\r\n[HKEY_CURRENT_USER\\Mail\\Sub]\r\n\r\n[HKEY_CURRENT_USER\\Zeta]\r\n"},
        {"a new value follows the last one, before the comment on the next key",
         [&](HiveDocument& hive) { hive.setValue(mailKey(hive), textValue("C", "three")); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER\\Mail]\r\n\"A\"=DWORD:0000002A\r\ngarbage\\\r\n\"B\"=\"two\"\r\n"
                   "\"C\"=\"three\"\r\n; about the next key\r\n\r\n[HKEY_CURRENT_USER\\Mail\\Sub]\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Zeta]\r\n"},
        {"a removed value takes its line with it",
         [&](HiveDocument& hive) { EXPECT_TRUE(hive.removeValue(mailKey(hive), "a")); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER\\Mail]\r\ngarbage\\\r\n\"B\"=\"two\"\r\n; about the next key\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Mail\\Sub]\r\n\r\n[HKEY_CURRENT_USER\\Zeta]\r\n"},
        {"a new key goes after its parent's subtree",
         [&](HiveDocument& hive) { hive.addSubkey(mailKey(hive), "New"); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER\\Mail]\r\n\"A\"=DWORD:0000002A\r\ngarbage\\\r\n\"B\"=\"two\"\r\n"
                   "; about the next key\r\n\r\n[HKEY_CURRENT_USER\\Mail\\Sub]\r\n\r\n[HKEY_CURRENT_USER\\Mail\\New]\r\n"
                   "\r\n[HKEY_CURRENT_USER\\Zeta]\r\n"},
        {"a removed key takes its section with it",
         [&](HiveDocument& hive) { EXPECT_TRUE(hive.removeSubkey(mailKey(hive), "SUB")); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER\\Mail]\r\n\"A\"=DWORD:0000002A\r\ngarbage\\\r\n\"B\"=\"two\"\r\n"
                   "; about the next key\r\n\r\n[HKEY_CURRENT_USER\\Zeta]\r\n"},
        {"the deny-write mark goes right below the key's line",
         [&](HiveDocument& hive) { hive.setWriteDenied(*hive.editableKey({"Zeta"}), true); },
         mail + "; mapiemu: deny-write\r\n"},
        {"the hive's own key goes first",
         [&](HiveDocument& hive) { hive.setValue(*hive.editableKey({}), textValue("", "root")); },
         kHeader + "; kept\r\n[HKEY_CURRENT_USER]\r\n@=\"root\"\r\n\r\n" + mail.substr(kHeader.size() + 8)},
    };
    for (const Case& c : cases) {
        // Each edit starts from the unedited text, so the rows do not depend on their order.
        HiveDocument hive = readHive(mail);
        c.edit(hive);
        EXPECT_EQ(hive.text(), c.expected) << c.what;
        // What was written reads back as what was edited.
        HiveDocument again = readHive(hive.text());
        EXPECT_EQ(again.text(), c.expected) << c.what;
    }

    // The mark is an ordinary comment line to other readers but sets a flag here. Clearing the
    // flag must remove exactly that line, which leaves the text as it was before.
    HiveDocument denied = readHive(mail + "; mapiemu: deny-write\r\n");
    EXPECT_TRUE(denied.root().subkey("Zeta")->isWriteDenied());
    denied.setWriteDenied(*denied.editableKey({"Zeta"}), false);
    EXPECT_EQ(denied.text(), mail);
}

TEST(HiveDocument, LongBinaryDataIsContinuedAndAFileWithoutLineEndsGetsThemWhereItGrows) {
    // The last line has no line end, so one must be added before the new value can follow. The
    // line feed is taken over from the rest of the text.
    HiveDocument hive = readHive("REGEDIT4\n[HKCU\\X]\n\"A\"=\"1\"");
    RegistryValueEntry blob;
    blob.name = "Blob";
    blob.type = REG_BINARY;
    // Forty bytes at three characters each, as in "ab,", come to about 120 characters, which is
    // enough to force a continuation.
    blob.data.assign(40, 0xAB);
    hive.setValue(*hive.editableKey({"X"}), blob);
    // The new section is written with the full root name although the text itself uses HKCU.
    hive.addSubkey(*hive.editableKey({}), "Y");
    std::string text = hive.text();
    const std::string start = "REGEDIT4\n[HKCU\\X]\n\"A\"=\"1\"\n\"Blob\"=hex:ab,";
    const std::string end = "ab,ab\n[HKEY_CURRENT_USER\\Y]\n\n";
    EXPECT_EQ(text.compare(0, start.size(), start), 0) << text;
    // A continued line breaks after a comma, with a backslash, and the next one is indented by two
    // spaces.
    EXPECT_NE(text.find(",\\\n  ab,"), std::string::npos) << text;
    // With a shorter text the subtraction below would wrap round and substr would throw.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    HiveDocument again = readHive(text);
    // Reading joins the continued lines into the same 40 bytes, and the value is found under
    // another spelling of its name.
    EXPECT_EQ(again.key({"X"})->value("blob")->data, blob.data);
}

TEST(HiveDocument, WhatIsNoHiveNamesItsLine) {
    struct Case {
        std::string text;
        size_t line;
        std::string message;
    };
    const Case cases[] = {
        {"", 1, "not a registry file: its first line is not \"Windows Registry Editor Version 5.00\""},
        {"\x7f" "ELF\x01\x01\x01\0\0\0", 1, "not a registry file"},
        {"[HKEY_CURRENT_USER\\X]\r\n", 1, "not a registry file"},
        {kHeader + "[HKEY_CURRENT_USER\\X]\r\n\"A\"=\"1\"\r\n[HKEY_CURRENT_USER\\Y\r\n", 5,
         "a key's line without its closing \"]\""},
    };
    for (const Case& c : cases) {
        HiveDocument hive("HKEY_CURRENT_USER");
        HiveProblem problem;
        EXPECT_FALSE(hive.read(c.text, problem)) << c.text;
        EXPECT_EQ(problem.line, c.line) << c.text;
        // Only the start of the message is compared, so a row may give as much of it as matters.
        EXPECT_EQ(problem.message.substr(0, c.message.size()), c.message) << c.text;
    }
}

// The fuzzer's property on its seeds, so every test run (and the sanitizer
// build) checks it too.
TEST(HiveDocument, TheFuzzSeedsReadWriteAndEditAsTheyShould) {
    // The path comes from a macro set at build time, so the test does not depend on the directory
    // it is run from.
    std::filesystem::path seeds = std::filesystem::path(PELMORA_SOURCE_DIR) / "tests" / "fuzz" / "seeds";
    size_t checked = 0;
    for (const auto& seed : std::filesystem::directory_iterator(seeds)) {
        // An empty result means the property holds. Anything else is printed along with the seed's
        // path.
        EXPECT_EQ(hivecheck::checkHiveText(testsupport::readFile(seed.path())), "") << seed.path();
        ++checked;
    }
    // Without this count an empty seed folder would let the test pass with nothing checked.
    EXPECT_GT(checked, 0u);
}

}  // namespace
