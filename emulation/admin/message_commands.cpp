// mapiemu deliver and mapiemu list: putting a message file into a mailbox's
// Inbox, and seeing what a folder holds, without a MAPI client.
#include <cstdio>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/admin/operations/mailboxes.h"
#include "emulation/admin/operations/messages.h"
#include "emulation/core/workstation.h"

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

// Takes the command name because two commands share this helper.
int badInput(const char* command, const std::string& message) {
    std::fprintf(stderr, "mapiemu %s: %s\n", command, message.c_str());
    return 1;
}

int deliver(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    bool read = false;
    // --read is picked out wherever it stands, so it may come before or after the other words; the
    // count check below then sees only the three required ones.
    for (const std::string& word : arguments) {
        if (word == "--read")
            read = true;
        else
            words.push_back(word);
    }
    if (words.size() != 3) return badInput("deliver", "usage: deliver SERVER ALIAS FILE.eml [--read]");
    // Looked up before the file is read, so a problem with the mailbox is reported ahead of one
    // with the file. The result also supplies the alias for the closing message.
    MailboxAccount mailbox = existingMailbox(words[0], words[1]);
    std::string contents;
    // The file is read whole here, so an unreadable one ends the command before anything is
    // delivered.
    if (!readWholeFile(hostPathOfArgument(words[2]), contents))
        return badInput("deliver", "cannot read the message file \"" + words[2] + "\"");
    deliverMessage(words[0], words[1], contents, read);
    std::printf("Delivered %s to the Inbox of %s%s.\n", words[2].c_str(), mailbox.alias.c_str(),
                read ? ", read" : "");
    return 0;
}

std::string senderOf(const ListedMessage& message) {
    if (!message.sender) return "(no sender)";
    const ListedAddress& sender = *message.sender;
    if (sender.smtpAddress.empty() || sender.smtpAddress == sender.displayName) return sender.displayName;
    return sender.displayName + " <" + sender.smtpAddress + ">";
}

int list(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 && arguments.size() != 3) return badInput("list", "usage: list SERVER ALIAS [FOLDER]");
    // Left unset when no folder was typed, which leaves the choice of the Inbox to listMessages.
    std::optional<std::string> folder;
    if (arguments.size() == 3) folder = arguments[2];
    // A missing subject prints as an empty column, so the attachment count stays the fourth
    // tab-separated field.
    for (const ListedMessage& message : listMessages(arguments[0], arguments[1], folder))
        std::printf("%s\t%s\t%s\t%zu\n", message.isRead() ? "read" : "unread", senderOf(message).c_str(),
                    message.subject.value_or(std::string()).c_str(), message.attachmentNames.size());
    return 0;
}

// The names here are the ones typed on the command line; they match those given to badInput, so
// messages name the right command.
const AdminCommandRegistration deliverRegistration({"deliver", kDeliverUsage, deliver});
const AdminCommandRegistration listRegistration({"list", kListUsage, list});

}  // namespace

}  // namespace mapiemu::admin
