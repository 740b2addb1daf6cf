// Recipients of a received message, by their display names.
#include "session/mapi_session.h"
#include "session/row_values.h"

namespace {

enum RecipientColumn : ULONG { kDisplayNameColumn, kRecipientTypeColumn, kAddrTypeColumn, kRecipientColumnCount };

LPSPropTagArray recipientColumns() {
    static SizedSPropTagArray(kRecipientColumnCount, columns) = {kRecipientColumnCount,
                                                                 {PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ADDRTYPE}};
    return reinterpret_cast<LPSPropTagArray>(&columns);
}

// The caller's 0, 1 and 2 name To, Cc and Bcc; anything else means To.
LONG selectedRecipientType(int type) {
    switch (type) {
        case 1:
            return MAPI_CC;
        case 2:
            return MAPI_BCC;
        default:
            return MAPI_TO;
    }
}

}  // namespace

// All recipients when recipientType is null, else those of that type.
void MapiSession::collectRecipientNames(int index, const LONG* recipientType) {
    // "getAttachment" for both recipient operations: the name they have always
    // reported, which callers match.
    checkState(Requirement::RequireInboxView, "getAttachment");
    checkIndex(index, messageCount);
    recipientNames.clear();

    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_MODIFY, message, "OpenEntry", kAttachmentProblem);

    MapiObject<IMAPITable> recipientTable;
    check(message->GetRecipientTable(0, recipientTable.put()), "GetRecipientTable", kAttachmentProblem);

    check(recipientTable->SetColumns(recipientColumns(), TBL_BATCH), "SetColumns", kAttachmentProblem);

    RowSet recipientRows;
    check(HrQueryAllRows(recipientTable.get(), recipientColumns(), nullptr, nullptr, 0, recipientRows.put()),
          "HrQueryAllRows", kAttachmentProblem);

    for (ULONG row = 0; row < recipientRows.count(); ++row) {
        const SPropValue* displayName = columnValue(recipientRows[row], kDisplayNameColumn, PR_DISPLAY_NAME);
        if (!displayName) continue;
        if (recipientType) {
            const SPropValue* type = columnValue(recipientRows[row], kRecipientTypeColumn, PR_RECIPIENT_TYPE);
            if (!type || type->Value.l != *recipientType) continue;
        }
        recipientNames.push_back(displayName->Value.lpszA);
    }
}

std::vector<std::string> MapiSession::getAllRecipients(int index) {
    collectRecipientNames(index, nullptr);
    return recipientNames;
}

std::vector<std::string> MapiSession::getRecipients(int index, int type) {
    LONG recipientType = selectedRecipientType(type);
    collectRecipientNames(index, &recipientType);
    return recipientNames;
}
