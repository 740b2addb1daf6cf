// mapiemu reg: arranges registry state through the emulation's own Reg*
// functions, as regedit or reg.exe would on a real workstation.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/admin/operations/registry_values.h"
#include "emulation/win32/code_page.h"
#include "mapiemu/win32.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  reg set KEY NAME TYPE VALUE...\n"
    "      set a value; KEY is HKEY_LOCAL_MACHINE\\... or HKLM\\..., HKEY_CURRENT_USER\\...\n"
    "      or HKCU\\...; NAME @ is the key's default value; TYPE is REG_SZ,\n"
    "      REG_EXPAND_SZ, REG_DWORD (decimal or 0x hex), REG_BINARY (hex bytes) or\n"
    "      REG_MULTI_SZ (each further word one string); missing keys are made\n"
    "  reg get KEY NAME\n"
    "      print the value's type and data\n"
    "  reg delete KEY [NAME]\n"
    "      delete the key with all its subkeys, or one value of it\n"
    "  reg deny-write KEY\n"
    "  reg allow-write KEY\n"
    "      mark the key (and the keys below it) as refusing write access to\n"
    "      everyone, or take the mark away\n";

// Returns the exit status 1, so a handler can report and leave in a single statement; the handlers
// return 0 on success.
int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu reg: %s\n", message.c_str());
    return 1;
}

// "@" names the key's default value.
std::string valueName(const std::string& word) { return word == "@" ? std::string() : word; }

// Accepts 0 to 4294967295 and writes `number` only when the whole text was accepted.
bool parseDword(const std::string& text, DWORD& number) {
    // strtoull takes a sign itself and would turn a negative number into a huge positive one
    // instead of failing.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // A bare "0x" is too short to count as hex; it is then read as decimal, stops at the x and is
    // refused.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    // The base is given outright instead of letting strtoull choose, so a leading zero does not
    // mean octal: "010" is ten, while "0x10" is sixteen.
    unsigned long long parsed = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // Each test catches a different failure: errno a number too big for 64 bits, `*end` trailing
    // characters, `end` at the start a text without digits, and the last one a number such as
    // 4294967296 that fits 64 bits but not a DWORD.
    if (errno != 0 || *end != '\0' || end == text.c_str() + (hex ? 2 : 0) || parsed > 0xFFFFFFFFull) return false;
    number = static_cast<DWORD>(parsed);
    return true;
}

// Joins the words before pairing the digits, so the places where they were split do not matter:
// "01 02 ff", "0102ff" and "01,02,ff" all give the bytes 01 02 FF. No words at all give an empty
// value and true. On false, `bytes` may already hold the pairs before the bad one, so the caller
// must drop it.
bool parseHexBytes(const std::vector<std::string>& words, std::vector<BYTE>& bytes) {
    std::string digits;
    for (const std::string& word : words)
        for (char c : word)
            if (c != ',') digits += c;
    if (digits.size() % 2 != 0) return false;
    for (size_t index = 0; index < digits.size(); index += 2) {
        char pair[3] = {digits[index], digits[index + 1], '\0'};
        char* end = nullptr;
        unsigned long byte = std::strtoul(pair, &end, 16);
        // strtoul skips a leading blank or sign, so " 1" or "+1" would pass the end test alone;
        // the first character has to be a hex digit itself. The cast is needed because isxdigit is
        // undefined for negative char values.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        bytes.push_back(static_cast<BYTE>(byte));
    }
    return true;
}

// Null for a type without a name here; regGet then builds a name from the number.
const char* typeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_LINK:
            return "REG_LINK";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return nullptr;
    }
}

// The value's data as reg.exe shows it: text as it stands, numbers in hex,
// bytes as hex digits, the strings of a multi-string joined by "\0".
std::string dataText(DWORD type, const std::vector<BYTE>& data) {
    std::string ansi(data.begin(), data.end());
    // The text ends at its first null byte. Data without one is shown whole, because find then
    // gives npos and substr takes everything.
    if (type == REG_SZ || type == REG_EXPAND_SZ) return utf8OfAnsi(ansi.substr(0, ansi.find('\0')));
    if (type == REG_MULTI_SZ) {
        while (!ansi.empty() && ansi.back() == '\0') ansi.pop_back();
        std::string joined;
        // The terminators at the end are already gone, so only the nulls between strings are left
        // to be shown: the bytes of "a", null, "b", null, null come out as a\0b.
        for (char c : ansi) joined += c == '\0' ? std::string("\\0") : utf8OfAnsi(std::string(1, c));
        return joined;
    }
    // Room for the longest number: "0x", 16 digits and the terminator make 19 characters.
    char number[24];
    // The size is tested as well as the type, since stored data need not have the length its type
    // calls for; a REG_DWORD of another size falls through to the hex digits below.
    if (type == REG_DWORD && data.size() == 4) {
        // The lowest byte comes first, so 10 27 00 00 prints 0x2710. The top byte is made unsigned
        // before its shift, because a value of 0x80 or more would reach the sign bit of an int.
        std::snprintf(number, sizeof number, "0x%x",
                      static_cast<unsigned>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                            (static_cast<unsigned>(data[3]) << 24)));
        return number;
    }
    if (type == REG_QWORD && data.size() == 8) {
        unsigned long long value = 0;
        // Starts at the last byte, the most significant one. The test compares before it
        // decrements, so the body sees 7 down to 0 and the unsigned index ends the loop properly.
        for (size_t index = 8; index-- > 0;) value = (value << 8) | data[index];
        std::snprintf(number, sizeof number, "0x%llx", value);
        return number;
    }
    std::string hex;
    for (BYTE byte : data) {
        std::snprintf(number, sizeof number, "%02X", byte);
        hex += number;
    }
    return hex;
}

// Builds the complete data first and stores it in one call at the end, so input refused along the
// way leaves the registry as it was.
int regSet(const std::vector<std::string>& arguments) {
    // VALUE is not demanded here because REG_BINARY and REG_MULTI_SZ may go without one; the types
    // that need exactly one check that themselves.
    if (arguments.size() < 3) return badInput("usage: reg set KEY NAME TYPE VALUE...");
    const std::string& type = arguments[2];
    std::vector<std::string> words(arguments.begin() + 3, arguments.end());

    RegistryData data;
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        data.type = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        if (words.size() != 1) return badInput(type + " takes one VALUE (quote a text with blanks)");
        std::string text = ansiOfUtf8Text(words[0], "the text");
        data.bytes.assign(text.begin(), text.end());
        // The terminator is part of the stored data, so a three-letter text takes four bytes.
        data.bytes.push_back(0);
    } else if (type == "REG_DWORD") {
        DWORD number = 0;
        if (words.size() != 1 || !parseDword(words[0], number))
            return badInput("REG_DWORD takes one number from 0 to 4294967295, decimal or 0x hex");
        // Lowest byte first, the order dataText reads back: 258, which is 0x102, is stored as 02
        // 01 00 00.
        data.bytes = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                      static_cast<BYTE>(number >> 24)};
        data.type = REG_DWORD;
    } else if (type == "REG_BINARY") {
        if (!parseHexBytes(words, data.bytes)) return badInput("REG_BINARY takes hex bytes, such as 01 02 ff or 0102ff");
        data.type = REG_BINARY;
    } else if (type == "REG_MULTI_SZ") {
        for (const std::string& word : words) {
            std::string text = ansiOfUtf8Text(word, "the text");
            data.bytes.insert(data.bytes.end(), text.begin(), text.end());
            data.bytes.push_back(0);
        }
        // An extra null ends the list after the one that ends each string: the words a and b are
        // stored as 61 00 62 00 00, and no words as a single 00.
        data.bytes.push_back(0);
        data.type = REG_MULTI_SZ;
    } else {
        return badInput("unknown TYPE \"" + type + "\" (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ)");
    }
    setRegistryValue(arguments[0], valueName(arguments[1]), data);
    return 0;
}

int regGet(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return badInput("usage: reg get KEY NAME");
    RegistryData data = registryValue(arguments[0], valueName(arguments[1]));
    const char* known = typeName(data.type);
    std::string shownType = known ? known : "REG_0x" + std::to_string(data.type);
    std::printf("%s %s\n", shownType.c_str(), dataText(data.type, data.bytes).c_str());
    return 0;
}

int regDelete(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) return badInput("usage: reg delete KEY [NAME]");
    // The number of words decides how much goes: without NAME the whole key is deleted, while "@"
    // deletes just its default value.
    if (arguments.size() == 1)
        deleteRegistryKey(arguments[0]);
    else
        deleteRegistryValue(arguments[0], valueName(arguments[1]));
    return 0;
}

int regMarkWrites(const std::vector<std::string>& arguments, bool denied) {
    if (arguments.size() != 1) return badInput(denied ? "usage: reg deny-write KEY" : "usage: reg allow-write KEY");
    setRegistryWriteDenied(arguments[0], denied);
    return 0;
}

int runReg(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: reg set|get|delete|deny-write|allow-write ...");
    const std::string& action = arguments[0];
    // The action is taken off, so every handler finds KEY at index 0.
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (action == "set") return regSet(rest);
    if (action == "get") return regGet(rest);
    if (action == "delete") return regDelete(rest);
    if (action == "deny-write") return regMarkWrites(rest, true);
    if (action == "allow-write") return regMarkWrites(rest, false);
    return badInput("unknown action \"" + action + "\" (set, get, delete, deny-write, allow-write)");
}

// Built along with the program's static objects; it hands over the command's name, help text and
// handler, and nothing else here calls runReg.
const AdminCommandRegistration registration({"reg", kUsage, runReg});

}  // namespace

}  // namespace mapiemu::admin
