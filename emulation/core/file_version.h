// What tells one version of a file from the next without reading it: its
// identity, size and times. A rewrite through rename makes a new inode, so
// even two versions written within one clock tick differ.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace mapiemu {

struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNanoseconds = 0;
    long long changedNanoseconds = 0;

    bool operator==(const FileVersion& other) const;
    bool operator!=(const FileVersion& other) const { return !(*this == other); }
};

// The version of the file at path now; a missing file has exists false.
FileVersion fileVersionOf(const std::filesystem::path& path);

}  // namespace mapiemu
