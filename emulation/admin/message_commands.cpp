// mapiemu deliver and mapiemu list: putting a message file into a mailbox's
// Inbox, and seeing what a folder holds, without a MAPI client.
#include <cstdio>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/core/workstation.h"
#include "emulation/exchange/ansi_text.h"
#include "emulation/exchange/exchange_server.h"
#include "emulation/exchange/message_file.h"

namespace mapiemu::admin {

namespace {

const char* const kDeliverUsage =
    "  deliver SERVER ALIAS FILE.eml [--read]\n"
    "      put the RFC 5322 message FILE into the Inbox of the mailbox, unread\n"
    "      unless --read\n";
const char* const kListUsage =
    "  list SERVER ALIAS [FOLDER]\n"
    "      one line per message of the folder (the Inbox unless named): read or\n"
    "      unread, sender, subject, number of attachments, separated by tabs\n";

int badInput(const char* command, const std::string& message) {
    std::fprintf(stderr, "mapiemu %s: %s\n", command, message.c_str());
    return 1;
}

// The mailbox SERVER ALIAS names, or a message why there is none.
std::optional<MailboxAccount> mailboxNamed(const std::string& serverName, const std::string& alias,
                                           std::string& problem) {
    std::optional<ExchangeServer> server = ExchangeServer::find(workstationRoot(), serverName);
    if (!server) {
        problem = "there is no Exchange server named \"" + serverName + "\"";
        return std::nullopt;
    }
    std::optional<MailboxAccount> mailbox = server->findMailbox(alias);
    if (!mailbox) problem = "there is no mailbox \"" + alias + "\" on " + server->name();
    return mailbox;
}

int deliver(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    bool read = false;
    for (const std::string& word : arguments) {
        if (word == "--read")
            read = true;
        else
            words.push_back(word);
    }
    if (words.size() != 3) return badInput("deliver", "usage: deliver SERVER ALIAS FILE.eml [--read]");
    std::string problem;
    std::optional<MailboxAccount> mailbox = mailboxNamed(words[0], words[1], problem);
    if (!mailbox) return badInput("deliver", problem);
    std::string contents;
    if (!readWholeFile(hostPathOf(words[2]), contents))
        return badInput("deliver", "cannot read the message file \"" + words[2] + "\"");
    if (!mailbox->folders().folder(MailFolder::Inbox).deliver(contents, read ? "S" : "")) {
        std::fprintf(stderr, "mapiemu deliver: cannot write into the Inbox of %s\n", mailbox->alias.c_str());
        return 2;
    }
    std::printf("Delivered %s to the Inbox of %s%s.\n", words[2].c_str(), mailbox->alias.c_str(),
                read ? ", read" : "");
    return 0;
}

std::string senderOf(const StoredMessage& message) {
    if (!message.sender) return "(no sender)";
    std::string name = utf8FromAnsi(message.sender->displayName);
    if (message.sender->smtpAddress.empty() || message.sender->smtpAddress == message.sender->displayName) return name;
    return name + " <" + message.sender->smtpAddress + ">";
}

int list(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 && arguments.size() != 3) return badInput("list", "usage: list SERVER ALIAS [FOLDER]");
    std::string problem;
    std::optional<MailboxAccount> mailbox = mailboxNamed(arguments[0], arguments[1], problem);
    if (!mailbox) return badInput("list", problem);
    std::optional<MailFolder> folder = arguments.size() == 3 ? mailFolderNamed(arguments[2]) : MailFolder::Inbox;
    if (!folder)
        return badInput("list", "there is no folder \"" + arguments[2] +
                                    "\"; Inbox, Outbox, \"Sent Items\" or \"Deleted Items\"");
    for (const MaildirMessage& file : mailbox->folders().folder(*folder).messages()) {
        std::string contents;
        readWholeFile(file.file, contents);
        StoredMessage message = parseMessageFile(contents);
        std::printf("%s\t%s\t%s\t%zu\n", file.hasFlag('S') ? "read" : "unread", senderOf(message).c_str(),
                    utf8FromAnsi(message.subject.value_or(std::string())).c_str(), message.attachments.size());
    }
    return 0;
}

const AdminCommandRegistration deliverRegistration({"deliver", kDeliverUsage, deliver});
const AdminCommandRegistration listRegistration({"list", kListUsage, list});

}  // namespace

}  // namespace mapiemu::admin
