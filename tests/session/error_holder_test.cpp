#include "session/error_holder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Holder : public ErrorHolder {};

TEST(ErrorHolderTest, ErrorTextIsTheFirstRowOfTheCode) {
    const char* const texts[] = {
        "Specified profile not existing.",
        "Not currently logged on.",
        "No valid recipients specified.",
        "Attachment problem.",
        "Internal error. No matching error code found.",
        "Unable to send email.",
        "Unable to process profile.",
        "Unable to process profile information.",
        "Can't create message.",
        "Unable to read messages.",
        "Unable to initialize Mapi.",
        "Unable to logon.",
        "Unable to delete message.",
        "Unable to get attachment. No email read.",
        "Index out of range.",
        "Outlook 2000 not installed.",
        "Cant set message to read status.",
        "Cant retrieve message body.",
    };
    Holder holder;
    for (int code = 0; code < 18; ++code) {
        ASSERT_NE(holder.errorText(code), nullptr) << code;
        EXPECT_STREQ(holder.errorText(code), texts[code]) << code;
    }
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
