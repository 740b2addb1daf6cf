// Opening a folder of a message store by path: an optional well-known root
// named after a store property ("@PR_IPM_SUBTREE_ENTRYID"), then folder
// display names, separated by a delimiter character of the caller's choice.
// Names match without regard to the case of A to Z. A path without a root, or
// with a root that is not recognised, starts at the store's root folder; an
// unrecognised root is then the first folder's display name.
#pragma once

#include "platform/mapi.h"

// One well-known root: the name's length with its NUL, the name, and the store
// property whose binary value is the folder's entry identifier.
struct WellKnownFolder {
    ULONG nameSize;
    const char* name;
    ULONG propTag;
};

constexpr ULONG wellKnownFolderCount = 22;
extern const WellKnownFolder wellKnownFolders[wellKnownFolderCount];

// The root standing for the store's receive folder of the default class.
constexpr const char* inboxRootName = "@PR_IPM_INBOX_ENTRYID";

// The folder a path names, opened with the best access; the caller releases it.
[[nodiscard]] HRESULT HrMAPIOpenFolderEx(LPMDB store, char delimiter, LPCSTR path, LPMAPIFOLDER* folder);

// Entry identifiers below are MAPI buffers the caller frees with
// MAPIFreeBuffer, with their byte counts.

// The entry identifier of the folder a path names; none (count 0) for the
// store's root folder.
[[nodiscard]] HRESULT HrFolderPathId(LPMDB store, char delimiter, LPCSTR path, ULONG* count, LPENTRYID* entryId);

// The entry identifier of one root token: STORE_NOT_FOUND when the name is not
// a well-known root, MAPI_E_NOT_FOUND when the store lacks its property.
[[nodiscard]] HRESULT HrWellKnownFolderId(LPMDB store, LPCSTR rootName, ULONG* count, LPENTRYID* entryId);

// The entry identifier of the folder reached from an open folder by display
// names; the folder passed in stays the caller's.
[[nodiscard]] HRESULT HrSubfolderPathId(LPMAPIFOLDER folder, char delimiter, LPCSTR path, ULONG* count,
                                       LPENTRYID* entryId);

// The entry identifier of the first direct child folder with that display name.
[[nodiscard]] HRESULT HrChildFolderId(LPMAPIFOLDER folder, LPCSTR name, ULONG* count, LPENTRYID* entryId);
