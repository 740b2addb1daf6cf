// One INI file, read and written through the platform's profile-string
// functions.
#pragma once

#include <memory>
#include <string>

class IniFile {
public:
    static constexpr size_t kPathCapacity = 255;
    static constexpr size_t kValueCapacity = 255;

    // A path that does not fit the buffer is not cut (that would name another
    // file): the object then reads every key as absent and writes nothing.
    explicit IniFile(const std::string& path);

    // The key's value, or the default when the key, its section or the file
    // is missing; at most 254 characters.
    std::unique_ptr<char[]> readString(const char* section, const char* key, const char* defaultText) const;
    // Nonzero when written; creates the file, the section and the key as needed.
    int writeString(const char* section, const char* key, const char* value) const;

private:
    bool hasPath() const { return path[0] != '\0'; }

    char path[kPathCapacity];
};
