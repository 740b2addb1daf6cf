/*
 * Backs a Stream with a POSIX file descriptor. FileStream::open checks the file and builds the
 * object, which owns the descriptor until its destructor closes it. The protected overrides supply
 * reading, writing, size, truncation and flushing. Reads and writes name their offset, so the
 * descriptor's own position plays no part, and failures after opening are recorded through
 * lastError_.
 */
#include "emulation/core/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mapiemu {

namespace {

HRESULT openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return MAPI_E_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return MAPI_E_NO_ACCESS;
    case ENOSPC:
        return MAPI_E_NOT_ENOUGH_DISK;
    default:
        return MAPI_E_CALL_FAILED;
    }
}

}  // namespace

HRESULT FileStream::open(const std::filesystem::path& path, DWORD mode, bool create, bool deleteOnRelease,
                         LPSTREAM* stream) {
    *stream = nullptr;
    bool writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    // STGM_READWRITE is tested first and wins if both bits are set. O_CLOEXEC keeps the descriptor
    // from leaking into programs this process executes.
    int flags = O_CLOEXEC | ((mode & STGM_READWRITE) ? O_RDWR : (mode & STGM_WRITE) ? O_WRONLY : O_RDONLY);
    if (create) flags |= O_CREAT | O_TRUNC;
    // Without a write mode the flags so far ask for read-only access, which is 0 on Linux, so
    // adding O_RDWR turns it into read and write.
    if (create && !writable) flags |= O_RDWR;  // creating writes the file
    int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) return openFailure(errno);
    struct stat status{};
    // Opening a directory just for reading succeeds, so the kind of file has to be examined
    // afterwards; devices and pipes are refused here as well.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return MAPI_E_NO_ACCESS;
    }
    *stream = new FileStream(descriptor, path, mode, deleteOnRelease);
    return S_OK;
}

FileStream::FileStream(int descriptor, std::filesystem::path path, DWORD mode, bool deleteOnRelease)
    : Stream(mode), descriptor_(descriptor), path_(std::move(path)), deleteOnRelease_(deleteOnRelease) {}

FileStream::~FileStream() {
    ::close(descriptor_);
    // Removes whatever bears the path at that moment, as unlink goes by name and not by
    // descriptor.
    if (deleteOnRelease_) ::unlink(path_.c_str());
}

HRESULT FileStream::readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) {
    read = 0;
    // pread may return less than asked, so the loop goes on until the count is met or the file
    // ends. Asking for 10 bytes at offset 95 of a 100-byte file gets 5, then 0, and answers S_OK
    // with `read` at 5.
    while (read < count) {
        ssize_t got = ::pread(descriptor_, static_cast<char*>(into) + read, count - read,
                              static_cast<off_t>(offset + read));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return lastError_.fail(STG_E_READFAULT, "The file could not be read.");
        if (got == 0) break;
        read += static_cast<ULONG>(got);
    }
    return S_OK;
}

HRESULT FileStream::writeAt(ULONGLONG offset, const void* from, ULONG count) {
    ULONG written = 0;
    // A short write is continued from where it stopped; if a later part fails, the bytes already
    // written stay in the file.
    while (written < count) {
        ssize_t put = ::pwrite(descriptor_, static_cast<const char*>(from) + written, count - written,
                               static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0)
            return lastError_.fail(errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT, "The file could not be written.");
        written += static_cast<ULONG>(put);
    }
    return S_OK;
}

HRESULT FileStream::currentSize(ULONGLONG& size) {
    struct stat status{};
    if (::fstat(descriptor_, &status) != 0) return lastError_.fail(STG_E_READFAULT, "The file could not be examined.");
    size = static_cast<ULONGLONG>(status.st_size);
    return S_OK;
}

HRESULT FileStream::resize(ULONGLONG size) {
    // Works both ways: a smaller size cuts the file, a larger one extends it with zero bytes.
    if (::ftruncate(descriptor_, static_cast<off_t>(size)) != 0)
        return lastError_.fail(STG_E_WRITEFAULT, "The file could not be resized.");
    return S_OK;
}

HRESULT FileStream::commitChanges() {
    if (::fsync(descriptor_) != 0) return lastError_.fail(STG_E_WRITEFAULT, "The file could not be flushed.");
    return S_OK;
}

}  // namespace mapiemu
