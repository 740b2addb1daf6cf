// The error-reporting base of the session: a code's fixed text and the detail
// recorded by the failing step.
#pragma once

#include <optional>
#include <string>

// Error codes a session operation throws. Plain ints, not an enum: the
// native methods catch `int`, which a thrown enumerator would slip past.
constexpr int kProfileNotExisting = 0;
constexpr int kNotLoggedOn = 1;
constexpr int kNoValidRecipients = 2;
constexpr int kAttachmentProblem = 3;
constexpr int kInternalError = 4;
constexpr int kSendFailed = 5;
constexpr int kProfileFailed = 6;
constexpr int kProfileInfoFailed = 7;
constexpr int kCreateMessageFailed = 8;
constexpr int kReadFailed = 9;
constexpr int kInitializeFailed = 10;
constexpr int kLogonFailed = 11;
constexpr int kDeleteFailed = 12;
constexpr int kNoEmailRead = 13;
constexpr int kIndexOutOfRange = 14;
constexpr int kOutlookNotInstalled = 15;
constexpr int kSetReadFailed = 16;
constexpr int kBodyFailed = 17;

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
