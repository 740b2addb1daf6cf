// The IStream of the emulation: position, seeking, copying and statistics in
// one place, over a storage that a subclass provides (memory or a file).
#pragma once

#include "emulation/core/last_error.h"
#include "emulation/core/object.h"

namespace mapiemu {

// Turns the IStream calls into five hooks over byte offsets, so a subclass deals with storage
// alone and never sees the position. The base passes hook failures on without recording them,
// which is why lastError_ is open to subclasses.
class Stream : public ComObject<IStream> {
public:
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    HRESULT Clone(IStream** ppstm) override;

protected:
    explicit Stream(DWORD mode) : mode_(mode) {}
    bool supportsInterface(REFIID riid) const override;

    // Must set read to the bytes delivered, which may be fewer than count. Success with zero bytes
    // means the end and stops CopyTo.
    virtual HRESULT readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) = 0;
    // Has no partial result: on success Write counts all bytes as written. The offset may lie past
    // the end.
    virtual HRESULT writeAt(ULONGLONG offset, const void* from, ULONG count) = 0;
    virtual HRESULT currentSize(ULONGLONG& size) = 0;
    virtual HRESULT resize(ULONGLONG size) = 0;
    virtual HRESULT commitChanges() = 0;

    // STGM_READ is zero and cannot be tested as a bit, so read-only means that neither write bit
    // is set.
    bool isWritable() const { return (mode_ & (STGM_WRITE | STGM_READWRITE)) != 0; }

    LastError lastError_{"MAPI"};

private:
    DWORD mode_;
    ULONGLONG position_ = 0;
};

}  // namespace mapiemu
