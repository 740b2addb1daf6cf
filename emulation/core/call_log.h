// Every emulated entry point, MAPI or Win32, notes itself here on entry; the
// MAPI ones do so through plannedFault. MapiEmuCallCount reads the counts.
//
// Thread-safe.
#pragma once

#include <atomic>

namespace mapiemu {

void noteCall(const char* call);

// The count of one entry point that is called too often for noteCall's
// lookup under a lock (the text conversions): found once, then counted
// without a lock. Make it a function-local static at the entry point.
class CallCounter {
public:
    explicit CallCounter(const char* call);
    void note() noexcept { count_->fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<long>* count_;
};

}  // namespace mapiemu
