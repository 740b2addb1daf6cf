/*
 * Keeps the last reading of each server directory in one list for the whole process and hands out
 * copies of it. A call first compares the file states on disk with those noted at the reading; if
 * one differs, it reads the server again. A new reading is kept only if its files had been still
 * for a while before it began and are the same after it ended. Otherwise it goes to the caller
 * alone, and the next call reads again.
 */
#include "emulation/exchange/mailbox_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

// A change within this long of a reading may share its time stamp (file
// times come from a clock that ticks every few milliseconds), so what was
// read then is not kept.
constexpr std::int64_t kSettledNanoseconds = 100000000;

// What stat tells about a file, enough to notice a change. The inode shows a file replaced by
// another, and the change time shows an edit whose modification time was set back. An absent file
// keeps all defaults, so two absent states are equal.
struct FileState {
    bool present = false;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileState& other) const {
        return present == other.present && inode == other.inode && size == other.size && modified == other.modified &&
               changed == other.changed;
    }
};

std::int64_t nanosecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

FileState stateOf(const fs::path& path) {
    FileState state;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return state;
    state.present = true;
    state.inode = static_cast<std::uint64_t>(status.st_ino);
    state.size = static_cast<std::uint64_t>(status.st_size);
    state.modified = nanosecondsOf(status.st_mtim);
    state.changed = nanosecondsOf(status.st_ctim);
    return state;
}

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One reading of a server, with the file states it rests on. An absent mailbox.ini is noted too,
// so that its later appearance counts as a change.
struct KnownServer {
    FileState directory;
    std::map<std::string, FileState> mailboxFiles;  // every entry's mailbox.ini, there or not
    std::vector<MailboxAccount> mailboxes;
    std::vector<BrokenMailbox> broken;
};

// What the server's directory and its entries' mailbox.ini are now.
bool unchanged(const ExchangeServer& server, const KnownServer& known) {
    // An entry added or removed changes the directory's own times; an edit inside a mailbox.ini
    // does not, hence the second check below.
    if (!(stateOf(server.directory()) == known.directory)) return false;
    for (const auto& [entry, state] : known.mailboxFiles)
        if (!(stateOf(server.directory() / entry / "mailbox.ini") == state)) return false;
    return true;
}

class MailboxLists {
public:
    void scan(const ExchangeServer& server, std::vector<MailboxAccount>* accounts, std::vector<BrokenMailbox>* broken) {
        std::string key = server.directory().string();
        {
            // Held during the stat calls as well, because they walk the states of the kept
            // reading.
            std::lock_guard<std::mutex> guard(lock_);
            auto found = known_.find(key);
            if (found != known_.end() && unchanged(server, found->second)) {
                if (accounts) *accounts = found->second.mailboxes;
                if (broken) *broken = found->second.broken;
                return;
            }
        }
        KnownServer reading;
        std::int64_t started = now();
        // The states are taken before the contents are read. A change that comes in between then
        // differs from the noted state, and the check after the reading finds it.
        reading.directory = stateOf(server.directory());
        if (DIR* listing = ::opendir(server.directory().c_str())) {
            while (dirent* entry = ::readdir(listing)) {
                std::string name = entry->d_name;
                if (name == "." || name == "..") continue;
                reading.mailboxFiles[name] = stateOf(server.directory() / name / "mailbox.ini");
            }
            ::closedir(listing);
        }
        server.scan(&reading.mailboxes, &reading.broken);
        // A file changed 40 ms before the start is too fresh, and the reading is not kept; one
        // changed 250 ms before it is old enough. An absent file has times of 0 and so never
        // stands in the way.
        bool settled = reading.directory.modified < started - kSettledNanoseconds &&
                       reading.directory.changed < started - kSettledNanoseconds;
        for (const auto& entry : reading.mailboxFiles)
            settled = settled && entry.second.modified < started - kSettledNanoseconds &&
                      entry.second.changed < started - kSettledNanoseconds;
        // Read again if anything changed while it was read.
        if (settled && unchanged(server, reading)) {
            // The lock was free during the reading, so two threads may read the same server at
            // once; the later one replaces what the other kept.
            std::lock_guard<std::mutex> guard(lock_);
            known_[key] = reading;
        }
        if (accounts) *accounts = std::move(reading.mailboxes);
        if (broken) *broken = std::move(reading.broken);
    }

private:
    std::mutex lock_;
    std::map<std::string, KnownServer> known_;
};

MailboxLists& mailboxLists() {
    static MailboxLists* lists = new MailboxLists;  // outlives every static user
    return *lists;
}

}  // namespace

void scanMailboxes(const ExchangeServer& server, std::vector<MailboxAccount>* accounts,
                   std::vector<BrokenMailbox>* broken) {
    mailboxLists().scan(server, accounts, broken);
}

// Returns the first account whose alias matches, letter case ignored, or nothing. It goes through
// the kept list, so a repeated lookup costs stat calls but no parsing while nothing changes.
std::optional<MailboxAccount> currentMailbox(const ExchangeServer& server, const std::string& alias) {
    std::vector<MailboxAccount> accounts;
    scanMailboxes(server, &accounts, nullptr);
    for (MailboxAccount& account : accounts)
        if (equalsIgnoringCase(account.alias, alias)) return account;
    return std::nullopt;
}

}  // namespace mapiemu
