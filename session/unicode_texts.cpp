// The texts of a received message in full Unicode, for the object API: the
// store's PT_UNICODE forms where it has them, else the 8-bit forms in the
// ANSI code page, as a store that keeps only those hands them out.
#include <cstring>
#include <string>

#include "platform/text.h"
#include "session/mapi_session.h"
#include "session/row_values.h"

namespace {

// The snapshot's columns these texts come from (see inbox.cpp).
constexpr ULONG kSenderNameColumn = 2;
constexpr ULONG kBodyColumn = 3;
constexpr ULONG kSubjectColumn = 5;
constexpr ULONG kSubjectWideColumn = 7;
constexpr ULONG kSenderNameWideColumn = 8;

// A long body comes through its stream in pieces of this many characters.
constexpr ULONG kBodyPieceLength = 255;

std::u16string wideText(LPCWSTR text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// The row's text in its Unicode column, else in its 8-bit one.
OwnedWideText rowText(const SRow& row, ULONG wideColumn, ULONG wideTag, ULONG ansiColumn, ULONG ansiTag) {
    if (const SPropValue* wide = columnValue(row, wideColumn, wideTag)) return wideText(wide->Value.lpszW);
    if (const SPropValue* ansi = columnValue(row, ansiColumn, ansiTag)) return platform::ansiToUtf16(ansi->Value.lpszA);
    return std::nullopt;
}

// A store that keeps only 8-bit texts says so with this result.
bool refusesUnicode(HRESULT result) { return result == MAPI_E_BAD_CHARWIDTH; }

}  // namespace

OwnedWideText MapiSession::receivedSubjectText(int index) {
    return rowText(receivedRow(index), kSubjectWideColumn, PR_SUBJECT_W, kSubjectColumn, PR_SUBJECT);
}

OwnedWideText MapiSession::receivedSenderNameText(int index) {
    return rowText(receivedRow(index), kSenderNameWideColumn, PR_SENDER_NAME_W, kSenderNameColumn, PR_SENDER_NAME);
}

OwnedWideText MapiSession::receivedBodyText(int index) {
    const SPropValue* noBody = columnValue(receivedRow(index), kBodyColumn, CHANGE_PROP_TYPE(PR_BODY, PT_ERROR));
    if (noBody && noBody->Value.err == MAPI_E_NOT_FOUND) return std::nullopt;

    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_BEST_ACCESS, message, "OpenEntry", kBodyFailed);
    MapiBuffer<SPropValue> body;
    lastResult = HrGetOneProp(message.get(), PR_BODY_W, body.put());
    if (refusesUnicode(lastResult) || lastResult == MAPI_E_NOT_FOUND) {
        lastResult = S_OK;
        return platform::ansiToUtf16(readBody(index).value_or(std::string()));
    }
    if (lastResult == MAPI_E_NOT_ENOUGH_MEMORY) {
        // Too long for one property value: the store streams it instead.
        MapiObject<IStream> bodyStream;
        lastResult = message->OpenProperty(PR_BODY_W, &IID_IStream, 0, 0, bodyStream.putUnknown());
        check(lastResult, "OpenProperty", kBodyFailed);
        std::u16string wholeBody;
        char16_t piece[kBodyPieceLength];
        ULONG pieceBytes = sizeof piece;
        while (pieceBytes == sizeof piece) {
            pieceBytes = 0;
            lastResult = bodyStream->Read(piece, sizeof piece, &pieceBytes);
            check(lastResult, "Read", kBodyFailed);
            wholeBody.append(piece, pieceBytes / sizeof(char16_t));
        }
        lastResult = S_OK;
        return wholeBody;
    }
    check(lastResult, "HrGetOneProp", kBodyFailed);
    return body->ulPropTag == PR_BODY_W ? wideText(body->Value.lpszW) : std::u16string();
}

// The rows of one of the message's tables with a name column, the Unicode
// one unless the store refuses Unicode tables.
void MapiSession::readNamedRows(int index, bool recipientsTable, ULONG wideNameTag, ULONG otherTag, RowSet& rows,
                                bool& wide) {
    receivedRow(index);
    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_BEST_ACCESS, message, "OpenEntry", kAttachmentProblem);

    const char* tableLabel = recipientsTable ? "GetRecipientTable" : "GetAttachmentTable";
    auto openTable = [&](ULONG flags, MapiObject<IMAPITable>& table) {
        return recipientsTable ? message->GetRecipientTable(flags, table.put())
                               : message->GetAttachmentTable(flags | MAPI_DEFERRED_ERRORS, table.put());
    };
    MapiObject<IMAPITable> table;
    wide = true;
    lastResult = openTable(MAPI_UNICODE, table);
    if (refusesUnicode(lastResult)) {
        wide = false;
        lastResult = openTable(0, table);
    }
    check(lastResult, tableLabel, kAttachmentProblem);

    SizedSPropTagArray(2, columnTags) = {2, {wide ? wideNameTag : CHANGE_PROP_TYPE(wideNameTag, PT_STRING8), otherTag}};
    auto columns = reinterpret_cast<LPSPropTagArray>(&columnTags);
    lastResult = table->SetColumns(columns, TBL_BATCH);
    check(lastResult, "SetColumns", kAttachmentProblem);
    lastResult = HrQueryAllRows(table.get(), columns, nullptr, nullptr, 0, rows.put());
    check(lastResult, "HrQueryAllRows", kAttachmentProblem);
}

namespace {

OwnedWideText nameOf(const SRow& row, ULONG wideNameTag, bool wide) {
    if (wide) {
        if (const SPropValue* name = columnValue(row, 0, wideNameTag)) return wideText(name->Value.lpszW);
        return std::nullopt;
    }
    if (const SPropValue* name = columnValue(row, 0, CHANGE_PROP_TYPE(wideNameTag, PT_STRING8)))
        return platform::ansiToUtf16(name->Value.lpszA);
    return std::nullopt;
}

}  // namespace

std::vector<std::u16string> MapiSession::receivedRecipientNames(int index, const LONG* recipientType) {
    RowSet rows;
    bool wide = true;
    readNamedRows(index, true, PR_DISPLAY_NAME_W, PR_RECIPIENT_TYPE, rows, wide);
    std::vector<std::u16string> names;
    for (ULONG row = 0; row < rows.count(); ++row) {
        OwnedWideText name = nameOf(rows[row], PR_DISPLAY_NAME_W, wide);
        if (!name) continue;
        if (recipientType) {
            const SPropValue* type = columnValue(rows[row], 1, PR_RECIPIENT_TYPE);
            if (!type || type->Value.l != *recipientType) continue;
        }
        names.push_back(std::move(*name));
    }
    return names;
}

std::vector<std::u16string> MapiSession::receivedAttachmentNames(int index) {
    RowSet rows;
    bool wide = true;
    readNamedRows(index, false, PR_ATTACH_LONG_FILENAME_W, PR_ATTACH_NUM, rows, wide);
    std::vector<std::u16string> names;
    // An attachment without a file name (an attached message) keeps its
    // place with an empty one.
    for (ULONG row = 0; row < rows.count(); ++row)
        names.push_back(nameOf(rows[row], PR_ATTACH_LONG_FILENAME_W, wide).value_or(std::u16string()));
    return names;
}
