// The message side of MAPILogonEx: the profile's services become a session.
#include "emulation/core/profile_session.h"

#include <cstdio>

#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/exchange/exchange_session.h"

namespace mapiemu {

namespace {

constexpr const char* kExchangeService = "MSEMS";
constexpr const char* kPersonalFoldersService = "MSPST MS";

std::string textProperty(const MessageServiceConfig& service, ULONG tag) {
    auto found = service.textProps.find(tag);
    return found == service.textProps.end() ? std::string() : found->second;
}

// The mailbox an MSEMS service names; the results MAPI gives when Exchange
// cannot be reached or does not know the mailbox.
HRESULT exchangeLogonOf(const std::filesystem::path& workstation, const MessageServiceConfig& service,
                        std::optional<ExchangeLogon>& logon) {
    std::string alias = textProperty(service, PR_PROFILE_UNRESOLVED_NAME);
    std::string serverName = textProperty(service, PR_PROFILE_UNRESOLVED_SERVER);
    if (alias.empty()) alias = textProperty(service, PR_PROFILE_USER);
    if (serverName.empty()) serverName = textProperty(service, PR_PROFILE_HOME_SERVER);
    if (alias.empty() || serverName.empty()) return MAPI_E_UNCONFIGURED;
    std::optional<ExchangeServer> server = ExchangeServer::find(workstation, serverName);
    if (!server) return MAPI_E_NETWORK_ERROR;
    std::optional<MailboxAccount> mailbox = server->findMailbox(alias);
    if (!mailbox) {
        // MAPILogonEx has no error object to explain itself; like a provider
        // writing to the event log, the workstation says why on standard error.
        if (std::optional<BrokenMailbox> broken = server->findBrokenMailbox(alias))
            std::fprintf(stderr, "Microsoft Exchange Server: the mailbox %s on %s cannot be opened: %s\n",
                         broken->alias.c_str(), server->name().c_str(), broken->description().c_str());
        return MAPI_E_LOGON_FAILED;
    }
    logon = ExchangeLogon{*server, mailbox->alias};
    return S_OK;
}

HRESULT personalFoldersOf(const MessageServiceConfig& service, std::optional<PersonalFoldersLogon>& logon) {
    std::string path = textProperty(service, PR_PST_PATH);
    if (path.empty()) return MAPI_E_UNCONFIGURED;
    std::filesystem::path hostPath = hostPathOf(path);
    // The provider makes an empty store where the profile points, as
    // creating the service does.
    if (!MailboxTree(hostPath).create()) return MAPI_E_NOT_FOUND;
    std::string displayName = textProperty(service, PR_DISPLAY_NAME);
    logon = PersonalFoldersLogon{path, hostPath, displayName.empty() ? "Personal Folders" : displayName};
    return S_OK;
}

}  // namespace

HRESULT openProfileSession(const ProfileConfig& profile, ULONG, LPMAPISESSION* session) {
    if (!session) return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    auto context = std::make_shared<LogonContext>();
    context->profileName = profile.name;
    std::filesystem::path workstation = workstationRoot();
    for (const MessageServiceConfig& service : profile.services) {
        HRESULT result = S_OK;
        if (equalsIgnoringCase(service.serviceName, kExchangeService) && !context->exchange)
            result = exchangeLogonOf(workstation, service, context->exchange);
        else if (equalsIgnoringCase(service.serviceName, kPersonalFoldersService) && !context->personal)
            result = personalFoldersOf(service, context->personal);
        if (FAILED(result)) return result;
    }
    *session = new ExchangeSession(std::move(context));
    return S_OK;
}

}  // namespace mapiemu
