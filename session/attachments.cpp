// Attachments of a received message: their names and sizes, and saving them
// into a directory the caller names.
#include <optional>
#include <string>
#include <vector>

#include "session/attachment_files.h"
#include "session/mapi_session.h"
#include "session/row_values.h"

namespace {

enum AttachmentColumn : ULONG { kAttachNumColumn, kLongFileNameColumn, kAttachSizeColumn, kAttachmentColumnCount };

LPSPropTagArray attachmentColumns() {
    static SizedSPropTagArray(kAttachmentColumnCount, columns) = {
        kAttachmentColumnCount, {PR_ATTACH_NUM, PR_ATTACH_LONG_FILENAME, PR_ATTACH_SIZE}};
    return reinterpret_cast<LPSPropTagArray>(&columns);
}

// nullptr for a row without a file name, such as an embedded message.
const char* attachmentFileName(const SRow& row) {
    const SPropValue* fileName = columnValue(row, kLongFileNameColumn, PR_ATTACH_LONG_FILENAME);
    return fileName ? fileName->Value.lpszA : nullptr;
}

// -1 for a row without an attachment number.
LONG attachmentNumber(const SRow& row) {
    const SPropValue* number = columnValue(row, kAttachNumColumn, PR_ATTACH_NUM);
    return number ? number->Value.l : -1;
}

LONG attachmentSize(const SRow& row) {
    const SPropValue* size = columnValue(row, kAttachSizeColumn, PR_ATTACH_SIZE);
    return size ? size->Value.l : 0;
}

// File names and target paths live in 256-byte buffers.
constexpr size_t kMaxPathLength = 255;

struct AttachmentTarget {
    std::string path;
    std::string fileName;  // as written: what the saving operations report
};

// Where an attachment may be written: the directory as given, followed by the
// last component of the name the message carries, as Windows writes it and
// distinct from the names `taken` before. The name comes from the sender, so
// nothing in it may lead out of the directory or into a device; a name that
// leaves no plain file name, or a path that does not fit, gives no target.
std::optional<AttachmentTarget> attachmentTarget(const char* directory, const char* fileName,
                                                 const std::vector<std::string>& taken) {
    std::string name = fileName;
    if (name.size() > kMaxPathLength) return std::nullopt;
    std::string::size_type lastSeparator = name.find_last_of("\\/");
    if (lastSeparator != std::string::npos) name.erase(0, lastSeparator + 1);
    std::optional<std::string> plainName = plainFileName(name);
    if (!plainName) return std::nullopt;
    AttachmentTarget target;
    target.fileName = distinctFileName(*plainName, taken);
    target.path = std::string(directory) + target.fileName;
    if (target.path.size() > kMaxPathLength) return std::nullopt;
    return target;
}

class LocalMemory {
public:
    explicit LocalMemory(SIZE_T bytes) : memory_(LocalAlloc(LMEM_FIXED, bytes)) {}
    ~LocalMemory() {
        if (memory_) LocalFree(memory_);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    void* get() const { return memory_; }
    explicit operator bool() const { return memory_ != nullptr; }

private:
    HLOCAL memory_;
};

// Every attachment was tried; now the first that could not be written fails
// the operation.
void reportUnwrittenFile(MapiSession& session, const OwnedText& unwrittenPath) {
    if (unwrittenPath) session.fail(kAttachmentProblem, "Unable to write " + *unwrittenPath);
}

}  // namespace

void MapiSession::openAttachmentRows(int index, const char* operationName, RowSet& attachmentRows) {
    checkState(Requirement::RequireInboxView, operationName);
    checkIndex(index, messageCount);

    openRowMessage(index, MAPI_MODIFY, openMessage, "OpenEntry", kAttachmentProblem);

    MapiObject<IMAPITable> attachmentTable;
    check(openMessage->GetAttachmentTable(MAPI_DEFERRED_ERRORS, attachmentTable.put()), "GetAttachmentTable",
          kAttachmentProblem);

    check(attachmentTable->SetColumns(attachmentColumns(), TBL_BATCH), "SetColumns", kAttachmentProblem);

    check(HrQueryAllRows(attachmentTable.get(), attachmentColumns(), nullptr, nullptr, 0, attachmentRows.put()),
          "HrQueryAllRows", kAttachmentProblem);

    attachmentText.reset();
}

void MapiSession::appendAttachmentName(const char* fileName) {
    if (attachmentText) {
        *attachmentText += ';';
        *attachmentText += fileName;
    } else {
        attachmentText = fileName;
    }
}

// Answers the name the file is written under: the message's own name as
// Windows writes it, numbered when an earlier attachment of this operation
// took it (`takenNames`). A file that cannot be written is remembered (the
// first one only) and the caller fails once the other attachments are saved;
// a MAPI failure ends the operation at once.
std::string MapiSession::saveAttachment(ULONG attachmentNumber, const char* fileName, const char* directory,
                                        std::vector<std::string>& takenNames, OwnedText& unwrittenPath) {
    std::optional<AttachmentTarget> target = attachmentTarget(directory, fileName, takenNames);
    if (!target) {
        if (!unwrittenPath) unwrittenPath = std::string(directory) + fileName;
        return fileName;
    }
    takenNames.push_back(target->fileName);

    MapiObject<IAttach> attachment;
    lastResult = openMessage->OpenAttach(attachmentNumber, nullptr, MAPI_DEFERRED_ERRORS, attachment.put());
    // The call's name alone, as it has always read.
    if (FAILED(lastResult)) fail(kAttachmentProblem, "OpenAttach", lastResult);

    MapiObject<IStream> dataStream;
    check(attachment->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_DEFERRED_ERRORS, dataStream.putUnknown()),
          "OpenProperty", kAttachmentProblem);

    STATSTG streamStatus = {};
    check(dataStream->Stat(&streamStatus, STATFLAG_NONAME), "Stat", kAttachmentProblem);
    DWORD size = streamStatus.cbSize.LowPart;

    std::optional<LocalMemory> data;
    ULONG bytesRead = 0;
    if (size > 0) {
        data.emplace(size);
        if (!*data) fail(kAttachmentProblem, "LocalAlloc");
        check(dataStream->Read(data->get(), size, &bytesRead), "Read", kAttachmentProblem);
    }

    if (!writeWholeFile(target->path, data ? data->get() : nullptr, bytesRead) && !unwrittenPath) {
        unwrittenPath = target->path;
    }
    return target->fileName;
}

// One row of a getAttachment: saved when it has both a file name and a
// number (an embedded message has neither), its name as written joining the
// returned text either way.
void MapiSession::saveAttachmentRow(const SRow& row, const char* directory, std::vector<std::string>& takenNames,
                                    OwnedText& unwrittenPath) {
    LONG number = attachmentNumber(row);
    const char* fileName = attachmentFileName(row);
    if (fileName && *fileName && number >= 0) {
        appendAttachmentName(
            saveAttachment(static_cast<ULONG>(number), fileName, directory, takenNames, unwrittenPath).c_str());
    } else if (fileName) {
        appendAttachmentName(fileName);
    }
}

const char* MapiSession::getAttachment(int index, const char* directory) {
    RowSet attachmentRows;
    openAttachmentRows(index, "getAttachment", attachmentRows);

    OwnedText unwrittenPath;
    std::vector<std::string> takenNames;
    for (ULONG row = 0; row < attachmentRows.count(); ++row)
        saveAttachmentRow(attachmentRows[row], directory, takenNames, unwrittenPath);
    reportUnwrittenFile(*this, unwrittenPath);
    return textOrNull(attachmentText);
}

const char* MapiSession::getAttachment(int index, int position, const char* directory) {
    RowSet attachmentRows;
    openAttachmentRows(index, "getAttachment", attachmentRows);
    if (attachmentRows.count() == 0) return textOrNull(attachmentText);
    checkIndex(position, static_cast<int>(attachmentRows.count()));

    OwnedText unwrittenPath;
    std::vector<std::string> takenNames;
    saveAttachmentRow(attachmentRows[static_cast<ULONG>(position)], directory, takenNames, unwrittenPath);
    reportUnwrittenFile(*this, unwrittenPath);
    return textOrNull(attachmentText);
}

const char* MapiSession::getAttachmentFileName(int index) {
    RowSet attachmentRows;
    openAttachmentRows(index, "getAttachmentFileName", attachmentRows);
    for (ULONG row = 0; row < attachmentRows.count(); ++row) {
        if (const char* fileName = attachmentFileName(attachmentRows[row])) appendAttachmentName(fileName);
    }
    return textOrNull(attachmentText);
}

std::vector<AttachmentInfo> MapiSession::getAttachmentInfo(int index) {
    RowSet attachmentRows;
    openAttachmentRows(index, "getAttachmentInfo", attachmentRows);
    attachmentInfos.clear();
    for (ULONG row = 0; row < attachmentRows.count(); ++row) {
        const char* fileName = attachmentFileName(attachmentRows[row]);
        if (fileName) appendAttachmentName(fileName);
        attachmentInfos.push_back({fileName ? fileName : "", attachmentSize(attachmentRows[row])});
    }
    return attachmentInfos;
}
