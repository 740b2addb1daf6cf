// mapiemu mailbox: the mailboxes of an emulated Exchange server, as an
// Exchange administrator makes them.
#include <cstdio>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/core/workstation.h"
#include "emulation/exchange/ansi_text.h"
#include "emulation/exchange/exchange_server.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  mailbox add SERVER ALIAS \"Display Name\" [SMTP-ADDRESS]\n"
    "      make a mailbox on the Exchange server SERVER (made too if new); the SMTP\n"
    "      address is ALIAS@SERVER unless given\n"
    "  mailbox list SERVER\n"
    "      one line per mailbox: alias, display name, SMTP address\n";

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu mailbox: %s\n", message.c_str());
    return 1;
}

int addMailbox(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3 && arguments.size() != 4)
        return badInput("usage: mailbox add SERVER ALIAS \"Display Name\" [SMTP-ADDRESS]");
    const std::string& serverName = arguments[0];
    const std::string& alias = arguments[1];
    const std::string& displayName = arguments[2];
    std::string smtpAddress = arguments.size() == 4 ? arguments[3] : alias + "@" + serverName;
    if (!isValidServerName(serverName)) return badInput("invalid server name \"" + serverName + "\"");
    std::string error;
    std::optional<ExchangeServer> server = ExchangeServer::findOrCreate(workstationRoot(), serverName, error);
    if (!server) {
        std::fprintf(stderr, "mapiemu mailbox: %s\n", error.c_str());
        return 2;
    }
    if (!server->addMailbox(alias, displayName, smtpAddress, error)) return badInput(error);
    std::printf("Made the mailbox %s (%s, %s) on %s.\n", alias.c_str(), displayName.c_str(), smtpAddress.c_str(),
                server->name().c_str());
    return 0;
}

int listMailboxes(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return badInput("usage: mailbox list SERVER");
    std::optional<ExchangeServer> server = ExchangeServer::find(workstationRoot(), arguments[0]);
    if (!server) return badInput("there is no Exchange server named \"" + arguments[0] + "\"");
    for (const MailboxAccount& mailbox : server->mailboxes())
        std::printf("%s\t%s\t%s\n", mailbox.alias.c_str(), utf8FromAnsi(mailbox.displayName).c_str(),
                    mailbox.smtpAddress.c_str());
    return 0;
}

int runMailbox(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: mailbox add|list ...");
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "add") return addMailbox(rest);
    if (arguments[0] == "list") return listMailboxes(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add or list");
}

const AdminCommandRegistration registration({"mailbox", kUsage, runMailbox});

}  // namespace

}  // namespace mapiemu::admin
