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

MapiSession::MapiSession() { directorySaved = directoryFits(GetCurrentDirectoryA(kDirectoryLength, savedDirectory)); }

// The documented order of release, not the reverse of the fields: the MAPI
// session goes first, the Inbox last, and MAPI is uninitialised after all of
// them.
MapiSession::~MapiSession() {
    mapiSession.reset();
    defaultStoreEntryId.reset();
    defaultStore.reset();
    openMessage.reset();
    privateStore.reset();
    sentMailEntryId.reset();
    privateStoreProps.reset();
    outbox.reset();
    inboxRows.reset();
    inbox.reset();
    if (initialized) MAPIUninitialize();
    subjectText.reset();
    bodyText.reset();
    senderText.reset();
    lastErrorText.reset();
    profileNameText.reset();
    attachmentText.reset();
    profileNames.clear();
    if (directorySaved && directoryFits(GetCurrentDirectoryA(kDirectoryLength, directoryScratch)) &&
        std::strcmp(directoryScratch, savedDirectory) != 0)
        SetCurrentDirectoryA(savedDirectory);
}

void MapiSession::initialize() {
    MAPIINIT_0 mapiInit = {MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
    check(MAPIInitialize(&mapiInit), "MAPIInitialize", kInitializeFailed);

    loadProfiles();
    initialized = 1;
}

void MapiSession::fail(int code, const std::string& detail, std::optional<HRESULT> failedCall) {
    setDetail(detail.c_str());
    if (failedCall) failedCallResult = failedCall;
    throw code;
}

void MapiSession::check(HRESULT result, const char* label, int code) {
    lastResult = result;
    if (result < 0) fail(code, mapiFailureText(label, result), result);
}

void MapiSession::checkState(Requirement requirement, const char* operationName) {
    // Recorded also when the check passes: the name stays the detail until a
    // later step records another.
    setDetail(operationName);
    switch (requirement) {
        case Requirement::RequireInitialized:
            if (!initialized) fail(kInitializeFailed, operationName);
            break;
        case Requirement::RequireLoggedOn:
            if (!loggedOn) fail(kNotLoggedOn, operationName);
            if (!initialized) fail(kInitializeFailed, operationName);
            break;
        case Requirement::RequireInboxView:
            if (mailboxView != InboxView) fail(kNoEmailRead, operationName);
            break;
    }
}

void MapiSession::checkIndex(int index, int count) {
    if (index >= 0 && index < count) return;
    char indexText[256];
    std::snprintf(indexText, sizeof indexText, "Valid range is [0-%d], current index is %d.", count - 1, index);
    fail(kIndexOutOfRange, indexText);
}

void MapiSession::checkMailboxNotReplaced(const char* operationName) {
    if (mailboxView != ReplacedView) return;
    fail(kNoEmailRead, operationName);
}

const char* MapiSession::getError() {
    if (lastResult >= 0 || !mapiSession) return textOrNull(lastErrorText);

    LPMAPIERROR errorRecord = nullptr;
    mapiSession->GetLastError(lastResult, 0, &errorRecord);
    MapiBuffer<MAPIERROR> error(errorRecord);
    if (error && error->lpszError) lastErrorText = error->lpszError;
    return textOrNull(lastErrorText);
}
