/*
 * Answers what a logon offers from the services stored in it. stores() is the base: the default
 * store and the membership test are both derived from it. Services stay as found at logon, while
 * the mailbox and the directory are looked up on the server at each call, so two calls may differ.
 */
#include "emulation/exchange/logon_context.h"

#include "emulation/exchange/mailbox_list.h"

namespace mapiemu {

// The order matters, since defaultStore() takes the first entry. Exchange with personal folders
// gives private, public, personal.
std::vector<StoreLocation> LogonContext::stores() const {
    std::vector<StoreLocation> stores;
    if (exchange) {
        stores.push_back({StoreKind::Private, exchange->server.name(), exchange->alias, std::string()});
        stores.push_back({StoreKind::Public, exchange->server.name(), std::string(), std::string()});
    }
    if (personal) stores.push_back({StoreKind::Personal, std::string(), std::string(), personal->path});
    return stores;
}

std::optional<StoreLocation> LogonContext::defaultStore() const {
    std::vector<StoreLocation> all = stores();
    if (all.empty()) return std::nullopt;
    // The mailbox when there is one, else the personal folders.
    return all.front();
}

bool LogonContext::hasStore(const StoreLocation& store) const {
    for (const StoreLocation& candidate : stores())
        if (candidate == store) return true;
    return false;
}

// The hasStore check also guards the use of `personal` below: a personal location only matches
// when the profile has that service.
std::optional<MailboxTree> LogonContext::treeOf(const StoreLocation& store) const {
    if (!hasStore(store)) return std::nullopt;
    switch (store.kind) {
        case StoreKind::Private: {
            std::optional<MailboxAccount> account = mailbox();
            if (!account) return std::nullopt;
            return account->folders();
        }
        case StoreKind::Personal: return MailboxTree(personal->hostPath);
        case StoreKind::Public: return std::nullopt;
    }
    return std::nullopt;
}

// Does not check that the store belongs to the profile. A mailbox that is gone shows its alias
// instead of its display name.
std::string LogonContext::displayNameOf(const StoreLocation& store) const {
    switch (store.kind) {
        case StoreKind::Private: {
            std::optional<MailboxAccount> account = mailbox();
            return "Mailbox - " + (account ? account->displayName : store.alias);
        }
        case StoreKind::Public: return "Public Folders";
        case StoreKind::Personal: return personal ? personal->displayName : "Personal Folders";
    }
    return std::string();
}

std::optional<MailboxAccount> LogonContext::mailbox() const {
    if (!exchange) return std::nullopt;
    return currentMailbox(exchange->server, exchange->alias);
}

// Scans the server on every call, so keep the result when several answers must agree.
Directory LogonContext::directory() const {
    if (!exchange) return Directory();
    std::vector<MailboxAccount> mailboxes;
    std::vector<BrokenMailbox> broken;
    scanMailboxes(exchange->server, &mailboxes, &broken);
    return Directory(exchange->server.name(), std::move(mailboxes), std::move(broken));
}

}  // namespace mapiemu
