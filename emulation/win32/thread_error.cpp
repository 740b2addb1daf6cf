/*
 * Keeps the last-error code in a thread_local variable, so a failure on one thread does not
 * disturb another. The exported functions note the call and then use the plain accessors.
 * win32ErrorOfErrno only translates; storing its result is left to the caller.
 */
#include "emulation/win32/thread_error.h"

#include <cerrno>

#include "emulation/core/call_log.h"

namespace mapiemu {

namespace {

thread_local DWORD lastErrorCode = ERROR_SUCCESS;

}  // namespace

void setThreadError(DWORD code) { lastErrorCode = code; }

DWORD threadError() { return lastErrorCode; }

DWORD win32ErrorOfErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENAMETOOLONG:
            return ERROR_PATH_NOT_FOUND;
        // An errno not listed above, EIO for instance, becomes a write fault whatever kind of call
        // failed.
        default:
            return ERROR_WRITE_FAULT;
    }
}

}  // namespace mapiemu

extern "C" {

DWORD WINAPI GetLastError(void) {
    mapiemu::noteCall("GetLastError");
    return mapiemu::threadError();
}

void WINAPI SetLastError(DWORD dwErrCode) {
    mapiemu::noteCall("SetLastError");
    mapiemu::setThreadError(dwErrCode);
}

}  // extern "C"
