// An IStream over a host file, as OpenStreamOnFile hands out. Writes go to
// the file directly, as in the platform's direct mode.
#pragma once

#include <filesystem>

#include "emulation/core/stream.h"

namespace mapiemu {

class FileStream : public Stream {
public:
    // Opens `path` for reading, or for writing too; `create` makes or
    // truncates it. MAPI_E_NOT_FOUND for a missing file, MAPI_E_NO_ACCESS
    // for one that cannot be opened so (or a directory).
    static HRESULT open(const std::filesystem::path& path, DWORD mode, bool create, bool deleteOnRelease,
                        LPSTREAM* stream);
    ~FileStream() override;

protected:
    HRESULT readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) override;
    HRESULT writeAt(ULONGLONG offset, const void* from, ULONG count) override;
    HRESULT currentSize(ULONGLONG& size) override;
    HRESULT resize(ULONGLONG size) override;
    HRESULT commitChanges() override;

private:
    FileStream(int descriptor, std::filesystem::path path, DWORD mode, bool deleteOnRelease);

    int descriptor_;
    std::filesystem::path path_;
    bool deleteOnRelease_;
};

}  // namespace mapiemu
