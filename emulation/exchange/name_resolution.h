// How the emulated Exchange address book resolves a typed name: display
// name, alias or SMTP address without regard to case; an exact match wins,
// else the prefixes that ambiguous name resolution accepts.
#pragma once

#include <string>
#include <vector>

#include "emulation/exchange/directory.h"

namespace mapiemu {

struct NameResolution {
    enum Outcome { Resolved, OneOff, Ambiguous, NotFound };
    Outcome outcome = NotFound;
    const MailboxAccount* mailbox = nullptr;    // Resolved
    std::vector<const MailboxAccount*> matches;  // Ambiguous
    std::string displayName, smtpAddress;        // OneOff
};

// An address with "@" that matches no mailbox ("bob@example.org" or
// "Bob <bob@example.org>") is a one-off SMTP recipient; one that is not a
// well-formed address is not found.
NameResolution resolveName(const Directory& directory, const std::string& typed);

}  // namespace mapiemu
