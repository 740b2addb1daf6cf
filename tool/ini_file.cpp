/*
 * Wraps the platform's profile-string calls around a path kept in a fixed buffer; an empty buffer
 * marks an object without a file, which both access methods test for first.
 */
#include "tool/ini_file.h"

#include <algorithm>
#include <cstring>

#include "platform/profile_strings.h"

IniFile::IniFile(const std::string& iniPath) {
    std::memset(path, 0, sizeof path);
    // At most 254 characters are copied, so the last of the zeroed bytes still ends the string.
    if (iniPath.size() < sizeof path) std::memcpy(path, iniPath.data(), iniPath.size());
}

std::unique_ptr<char[]> IniFile::readString(const char* section, const char* key, const char* defaultText) const {
    auto value = std::make_unique<char[]>(kValueCapacity);
    std::memset(value.get(), 0, kValueCapacity);
    if (hasPath()) {
        GetPrivateProfileStringA(section, key, defaultText, value.get(), kValueCapacity, path);
    } else {
        std::memcpy(value.get(), defaultText, std::min(std::strlen(defaultText), kValueCapacity - 1));
    }
    return value;
}

int IniFile::writeString(const char* section, const char* key, const char* value) const {
    if (!hasPath()) return 0;
    return WritePrivateProfileStringA(section, key, value, path);
}
