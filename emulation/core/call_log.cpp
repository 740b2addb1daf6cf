/*
 * Counts calls by name in a single process-wide map. noteCall looks the name up under a lock on
 * each call, while a CallCounter does so once, when built, and then increments through the address
 * it kept. MapiEmuCallCount reads a count without adding an entry for a name not seen yet.
 */
#include "emulation/core/call_log.h"

#include <map>
#include <mutex>
#include <string>

#include "mapiemu/accounting.h"

namespace mapiemu {

namespace {

// A count lives as long as the process, at a fixed place, so a CallCounter
// may keep its address.
class CallCounts {
public:
    // The lock guards the map, not the count: callers use the reference after it is released. That
    // works because map nodes do not move when others are added and no entry is erased.
    std::atomic<long>& of(const char* call) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = counts_.find(std::string_view(call));
        // An atomic can be neither copied nor moved, so the pair is constructed in place.
        if (found == counts_.end()) found = counts_.emplace(std::piecewise_construct, std::forward_as_tuple(call),
                                                            std::forward_as_tuple(0)).first;
        return found->second;
    }

    long countOf(const char* call) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = counts_.find(std::string_view(call));
        return found == counts_.end() ? 0 : found->second.load(std::memory_order_relaxed);
    }

private:
    std::mutex lock_;
    std::map<std::string, std::atomic<long>, std::less<>> counts_;
};

CallCounts& callCounts() {
    static CallCounts* counts = new CallCounts;  // outlives every static CallCounter
    return *counts;
}

}  // namespace

void noteCall(const char* call) { callCounts().of(call).fetch_add(1, std::memory_order_relaxed); }

CallCounter::CallCounter(const char* call) : count_(&callCounts().of(call)) {}

}  // namespace mapiemu

extern "C" long MapiEmuCallCount(const char* call) {
    if (!call) return 0;
    return mapiemu::callCounts().countOf(call);
}
