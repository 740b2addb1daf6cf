/*
 * Finds the workstation's root, fills a new one, and turns Windows paths into host paths beneath
 * it. hostPathOf goes through workstationRoot, which calls ensureWorkstation, so mapping a path
 * can create the directories and registry hives first. Creation is serialised between processes by
 * a lock on the root directory, and the registry folder's rename marks it finished. The rest is
 * file handling: atomic replacement through a temporary named after its process, removal of
 * temporaries whose process is gone, whole-file reads, and a lock file for read-modify-write.
 */
#include "emulation/core/workstation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "emulation/core/process_directory.h"
#include "emulation/core/stock_service_file.h"
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

const char* const kLocalMachineHive =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Clients]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail]\r\n"
    "\r\n";

const char* const kCurrentUserHive =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles]\r\n"
    "\r\n";

// An empty HOME counts as unset; the account database is asked next, and the temporary directory
// is the last resort.
fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir) return account->pw_dir;
    return fs::temp_directory_path();
}

// The registry folder is made last, by renaming a finished one into place,
// so its presence is what tells a made workstation from a new root.
bool hasWorkstation(const fs::path& root) {
    std::error_code error;
    return fs::is_directory(root / "registry", error);
}

bool writeFileIfMissing(const fs::path& path, const std::string& contents) {
    std::error_code error;
    if (fs::exists(path, error)) return true;
    return writeFileAtomically(path, contents);
}

// Holds flock on a directory itself: no lock file left behind in the root.
class DirectoryLock {
public:
    explicit DirectoryLock(const fs::path& directory)
        : descriptor_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (descriptor_ >= 0) ::flock(descriptor_, LOCK_EX);
    }
    ~DirectoryLock() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int descriptor_;
};

constexpr char kHostDrive = 'z';

char lowerDriveLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty components are kept, so "\tmp\a" gives "", "tmp" and "a"; drivePath drops the empty ones.
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> components;
    std::string component;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    components.push_back(component);
    return components;
}

// The entry of directory whose name matches name without regard to case,
// or name itself when none does.
std::string existingSpelling(const fs::path& directory, const std::string& name) {
    std::error_code error;
    // The exact spelling wins, so on a case-sensitive host two files that differ only in case both
    // stay reachable. Otherwise the first match in directory order is taken.
    if (fs::exists(directory / name, error)) return name;
    std::string wanted = upperCaseUtf8(name);
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
        std::string candidate = entry->path().filename().string();
        if (upperCaseUtf8(candidate) == wanted) return candidate;
    }
    return name;
}

fs::path drivePath(const fs::path& root, char drive, const std::vector<std::string>& components) {
    std::vector<std::string> names;
    for (const std::string& component : components) {
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            // ".." is resolved on the names alone, before the disk is looked at, and is ignored
            // when nothing is left to drop: a, .., .., b ends as just b.
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(component);
    }
    // Z: is the host's own root, as Wine maps it, so a program can name any
    // host file by a Windows path; every other drive lies in the workstation.
    fs::path host = lowerDriveLetter(drive) == kHostDrive ? fs::path("/")
                                                          : root / (std::string("drive_") + lowerDriveLetter(drive));
    // Each name is looked up in the folder resolved so far, so "windows" then "SYSTEM32" finds
    // Windows/system32. Once a folder is missing, the remaining names keep the caller's spelling.
    for (const std::string& name : names) host /= existingSpelling(host, name);
    return host;
}

// ".<name>.tmp-": then the writer's process id, '-' and a sequence number.
std::string temporaryPrefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

// Signal 0 delivers nothing and merely tests for the process. An error other than ESRCH, such as
// EPERM for another user's process, still means it exists.
bool isLiveProcess(pid_t process) { return ::kill(process, 0) == 0 || errno != ESRCH; }

}  // namespace

namespace {

// Guards chosenRoot, which one thread may set while another is resolving a path.
std::mutex chosenRootLock;
fs::path chosenRoot;

}  // namespace

void useWorkstationRoot(const fs::path& root) {
    std::lock_guard<std::mutex> guard(chosenRootLock);
    chosenRoot = root;
}

fs::path workstationRootPath() {
    {
        std::lock_guard<std::mutex> guard(chosenRootLock);
        if (!chosenRoot.empty()) return chosenRoot;
    }
    const char* configured = std::getenv("MAPIEMU_ROOT");
    fs::path root = (configured && *configured) ? fs::path(configured)
                                                : homeDirectory() / ".local" / "share" / "pelmora" / "workstation";
    // A relative root is resolved against the host's current directory; if that fails, it is
    // returned as given.
    std::error_code error;
    fs::path absolute = fs::absolute(root, error);
    return error ? root : absolute;
}

fs::path workstationRoot() {
    fs::path root = workstationRootPath();
    ensureWorkstation(root);
    return root;
}

bool ensureWorkstation(const fs::path& root) {
    if (hasWorkstation(root)) return false;
    std::error_code error;
    fs::create_directories(root, error);
    DirectoryLock lock(root);
    // Asked again under the lock, since another process may have finished the workstation while
    // this one waited. The first check spares later calls the lock.
    if (hasWorkstation(root)) return false;

    // Everything outside the registry is made before it: once the registry folder exists, later
    // calls return at the top and would not add these.
    fs::create_directories(root / "drive_c" / "Windows" / "system32", error);
    writeFileIfMissing(root / "drive_c" / "Windows" / "system32" / "mapisvc.inf", stockServiceFile());
    fs::create_directories(root / "exchange", error);

    fs::path unfinished = root / "registry.new";
    // An interrupted run may have left a half-filled folder here. Holding the lock means no other
    // process in this function is still filling it.
    fs::remove_all(unfinished, error);
    fs::create_directories(unfinished, error);
    if (!writeFileAtomically(unfinished / "HKEY_LOCAL_MACHINE.reg", kLocalMachineHive) ||
        !writeFileAtomically(unfinished / "HKEY_CURRENT_USER.reg", kCurrentUserHive)) {
        fs::remove_all(unfinished, error);
        return false;
    }
    fs::rename(unfinished, root / "registry", error);
    return !error;
}

fs::path hostPathOf(const std::string& windowsPath) {
    // Made absolute against the process's emulated current directory, so no
    // path climbs out of a drive and none means the host's own directory.
    std::string path = absoluteWindowsPath(utf8OfAnsi(windowsPath));
    // Relies on the absolute path starting with a drive letter and a colon: "C:\Temp\a.txt" splits
    // into drive C and the components "", "Temp" and "a.txt", giving drive_c/Temp/a.txt under the
    // root.
    return drivePath(workstationRoot(), path[0], pathComponents(path.substr(2)));
}

bool writeFileAtomically(const fs::path& path, const std::string& contents) {
    return writeFileAtomically(path, std::vector<std::string_view>{contents});
}

bool writeFileAtomically(const fs::path& path, const std::vector<std::string_view>& pieces) {
    // Keeps the temporary names of threads in one process apart, as the process id does between
    // processes.
    static std::atomic<unsigned> sequence{0};
    fs::path target = path;
    struct stat link {};
    // rename would replace the link itself, so the write is aimed at the file it names.
    // weakly_canonical also accepts a target that does not exist yet.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code error;
        target = fs::weakly_canonical(path, error);
        if (error) return false;
    }
    struct stat existing {};
    bool replacing = ::stat(target.c_str(), &existing) == 0;

    std::ostringstream name;
    name << temporaryPrefix(target) << ::getpid() << "-" << sequence++;
    // In the target's own directory, because rename cannot move a file across file systems.
    fs::path temporary = target.parent_path() / name.str();
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return false;

    // The mode given to open is narrowed by the umask, so an existing file's permission bits are
    // copied explicitly. If that fails, nothing is replaced.
    bool written = !replacing || ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    for (auto piece = pieces.begin(); written && piece != pieces.end(); ++piece) {
        const char* next = piece->data();
        size_t remaining = piece->size();
        while (written && remaining > 0) {
            ssize_t count = ::write(descriptor, next, remaining);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) written = false;
            next += count > 0 ? count : 0;
            remaining -= count > 0 ? static_cast<size_t>(count) : 0;
        }
    }
    // Some file systems report a failed write only at close, so the rename waits for its result.
    if (::close(descriptor) != 0) written = false;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    // Saved because unlink may overwrite the errno the caller is to read.
    int failure = errno;
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
}

void removeLeftoverTemporaries(const fs::path& path) {
    // Beside the file a symbolic link names, where the writes go.
    fs::path target = path;
    struct stat link {};
    std::error_code error;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) target = fs::weakly_canonical(path, error);
    if (error) return;
    std::string prefix = temporaryPrefix(target);
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* rest = nullptr;
        errno = 0;
        // For a file a.reg, ".a.reg.tmp-123-4" yields process 123 with rest at "-4".
        long process = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        // Names without digits, out of range or lacking the dash are not ours to delete. Zero and
        // negative numbers must not reach kill, which would take them as process groups.
        if (errno || rest == name.c_str() + prefix.size() || *rest != '-' || process <= 0) continue;
        // Our own process is passed over as well: another of its threads may be writing.
        if (process == ::getpid() || isLiveProcess(static_cast<pid_t>(process))) continue;
        ::unlink(entry->path().c_str());
    }
}

bool readWholeFile(const fs::path& path, std::string& contents) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    // Opening a directory for reading succeeds, so it has to be turned away here; errno is set
    // after close so that the caller sees EISDIR.
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        if (S_ISDIR(status.st_mode)) errno = EISDIR;
        return false;
    }
    // One byte more than the file holds: reading its end then needs no regrowing.
    std::string text;
    // A reported size of 0, usual under /proc, still gets one byte: a read with no room would
    // return 0 and look like the end of the file.
    text.resize(status.st_size > 0 ? static_cast<size_t>(status.st_size) + 1 : 1);
    size_t filled = 0;
    for (;;) {
        // A file may grow while it is read: read until the end, whatever fstat said.
        if (filled == text.size()) text.resize(text.size() + 65536);
        ssize_t count = ::read(descriptor, &text[filled], text.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            int failure = errno;
            ::close(descriptor);
            errno = failure;
            return false;
        }
        if (count == 0) break;
        filled += static_cast<size_t>(count);
    }
    ::close(descriptor);
    text.resize(filled);
    // Assigned only after a complete read, so a failure leaves the caller's string untouched.
    contents = std::move(text);
    return true;
}

// The lock sits on a separate file because writeFileAtomically replaces path by rename. A lock on
// path itself would stay with the old file, and a process opening the new one would not be held
// back.
FileLock::FileLock(const fs::path& path) {
    fs::path lockPath = path;
    lockPath += ".lock";
    descriptor_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) return;
    while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// The lock file is left in place. Deleting it could let one process hold the removed file while
// another creates and locks a new one.
FileLock::~FileLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace mapiemu
