#include "emulation/core/call_log.h"

#include <map>
#include <mutex>
#include <string>

#include "mapiemu/accounting.h"

namespace mapiemu {

namespace {

std::mutex callsLock;

std::map<std::string, long, std::less<>>& callCounts() {
    static std::map<std::string, long, std::less<>> counts;
    return counts;
}

}  // namespace

void noteCall(const char* call) {
    std::lock_guard<std::mutex> guard(callsLock);
    ++callCounts()[call];
}

}  // namespace mapiemu

extern "C" long MapiEmuCallCount(const char* call) {
    if (!call) return 0;
    std::lock_guard<std::mutex> guard(mapiemu::callsLock);
    auto& counts = mapiemu::callCounts();
    auto found = counts.find(std::string_view(call));
    return found == counts.end() ? 0 : found->second;
}
