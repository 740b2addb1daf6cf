// An IStream over bytes in memory: a property or attachment opened with
// OpenProperty. Writes stay in the stream until Commit hands the whole
// contents to its owner.
#pragma once

#include <functional>
#include <string>

#include "emulation/core/stream.h"

namespace mapiemu {

using CommitHandler = std::function<HRESULT(const std::string& contents)>;

class MemoryStream : public Stream {
public:
    // A stream holding `contents`; `onCommit` receives them at each Commit.
    MemoryStream(std::string contents, bool writable, CommitHandler onCommit = {});

    const std::string& contents() const { return contents_; }

protected:
    HRESULT readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) override;
    HRESULT writeAt(ULONGLONG offset, const void* from, ULONG count) override;
    HRESULT currentSize(ULONGLONG& size) override;
    HRESULT resize(ULONGLONG size) override;
    HRESULT commitChanges() override;

private:
    std::string contents_;
    CommitHandler onCommit_;
};

}  // namespace mapiemu
