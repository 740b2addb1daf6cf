#include "emulation/win32/registry_hive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "emulation/core/workstation.h"
#include "emulation/win32/registry_export.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

// What tells that the file changed since it was read: an atomic write
// always makes a new file.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;
    long long changed = 0;

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};

struct LoadedHive {
    FileStamp stamp;
    RegistryKeyNode root;
};

std::mutex& hiveMutex() {
    static std::mutex mutex;
    return mutex;
}

// By file path: each workstation root has hives of its own.
std::map<std::string, LoadedHive>& loadedHives() {
    static std::map<std::string, LoadedHive> hives;
    return hives;
}

long long nanoseconds(const timespec& time) { return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec; }

FileStamp stampOf(const fs::path& path) {
    FileStamp stamp;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    return stamp;
}

fs::path hiveFile(RegistryHive hive) {
    return workstationRoot() / "registry" / (std::string(hiveName(hive)) + ".reg");
}

// A hive file a person deleted reads as a hive without keys; so does one
// that cannot be read, which is then never written over (changeHive).
bool readHiveFile(RegistryHive hive, const fs::path& path, RegistryKeyNode& hiveRoot) {
    std::string text;
    if (!readWholeFile(path, text)) {
        hiveRoot = RegistryKeyNode();
        return false;
    }
    hiveRoot = parseRegistryExport(text, hiveName(hive));
    return true;
}

LoadedHive& currentHive(RegistryHive hive, const fs::path& path) {
    LoadedHive& loaded = loadedHives()[path.string()];
    FileStamp stamp = stampOf(path);
    if (!(stamp == loaded.stamp) || !stamp.exists) {
        readHiveFile(hive, path, loaded.root);
        loaded.stamp = stamp;
    }
    return loaded;
}

bool isWritableFile(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        // Read-only, as the file attribute is on Windows: even root is refused.
        if ((status.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
    }
    return ::access(path.parent_path().c_str(), W_OK) == 0;
}

LSTATUS errorOfFailedWrite(int failure) {
    switch (failure) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        default:
            return ERROR_WRITE_FAULT;
    }
}

}  // namespace

const char* hiveName(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

LSTATUS inspectHive(RegistryHive hive, const std::function<LSTATUS(const RegistryKeyNode&)>& inspect) {
    fs::path path = hiveFile(hive);
    std::lock_guard<std::mutex> guard(hiveMutex());
    return inspect(currentHive(hive, path).root);
}

LSTATUS changeHive(RegistryHive hive, const std::function<LSTATUS(RegistryKeyNode&, bool& changed)>& change) {
    fs::path path = hiveFile(hive);
    std::lock_guard<std::mutex> guard(hiveMutex());
    FileLock lock(path);
    LoadedHive& loaded = loadedHives()[path.string()];
    loaded.stamp = stampOf(path);
    if (!readHiveFile(hive, path, loaded.root) && loaded.stamp.exists) return ERROR_ACCESS_DENIED;

    bool changed = false;
    LSTATUS status = change(loaded.root, changed);
    if (status != ERROR_SUCCESS || !changed) {
        if (changed) loaded.stamp = FileStamp();  // the edit is not on disk: read the file again next time
        return status;
    }
    if (!isWritableFile(path)) {
        loaded.stamp = FileStamp();
        return ERROR_ACCESS_DENIED;
    }
    if (!writeFileAtomically(path, formatRegistryExport(loaded.root, hiveName(hive)))) {
        LSTATUS failure = errorOfFailedWrite(errno);
        loaded.stamp = FileStamp();
        return failure;
    }
    loaded.stamp = stampOf(path);
    return ERROR_SUCCESS;
}

bool isHiveWritable(RegistryHive hive) { return isWritableFile(hiveFile(hive)); }

FILETIME hiveLastWriteTime(RegistryHive hive) {
    // FILETIME counts 100-nanosecond intervals since 1601-01-01.
    const unsigned long long kUnixEpochAsFileTime = 116444736000000000ULL;
    FileStamp stamp = stampOf(hiveFile(hive));
    unsigned long long ticks = kUnixEpochAsFileTime + static_cast<unsigned long long>(stamp.modified / 100);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

}  // namespace mapiemu
