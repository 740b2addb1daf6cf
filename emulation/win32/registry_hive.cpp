#include "emulation/win32/registry_hive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "emulation/core/file_version.h"
#include "emulation/core/file_time.h"
#include "emulation/core/workstation.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

struct LoadedHive {
    FileVersion version;
    LSTATUS failure = ERROR_SUCCESS;  // of every call while the file stays as it is
    std::string problem;              // what is wrong with it
    HiveDocument document{std::string()};
};

std::mutex& hiveMutex() {
    static std::mutex mutex;
    return mutex;
}

// By file path: each workstation root has hives of its own. Never
// destroyed: taking a large hive apart at exit is time for nothing.
std::map<std::string, LoadedHive>& loadedHives() {
    static auto* hives = new std::map<std::string, LoadedHive>();
    return *hives;
}

std::string& lastProblem() {
    static std::string problem;
    return problem;
}

fs::path hiveFile(RegistryHive hive) {
    return workstationRoot() / "registry" / (std::string(hiveName(hive)) + ".reg");
}

// A hive file a person deleted reads as a hive without keys. One that is
// no registry export is kept as it is, with what is wrong with it.
void readHiveFile(RegistryHive hive, const fs::path& path, const FileVersion& version, LoadedHive& loaded) {
    loaded.version = version;
    loaded.document = HiveDocument(hiveName(hive));
    loaded.failure = ERROR_SUCCESS;
    loaded.problem.clear();
    if (!version.exists) return;
    std::string bytes;
    HiveProblem problem;
    if (!readWholeFile(path, bytes)) {
        loaded.failure = ERROR_ACCESS_DENIED;
    } else if (!loaded.document.read(std::move(bytes), problem)) {
        loaded.failure = ERROR_BADDB;
        loaded.problem = path.string() + ": line " + std::to_string(problem.line) + ": " + problem.message;
    }
}

LSTATUS failureOf(const LoadedHive& loaded) {
    if (loaded.failure == ERROR_BADDB) lastProblem() = loaded.problem;
    return loaded.failure;
}

LoadedHive& currentHive(RegistryHive hive, const fs::path& path) {
    LoadedHive& loaded = loadedHives()[path.string()];
    FileVersion version = fileVersionOf(path);
    if (version != loaded.version || !version.exists) readHiveFile(hive, path, version, loaded);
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

LSTATUS inspectHive(RegistryHive hive, const std::function<LSTATUS(HiveDocument&)>& inspect) {
    fs::path path = hiveFile(hive);
    std::lock_guard<std::mutex> guard(hiveMutex());
    LoadedHive& loaded = currentHive(hive, path);
    if (loaded.failure != ERROR_SUCCESS) return failureOf(loaded);
    return inspect(loaded.document);
}

LSTATUS changeHive(RegistryHive hive, const std::function<LSTATUS(HiveDocument&, bool& changed)>& change) {
    fs::path path = hiveFile(hive);
    std::lock_guard<std::mutex> guard(hiveMutex());
    FileLock lock(path);
    // What was read before the lock still holds if the file's version is
    // the same: every write makes a new one.
    LoadedHive& loaded = currentHive(hive, path);
    if (loaded.failure != ERROR_SUCCESS) return failureOf(loaded);

    bool changed = false;
    LSTATUS status = change(loaded.document, changed);
    if (status != ERROR_SUCCESS || !changed) {
        if (changed) loaded.version = FileVersion();  // the edit is not on disk: read the file again next time
        return status;
    }
    if (!isWritableFile(path)) {
        loaded.version = FileVersion();
        return ERROR_ACCESS_DENIED;
    }
    // Under the lock no other writer is at work here: what a writer that
    // died left behind goes now.
    removeLeftoverTemporaries(path);
    if (!writeFileAtomically(path, loaded.document.pieces())) {
        LSTATUS failure = errorOfFailedWrite(errno);
        loaded.version = FileVersion();
        return failure;
    }
    loaded.version = fileVersionOf(path);
    return ERROR_SUCCESS;
}

bool isHiveWritable(RegistryHive hive) { return isWritableFile(hiveFile(hive)); }

FILETIME hiveLastWriteTime(RegistryHive hive) {
    FileVersion version = fileVersionOf(hiveFile(hive));
    unsigned long long ticks =
        kFileTimeOfUnixEpoch + static_cast<unsigned long long>(version.modifiedNanoseconds / 100);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

std::string takeRegistryProblem() {
    std::lock_guard<std::mutex> guard(hiveMutex());
    std::string problem;
    problem.swap(lastProblem());
    return problem;
}

}  // namespace mapiemu
