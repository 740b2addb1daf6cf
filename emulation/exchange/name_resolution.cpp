/*
 * Resolves a typed recipient name against the directory's mailboxes. resolveName trims the text
 * and sorts the mailboxes into exact and prefix matches in one pass. Exact matches win; failing
 * those, text with an "@" goes to oneOffOf and other text is settled by the prefix matches.
 * Results point to the directory's own mailbox records instead of copying them, so they must not
 * outlive those records.
 */
#include "emulation/exchange/name_resolution.h"

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Text made only of blanks has no first character to keep and returns early, before the substr
// arithmetic.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The words of a display name, so "Smith" and "Bob" both find "Bob Smith" and
// "Smith, Bob".
std::vector<std::string> wordsOf(const std::string& displayName) {
    std::vector<std::string> words;
    std::string word;
    // The added space closes the last word, so no extra push is needed after the loop. In "Smith,
    // Bob" the space after the comma finds an empty word and is skipped.
    for (char c : displayName + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool isExactMatch(const MailboxAccount& mailbox, const std::string& typed) {
    return equalsIgnoringCase(mailbox.displayName, typed) || equalsIgnoringCase(mailbox.alias, typed) ||
           equalsIgnoringCase(mailbox.smtpAddress, typed);
}

bool isPrefixMatch(const MailboxAccount& mailbox, const std::string& typed) {
    if (startsWithIgnoringCase(mailbox.displayName, typed) || startsWithIgnoringCase(mailbox.alias, typed) ||
        startsWithIgnoringCase(mailbox.smtpAddress, typed))
        return true;
    // The whole display name was tried above, which lets "bob s" find "Bob Smith"; single words
    // let "smi" find him too.
    for (const std::string& word : wordsOf(mailbox.displayName))
        if (startsWithIgnoringCase(word, typed)) return true;
    return false;
}

// With no matches the resolution keeps its default outcome, NotFound.
NameResolution outcomeOf(std::vector<const MailboxAccount*> matches) {
    NameResolution resolution;
    if (matches.size() == 1) {
        resolution.outcome = NameResolution::Resolved;
        resolution.mailbox = matches.front();
    } else if (matches.size() > 1) {
        resolution.outcome = NameResolution::Ambiguous;
        resolution.matches = std::move(matches);
    }
    return resolution;
}

NameResolution oneOffOf(const Directory& directory, const std::string& typed) {
    NameResolution resolution;
    std::string displayName = typed, address = typed;
    size_t open = typed.rfind('<');
    if (open != std::string::npos && typed.back() == '>') {
        address = typed.substr(open + 1, typed.size() - open - 2);
        displayName = trimmed(typed.substr(0, open));
        // The length test keeps a lone quote mark from counting as both the opening and the
        // closing one.
        if (displayName.size() >= 2 && displayName.front() == '"' && displayName.back() == '"')
            displayName = displayName.substr(1, displayName.size() - 2);
        if (displayName.empty()) displayName = address;
    }
    if (!isValidSmtpAddress(address)) return resolution;
    // The exact pass compared the whole typed text, so an address in brackets may still belong to
    // a mailbox, which is preferred to a one-off.
    if (const MailboxAccount* mailbox = directory.bySmtpAddress(address)) {
        resolution.outcome = NameResolution::Resolved;
        resolution.mailbox = mailbox;
        return resolution;
    }
    resolution.outcome = NameResolution::OneOff;
    resolution.displayName = displayName;
    resolution.smtpAddress = address;
    return resolution;
}

}  // namespace

NameResolution resolveName(const Directory& directory, const std::string& typed) {
    std::string name = trimmed(typed);
    if (name.empty()) return NameResolution{};
    std::vector<const MailboxAccount*> exact, prefix;
    for (const MailboxAccount& mailbox : directory.mailboxes()) {
        if (isExactMatch(mailbox, name))
            exact.push_back(&mailbox);
        else if (isPrefixMatch(mailbox, name))
            prefix.push_back(&mailbox);
    }
    // Two mailboxes sharing a display name both match exactly and give Ambiguous; prefix matches
    // are not added to them.
    if (!exact.empty()) return outcomeOf(std::move(exact));
    // An address is never a prefix of another person's.
    if (name.find('@') != std::string::npos) return oneOffOf(directory, name);
    return outcomeOf(std::move(prefix));
}

}  // namespace mapiemu
