// mapiemu mailbox: the mailboxes of an emulated Exchange server, as an
// Exchange administrator makes them.
#include <cstdio>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/admin/operations/mailboxes.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  mailbox add SERVER ALIAS \"Display Name\" [SMTP-ADDRESS]\n"
    "      make a mailbox on the Exchange server SERVER (made too if new); the SMTP\n"
    "      address is ALIAS@SERVER unless given\n"
    "  mailbox list SERVER\n"
    "      one line per mailbox: alias, display name, SMTP address; a mailbox whose\n"
    "      mailbox.ini cannot be used is named on standard error, and the status is 2\n";

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu mailbox: %s\n", message.c_str());
    return 1;
}

int addMailbox(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3 && arguments.size() != 4)
        return badInput("usage: mailbox add SERVER ALIAS \"Display Name\" [SMTP-ADDRESS]");
    // Left unset when no address was typed, so the default is chosen by the operation, not here;
    // an empty fourth word is still passed on as a given address.
    std::optional<std::string> smtpAddress;
    if (arguments.size() == 4) smtpAddress = arguments[3];
    // The admin:: is needed: inside this unnamed namespace the plain name finds the function
    // above, which takes the word list, and hides the operation.
    MailboxSummary made = admin::addMailbox(arguments[0], arguments[1], arguments[2], smtpAddress);
    // Alias, address and server come from the returned summary, so a default address is shown as
    // it was actually made; the display name is repeated as typed.
    std::printf("Made the mailbox %s (%s, %s) on %s.\n", made.alias.c_str(), arguments[2].c_str(),
                made.smtpAddress.c_str(), made.server.c_str());
    return 0;
}

int listMailboxes(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return badInput("usage: mailbox list SERVER");
    for (const MailboxSummary& mailbox : admin::listMailboxes(arguments[0]))
        std::printf("%s\t%s\t%s\n", mailbox.alias.c_str(), mailbox.displayName.c_str(), mailbox.smtpAddress.c_str());
    // Asked for separately, so usable mailboxes are listed even when others on the server are
    // broken.
    std::vector<BrokenMailbox> broken = admin::listBrokenMailboxes(arguments[0]);
    // stdout may be buffered while stderr is not, so without the flush the complaints could appear
    // ahead of the listing when both go to one terminal or log.
    std::fflush(stdout);
    for (const BrokenMailbox& mailbox : broken)
        std::fprintf(stderr, "mapiemu mailbox: %s is broken: %s\n", mailbox.alias.c_str(), mailbox.description().c_str());
    // Status 2 tells a script that the listing is incomplete, though the lines already printed
    // stand.
    return broken.empty() ? 0 : 2;
}

int runMailbox(const std::vector<std::string>& arguments) {
    // Keeps the arguments[0] and begin() + 1 below within bounds.
    if (arguments.empty()) return badInput("usage: mailbox add|list ...");
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "add") return addMailbox(rest);
    if (arguments[0] == "list") return listMailboxes(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add or list");
}

const AdminCommandRegistration registration({"mailbox", kUsage, runMailbox});

}  // namespace

}  // namespace mapiemu::admin
