/*
 * Takes a file's identity, size and times with one stat call and compares two such records field
 * by field. A caller that keeps the last FileVersion can tell whether the file needs reading
 * again.
 */
#include "emulation/core/file_version.h"

#include <sys/stat.h>

namespace mapiemu {

namespace {

long long nanoseconds(const timespec& time) { return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec; }

}  // namespace

bool FileVersion::operator==(const FileVersion& other) const {
    // The change time also reveals a rewrite in place that kept the size and had its modification
    // time set back.
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds && changedNanoseconds == other.changedNanoseconds;
}

FileVersion fileVersionOf(const std::filesystem::path& path) {
    FileVersion version;
    struct stat status {};
    // Any failure of stat, not just a missing file, gives the default version, so two failed looks
    // compare equal.
    if (::stat(path.c_str(), &status) != 0) return version;
    version.exists = true;
    version.device = status.st_dev;
    version.inode = status.st_ino;
    version.size = status.st_size;
    version.modifiedNanoseconds = nanoseconds(status.st_mtim);
    version.changedNanoseconds = nanoseconds(status.st_ctim);
    return version;
}

}  // namespace mapiemu
