/*
 * Keeps one index per folder path and answers the three public queries from it, all under one
 * mutex. Each indexed query goes through look(), which first applies the waiting inotify events,
 * then scans the parts that are not current, and applies events once more if it scanned. Since one
 * inotify instance serves all the folders, a look at one folder may also update another. A
 * generation number that moves when a folder's content does lets the sorted list be reused between
 * calls. A single message that the index cannot supply is looked for directly on disk.
 */
#include "emulation/exchange/maildir_index.h"
#include "emulation/core/file_time.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace mapiemu {

namespace fs = std::filesystem;

namespace {


// Every change of a name in the directory, an edit of a file in it, and the
// directory itself going away.
constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                     IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;

// The position is the part number used throughout: 0 is new/, 1 is cur/. The order matters,
// because messageOf() reads flags only for part 1 and chosen() prefers the higher part.
constexpr const char* kPartNames[] = {"new", "cur"};
constexpr int kPartCount = 2;

// A part stays current only while it has a watch, since without one nothing would report later
// changes. A watched part can still lose `current`, as after a queue overflow, and is then scanned
// again at the next look.
struct FolderPart {
    int watch = -1;        // no watch: the part is scanned at every look
    bool current = false;  // `files` is what the part held at the last look
    std::unordered_map<std::string, MaildirMessage> files;  // by file name
};

// The name up to the first colon, so it survives a change of flags: "17.a.host:2,RS" gives
// "17.a.host". Without a colon, find() returns npos and substr() takes the whole name.
std::string uniqueNameOf(const std::string& fileName) { return fileName.substr(0, fileName.find(':')); }

// Sorted, so the order in which a client wrote the letters does not matter: "17.a.host:2,SF" gives
// "FS". A name without ":2," has no flags.
std::string flagsOf(const std::string& fileName) {
    size_t info = fileName.find(":2,");
    if (info == std::string::npos) return std::string();
    std::string flags = fileName.substr(info + 3);
    std::sort(flags.begin(), flags.end());
    return flags;
}

// The message a file of the part is, when it is one.
std::optional<MaildirMessage> messageOf(const fs::path& partDirectory, int part, const std::string& fileName,
                                        const struct stat& status) {
    // The callers' stat calls follow symbolic links, so a link to a regular file counts as a
    // message, while a subdirectory does not.
    if (fileName.empty() || fileName[0] == '.' || !S_ISREG(status.st_mode)) return std::nullopt;
    MaildirMessage message;
    message.uniqueName = uniqueNameOf(fileName);
    message.file = partDirectory / fileName;
    // A file in new/ has no flags even if its name carries some, so it counts as unread.
    message.flags = part == 1 ? flagsOf(fileName) : std::string();
    // The modification time in units of 100 ns: 2 s and 350 ns give 20000003, the last 50 ns being
    // dropped. Adding the epoch constant then moves the count from the Unix epoch to that of
    // FILETIME.
    ULONGLONG ticks = static_cast<ULONGLONG>(status.st_mtim.tv_sec) * 10000000ULL +
                      static_cast<ULONGLONG>(status.st_mtim.tv_nsec) / 100;
    message.deliveryTime = ticks + kFileTimeOfUnixEpoch;
    message.size = static_cast<ULONG>(status.st_size);
    // The version is what sameFiles() compares. Device and inode tell apart a file that was
    // replaced under the same name, even if size and time agree; size and time show an edit in
    // place.
    message.version.device = static_cast<std::uint64_t>(status.st_dev);
    message.version.inode = static_cast<std::uint64_t>(status.st_ino);
    message.version.size = static_cast<std::uint64_t>(status.st_size);
    message.version.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return message;
}

// With equal sizes, finding each name of a in b proves that the names are the same, so b needs no
// pass of its own. A change of flags shows up as a different file name.
bool sameFiles(const std::unordered_map<std::string, MaildirMessage>& a,
               const std::unordered_map<std::string, MaildirMessage>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, message] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second.version != message.version) return false;
    }
    return true;
}

// The unique name breaks ties, so messages delivered in the same tick keep one order from one
// rebuild to the next.
bool deliveredEarlier(const MaildirMessage& a, const MaildirMessage& b) {
    if (a.deliveryTime != b.deliveryTime) return a.deliveryTime < b.deliveryTime;
    return a.uniqueName < b.uniqueName;
}

// Holds the files of both parts and, in byName_, where each unique name occurs. The two must
// change together: chosen() looks files up with at(), which throws if byName_ names a file that is
// gone. It does no locking itself and relies on the lock its callers hold.
class FolderIndex {
public:
    explicit FolderIndex(fs::path directory) : directory_(std::move(directory)) {}

    const fs::path& directory() const { return directory_; }
    fs::path partDirectory(int part) const { return directory_ / kPartNames[part]; }
    FolderPart& part(int part) { return parts_[part]; }
    std::uint64_t generation() const { return generation_; }

    // Reads the part's directory afresh.
    void scan(int part) {
        // Gathered apart from the index first, so the old and new contents can be compared. If the
        // directory cannot be opened, this stays empty and the part then counts as empty.
        std::unordered_map<std::string, MaildirMessage> files;
        fs::path partDirectory = this->partDirectory(part);
        if (DIR* listing = ::opendir(partDirectory.c_str())) {
            int descriptor = ::dirfd(listing);
            while (dirent* entry = ::readdir(listing)) {
                std::string name = entry->d_name;
                if (name.empty() || name[0] == '.') continue;
                struct stat status {};
                // The file may have been renamed or deleted since readdir() returned it. Skipping
                // it is enough: in a watched part the change is also reported as an event.
                if (::fstatat(descriptor, entry->d_name, &status, 0) != 0) continue;
                if (std::optional<MaildirMessage> message = messageOf(partDirectory, part, name, status))
                    files.emplace(name, std::move(*message));
            }
            ::closedir(listing);
        }
        FolderPart& scanned = parts_[part];
        // An unwatched part is scanned at every look. Without this comparison each scan would
        // raise the generation and make sorted() rebuild an unchanged list.
        if (!sameFiles(files, scanned.files)) {
            // The old names must be withdrawn while scanned.files still holds them; the move below
            // replaces that map.
            for (const auto& entry : scanned.files) forgetName(entry.second.uniqueName, part, entry.first);
            scanned.files = std::move(files);
            for (const auto& entry : scanned.files) noteName(entry.second.uniqueName, part, entry.first);
            ++generation_;
        }
    }

    // The name changed in the part: what is there now counts.
    void update(int part, const std::string& fileName) {
        // Erasing first covers two cases: a file that is gone by now stays out, and emplace(),
        // which never overwrites, can store the new details of one that was known.
        erase(part, fileName);
        fs::path partDirectory = this->partDirectory(part);
        struct stat status {};
        if (::stat((partDirectory / fileName).c_str(), &status) != 0) return;
        if (std::optional<MaildirMessage> message = messageOf(partDirectory, part, fileName, status)) {
            noteName(message->uniqueName, part, fileName);
            parts_[part].files.emplace(fileName, std::move(*message));
            ++generation_;
        }
    }

    void erase(int part, const std::string& fileName) {
        auto found = parts_[part].files.find(fileName);
        if (found == parts_[part].files.end()) return;
        // Must come before the erase from files, because the unique name passed here lives in the
        // entry being erased.
        forgetName(found->second.uniqueName, part, fileName);
        parts_[part].files.erase(found);
        ++generation_;
    }

    // The pointer leads into the index and holds only until the next change, so a caller has to
    // copy the message before it gives up the lock.
    const MaildirMessage* find(const std::string& uniqueName) const {
        auto found = byName_.find(uniqueName);
        return found == byName_.end() ? nullptr : chosen(found->second);
    }

    // One entry per message: a name seen in two places (a client half way
    // through a move, or a rename between two reads of the directory) counts once.
    std::shared_ptr<const std::vector<MaildirMessage>> sorted() {
        // A rebuild makes a new vector and leaves the old one alone, so a snapshot handed out
        // earlier keeps its contents.
        if (sorted_ && sortedGeneration_ == generation_) return sorted_;
        auto messages = std::make_shared<std::vector<MaildirMessage>>();
        messages->reserve(byName_.size());
        for (const auto& entry : byName_) messages->push_back(*chosen(entry.second));
        std::sort(messages->begin(), messages->end(), deliveredEarlier);
        sorted_ = std::move(messages);
        sortedGeneration_ = generation_;
        return sorted_;
    }

    // Counts unique names, not files, and judges each by its chosen file. A message seen in both
    // new/ and cur/ adds one to the count.
    void counts(long& count, long& unread) const {
        count = unread = 0;
        for (const auto& entry : byName_) {
            ++count;
            if (!chosen(entry.second)->hasFlag('S')) ++unread;
        }
    }

private:
    using Places = std::vector<std::pair<int, std::string>>;

    // Of the files that carry one name, the one that counts: the earliest,
    // and of two alike the one in cur/, whose flags are the later word.
    const MaildirMessage* chosen(const Places& places) const {
        const MaildirMessage* first = nullptr;
        int firstPart = -1;
        for (const auto& [part, fileName] : places) {
            const MaildirMessage& message = parts_[part].files.at(fileName);
            bool earlier = !first || deliveredEarlier(message, *first);
            // All places share one unique name, so alike means the same delivery time. A rename
            // from new/a to cur/a:2,S keeps the modification time; if both are listed, part 1
            // beats part 0 and the message counts as read.
            bool alike = first && !earlier && !deliveredEarlier(*first, message);
            if (earlier || (alike && part > firstPart)) {
                first = &message;
                firstPart = part;
            }
        }
        return first;
    }

    // Does not look for duplicates: scan() and update() withdraw the old entry before they note a
    // new one.
    void noteName(const std::string& uniqueName, int part, const std::string& fileName) {
        byName_[uniqueName].emplace_back(part, fileName);
    }
    void forgetName(const std::string& uniqueName, int part, const std::string& fileName) {
        auto found = byName_.find(uniqueName);
        if (found == byName_.end()) return;
        auto& places = found->second;
        places.erase(std::remove(places.begin(), places.end(), std::make_pair(part, fileName)), places.end());
        // A name without places must go, because sorted() and counts() dereference what chosen()
        // returns, and that is null for an empty list.
        if (places.empty()) byName_.erase(found);
    }

    fs::path directory_;
    FolderPart parts_[kPartCount];
    std::unordered_map<std::string, Places> byName_;
    std::uint64_t generation_ = 1;
    std::shared_ptr<const std::vector<MaildirMessage>> sorted_;
    std::uint64_t sortedGeneration_ = 0;
};

// The process's folders and its one inotify instance.
class FolderIndexes {
public:
    // The folder, brought up to date; the caller holds lock().
    FolderIndex& look(const fs::path& directory) {
        // Has to come before any read: a forked child reading the inherited descriptor would take
        // events away from its parent.
        adoptAfterFork();
        readChanges();
        // The key is the path as it was given, so two spellings of one directory get an index
        // each.
        std::unique_ptr<FolderIndex>& slot = folders_[directory.string()];
        if (!slot) slot = std::make_unique<FolderIndex>(directory);
        FolderIndex& folder = *slot;
        bool scanned = false;
        for (int part = 0; part < kPartCount; ++part) {
            FolderPart& state = folder.part(part);
            if (state.watch < 0 && reports_ >= 0) {
                // Watched before it is scanned, so nothing done meanwhile is missed.
                int watch = ::inotify_add_watch(reports_, folder.partDirectory(part).c_str(), kWatchedChanges);
                // Adding a watch fails while the directory does not exist. The part then stays
                // unwatched, is scanned now, and the watch is tried again at the next look.
                if (watch >= 0) {
                    state.watch = watch;
                    state.current = false;
                    watchers_[watch].emplace_back(&folder, part);
                }
            }
            if (!state.current) {
                folder.scan(part);
                state.current = state.watch >= 0;
                scanned = true;
            }
        }
        // Applies what happened during the scan. Events for changes the scan already saw do no
        // harm, since update() reads the file's present state.
        if (scanned) readChanges();
        return folder;
    }

    std::mutex& lock() { return lock_; }
    bool knows(const fs::path& directory) const { return folders_.count(directory.string()) != 0; }

private:
    void adoptAfterFork() {
        pid_t process = ::getpid();
        if (reports_ >= 0 && process == owner_) return;
        if (reports_ >= 0) {
            // A forked child shares its parent's reports; it needs its own.
            ::close(reports_);
            reports_ = -1;
            // Watch numbers mean something only within the instance that gave them out, so all are
            // dropped and each part must be watched and scanned anew.
            watchers_.clear();
            for (auto& entry : folders_)
                for (int part = 0; part < kPartCount; ++part) {
                    entry.second->part(part).watch = -1;
                    entry.second->part(part).current = false;
                }
        }
        // One attempt per process: if inotify cannot be had, reports_ stays -1 and each look
        // scans, without asking again. A forked child has another process id and so gets its own
        // attempt.
        if (triedFor_ == process) return;
        triedFor_ = process;
        owner_ = process;
        // Non-blocking, because readChanges() reads until nothing is left; a blocking read would
        // wait there with the lock held.
        reports_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }

    // Puts the parts back to unwatched, so the next look tries a new watch and scans. A second
    // call for the same watch finds nothing and returns, as when IN_IGNORED follows
    // IN_DELETE_SELF.
    void unwatch(int watch) {
        auto found = watchers_.find(watch);
        if (found == watchers_.end()) return;
        for (auto& [folder, part] : found->second) {
            folder->part(part).watch = -1;
            folder->part(part).current = false;
        }
        watchers_.erase(found);
    }

    void readChanges() {
        if (reports_ < 0) return;
        // The events are read in place through a cast, hence the alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            ssize_t length = ::read(reports_, buffer, sizeof buffer);
            if (length <= 0) {
                if (length < 0 && errno == EINTR) continue;
                return;  // EAGAIN: nothing more has changed
            }
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Records vary in length: len counts the name with its padding and is 0 when there
                // is no name.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                apply(*event);
            }
        }
    }

    void apply(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Changes were lost: every folder is read afresh.
            for (auto& entry : folders_)
                for (int part = 0; part < kPartCount; ++part) entry.second->part(part).current = false;
            return;
        }
        // A watch follows the directory, not the path. Left in place after a move, it would report
        // changes made at the new location as if they were in this folder.
        if (event.mask & IN_MOVE_SELF) ::inotify_rm_watch(reports_, event.wd);
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            unwatch(event.wd);
            return;
        }
        auto found = watchers_.find(event.wd);
        // An event without a name concerns the directory itself, such as a change of its
        // attributes, and alters no message.
        if (found == watchers_.end() || event.len == 0) return;
        std::string fileName = event.name;
        for (auto& [folder, part] : found->second) {
            if (!folder->part(part).current) continue;  // read afresh at its next look anyway
            // A change of flags arrives as two events: IN_MOVED_FROM erases the old file name and
            // IN_MOVED_TO brings in the new one.
            if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                folder->erase(part, fileName);
            else
                folder->update(part, fileName);
        }
    }

    std::mutex lock_;
    int reports_ = -1;
    pid_t owner_ = 0;
    pid_t triedFor_ = 0;
    std::map<std::string, std::unique_ptr<FolderIndex>> folders_;
    // A list for each watch, because inotify returns the same number when one directory is added
    // under two paths. The pointers stay good since folders_ owns the indexes and entries are not
    // removed from it.
    std::unordered_map<int, std::vector<std::pair<FolderIndex*, int>>> watchers_;
};

// The message by its name without an index: new/NAME, then the cur/ file
// whose name starts with NAME and the info separator.
std::optional<MaildirMessage> probeFor(const fs::path& directory, const std::string& uniqueName) {
    fs::path fresh = directory / kPartNames[0];
    struct stat status {};
    if (::stat((fresh / uniqueName).c_str(), &status) == 0)
        if (std::optional<MaildirMessage> message = messageOf(fresh, 0, uniqueName, status)) return message;
    fs::path seen = directory / kPartNames[1];
    std::optional<MaildirMessage> found;
    if (DIR* listing = ::opendir(seen.c_str())) {
        // The colon keeps a longer name from matching: "12:" is a prefix of "12:2,S" but not of
        // "123:2,S".
        std::string prefix = uniqueName + ":";
        while (dirent* entry = ::readdir(listing)) {
            std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            if (::fstatat(::dirfd(listing), entry->d_name, &status, 0) == 0)
                if ((found = messageOf(seen, 1, name, status))) break;
        }
        ::closedir(listing);
    }
    return found;
}

FolderIndexes& folderIndexes() {
    static FolderIndexes* indexes = new FolderIndexes;  // outlives every static user
    return *indexes;
}

}  // namespace

MaildirSnapshot maildirSnapshot(const fs::path& directory) {
    FolderIndexes& indexes = folderIndexes();
    std::lock_guard<std::mutex> guard(indexes.lock());
    FolderIndex& folder = indexes.look(directory);
    // Generation and list are taken under the same lock, so they describe the same state of the
    // folder.
    return MaildirSnapshot{folder.generation(), folder.sorted()};
}

std::optional<MaildirMessage> maildirMessage(const fs::path& directory, const std::string& uniqueName) {
    FolderIndexes& indexes = folderIndexes();
    std::lock_guard<std::mutex> guard(indexes.lock());
    // A process that has not listed the folder (mapiemu deliver looking at
    // what it delivered) looks for the one file, not at the whole folder.
    if (!indexes.knows(directory)) return probeFor(directory, uniqueName);
    const MaildirMessage* message = indexes.look(directory).find(uniqueName);
    // Another process's move may be half reported (its file gone from new/,
    // not yet arrived in cur/): a message is missing only if the disk says so.
    if (!message) return probeFor(directory, uniqueName);
    return *message;
}

void maildirCounts(const fs::path& directory, long& count, long& unread) {
    FolderIndexes& indexes = folderIndexes();
    std::lock_guard<std::mutex> guard(indexes.lock());
    indexes.look(directory).counts(count, unread);
}

}  // namespace mapiemu
