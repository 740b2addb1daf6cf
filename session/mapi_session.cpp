// The session's life (construction, MAPI start-up, destruction in its fixed
// order) and the error model's shared steps.
#include "session/mapi_session.h"

#include <cstdio>
#include <cstring>

#include "common/mapi_result_text.h"
#include "platform/current_directory.h"

namespace {

// GetCurrentDirectoryA's buffer length for the two directory fields.
constexpr DWORD kDirectoryLength = 255;

// GetCurrentDirectoryA answers the needed size when the buffer is too small.
bool directoryFits(DWORD length) { return length > 0 && length < kDirectoryLength; }

}  // namespace

MapiSession::MapiSession() {
    directorySaved = directoryFits(GetCurrentDirectoryA(kDirectoryLength, savedDirectory));
}

MapiSession::~MapiSession() {
    mapiSession.reset();
    defaultStoreEntryId.reset();
    defaultStoreEntryIdSize = 0;
    defaultStore.reset();
    openMessage.reset();
    privateStore.reset();
    sentMailEntryId.reset();
    privateStoreProps.reset();
    privateStorePropCount = 0;
    outbox.reset();
    inboxRows.reset();
    inbox.reset();
    if (initialized) {
        MAPIUninitialize();
        initialized = 0;
    }
    loggedOn = 0;
    subjectText.reset();
    bodyText.reset();
    senderText.reset();
    lastErrorText.reset();
    profileNameText.reset();
    attachmentText.reset();
    profileNames.clear();
    profileCount = 0;
    if (directorySaved && directoryFits(GetCurrentDirectoryA(kDirectoryLength, directoryScratch)) &&
        std::strcmp(directoryScratch, savedDirectory) != 0)
        SetCurrentDirectoryA(savedDirectory);
}

void MapiSession::initialize() {
    MAPIINIT_0 mapiInit = {MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
    lastResult = MAPIInitialize(&mapiInit);
    reportMapiError("MAPIInitialize", kInitializeFailed);

    loadProfiles();
    initialized = 1;
}

void MapiSession::reportMapiError(const char* label, int code) {
    if (lastResult >= 0) return;
    char detailBuffer[256];
    std::snprintf(detailBuffer, sizeof detailBuffer, "%s %s", label, mapiResultText(lastResult).c_str());
    setDetail(detailBuffer);
    failedCallResult = lastResult;
    throw code;
}

void MapiSession::checkState(Requirement requirement, const char* operationName) {
    setDetail(operationName);
    switch (requirement) {
    case Requirement::RequireInitialized:
        if (!initialized) throw kInitializeFailed;
        break;
    case Requirement::RequireLoggedOn:
        if (!loggedOn) throw kNotLoggedOn;
        if (!initialized) throw kInitializeFailed;
        break;
    case Requirement::RequireInboxView:
        if (mailboxView != InboxView) throw kNoEmailRead;
        break;
    }
}

void MapiSession::checkIndex(int index, int count) {
    if (index >= 0 && index < count) return;
    char indexText[256];
    std::snprintf(indexText, sizeof indexText, "Valid range is [0-%d], current index is %d.", count - 1, index);
    setDetail(indexText);
    throw kIndexOutOfRange;
}

void MapiSession::checkMailboxNotReplaced(const char* operationName) {
    if (mailboxView != ReplacedView) return;
    setDetail(operationName);
    throw kNoEmailRead;
}

const char* MapiSession::getError() {
    if (lastResult >= 0 || !mapiSession) return textOrNull(lastErrorText);

    LPMAPIERROR errorRecord = nullptr;
    mapiSession->GetLastError(lastResult, 0, &errorRecord);
    MapiBuffer<MAPIERROR> error(errorRecord);
    if (error && error->lpszError) lastErrorText = error->lpszError;
    return textOrNull(lastErrorText);
}
