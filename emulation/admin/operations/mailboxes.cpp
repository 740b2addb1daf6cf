/*
 * Makes and looks up mailboxes on the emulated Exchange servers below the workstation root,
 * turning empty results into refusals or failures. Only adding a mailbox may create a server; the
 * lookups go through existingServer, which refuses an unknown name. Listings leave as summaries in
 * UTF-8, while existingMailbox hands out the account itself for other operations to work on.
 */
#include "emulation/admin/operations/mailboxes.h"

#include "emulation/admin/operations/admin_error.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"

namespace mapiemu::admin {

namespace {

MailboxSummary summaryOf(const ExchangeServer& server, const MailboxAccount& mailbox) {
    return {server.name(), mailbox.alias, utf8OfAnsi(mailbox.displayName), mailbox.smtpAddress};
}

ExchangeServer existingServer(const std::string& name) {
    std::optional<ExchangeServer> server = ExchangeServer::find(workstationRoot(), name);
    if (!server) refuseInput("there is no Exchange server named \"" + name + "\"");
    return *server;
}

}  // namespace

MailboxSummary addMailbox(const std::string& serverName, const std::string& alias, const std::string& displayName,
                          const std::optional<std::string>& smtpAddress) {
    if (!isValidServerName(serverName)) refuseInput("invalid server name \"" + serverName + "\"");
    std::string error;
    std::optional<ExchangeServer> server = ExchangeServer::findOrCreate(workstationRoot(), serverName, error);
    if (!server) failOperation(error);
    // Without an address, alias "anna" on server "EX1" gets "anna@EX1", with the server name as
    // the caller typed it.
    std::string address = smtpAddress.value_or(alias + "@" + serverName);
    if (!server->addMailbox(alias, displayName, address, error)) refuseInput(error);
    // The summary is built from the mailbox read back, so it shows what the server holds and not
    // what was asked for.
    std::optional<MailboxAccount> made = server->findMailbox(alias);
    if (!made) failOperation("the mailbox " + alias + " cannot be read back from " + server->name());
    return summaryOf(*server, *made);
}

std::vector<MailboxSummary> listMailboxes(const std::string& serverName) {
    ExchangeServer server = existingServer(serverName);
    std::vector<MailboxSummary> summaries;
    for (const MailboxAccount& mailbox : server.mailboxes()) summaries.push_back(summaryOf(server, mailbox));
    return summaries;
}

std::vector<BrokenMailbox> listBrokenMailboxes(const std::string& serverName) {
    return existingServer(serverName).brokenMailboxes();
}

// Broken mailboxes are looked up only after the normal search finds nothing, so that the refusal
// can tell a damaged mailbox from a missing one. Both refusals throw, which is why no return
// follows them.
MailboxAccount existingMailbox(const std::string& serverName, const std::string& alias) {
    ExchangeServer server = existingServer(serverName);
    std::optional<MailboxAccount> mailbox = server.findMailbox(alias);
    if (mailbox) return *mailbox;
    if (std::optional<BrokenMailbox> broken = server.findBrokenMailbox(alias))
        refuseInput("the mailbox " + broken->alias + " on " + server.name() + " is broken: " + broken->description());
    refuseInput("there is no mailbox \"" + alias + "\" on " + server.name());
}

}  // namespace mapiemu::admin
