#include "session/attachment_files.h"

#include <cstdio>
#include <random>

#include "common/ascii_case.h"
#include "platform/files.h"

namespace {

// Characters no Windows file name may hold, besides those below 0x20.
constexpr const char* kRefusedCharacters = "<>:\"/\\|?*";

const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// "nul.txt" and "NUL .log" open the device as "NUL" does: what counts is the
// part before the first dot, without the blanks that end it.
bool isDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    base.erase(base.find_last_not_of(' ') + 1);
    for (const char* device : kDeviceNames)
        if (equalsIgnoringAsciiCase(base.c_str(), device)) return true;
    return false;
}

bool hasRefusedCharacter(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::string(kRefusedCharacters).find(static_cast<char>(c)) != std::string::npos) return true;
    return false;
}

bool isTaken(const std::string& name, const std::vector<std::string>& taken) {
    for (const std::string& other : taken)
        if (equalsIgnoringAsciiCase(name.c_str(), other.c_str())) return true;
    return false;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Whether the last of the file reached the disk.
    bool close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

// Where a file beside `path` goes: the directory part, up to its last
// separator (a drive-relative "C:name" keeps its "C:").
std::string directoryPartOf(const std::string& path) {
    std::string::size_type end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string temporaryName() {
    static std::mt19937 numbers{std::random_device{}()};
    char name[16];
    std::snprintf(name, sizeof name, "~%08lX.tmp", static_cast<unsigned long>(numbers() & 0xFFFFFFFFu));
    return name;
}

// A new file of its own beside `path`; a name another file holds is passed
// over, so nothing anybody left there is opened or replaced.
HANDLE createTemporaryFile(const std::string& path, std::string& temporaryPath) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporaryPath = directoryPartOf(path) + temporaryName();
        HANDLE file = CreateFileA(temporaryPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_ARCHIVE, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::optional<std::string> plainFileName(const std::string& name) {
    std::string written = name;
    written.erase(written.find_last_not_of(". ") + 1);
    if (written.empty() || hasRefusedCharacter(written) || isDeviceName(written)) return std::nullopt;
    return written;
}

std::string distinctFileName(const std::string& name, const std::vector<std::string>& taken) {
    if (!isTaken(name, taken)) return name;
    // The number goes before the extension; a leading dot starts no extension.
    std::string::size_type dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    for (int number = 2;; ++number) {
        std::string candidate = name.substr(0, dot) + " (" + std::to_string(number) + ")" + name.substr(dot);
        if (!isTaken(candidate, taken)) return candidate;
    }
}

bool writeWholeFile(const std::string& path, const void* bytes, DWORD size) {
    std::string temporaryPath;
    FileHandle file(createTemporaryFile(path, temporaryPath));
    if (!file) return false;
    DWORD written = 0;
    bool complete = size == 0 || (WriteFile(file.get(), bytes, size, &written, nullptr) && written == size);
    complete = file.close() && complete;
    complete = complete && MoveFileExA(temporaryPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!complete) DeleteFileA(temporaryPath.c_str());
    return complete;
}
