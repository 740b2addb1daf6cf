#include "session/error_holder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Holder : public ErrorHolder {};

// What the user reads for a code is checked where each failure happens; here
// only what the table's lookup itself decides.
TEST(ErrorHolderTest, ACodeWithoutARowHasNoText) {
    Holder holder;
    EXPECT_STREQ(holder.errorText(kReadFailed), "Unable to read messages.");
    EXPECT_STREQ(holder.errorText(kInitializeFailed), "Unable to initialize Mapi.");
    EXPECT_STREQ(holder.errorText(kLogonFailed), "Unable to logon.");
    for (int code : {18, -1, 100}) EXPECT_EQ(holder.errorText(code), nullptr) << code;
}

TEST(ErrorHolderTest, DetailIsEmptyUntilSetAndKeptOverAMissingText) {
    Holder holder;
    EXPECT_STREQ(holder.detailText(), "");
    holder.setDetail(nullptr);
    EXPECT_STREQ(holder.detailText(), "");

    holder.setDetail("MAPILogonEx MAPI_E_LOGON_FAILED(80040111)");
    holder.setDetail(nullptr);
    EXPECT_STREQ(holder.detailText(), "MAPILogonEx MAPI_E_LOGON_FAILED(80040111)");

    std::string owned = "read";
    holder.setDetail(owned.c_str());
    owned = "changed afterwards";
    EXPECT_STREQ(holder.detailText(), "read");
}

}  // namespace
