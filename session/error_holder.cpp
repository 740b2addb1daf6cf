#include "session/error_holder.h"

namespace {

struct ErrorRow {
    int code;
    const char* text;
};

// Searched in this order. Each code has one row (the duplicate row of 9 that
// the table once had could never be found); the row of 11 before the row of
// 10 is the documented order and changes nothing.
constexpr ErrorRow kErrorRows[] = {
    {0, "Specified profile not existing."},
    {1, "Not currently logged on."},
    {2, "No valid recipients specified."},
    {3, "Attachment problem."},
    {4, "Internal error. No matching error code found."},
    {5, "Unable to send email."},
    {6, "Unable to process profile."},
    {7, "Unable to process profile information."},
    {8, "Can't create message."},
    {9, "Unable to read messages."},
    {11, "Unable to logon."},
    {10, "Unable to initialize Mapi."},
    {12, "Unable to delete message."},
    {13, "Unable to get attachment. No email read."},
    {14, "Index out of range."},
    {15, "Outlook 2000 not installed."},
    {16, "Cant set message to read status."},
    {17, "Cant retrieve message body."},
};

}  // namespace

const char* ErrorHolder::errorText(int code) {
    for (const ErrorRow& row : kErrorRows)
        if (row.code == code) return row.text;
    return nullptr;
}

const char* ErrorHolder::detailText() { return detail ? detail->c_str() : ""; }

void ErrorHolder::setDetail(const char* text) {
    if (text) detail = text;
}
