/*
 * Finds the service file in one of two places, copies it to a new backup name and then adds the
 * table's entries that the file lacks. The order is binding: without a backup the file is not
 * touched. Each entry is looked up on its own through IniFile, so entries already there keep their
 * values and a second run adds only what is still absent.
 */
#include "tool/service_file_patch.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tool/file_utils.h"
#include "tool/ini_file.h"
#include "tool/service_file_table.h"

namespace {

constexpr const char* kServiceFileName = "mapisvc.inf";
// What readString answers for a key the file does not hold.
constexpr const char* kAbsentMarker = "!@#$%";

// The variable's value; "" when it is not set.
std::string environmentValue(const char* name) {
    // GetEnvironmentVariableA returns the length without the terminating zero when the value fits,
    // but the needed size including it when it does not. A value of 300 characters gives 301 at
    // first, so the buffer grows to 302 and the second call returns 300. A value that outgrew the
    // buffer between the calls reads as unset.
    std::vector<char> value(256);
    DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.resize(length + 1);
        length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length >= value.size()) return std::string();
    }
    return std::string(value.data(), length);
}

std::string localTimestamp() {
    std::time_t now = std::time(nullptr);
    char stamp[32] = "00000000000000";
    // When no local time can be had, the fourteen zeros stay and a backup name can still be
    // formed.
    if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", local);
    return stamp;
}

bool isPresentAt(const std::string& path) {
    std::printf("Checking file %s if it exists.\n", path.c_str());
    bool found = fileExists(path);
    std::printf("File found: %s\n", found ? "true" : "false");
    return found;
}

// "<file>.<timestamp>.bak", or with "-2", "-3" ... before ".bak" when a run
// of the same second made that one already: an earlier backup may be the
// only copy of the original file.
bool backUp(const std::string& file, const std::string& timestamp, std::string& backupPath) {
    constexpr int kMostBackupsPerSecond = 1000;
    for (int number = 1; number <= kMostBackupsPerSecond; ++number) {
        backupPath = file + "." + timestamp + (number == 1 ? "" : "-" + std::to_string(number)) + ".bak";
        bool taken = false;
        if (copyFileToNew(file, backupPath, taken)) return true;
        // Only a taken name leads to the next number; any other failure ends the backup.
        if (!taken) return false;
    }
    // Reached when all 1000 names were taken, a case for which copyFileToNew prints nothing.
    std::printf("Cannot write file %s.\n", backupPath.c_str());
    return false;
}

void addMissingEntries(const IniFile& serviceFile) {
    ServiceFileTable table;
    for (const std::string& section : table.sectionNames()) {
        for (const std::string& key : table.sectionKeys(section)) {
            auto current = serviceFile.readString(section.c_str(), key.c_str(), kAbsentMarker);
            // A key with an empty value differs from the marker, so it counts as present and stays
            // empty.
            if (std::strcmp(current.get(), kAbsentMarker) != 0) continue;

            std::string value = table.entryValue(section, key);
            // A failed write skips only this entry. With a path too long for IniFile, every key
            // reads as absent and every write fails, so the message appears for each entry of the
            // table.
            if (!serviceFile.writeString(section.c_str(), key.c_str(), value.c_str())) {
                std::printf("Unable to create entry %s in section %s.\n", key.c_str(), section.c_str());
                continue;
            }
            std::printf("Created entry section: %s\n", section.c_str());
            std::printf("Created entry key: %s\n", key.c_str());
            std::printf("Created entry value: %s\n", value.c_str());
        }
    }
}

}  // namespace

void patchServiceFile() {
    std::string timestamp = localTimestamp();

    std::string osType = environmentValue("OS");
    std::string systemRoot = environmentValue("SYSTEMROOT");
    std::string systemDrive = environmentValue("SYSTEMDRIVE");
    std::printf("OS type is %s\n", osType.c_str());

    std::string systemPath = systemRoot + "\\system32\\" + kServiceFileName;
    std::string commonFilesPath =
        systemDrive + "\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\" + kServiceFileName;

    std::string serviceFilePath;
    // The system directory wins: when both files exist, the second is neither checked nor patched.
    if (isPresentAt(systemPath)) {
        serviceFilePath = systemPath;
    } else if (isPresentAt(commonFilesPath)) {
        serviceFilePath = commonFilesPath;
    } else {
        std::printf("No %s file was found. Make sure that you had installed the Mapi subsystem.\n", kServiceFileName);
        std::printf("Without the file you cannot create a profile.");
        return;
    }

    std::string backupPath;
    if (!backUp(serviceFilePath, timestamp, backupPath)) {
        std::printf("Unable to backup file. Make sure that the file is not missing and is accessible.\n");
        return;
    }
    std::printf("File was backed up as %s.\n", backupPath.c_str());

    addMissingEntries(IniFile(serviceFilePath));
}
