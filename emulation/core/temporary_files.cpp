/*
 * Creates locked scratch files and clears out those whose writer died. The kernel drops a flock
 * once the last descriptor for that open file is closed, so a file that can be locked without
 * waiting has no live writer. Creation sweeps the directory first, then takes it shared while it
 * makes and locks the new file; the caller then writes, and renames the result into place.
 */
#include "emulation/core/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

// Creating a file and locking it are two steps. Writers hold the directory
// shared while they take them and a sweep holds it exclusively, so a sweep
// never sees a new file that is not locked yet.
class DirectoryGuard {
public:
    DirectoryGuard(const fs::path& directory, int operation)
        : descriptor_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (descriptor_ < 0) return;
        int result;
        while ((result = ::flock(descriptor_, operation)) != 0 && errno == EINTR) {
        }
        // A descriptor without its lock is closed at once, so -1 stands for both failures and
        // isHeld needs one test.
        if (result != 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~DirectoryGuard() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    DirectoryGuard(const DirectoryGuard&) = delete;
    DirectoryGuard& operator=(const DirectoryGuard&) = delete;

    bool isHeld() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

bool lockNowOrNever(int descriptor) {
    int result;
    while ((result = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Guards the gap between opening and locking: a writer may rename its file and exit in between,
// leaving a lock on a file that no longer has this name. lstat keeps a symbolic link from passing
// as the file it names.
bool isSameFile(int descriptor, const fs::path& path) {
    struct stat opened {}, named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::create(const fs::path& directory, const std::string& name) {
    std::error_code error;
    fs::create_directories(directory, error);
    // Must precede the shared guard: flock treats separately opened descriptors as rivals, so the
    // sweep's non-blocking exclusive lock would fail against our own and nothing would be removed.
    removeLeftovers(directory);
    DirectoryGuard guard(directory, LOCK_SH);
    if (!guard.isHeld()) return std::nullopt;
    fs::path path = directory / name;
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return std::nullopt;
    if (::flock(descriptor, LOCK_EX) != 0) {
        int failure = errno;
        ::close(descriptor);
        ::unlink(path.c_str());
        errno = failure;
        return std::nullopt;
    }
    return TemporaryFile(descriptor, std::move(path));
}

// The -1 left behind makes the moved-from destructor return early instead of unlinking a file the
// new object owns.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)), renamed_(other.renamed_) {}

TemporaryFile::~TemporaryFile() {
    if (descriptor_ < 0) return;
    if (!renamed_) ::unlink(path_.c_str());
    ::close(descriptor_);
}

bool TemporaryFile::write(const std::string& contents) {
    const char* next = contents.data();
    size_t remaining = contents.size();
    while (remaining > 0) {
        ssize_t count = ::write(descriptor_, next, remaining);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        // A write may be partial: if 4 of 10 bytes are taken, the next round starts at byte 4 with
        // 6 left.
        next += count;
        remaining -= static_cast<size_t>(count);
    }
    return true;
}

bool TemporaryFile::renameTo(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    renamed_ = true;
    path_ = target;
    return true;
}

void removeLeftovers(const fs::path& directory) {
    DirectoryGuard guard(directory, LOCK_EX | LOCK_NB);
    if (!guard.isHeld()) return;
    // closedir closes the descriptor it was given, so it gets a duplicate; the guard's own keeps
    // the lock.
    DIR* listing = ::fdopendir(::dup(guard.descriptor()));
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        fs::path file = directory / name;
        // O_NONBLOCK keeps a FIFO from stalling the sweep, and O_NOFOLLOW makes a symbolic link
        // fail to open and be skipped.
        int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat status {};
        // Only a plain file of a writer that is gone, still under this name.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && lockNowOrNever(descriptor) &&
            isSameFile(descriptor, file))
            ::unlink(file.c_str());
        ::close(descriptor);
    }
    ::closedir(listing);
}

HeldFile::HeldFile(const fs::path& file) {
    int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return;
    if (lockNowOrNever(descriptor) && isSameFile(descriptor, file)) {
        descriptor_ = descriptor;
        return;
    }
    ::close(descriptor);
}

HeldFile::~HeldFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace mapiemu
