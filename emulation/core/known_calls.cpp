// The calls of the emulated workstation that a fault plan can name.
#include "emulation/core/known_calls.h"

#include <algorithm>

namespace mapiemu {

namespace {

// What every emulated object with properties answers (IMAPIProp).
const char* const kPropertyMethods[] = {"CopyProps",       "CopyTo",       "DeleteProps",  "GetIDsFromNames",
                                        "GetLastError",    "GetNamesFromIDs", "GetPropList", "GetProps",
                                        "OpenProperty",    "SaveChanges",  "SetProps"};

// One interface and the calls a plan can name on it, before the interface name is put in front.
struct InterfaceCalls {
    const char* interfaceName;
    // True adds all of kPropertyMethods, so `ownMethods` must not repeat any of those or the name
    // would be listed twice. An interface with false has to list a method such as GetLastError
    // itself.
    bool hasProperties;
    std::vector<const char*> ownMethods;
};

// The entries need not be in order, as allKnownCalls sorts the finished names. Since they hold
// vectors, the table is filled during static initialization, and knownFaultCalls must not be
// called before that.
const InterfaceCalls kInterfaces[] = {
    {"IAddrBook", true,
     {"Address", "Advise", "CompareEntryIDs", "CreateOneOff", "Details", "GetDefaultDir", "GetPAB", "GetSearchPath",
      "NewEntry", "OpenEntry", "PrepareRecips", "QueryDefaultRecipOpt", "RecipOptions", "ResolveName",
      "SetDefaultDir", "SetPAB", "SetSearchPath", "Unadvise"}},
    {"IAttach", true, {}},
    {"IMAPIFolder", true,
     {"CopyFolder", "CopyMessages", "CreateFolder", "CreateMessage", "DeleteFolder", "DeleteMessages", "EmptyFolder",
      "GetContentsTable", "GetHierarchyTable", "GetMessageStatus", "GetSearchCriteria", "OpenEntry",
      "SaveContentsSort", "SetMessageStatus", "SetReadFlags", "SetSearchCriteria"}},
    {"IMAPISession", false,
     {"AdminServices", "Advise", "CompareEntryIDs", "EnumAdrTypes", "GetLastError", "GetMsgStoresTable",
      "GetStatusTable", "Logoff", "MessageOptions", "OpenAddressBook", "OpenEntry", "OpenMsgStore",
      "OpenProfileSection", "PrepareForm", "QueryDefaultMessageOpt", "QueryIdentity", "SetDefaultStore", "ShowForm",
      "Unadvise"}},
    {"IMAPITable", false,
     {"Abort", "Advise", "CollapseRow", "CreateBookmark", "ExpandRow", "FindRow", "FreeBookmark", "GetCollapseState",
      "GetLastError", "GetRowCount", "GetStatus", "QueryColumns", "QueryPosition", "QueryRows", "QuerySortOrder",
      "Restrict", "SeekRow", "SeekRowApprox", "SetCollapseState", "SetColumns", "SortTable", "Unadvise",
      "WaitForCompletion"}},
    {"IMailUser", true, {}},
    {"IMessage", true,
     {"CreateAttach", "DeleteAttach", "GetAttachmentTable", "GetRecipientTable", "ModifyRecipients", "OpenAttach",
      "SetReadFlag", "SubmitMessage"}},
    {"IMsgServiceAdmin", false,
     {"AdminProviders", "ConfigureMsgService", "CopyMsgService", "CreateMsgService", "DeleteMsgService",
      "GetLastError", "GetMsgServiceTable", "GetProviderTable", "MsgServiceTransportOrder", "OpenProfileSection",
      "RenameMsgService", "SetPrimaryIdentity"}},
    {"IMsgStore", true,
     {"AbortSubmit", "Advise", "CompareEntryIDs", "FinishedMsg", "GetOutgoingQueue", "GetReceiveFolder",
      "GetReceiveFolderTable", "NotifyNewMail", "OpenEntry", "SetLockState", "SetReceiveFolder", "StoreLogoff",
      "Unadvise"}},
    {"IProfAdmin", false,
     {"AdminServices", "ChangeProfilePassword", "CopyProfile", "CreateProfile", "DeleteProfile", "GetLastError",
      "GetProfileTable", "RenameProfile", "SetDefaultProfile"}},
    {"IStream", false,
     {"Clone", "Commit", "CopyTo", "LockRegion", "Read", "Revert", "Seek", "SetSize", "Stat", "UnlockRegion",
      "Write"}},
};

// Plain functions, named without an interface prefix.
const char* const kFunctions[] = {"HrGetOneProp", "HrQueryAllRows", "LaunchWizard", "MAPIAdminProfiles",
                                    "MAPIAllocateBuffer", "MAPIAllocateMore", "MAPIInitialize", "MAPILogonEx",
                                    "OpenStreamOnFile", "WriteFile"};

// Expands the tables into full names in the form a plan line uses. IAttach, with no methods of its
// own, still yields eleven names, from "IAttach::CopyProps" to "IAttach::SetProps".
std::vector<std::string> allKnownCalls() {
    std::vector<std::string> calls(std::begin(kFunctions), std::end(kFunctions));
    for (const InterfaceCalls& entry : kInterfaces) {
        std::string prefix = std::string(entry.interfaceName) + "::";
        for (const char* method : entry.ownMethods) calls.push_back(prefix + method);
        if (entry.hasProperties)
            for (const char* method : kPropertyMethods) calls.push_back(prefix + method);
    }
    // isKnownFaultCall does a binary search, which gives wrong answers on an unsorted list.
    std::sort(calls.begin(), calls.end());
    return calls;
}

}  // namespace

// The list is built on the first call and kept, so the reference stays valid and later calls cost
// nothing more; C++ makes that first construction thread-safe.
const std::vector<std::string>& knownFaultCalls() {
    static const std::vector<std::string> calls = allKnownCalls();
    return calls;
}

// The whole name must match, including case and prefix: "IMessage::SubmitMessage" is known, while
// "SubmitMessage" and "IMessage::submitmessage" are not.
bool isKnownFaultCall(const std::string& call) {
    const std::vector<std::string>& calls = knownFaultCalls();
    return std::binary_search(calls.begin(), calls.end(), call);
}

}  // namespace mapiemu
