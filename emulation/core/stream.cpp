/*
 * Implements the IStream calls as argument checks and position arithmetic around five storage
 * hooks: readAt, writeAt, currentSize, resize and commitChanges. Each IStream call first asks
 * lastError_ for a planned result under its own name; a failure is returned before the storage is
 * touched, and any other value is what the call returns when it succeeds. Read, Write and CopyTo
 * share position_ with Seek and move it only after their hook has succeeded. Hook failures are
 * passed on unchanged, while failures found here go through lastError_.fail with a message.
 */
#include "emulation/core/stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mapiemu {

// IStream derives from ISequentialStream, so one object answers to both identifiers.
bool Stream::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IStream) || sameIid(riid, IID_ISequentialStream);
}

HRESULT Stream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    HRESULT planned = lastError_.plannedFault("IStream::Read");
    if (pcbRead) *pcbRead = 0;
    if (FAILED(planned)) return planned;
    // A null buffer is accepted only for a zero-byte read.
    if (!pv && cb) return lastError_.fail(STG_E_INVALIDPOINTER, "Read needs a buffer.");
    ULONG read = 0;
    HRESULT result = readAt(position_, pv, cb, read);
    if (FAILED(result)) return result;
    // Moves by the bytes delivered, not the bytes asked for: if 100 are wanted and readAt reports
    // 30, the position moves by 30 and the call still succeeds.
    position_ += read;
    if (pcbRead) *pcbRead = read;
    return planned;
}

HRESULT Stream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    HRESULT planned = lastError_.plannedFault("IStream::Write");
    if (pcbWritten) *pcbWritten = 0;
    if (FAILED(planned)) return planned;
    if (!pv && cb) return lastError_.fail(STG_E_INVALIDPOINTER, "Write needs a buffer.");
    if (!isWritable()) return lastError_.fail(STG_E_ACCESSDENIED, "The stream was opened for reading only.");
    // A zero-length write ends here, after the access check, so the storage is not touched even
    // when the position lies past the end.
    if (cb == 0) return planned;
    HRESULT result = writeAt(position_, pv, cb);
    if (FAILED(result)) return result;
    position_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return planned;
}

HRESULT Stream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
    HRESULT planned = lastError_.plannedFault("IStream::Seek");
    if (FAILED(planned)) return planned;
    LONGLONG base = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
    // The size is asked for at each call because the storage may have grown or shrunk. With 100
    // bytes, a move of -10 gives position 90.
    case STREAM_SEEK_END: {
        ULONGLONG size = 0;
        HRESULT result = currentSize(size);
        if (FAILED(result)) return result;
        base = static_cast<LONGLONG>(size);
        break;
    }
    default:
        return lastError_.fail(STG_E_INVALIDFUNCTION, "Seek: unknown origin.");
    }
    LONGLONG target = base + dlibMove.QuadPart;
    // Only the lower bound is checked, so a target past the end is accepted. On failure position_
    // keeps its old value.
    if (target < 0) return lastError_.fail(STG_E_INVALIDFUNCTION, "Seek: before the start of the stream.");
    position_ = static_cast<ULONGLONG>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return planned;
}

// Leaves position_ alone, so after shrinking the stream it can lie past the new end.
HRESULT Stream::SetSize(ULARGE_INTEGER libNewSize) {
    HRESULT planned = lastError_.plannedFault("IStream::SetSize");
    if (FAILED(planned)) return planned;
    if (!isWritable()) return lastError_.fail(STG_E_ACCESSDENIED, "The stream was opened for reading only.");
    HRESULT result = resize(libNewSize.QuadPart);
    return FAILED(result) ? result : planned;
}

// Copies from the current position in chunks of at most 64 KB, so 150,000 bytes go as 65,536,
// 65,536 and 18,928. A cb larger than what is left is no error: the loop ends when readAt reports
// zero bytes.
HRESULT Stream::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
    HRESULT planned = lastError_.plannedFault("IStream::CopyTo");
    if (pcbRead) pcbRead->QuadPart = 0;
    if (pcbWritten) pcbWritten->QuadPart = 0;
    if (FAILED(planned)) return planned;
    if (!pstm) return lastError_.fail(STG_E_INVALIDPOINTER, "CopyTo needs a destination stream.");
    std::vector<char> chunk(64 * 1024);
    ULONGLONG remaining = cb.QuadPart;
    ULONGLONG totalRead = 0, totalWritten = 0;
    while (remaining > 0) {
        ULONG wanted = static_cast<ULONG>(std::min<ULONGLONG>(remaining, chunk.size()));
        ULONG read = 0;
        HRESULT result = readAt(position_, chunk.data(), wanted, read);
        if (FAILED(result)) return result;
        if (read == 0) break;
        position_ += read;
        totalRead += read;
        ULONG written = 0;
        result = pstm->Write(chunk.data(), read, &written);
        totalWritten += written;
        // The totals are stored in every round, before the result is tested, so the caller sees
        // partial progress when a write fails.
        if (pcbRead) pcbRead->QuadPart = totalRead;
        if (pcbWritten) pcbWritten->QuadPart = totalWritten;
        if (FAILED(result)) return result;
        remaining -= read;
    }
    return planned;
}

HRESULT Stream::Commit(DWORD grfCommitFlags) {
    HRESULT planned = lastError_.plannedFault("IStream::Commit");
    if (FAILED(planned)) return planned;
    (void)grfCommitFlags;  // every commit overwrites; there is nothing to refuse
    // Committing a read-only stream succeeds without calling the storage.
    if (!isWritable()) return planned;
    HRESULT result = commitChanges();
    return FAILED(result) ? result : planned;
}

HRESULT Stream::Revert() {
    HRESULT planned = lastError_.plannedFault("IStream::Revert");
    if (FAILED(planned)) return planned;
    // A direct-mode stream has nothing to revert.
    return planned;
}

HRESULT Stream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    HRESULT planned = lastError_.plannedFault("IStream::LockRegion");
    if (FAILED(planned)) return planned;
    return lastError_.fail(STG_E_INVALIDFUNCTION, "This stream does not lock regions.");
}

HRESULT Stream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    HRESULT planned = lastError_.plannedFault("IStream::UnlockRegion");
    if (FAILED(planned)) return planned;
    return lastError_.fail(STG_E_INVALIDFUNCTION, "This stream does not lock regions.");
}

HRESULT Stream::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    HRESULT planned = lastError_.plannedFault("IStream::Stat");
    if (FAILED(planned)) return planned;
    if (!pstatstg) return lastError_.fail(STG_E_INVALIDPOINTER, "Stat needs a STATSTG.");
    // Both flags give the same answer, since no name is returned in either case.
    if (grfStatFlag != STATFLAG_DEFAULT && grfStatFlag != STATFLAG_NONAME)
        return lastError_.fail(STG_E_INVALIDFLAG, "Stat: unknown flags.");
    ULONGLONG size = 0;
    HRESULT result = currentSize(size);
    if (FAILED(result)) return result;
    // Clearing the whole structure leaves the times, the class identifier and grfLocksSupported at
    // zero; the last agrees with LockRegion refusing every lock.
    std::memset(pstatstg, 0, sizeof(STATSTG));
    pstatstg->pwcsName = nullptr;  // these streams have no name
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = size;
    pstatstg->grfMode = mode_;
    return planned;
}

HRESULT Stream::Clone(IStream** ppstm) {
    HRESULT planned = lastError_.plannedFault("IStream::Clone");
    if (FAILED(planned)) return planned;
    if (ppstm) *ppstm = nullptr;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This stream cannot be cloned.");
}

}  // namespace mapiemu
