/*
 * Decides what an emulated call should answer. plannedFault notes the call in the call log, then
 * asks the single FaultPlan, which rereads the plan file if it has changed, advances the call's
 * occurrence number and returns the result of the first line that matches. One lock covers all
 * three steps, so threads making the same call at once get different occurrence numbers.
 */
#include "emulation/core/faults.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "emulation/core/call_log.h"
#include "emulation/core/file_version.h"
#include "emulation/core/workstation.h"

namespace mapiemu {

namespace {

struct PlannedFailure {
    std::string call;
    HRESULT result = S_OK;
    long occurrence = 0;  // 0: every call
};

class FaultPlan {
public:
    HRESULT outcome(const char* call) {
        std::lock_guard<std::mutex> guard(lock_);
        // Must come before the count, since a reload clears the occurrences: the first call after
        // a change is number 1 of the new plan.
        reloadIfChanged();
        // Counted whether or not a line matches. With a single line for the call and NTH 2, the
        // first call gets S_OK, the second the planned result and the third S_OK again.
        long occurrence = ++occurrences_[call];
        for (const PlannedFailure& failure : failures_)
            if (failure.call == call && (failure.occurrence == 0 || failure.occurrence == occurrence))
                return failure.result;
        return S_OK;
    }

private:
    void reloadIfChanged() {
        // Another root is another plan, even when its file looks the same.
        std::string path = (workstationRootPath() / "faults").string();
        FileVersion current = fileVersionOf(path);
        if (loaded_ && path == path_ && current == version_) return;
        loaded_ = true;
        path_ = path;
        version_ = current;
        failures_.clear();
        occurrences_.clear();
        std::string contents;
        // A missing file leaves the list empty, so each call is answered S_OK.
        if (current.exists && readWholeFile(path, contents)) failures_ = parseFaultPlan(contents);
    }

    std::mutex lock_;
    bool loaded_ = false;
    std::string path_;
    FileVersion version_;
    std::vector<PlannedFailure> failures_;
    std::map<std::string, long, std::less<>> occurrences_;

    static std::vector<PlannedFailure> parseFaultPlan(const std::string& contents);
};

// Lines that do not parse are passed over: a half-edited plan must not make
// every call fail.
std::vector<PlannedFailure> FaultPlan::parseFaultPlan(const std::string& contents) {
    std::vector<PlannedFailure> failures;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        PlannedFailure failure;
        std::string result, occurrence, extra;
        // The order matters: a blank line fails the first read, so `call[0]` is looked at only
        // when there is a word.
        if (!(words >> failure.call) || failure.call[0] == '#' || !(words >> result)) continue;
        if (!parseFaultResult(result, failure.result)) continue;
        if (words >> occurrence) {
            char* end = nullptr;
            errno = 0;
            long nth = std::strtol(occurrence.c_str(), &end, 10);
            // Refuses trailing characters, as in "2x", and also 0, which inside PlannedFailure
            // means every call.
            if (errno || *end || nth < 1) continue;
            failure.occurrence = nth;
        }
        if (words >> extra) continue;
        failures.push_back(std::move(failure));
    }
    return failures;
}

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

}  // namespace

bool parseFaultResult(const std::string& text, HRESULT& result) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    // Checked after the prefix is cut, so both "0x8004010F" and "8004010F" pass, and eight digits
    // fit 32 bits exactly.
    if (digits.empty() || digits.size() > 8) return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (*end || digits[0] == '-' || digits[0] == '+') return false;
    // Goes through 32 unsigned bits so that 0x8004010F becomes a negative HRESULT, which is what
    // FAILED tests for.
    result = static_cast<HRESULT>(static_cast<uint32_t>(value));
    return true;
}

HRESULT plannedFault(const char* call) {
    // Noted before the plan is asked, so calls that are made to fail are counted too.
    noteCall(call);
    return faultPlan().outcome(call);
}

}  // namespace mapiemu
