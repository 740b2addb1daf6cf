/*
 * Sends a message by writing it to a spool entry, delivering it from there and removing the entry
 * at the end. submitMessage does this for a live sender; completeUnfinishedSubmissions reads the
 * entries of senders that died and passes them through the same deliver(). The entry must be in
 * place before the first copy is made and may go only after deliver() has returned, or a crash in
 * between would lose the message. Names of copies derive from the submission's id, which is how a
 * resumed run recognises those already made.
 */
#include "emulation/exchange/transport.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <set>

#include "emulation/core/properties.h"
#include "emulation/core/temporary_files.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/exchange/maildir_folder.h"
#include "emulation/exchange/message_file.h"
#include "emulation/exchange/stored_messages.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

// spoolEntryOf writes these two lines and submissionOf expects them in the same order, so a
// changed prefix makes it refuse entries already lying in a spool.
constexpr const char* kSenderLine = "X-MAPI-Submitted-By: ";
constexpr const char* kEntryLine = "X-MAPI-Submitted-Entry: ";

// Compares ids without their types, so a tag is recognised whatever type it carries.
bool steersSubmission(ULONG tag) {
    return PROP_ID(tag) == PROP_ID(PR_DELETE_AFTER_SUBMIT) || PROP_ID(tag) == PROP_ID(PR_SENTMAIL_ENTRYID);
}

// The result points into the message and is good only while its property list stays unchanged.
const StoredProperty* findProperty(const StoredMessage& message, ULONG tag) {
    for (const StoredProperty& property : message.properties)
        if (PROP_ID(property.tag) == PROP_ID(tag)) return &property;
    return nullptr;
}

// The copy one recipient gets: everyone's To and Cc, and of the Bcc list only
// the recipient's own entry.
StoredMessage copyFor(const StoredMessage& message, const std::string& smtpAddress) {
    StoredMessage copy = message;
    copy.recipients.clear();
    // With A in To and B and C in Bcc, A's copy lists A alone, B's lists A and B, and C's lists A
    // and C.
    for (const StoredRecipient& recipient : message.recipients)
        if (recipient.type != MAPI_BCC || equalsIgnoringCase(recipient.address.smtpAddress, smtpAddress))
            copy.recipients.push_back(recipient);
    return copy;
}

// Ignores case as copyFor does, so both agree on who is a Bcc recipient.
bool hasBccEntry(const StoredMessage& message, const std::string& smtpAddress) {
    for (const StoredRecipient& recipient : message.recipients)
        if (recipient.type == MAPI_BCC && equalsIgnoringCase(recipient.address.smtpAddress, smtpAddress)) return true;
    return false;
}

fs::path spoolOf(const ExchangeServer& server) { return server.directory() / ".spool"; }

// A file that appears whole or not at all. outbound/ holds nothing but mail,
// so its temporary name lies in the spool's folder for them, where the next
// writer removes what a dead one left.
bool writeWhole(const ExchangeServer& server, const fs::path& file, const std::string& contents) {
    std::error_code error;
    // The error is not looked at here: without the directory the rename below fails and the
    // function returns false.
    fs::create_directories(file.parent_path(), error);
    std::optional<TemporaryFile> temporary = TemporaryFile::create(spoolOf(server) / "tmp", file.filename().string());
    return temporary && temporary->write(contents) && temporary->renameTo(file);
}

// The copy into a Maildir under the submission's name, unless a delivery
// that died made it already (a fresh submission's names are new everywhere).
bool deliverOnce(const MaildirFolder& folder, const std::string& name, const std::string& contents,
                 const std::string& flags, bool resumed) {
    if (resumed && folder.find(name)) return true;
    return folder.deliverAs(name, contents, flags);
}

StoredMessage nonDeliveryReport(const StoredMessage& original, const std::vector<StoredAddress>& unreachable,
                                const std::string& server) {
    StoredMessage report;
    report.sender = StoredAddress{"System Administrator", "postmaster@" + server};
    if (original.sender) report.recipients.push_back({MAPI_TO, *original.sender});
    report.subject = "Undeliverable: " + original.subject.value_or(std::string());
    std::string body = "Your message did not reach some or all of the intended recipients.\r\n\r\n";
    body += "      Subject:\t" + original.subject.value_or(std::string()) + "\r\n\r\n";
    body += "The following recipient(s) could not be reached:\r\n\r\n";
    for (const StoredAddress& address : unreachable)
        body += "      " + address.displayName + " on " + server + "\r\n            The recipient does not exist.\r\n";
    report.body = body;
    // Time and id come from the original, not from the clock, so a report composed again by a
    // resumed run carries the same values.
    report.submitTime = original.submitTime;
    report.messageId = original.messageId + ".ndr";
    return report;
}

// One submission on its way: what the spool entry holds.
struct Submission {
    std::string id;  // the spool entry's name, and every copy's
    StoredMessage message;  // as sent, with the properties that steer the submission
    std::string senderAlias;
    SubmittedMessage submitted;
    bool resumed = false;  // left by a process that died
};

// The entry id is binary and could hold a newline, which would break the line format, so it is
// written in hex: byte 0x4F becomes "4F". The loop variable is unsigned because a negative char
// would shift to a negative index.
std::string spoolEntryOf(const Submission& submission) {
    std::string entryId = messageEntryIdOf(submission.submitted.store, submission.submitted.folder,
                                           submission.submitted.uniqueName);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : entryId) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return kSenderLine + submission.senderAlias + "\n" + kEntryLine + hex + "\n" +
           composeMessageFile(submission.message);
}

// Reverses spoolEntryOf. Gives nothing when a header line is absent, out of order or without its
// newline, or when the id does not name a message.
std::optional<Submission> submissionOf(const std::string& id, const std::string& contents) {
    Submission submission;
    submission.id = id;
    std::string entryHex;
    size_t start = 0;
    // The choice between the two targets compares pointers, which works because the loop runs over
    // the constants themselves. Afterwards `start` is the first byte of the message file.
    for (const char* line : {kSenderLine, kEntryLine}) {
        size_t prefix = std::string(line).size();
        size_t end = contents.find('\n', start);
        if (end == std::string::npos || contents.compare(start, prefix, line) != 0) return std::nullopt;
        (line == kSenderLine ? submission.senderAlias : entryHex) = contents.substr(start + prefix, end - start - prefix);
        start = end + 1;
    }
    std::string entryId;
    // Takes two digits at a time: "4F" becomes the byte 79.
    for (size_t i = 0; i + 1 < entryHex.size(); i += 2) entryId += static_cast<char>(std::stoi(entryHex.substr(i, 2), nullptr, 16));
    std::optional<StoreEntry> entry = parseStoreEntryId(entryId);
    if (!entry || entry->kind != EntryKind::Message) return std::nullopt;
    submission.submitted = {entry->store, entry->folder, entry->messageName};
    submission.message = parseMessageFile(contents.substr(start));
    return submission;
}

// Delivers and files the submission; every step skips what is done already.
bool deliver(const ExchangeServer& server, const LogonContext& context, const Submission& submission,
             std::string& failure) {
    // The steering properties concern this side alone, so they stay out of the recipients' copies
    // and the filed one; submission.message keeps them for the filing step below.
    StoredMessage delivered = submission.message;
    delivered.properties.clear();
    for (const StoredProperty& property : submission.message.properties)
        if (!steersSubmission(property.tag)) delivered.properties.push_back(property);

    std::vector<MailboxAccount> accounts;
    server.scan(&accounts, nullptr);
    // The mailbox pointers collected below come from this directory, so it has to live until the
    // last Inbox copy is written.
    Directory directory(server.name(), accounts);
    // One copy per mailbox, however often it is named.
    std::map<std::string, const MailboxAccount*> mailboxes;
    std::vector<std::string> outbound;
    std::vector<StoredAddress> unreachable;
    // Sorts the recipients into mailboxes of this server, outside addresses and unreachable ones.
    // The directory is asked first, so an address that belongs to a mailbox does not go to
    // outbound/.
    for (const StoredRecipient& recipient : delivered.recipients) {
        const std::string& address = recipient.address.smtpAddress;
        if (const MailboxAccount* mailbox = directory.bySmtpAddress(address)) {
            mailboxes.emplace(mailbox->alias, mailbox);
        } else if (isValidSmtpAddress(address)) {
            // Addresses that differ only in case count as one, and the first spelling is kept.
            bool named = false;
            for (const std::string& done : outbound) named = named || equalsIgnoringCase(done, address);
            if (!named) outbound.push_back(address);
        } else {
            unreachable.push_back(recipient.address);
        }
    }

    // A failure here or in the outbound loop returns before the filing step, so the submitted
    // message stays where it waits.
    for (const auto& [alias, mailbox] : mailboxes) {
        if (!deliverOnce(mailbox->folders().folder(MailFolder::Inbox), submission.id,
                         composeMessageFile(copyFor(delivered, mailbox->smtpAddress)), "", submission.resumed)) {
            failure = "The message could not be delivered to " + alias + ".";
            return false;
        }
    }
    for (size_t i = 0; i < outbound.size(); ++i) {
        // The number is the place in `outbound`, starting at 1, so that list must keep the
        // recipients' order for a resumed run to look for the same names.
        fs::path file = server.outboundDirectory() / (submission.id + "-" + std::to_string(i + 1) + ".eml");
        std::error_code error;
        if (fs::exists(file, error)) continue;
        StoredMessage copy = copyFor(delivered, hasBccEntry(delivered, outbound[i]) ? outbound[i] : std::string());
        // Names the one address this file is for, which the recipient list cannot tell because it
        // shows all of To and Cc.
        copy.deliveredTo = outbound[i];
        if (!writeWhole(server, file, composeMessageFile(copy))) {
            failure = "The message could not be handed to the SMTP connector.";
            return false;
        }
    }
    std::optional<MailboxAccount> sender = server.findMailbox(submission.senderAlias);
    // The result is not looked at: a report that cannot be written does not hold up the filing.
    if (!unreachable.empty() && sender)
        deliverOnce(sender->folders().folder(MailFolder::Inbox), submission.id + "-ndr",
                    composeMessageFile(nonDeliveryReport(delivered, unreachable, server.name())), "",
                    submission.resumed);

    // The submitted message: deleted, moved to the folder PR_SENTMAIL_ENTRYID
    // names, or left where it is as sent.
    const SubmittedMessage& submitted = submission.submitted;
    std::optional<MaildirFolder> waiting = maildirOf(context, submitted.store, submitted.folder);
    // With no folder to file from there is nothing left to do, and the copies are out, so this
    // counts as delivered.
    if (!waiting) return true;
    const StoredProperty* deleteAfterSubmit = findProperty(submission.message, PR_DELETE_AFTER_SUBMIT);
    const StoredProperty* sentMail = findProperty(submission.message, PR_SENTMAIL_ENTRYID);
    std::optional<StoreEntry> sentFolder = sentMail ? parseStoreEntryId(sentMail->bytes) : std::nullopt;
    std::optional<MaildirFolder> sentItems;
    // An id that names no folder, or one in another store, leaves sentItems empty; unless it is to
    // be deleted, the message then stays in its folder.
    if (sentFolder && sentFolder->kind == EntryKind::Folder && sentFolder->store == submitted.store)
        sentItems = maildirOf(context, submitted.store, sentFolder->folder);
    std::string sent = composeMessageFile(delivered);
    // Deletion wins when both steering properties are present.
    if (deleteAfterSubmit && deleteAfterSubmit->number) {
        waiting->remove(submitted.uniqueName);
    } else if (sentItems && sentItems->directory() != waiting->directory()) {
        // The copy is made before the waiting message is removed, so a crash between the two
        // leaves two copies and not none. A resumed run finds the copy and does just the removal.
        // The flag S files it as read.
        if (deliverOnce(*sentItems, submission.id, sent, "S", submission.resumed))
            waiting->remove(submitted.uniqueName);
    } else if (waiting->find(submitted.uniqueName)) {
        // The new text carries the sender, time and id stamped by submitMessage, and clearing D
        // makes the message count as sent.
        waiting->rewrite(submitted.uniqueName, sent);
        waiting->setFlag(submitted.uniqueName, 'D', false);
    }
    return true;
}

// The logon a dead sender had, as far as filing its submitted message needs it.
void describeLogonOf(const ExchangeServer& server, const Submission& submission, LogonContext& context) {
    // deliver() finds the waiting message through this context, so a submission from personal
    // folders needs their path here beside the Exchange logon.
    context.exchange = ExchangeLogon{server, submission.senderAlias};
    const StoreLocation& store = submission.submitted.store;
    if (store.kind == StoreKind::Personal)
        context.personal = PersonalFoldersLogon{store.path, hostPathOf(store.path), std::string()};
}

void completeSpool(const ExchangeServer& server) {
    fs::path spool = spoolOf(server);
    std::error_code error;
    if (!fs::is_directory(spool, error)) return;
    removeLeftovers(spool / "tmp");
    for (fs::directory_iterator entry(spool, error), end; !error && entry != end; entry.increment(error)) {
        fs::path file = entry->path();
        // Passes over the tmp folder and whatever else is no entry.
        if (file.extension() != ".eml") continue;
        // A live sender holds its entry; a dead one's lock is gone.
        HeldFile held(file);
        if (!held.isHeld()) continue;
        std::string contents;
        if (!readWholeFile(file, contents)) continue;
        std::optional<Submission> submission = submissionOf(file.stem().string(), contents);
        // An entry that cannot be parsed is removed below, as a later run would fare no better;
        // one whose delivery fails is skipped and stays for the next process.
        if (submission) {
            submission->resumed = true;
            LogonContext context;
            describeLogonOf(server, *submission, context);
            std::string failure;
            if (!deliver(server, context, *submission, failure)) continue;
        }
        fs::remove(file, error);
    }
}

}  // namespace

bool submitMessage(const LogonContext& context, StoredMessage message, const SubmittedMessage& submitted,
                   std::string& failure) {
    std::optional<MailboxAccount> sender = context.mailbox();
    // context.exchange is tested here because it is dereferenced right after.
    if (!context.exchange || !sender) {
        failure = "No transport in this profile can send the message.";
        return false;
    }
    const ExchangeServer& server = context.exchange->server;
    Submission submission;
    submission.id = newUniqueName();
    submission.senderAlias = sender->alias;
    submission.submitted = submitted;
    message.sender = StoredAddress{sender->displayName, sender->smtpAddress};
    // FILETIME counts units of 100 ns, so 10,000,000 make a second and the division drops the
    // fraction: 123,456,789 becomes 120,000,000. A Date header holds whole seconds, so the stamp
    // matches what is read back from the file.
    message.submitTime = (currentFileTime() / 10000000ULL) * 10000000ULL;
    message.messageId = submission.id + "@" + server.name();
    submission.message = std::move(message);

    // Held until the submission is done, so nobody else delivers it meanwhile.
    fs::path entry = spoolOf(server) / (submission.id + ".eml");
    // Written under tmp and renamed when whole, so completeSpool cannot meet half an entry.
    // `spooled` must stay in scope until deliver() has returned.
    std::optional<TemporaryFile> spooled = TemporaryFile::create(spoolOf(server) / "tmp", submission.id);
    if (!spooled || !spooled->write(spoolEntryOf(submission)) || !spooled->renameTo(entry)) {
        failure = "The message could not be put into the server's queue.";
        return false;
    }
    bool delivered = deliver(server, context, submission, failure);
    std::error_code error;
    // Also removed after a failure: the caller is told and may submit again, so no later process
    // should deliver this one.
    fs::remove(entry, error);
    return delivered;
}

void completeUnfinishedSubmissions() {
    static std::mutex lock;
    static std::set<std::string> done;
    fs::path root = workstationRootPath();
    // Held during the whole work, so a second caller returns only when the first has finished.
    std::lock_guard<std::mutex> guard(lock);
    // The root is noted before the work starts, so what fails now is not tried again by this
    // process.
    if (!done.insert(root.string()).second) return;
    std::error_code error;
    // The error_code forms keep a directory that is absent or cannot be read from throwing; the
    // loop just ends.
    for (fs::directory_iterator entry(root / "exchange", error), end; !error && entry != end; entry.increment(error))
        if (std::optional<ExchangeServer> server = ExchangeServer::find(root, entry->path().filename().string()))
            completeSpool(*server);
}

}  // namespace mapiemu
