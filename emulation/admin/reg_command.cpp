// mapiemu reg: arranges registry state through the emulation's own Reg*
// functions, as regedit or reg.exe would on a real workstation.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/registry_rights.h"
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

// An open key that closes itself.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (handle_) RegCloseKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    PHKEY put() { return &handle_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

struct KeyName {
    HKEY root = nullptr;
    std::string path;  // below the root, ANSI
};

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu reg: %s\n", message.c_str());
    return 1;
}

std::string errorName(LSTATUS status) {
    switch (status) {
        case ERROR_FILE_NOT_FOUND:
            return "not found (ERROR_FILE_NOT_FOUND)";
        case ERROR_ACCESS_DENIED:
            return "access denied (ERROR_ACCESS_DENIED)";
        case ERROR_INVALID_PARAMETER:
            return "invalid parameter (ERROR_INVALID_PARAMETER)";
        case ERROR_KEY_DELETED:
            return "key deleted (ERROR_KEY_DELETED)";
        case ERROR_DISK_FULL:
            return "disk full (ERROR_DISK_FULL)";
        default:
            return "error " + std::to_string(status);
    }
}

// Not-found is the user naming what is not there; anything else is a failure.
int registryFailure(const std::string& what, LSTATUS status) {
    std::fprintf(stderr, "mapiemu reg: %s: %s\n", what.c_str(), errorName(status).c_str());
    return status == ERROR_FILE_NOT_FOUND ? 1 : 2;
}

// Words from the command line are UTF-8; the registry's A functions take the
// ANSI code page. A character it lacks is refused rather than turned into "?".
bool ansiOfArgument(const std::string& utf8, std::string& ansi) {
    bool illFormed = false;
    std::u16string utf16 = utf16OfUtf8(utf8, &illFormed);
    ansi.clear();
    for (char16_t unit : utf16) {
        unsigned char byte = 0;
        if (!windows1252OfUtf16(unit, byte)) return false;
        ansi += static_cast<char>(byte);
    }
    return !illFormed;
}

bool parseKeyName(const std::string& text, KeyName& key) {
    std::string ansi;
    if (!ansiOfArgument(text, ansi)) return false;
    size_t separator = ansi.find('\\');
    std::string hive = ansi.substr(0, separator);
    key.path = separator == std::string::npos ? std::string() : ansi.substr(separator + 1);
    if (equalAnsiIgnoringCase(hive, "HKEY_LOCAL_MACHINE") || equalAnsiIgnoringCase(hive, "HKLM"))
        key.root = HKEY_LOCAL_MACHINE;
    else if (equalAnsiIgnoringCase(hive, "HKEY_CURRENT_USER") || equalAnsiIgnoringCase(hive, "HKCU"))
        key.root = HKEY_CURRENT_USER;
    else
        return false;
    return true;
}

bool parseValueName(const std::string& text, std::string& name) {
    if (text == "@") {
        name.clear();
        return true;
    }
    return ansiOfArgument(text, name);
}

bool parseDword(const std::string& text, DWORD& number) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || end == text.c_str() + (hex ? 2 : 0) || parsed > 0xFFFFFFFFull) return false;
    number = static_cast<DWORD>(parsed);
    return true;
}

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
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        bytes.push_back(static_cast<BYTE>(byte));
    }
    return true;
}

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
    if (type == REG_SZ || type == REG_EXPAND_SZ) return utf8OfAnsi(ansi.substr(0, ansi.find('\0')));
    if (type == REG_MULTI_SZ) {
        while (!ansi.empty() && ansi.back() == '\0') ansi.pop_back();
        std::string joined;
        for (char c : ansi) joined += c == '\0' ? std::string("\\0") : utf8OfAnsi(std::string(1, c));
        return joined;
    }
    char number[24];
    if (type == REG_DWORD && data.size() == 4) {
        std::snprintf(number, sizeof number, "0x%x",
                      static_cast<unsigned>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                            (static_cast<unsigned>(data[3]) << 24)));
        return number;
    }
    if (type == REG_QWORD && data.size() == 8) {
        unsigned long long value = 0;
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

int regSet(const std::vector<std::string>& arguments) {
    if (arguments.size() < 3) return badInput("usage: reg set KEY NAME TYPE VALUE...");
    KeyName key;
    std::string name;
    if (!parseKeyName(arguments[0], key)) return badInput("not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: " + arguments[0]);
    if (!parseValueName(arguments[1], name)) return badInput("the value name cannot be written in Windows-1252: " + arguments[1]);
    const std::string& type = arguments[2];
    std::vector<std::string> words(arguments.begin() + 3, arguments.end());

    DWORD typeCode = 0;
    std::vector<BYTE> data;
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        typeCode = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        std::string text;
        if (words.size() != 1) return badInput(type + " takes one VALUE (quote a text with blanks)");
        if (!ansiOfArgument(words[0], text)) return badInput("the text cannot be written in Windows-1252: " + words[0]);
        data.assign(text.begin(), text.end());
        data.push_back(0);
    } else if (type == "REG_DWORD") {
        DWORD number = 0;
        if (words.size() != 1 || !parseDword(words[0], number))
            return badInput("REG_DWORD takes one number from 0 to 4294967295, decimal or 0x hex");
        data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                static_cast<BYTE>(number >> 24)};
        typeCode = REG_DWORD;
    } else if (type == "REG_BINARY") {
        if (!parseHexBytes(words, data)) return badInput("REG_BINARY takes hex bytes, such as 01 02 ff or 0102ff");
        typeCode = REG_BINARY;
    } else if (type == "REG_MULTI_SZ") {
        for (const std::string& word : words) {
            std::string text;
            if (!ansiOfArgument(word, text)) return badInput("the text cannot be written in Windows-1252: " + word);
            data.insert(data.end(), text.begin(), text.end());
            data.push_back(0);
        }
        data.push_back(0);
        typeCode = REG_MULTI_SZ;
    } else {
        return badInput("unknown TYPE \"" + type + "\" (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ)");
    }

    OpenKey opened;
    LSTATUS status = RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                     nullptr, opened.put(), nullptr);
    if (status != ERROR_SUCCESS) return registryFailure(arguments[0], status);
    status = RegSetValueExA(opened.get(), name.c_str(), 0, typeCode, data.data(), static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) return registryFailure(arguments[0] + " " + arguments[1], status);
    return 0;
}

int regGet(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return badInput("usage: reg get KEY NAME");
    KeyName key;
    std::string name;
    if (!parseKeyName(arguments[0], key)) return badInput("not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: " + arguments[0]);
    if (!parseValueName(arguments[1], name)) return badInput("the value name cannot be written in Windows-1252: " + arguments[1]);

    OpenKey opened;
    LSTATUS status = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_QUERY_VALUE, opened.put());
    if (status != ERROR_SUCCESS) return registryFailure(arguments[0], status);
    DWORD type = 0;
    DWORD size = 0;
    status = RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, data.data(), &size);
    if (status != ERROR_SUCCESS) return registryFailure(arguments[0] + " " + arguments[1], status);
    data.resize(size);

    const char* known = typeName(type);
    std::string shownType = known ? known : "REG_0x" + std::to_string(type);
    std::printf("%s %s\n", shownType.c_str(), dataText(type, data).c_str());
    return 0;
}

// The key's subkeys first, as RegDeleteKeyA deletes only a key without any.
LSTATUS deleteKeyTree(HKEY root, const std::string& path) {
    std::vector<std::string> subkeys;
    {
        OpenKey opened;
        LSTATUS status = RegOpenKeyExA(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, opened.put());
        if (status != ERROR_SUCCESS) return status;
        char name[256];
        for (DWORD index = 0;; ++index) {
            DWORD length = sizeof name;
            status = RegEnumKeyExA(opened.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) return status;
            subkeys.emplace_back(name, length);
        }
    }
    for (const std::string& subkey : subkeys) {
        LSTATUS status = deleteKeyTree(root, path + "\\" + subkey);
        if (status != ERROR_SUCCESS) return status;
    }
    return RegDeleteKeyA(root, path.c_str());
}

int regDelete(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) return badInput("usage: reg delete KEY [NAME]");
    KeyName key;
    if (!parseKeyName(arguments[0], key)) return badInput("not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: " + arguments[0]);
    if (arguments.size() == 1) {
        if (key.path.find_first_not_of('\\') == std::string::npos) return badInput("a hive's root cannot be deleted");
        LSTATUS status = deleteKeyTree(key.root, key.path);
        return status == ERROR_SUCCESS ? 0 : registryFailure(arguments[0], status);
    }
    std::string name;
    if (!parseValueName(arguments[1], name)) return badInput("the value name cannot be written in Windows-1252: " + arguments[1]);
    OpenKey opened;
    LSTATUS status = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_SET_VALUE, opened.put());
    if (status != ERROR_SUCCESS) return registryFailure(arguments[0], status);
    status = RegDeleteValueA(opened.get(), name.c_str());
    return status == ERROR_SUCCESS ? 0 : registryFailure(arguments[0] + " " + arguments[1], status);
}

int regMarkWrites(const std::vector<std::string>& arguments, bool denied) {
    if (arguments.size() != 1) return badInput(denied ? "usage: reg deny-write KEY" : "usage: reg allow-write KEY");
    KeyName key;
    if (!parseKeyName(arguments[0], key)) return badInput("not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: " + arguments[0]);
    LSTATUS status = setKeyWriteDenied(key.root, key.path.c_str(), denied);
    return status == ERROR_SUCCESS ? 0 : registryFailure(arguments[0], status);
}

int runReg(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: reg set|get|delete|deny-write|allow-write ...");
    const std::string& action = arguments[0];
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (action == "set") return regSet(rest);
    if (action == "get") return regGet(rest);
    if (action == "delete") return regDelete(rest);
    if (action == "deny-write") return regMarkWrites(rest, true);
    if (action == "allow-write") return regMarkWrites(rest, false);
    return badInput("unknown action \"" + action + "\" (set, get, delete, deny-write, allow-write)");
}

const AdminCommandRegistration registration({"reg", kUsage, runReg});

}  // namespace

}  // namespace mapiemu::admin
