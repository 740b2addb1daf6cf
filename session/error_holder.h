// The error-reporting base of the session: a code's fixed text and the detail
// recorded by the failing step.
#pragma once

#include <optional>
#include <string>

// Error codes a session operation throws (a plain int).
enum ErrorCode : int {
    kProfileNotExisting = 0,
    kNotLoggedOn = 1,
    kNoValidRecipients = 2,
    kAttachmentProblem = 3,
    kInternalError = 4,
    kSendFailed = 5,
    kProfileFailed = 6,
    kProfileInfoFailed = 7,
    kCreateMessageFailed = 8,
    kReadFailed = 9,
    kInitializeFailed = 10,
    kLogonFailed = 11,
    kDeleteFailed = 12,
    kNoEmailRead = 13,
    kIndexOutOfRange = 14,
    kOutlookNotInstalled = 15,
    kSetReadFailed = 16,
    kBodyFailed = 17,
};

class ErrorSource {
public:
    // The code's text, or nullptr when no row holds the code.
    virtual const char* errorText(int code) = 0;
    virtual const char* detailText() = 0;
    virtual void setDetail(const char* text) = 0;

protected:
    ~ErrorSource() = default;
};

class ErrorHolder : public ErrorSource {
public:
    const char* errorText(int code) override;
    const char* detailText() override;
    void setDetail(const char* text) override;

protected:
    ~ErrorHolder() = default;

private:
    std::optional<std::string> detail;
};
