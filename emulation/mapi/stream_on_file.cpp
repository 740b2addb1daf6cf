// OpenStreamOnFile: an IStream over a file of the workstation.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "emulation/core/faults.h"
#include "emulation/core/file_stream.h"
#include "emulation/core/workstation.h"

namespace {

// STGM_READ is 0, so reading is what remains when neither of these bits is set.
constexpr ULONG kAccessFlags = STGM_WRITE | STGM_READWRITE;
// These are accepted as known flags, but no sharing mode is passed on to FileStream.
constexpr ULONG kShareFlags = STGM_SHARE_DENY_NONE | STGM_SHARE_DENY_READ | STGM_SHARE_DENY_WRITE | STGM_SHARE_EXCLUSIVE;
constexpr ULONG kKnownFlags = kAccessFlags | kShareFlags | STGM_CREATE | STGM_TRANSACTED | STGM_DELETEONRELEASE |
                              static_cast<ULONG>(SOF_UNIQUEFILENAME);

// A new file of the form <prefix>XXXXXX in `directory`.
HRESULT makeUniqueFile(const std::filesystem::path& directory, const char* prefix, std::filesystem::path& file) {
    // mkstemp overwrites the six X's in place, so the pattern has to be a writable string of its
    // own. A null prefix gives "SOFXXXXXX".
    std::string pattern = (directory / (std::string(prefix ? prefix : "SOF") + "XXXXXX")).string();
    int descriptor = ::mkstemp(pattern.data());
    // ENOENT means the directory is missing; every other failure is reported as no access.
    if (descriptor < 0) return errno == ENOENT ? MAPI_E_NOT_FOUND : MAPI_E_NO_ACCESS;
    ::close(descriptor);
    // The caller passes one path object as both directory and file, so directory must not be read
    // after this assignment. On failure the path is left as it was.
    file = pattern;
    return S_OK;
}

}  // namespace

extern "C" HRESULT WINAPI OpenStreamOnFile(LPALLOCATEBUFFER lpAllocateBuffer, LPFREEBUFFER lpFreeBuffer, ULONG ulFlags,
                                           LPTSTR lpszFileName, LPTSTR lpszPrefix, LPSTREAM* lppStream) {
    // A planned failure ends the call before any argument is looked at. Any other planned code is
    // kept and becomes the result if the stream opens.
    HRESULT planned = mapiemu::plannedFault("OpenStreamOnFile");
    if (FAILED(planned)) return planned;
    // Checked before the remaining arguments so that the output can be cleared first; from here
    // on, an early return leaves the caller a null stream.
    if (!lppStream) return MAPI_E_INVALID_PARAMETER;
    *lppStream = nullptr;
    // The stream allocates with the caller's MAPI allocators; no others will do here.
    if (lpAllocateBuffer != MAPIAllocateBuffer || lpFreeBuffer != MAPIFreeBuffer || !lpszFileName)
        return MAPI_E_INVALID_PARAMETER;
    if (ulFlags & ~kKnownFlags) return MAPI_E_UNKNOWN_FLAGS;

    // With SOF_UNIQUEFILENAME this path names the directory for the new file, and makeUniqueFile
    // replaces it with the file's own path.
    std::filesystem::path file = mapiemu::hostPathOf(lpszFileName);
    bool create = (ulFlags & STGM_CREATE) != 0;
    if (ulFlags & SOF_UNIQUEFILENAME) {
        HRESULT result = makeUniqueFile(file, lpszPrefix, file);
        if (FAILED(result)) return result;
        // mkstemp has already made the file, and it is empty, so opening it with create set loses
        // no content.
        create = true;
    }
    DWORD mode = ulFlags & kAccessFlags;
    HRESULT result =
        mapiemu::FileStream::open(file, mode, create, (ulFlags & STGM_DELETEONRELEASE) != 0, lppStream);
    return FAILED(result) ? result : planned;
}
