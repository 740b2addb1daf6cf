/*
 * Keeps the mailboxes of an emulated server as directories under exchange/<server> in the
 * workstation, each described by its mailbox.ini. find and findOrCreate bind an ExchangeServer to
 * its directory; the lookups then go through scan, which reads the disk afresh on each call and
 * sorts mailbox directories into readable and broken ones. addMailbox checks its input against
 * both groups before it creates anything. Names are validated before a new path is built from
 * them, and matched without regard to case.
 */
#include "emulation/exchange/exchange_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMailboxIni = "mailbox.ini";

bool isAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name without dots at either end or in a row, of the allowed characters.
bool isDottedName(const std::string& name, const char* allowed, size_t longest) {
    // These dot rules refuse "." and "..", and none of the character sets passed in holds a slash,
    // so an accepted name stays a single path component.
    if (name.empty() || name.size() > longest || name.front() == '.' || name.back() == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (!isAsciiAlphanumeric(c) && c != '.' && !std::strchr(allowed, c)) return false;
    return true;
}

// Dropping '\r' lets files with CRLF line ends read like the others, since getline removes only
// the '\n'.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "[Mailbox]" with DisplayName= and SmtpAddress=, UTF-8. Empty when the
// account was read, else what is wrong with the file.
std::string readMailboxIni(const fs::path& file, MailboxAccount& account) {
    std::error_code error;
    // A directory would pass the exists test too, so it is tested first to get its own message.
    if (fs::is_directory(file, error)) return "is a directory";
    if (!fs::exists(file, error)) return "is missing";
    std::string contents;
    if (!readWholeFile(file, contents)) return "cannot be read";
    if (contents.find_first_not_of(" \t\r\n") == std::string::npos) return "is empty";
    bool inSection = false, sawSection = false, sawName = false;
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other section header ends the [Mailbox] section, and a second [Mailbox] opens it
            // again.
            inSection = equalsIgnoringCase(line, "[Mailbox]");
            sawSection = sawSection || inSection;
            continue;
        }
        size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        // Only the first '=' separates, so "DisplayName=a=b" gives the value "a=b".
        std::string key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
        // An empty DisplayName counts as none; of several filled ones the last wins.
        if (equalsIgnoringCase(key, "DisplayName") && !value.empty()) {
            account.displayName = ansiOfLenientUtf8(value);
            sawName = true;
        } else if (equalsIgnoringCase(key, "SmtpAddress")) {
            // A missing address is no error here: scan fills in a default.
            account.smtpAddress = value;
        }
    }
    if (!sawSection) return "has no [Mailbox] section";
    if (!sawName) return "has no DisplayName in its [Mailbox] section";
    return std::string();
}

bool writeAtomically(const fs::path& file, const std::string& contents) {
    fs::path temporary = file;
    // The temporary file lies beside the target so that the rename stays within one file system
    // and puts the whole contents in place in one step. The process id keeps two processes from
    // writing to the same temporary file.
    temporary += ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        // Flushing before the rename brings out write errors while the target is still untouched.
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

// Walks the directory instead of opening the name, because the file system may tell case apart.
// The path returned has the spelling on disk; a directory that is missing or cannot be read gives
// nothing.
std::optional<fs::path> entryNamed(const fs::path& directory, const std::string& name) {
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code statusError;
        if (entry->is_directory(statusError) && equalsIgnoringCase(entry->path().filename().string(), name))
            return entry->path();
    }
    return std::nullopt;
}

}  // namespace

bool isValidServerName(const std::string& name) { return isDottedName(name, "-_", 63); }

bool isValidAlias(const std::string& alias) {
    // "outbound" is refused in any case, so it can be neither added as a mailbox nor listed as one
    // by scan.
    return isDottedName(alias, "!#$%&'*+-=?^_`{|}~", 64) && !equalsIgnoringCase(alias, "outbound");
}

bool isValidSmtpAddress(const std::string& address) {
    size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    for (char c : address) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Spaces, control characters and bytes from 0x7F up are refused. Testing the range first
        // also keeps a NUL away from strchr, which would match it to the end of its list.
        if (byte <= ' ' || byte >= 0x7F || std::strchr("<>()[],;:\"\\/", c)) return false;
    }
    return isDottedName(address.substr(0, at), "!#$%&'*+-=?^_`{|}~", 64) &&
           isDottedName(address.substr(at + 1), "-", 253);
}

std::optional<ExchangeServer> ExchangeServer::find(const fs::path& workstation, const std::string& name) {
    if (!isValidServerName(name)) return std::nullopt;
    std::optional<fs::path> directory = entryNamed(workstation / "exchange", name);
    if (!directory) return std::nullopt;
    // The server takes its name from the disk: asking for "srv" when the directory is "SRV" gives
    // "SRV", which also ends up in default SMTP addresses.
    return ExchangeServer(directory->filename().string(), *directory);
}

std::optional<ExchangeServer> ExchangeServer::findOrCreate(const fs::path& workstation, const std::string& name,
                                                           std::string& error) {
    if (!isValidServerName(name)) {
        error = "invalid server name \"" + name + "\"";
        return std::nullopt;
    }
    // Looking first keeps another spelling of an existing name from making a second directory.
    if (std::optional<ExchangeServer> existing = find(workstation, name)) return existing;
    fs::path directory = workstation / "exchange" / name;
    std::error_code failure;
    // An already existing directory is no failure here, so two processes creating the same server
    // both succeed.
    fs::create_directories(directory, failure);
    if (failure) {
        error = "cannot create " + directory.string() + ": " + failure.message();
        return std::nullopt;
    }
    return ExchangeServer(name, directory);
}

// Either list may be null when the caller does not want it. Entries that are not directories or
// whose names are no valid alias land in neither list, and an error while iterating ends the scan
// with what was found so far.
void ExchangeServer::scan(std::vector<MailboxAccount>* accounts, std::vector<BrokenMailbox>* broken) const {
    std::error_code error;
    for (fs::directory_iterator entry(directory_, error), end; !error && entry != end; entry.increment(error)) {
        std::string alias = entry->path().filename().string();
        // Kept apart from the loop's error, so one entry whose status cannot be read is skipped
        // without ending the scan.
        std::error_code statusError;
        if (!isValidAlias(alias) || !entry->is_directory(statusError)) continue;
        MailboxAccount account;
        account.alias = alias;
        account.directory = entry->path();
        std::string problem = readMailboxIni(entry->path() / kMailboxIni, account);
        if (!problem.empty()) {
            if (broken) broken->push_back({alias, entry->path() / kMailboxIni, problem});
            continue;
        }
        // Without a configured address, alias "ann" on server "SRV" gets "ann@SRV".
        if (account.smtpAddress.empty()) account.smtpAddress = alias + "@" + name_;
        if (accounts) accounts->push_back(std::move(account));
    }
    if (accounts)
        std::sort(accounts->begin(), accounts->end(),
                  [](const MailboxAccount& a, const MailboxAccount& b) { return a.alias < b.alias; });
    if (broken)
        std::sort(broken->begin(), broken->end(),
                  [](const BrokenMailbox& a, const BrokenMailbox& b) { return a.alias < b.alias; });
}

std::vector<MailboxAccount> ExchangeServer::mailboxes() const {
    std::vector<MailboxAccount> accounts;
    scan(&accounts, nullptr);
    return accounts;
}

std::vector<BrokenMailbox> ExchangeServer::brokenMailboxes() const {
    std::vector<BrokenMailbox> broken;
    scan(nullptr, &broken);
    return broken;
}

std::optional<MailboxAccount> ExchangeServer::findMailbox(const std::string& alias) const {
    for (MailboxAccount& account : mailboxes())
        if (equalsIgnoringCase(account.alias, alias)) return account;
    return std::nullopt;
}

std::optional<BrokenMailbox> ExchangeServer::findBrokenMailbox(const std::string& alias) const {
    for (BrokenMailbox& mailbox : brokenMailboxes())
        if (equalsIgnoringCase(mailbox.alias, alias)) return mailbox;
    return std::nullopt;
}

bool ExchangeServer::addMailbox(const std::string& alias, const std::string& displayName,
                                const std::string& smtpAddress, std::string& error) const {
    if (!isValidAlias(alias)) {
        error = "invalid mailbox alias \"" + alias + "\"";
        return false;
    }
    // A line break would end the DisplayName line and make the rest a line of its own in the ini
    // file, and a blank name would be refused when the file is read back.
    if (trimmed(displayName).empty() || displayName.find_first_of("\r\n") != std::string::npos) {
        error = "invalid display name \"" + displayName + "\"";
        return false;
    }
    if (!isValidSmtpAddress(smtpAddress)) {
        error = "invalid SMTP address \"" + smtpAddress + "\"";
        return false;
    }
    // mailboxes() leaves broken ones out, so they need their own test; it also catches an alias
    // that differs only in case and tells the caller what is wrong.
    if (std::optional<BrokenMailbox> broken = findBrokenMailbox(alias)) {
        error = "mailbox " + broken->alias + " already exists on " + name_ + " but is broken: " + broken->description();
        return false;
    }
    for (const MailboxAccount& account : mailboxes()) {
        if (equalsIgnoringCase(account.alias, alias)) {
            error = "mailbox " + account.alias + " already exists on " + name_;
            return false;
        }
        if (equalsIgnoringCase(account.smtpAddress, smtpAddress)) {
            error = "SMTP address " + smtpAddress + " already belongs to " + account.alias;
            return false;
        }
    }
    fs::path directory = directory_ / alias;
    std::error_code failure;
    // Creating the directory is what claims the alias, so two processes never
    // both make it.
    if (!fs::create_directory(directory, failure)) {
        // create_directory returns false without an error when the directory already exists, for
        // example because another process made it after the checks above.
        error = failure ? "cannot create " + directory.string() + ": " + failure.message()
                        : "mailbox " + alias + " already exists on " + name_;
        return false;
    }
    std::ostringstream ini;
    ini << "[Mailbox]\nDisplayName=" << trimmed(displayName) << "\nSmtpAddress=" << smtpAddress << "\n";
    // The ini file is written last, so until the folders are complete scan reports the mailbox as
    // broken and does not list it among the usable ones.
    if (!MailboxTree(directory).create() || !writeAtomically(directory / kMailboxIni, ini.str())) {
        error = "cannot write the mailbox in " + directory.string();
        // This point is reached only when this call created the directory, so no earlier mailbox
        // is deleted, and removing it frees the alias for another try.
        fs::remove_all(directory, failure);
        return false;
    }
    return true;
}

}  // namespace mapiemu
