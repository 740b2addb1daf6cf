/*
 * Resolves addresses to the mailboxes the directory holds and builds the properties that describe
 * a mail user. Each kind of identifier is reduced to a simpler one: an entry identifier to a
 * distinguished name or an SMTP address, a distinguished name to an alias, and that is looked up
 * by a linear search of mailboxes_. The pointers returned point into mailboxes_, so they hold only
 * while the Directory lives and is not assigned to.
 */
#include "emulation/exchange/directory.h"

#include "emulation/win32/code_page.h"
#include "emulation/exchange/entry_ids.h"

namespace mapiemu {

const MailboxAccount* Directory::bySmtpAddress(const std::string& address) const {
    for (const MailboxAccount& mailbox : mailboxes_)
        if (equalsIgnoringCase(mailbox.smtpAddress, address)) return &mailbox;
    return nullptr;
}

// Only the server and the last cn part decide; the parts between them are not compared. A name of
// another server finds nothing, even when its alias exists here.
const MailboxAccount* Directory::byDistinguishedName(const std::string& name) const {
    std::string server, alias;
    if (!parseDistinguishedName(name, server, alias) || !equalsIgnoringCase(server, server_)) return nullptr;
    for (const MailboxAccount& mailbox : mailboxes_)
        if (equalsIgnoringCase(mailbox.alias, alias)) return &mailbox;
    return nullptr;
}

const MailboxAccount* Directory::byEntryId(const std::string& entryId) const {
    // A directory identifier is settled here: if its name is unknown the answer is null, and the
    // one-off form is not tried.
    if (std::optional<std::string> name = distinguishedNameOfEntryId(entryId)) return byDistinguishedName(*name);
    if (std::optional<OneOffAddress> oneOff = parseOneOffEntryId(entryId))
        if (equalsIgnoringCase(oneOff->addressType, "SMTP")) return bySmtpAddress(oneOff->address);
    return nullptr;
}

std::string Directory::distinguishedNameOf(const MailboxAccount& mailbox) const {
    // The qualification is needed because the member hides the free function of the same name.
    return mapiemu::distinguishedNameOf(server_, mailbox.alias);
}

PropertyBag Directory::mailUserProperties(const MailboxAccount& mailbox) const {
    // The same text goes into the address, the entry identifier and the search key, so the three
    // agree.
    std::string name = distinguishedNameOf(mailbox);
    PropertyBag user;
    user.set(Property::text(PR_DISPLAY_NAME, mailbox.displayName));
    user.set(Property::text(PR_ADDRTYPE, "EX"));
    user.set(Property::text(PR_EMAIL_ADDRESS, name));
    user.set(Property::binary(PR_ENTRYID, mailUserEntryIdOf(name)));
    user.set(Property::binary(PR_SEARCH_KEY, searchKeyOf("EX", name)));
    user.set(Property::text(PR_SMTP_ADDRESS, mailbox.smtpAddress));
    user.set(Property::text(PR_ACCOUNT, mailbox.alias));
    user.set(Property::text(PR_TRANSMITABLE_DISPLAY_NAME, mailbox.displayName));
    user.set(Property::integer(PR_OBJECT_TYPE, MAPI_MAILUSER));
    user.set(Property::integer(PR_DISPLAY_TYPE, DT_MAILUSER));
    return user;
}

std::string Directory::smtpAddressOf(const std::string& addressType, const std::string& emailAddress,
                                     const std::string& entryId, const std::string& smtpAddress) const {
    // An explicit SMTP address wins and is not checked against the mailboxes.
    if (!smtpAddress.empty()) return smtpAddress;
    if (equalsIgnoringCase(addressType, "SMTP") && !emailAddress.empty()) return emailAddress;
    // An "EX" address that names no mailbox here falls through to the entry identifier.
    if (equalsIgnoringCase(addressType, "EX"))
        if (const MailboxAccount* mailbox = byDistinguishedName(emailAddress)) return mailbox->smtpAddress;
    if (const MailboxAccount* mailbox = byEntryId(entryId)) return mailbox->smtpAddress;
    // byEntryId has already answered for one-off addresses of mailboxes here; this returns those
    // of outside recipients.
    if (std::optional<OneOffAddress> oneOff = parseOneOffEntryId(entryId))
        if (equalsIgnoringCase(oneOff->addressType, "SMTP")) return oneOff->address;
    return std::string();
}

PropertyBag Directory::addressProperties(const std::string& displayName, const std::string& smtpAddress) const {
    if (const MailboxAccount* mailbox = bySmtpAddress(smtpAddress)) {
        PropertyBag user = mailUserProperties(*mailbox);
        // Only PR_DISPLAY_NAME takes the caller's name; PR_TRANSMITABLE_DISPLAY_NAME stays the
        // mailbox's own.
        if (!displayName.empty()) user.set(Property::text(PR_DISPLAY_NAME, displayName));
        return user;
    }
    PropertyBag oneOff = oneOffProperties(displayName.empty() ? smtpAddress : displayName, "SMTP", smtpAddress);
    oneOff.set(Property::text(PR_SMTP_ADDRESS, smtpAddress));
    return oneOff;
}

PropertyBag oneOffProperties(const std::string& displayName, const std::string& addressType,
                             const std::string& address) {
    PropertyBag user;
    user.set(Property::text(PR_DISPLAY_NAME, displayName));
    user.set(Property::text(PR_ADDRTYPE, addressType));
    user.set(Property::text(PR_EMAIL_ADDRESS, address));
    user.set(Property::binary(PR_ENTRYID, oneOffEntryIdOf({displayName, addressType, address, 0})));
    user.set(Property::binary(PR_SEARCH_KEY, searchKeyOf(addressType, address)));
    if (equalsIgnoringCase(addressType, "SMTP")) user.set(Property::text(PR_SMTP_ADDRESS, address));
    user.set(Property::text(PR_TRANSMITABLE_DISPLAY_NAME, displayName));
    user.set(Property::integer(PR_OBJECT_TYPE, MAPI_MAILUSER));
    user.set(Property::integer(PR_DISPLAY_TYPE, DT_MAILUSER));
    return user;
}

}  // namespace mapiemu
