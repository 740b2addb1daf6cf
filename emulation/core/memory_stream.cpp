/*
 * Backs a Stream with a string: reads, writes and resizes work directly on contents_, and a commit
 * passes the whole string to the owner's handler. Running out of memory is recorded in lastError_
 * and returned as STG_E_MEDIUMFULL.
 */
#include "emulation/core/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mapiemu {

MemoryStream::MemoryStream(std::string contents, bool writable, CommitHandler onCommit)
    : Stream(writable ? STGM_READWRITE : STGM_READ), contents_(std::move(contents)), onCommit_(std::move(onCommit)) {}

HRESULT MemoryStream::readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) {
    read = 0;
    // Reading at or past the end is a success with zero bytes. The test also keeps the subtraction
    // below from wrapping.
    if (offset >= contents_.size()) return S_OK;
    read = static_cast<ULONG>(std::min<ULONGLONG>(count, contents_.size() - offset));
    if (read) std::memcpy(into, contents_.data() + offset, read);
    return S_OK;
}

HRESULT MemoryStream::writeAt(ULONGLONG offset, const void* from, ULONG count) {
    try {
        // A gap before the write is zero-filled: two bytes at offset 6 of a 4-byte stream make it
        // 8 long, with bytes 4 and 5 zero.
        if (offset + count > contents_.size()) contents_.resize(static_cast<size_t>(offset + count), '\0');
    } catch (const std::exception&) {
        return lastError_.fail(STG_E_MEDIUMFULL, "Not enough memory for the stream.");
    }
    std::memcpy(&contents_[static_cast<size_t>(offset)], from, count);
    return S_OK;
}

HRESULT MemoryStream::currentSize(ULONGLONG& size) {
    size = contents_.size();
    return S_OK;
}

HRESULT MemoryStream::resize(ULONGLONG size) {
    try {
        contents_.resize(static_cast<size_t>(size), '\0');
    } catch (const std::exception&) {
        return lastError_.fail(STG_E_MEDIUMFULL, "Not enough memory for the stream.");
    }
    return S_OK;
}

HRESULT MemoryStream::commitChanges() {
    if (!onCommit_) return S_OK;
    HRESULT result = onCommit_(contents_);
    if (FAILED(result)) return lastError_.fail(result, "The stream's owner did not take its contents.");
    return result;
}

}  // namespace mapiemu
