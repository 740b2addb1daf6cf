/*
 * Stores messages as files of a Maildir and keeps their flags in the file names. New contents are
 * written in tmp/ and then renamed into place, so a reader never meets a half-written message.
 * Lookups go through the index, and a name is checked before it becomes part of a path. A change
 * of flags is a rename, which may race with other processes working on the same directory.
 */
#include "emulation/exchange/maildir_folder.h"

#include "emulation/exchange/maildir_index.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

#include "emulation/core/temporary_files.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

std::string hostName() {
    // Zeroed and filled to one byte less than its size, so the name ends in a zero even if
    // gethostname cuts it short.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    std::string host = name;
    // '/' and ':' would break the file name and the info separator.
    for (char& c : host)
        if (c == '/' || c == ':') c = '_';
    return host;
}

}  // namespace

// The counter separates names made in the same microsecond, the process id those of other
// processes on this host. At second 1700000000, microsecond 42, the first call in process 310
// gives "1700000000.M000042P310Q1." and the host name.
std::string newUniqueName() {
    static std::atomic<unsigned> counter{0};
    timeval now{};
    ::gettimeofday(&now, nullptr);
    char name[512];
    std::snprintf(name, sizeof name, "%lld.M%06ldP%dQ%u.%s", static_cast<long long>(now.tv_sec),
                  static_cast<long>(now.tv_usec), static_cast<int>(::getpid()), ++counter, hostName().c_str());
    return name;
}

namespace {

std::string fileNameWith(const std::string& uniqueName, const std::string& flags) {
    return uniqueName + ":2," + flags;
}

}  // namespace

// A '/' would lead out of the directory, a ':' would be taken for the start of the info, and a
// zero byte would cut the path short in system calls.
bool isValidUniqueName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find(':') == std::string::npos && name.find('\0') == std::string::npos;
}

MaildirFolder::MaildirFolder(fs::path directory) : directory_(std::move(directory)) {}

// An error while looking, such as a missing permission, counts as not existing. tmp/ is not asked
// for, since a delivery makes it when needed.
bool MaildirFolder::exists() const {
    std::error_code error;
    return fs::is_directory(directory_ / "cur", error) && fs::is_directory(directory_ / "new", error);
}

bool MaildirFolder::create() const {
    std::error_code error;
    for (const char* part : {"cur", "new", "tmp"}) {
        fs::create_directories(directory_ / part, error);
        if (error) return false;
    }
    return true;
}

// Copies the list out of the snapshot, so callers may rename or remove files while they go through
// it.
std::vector<MaildirMessage> MaildirFolder::messages() const { return *maildirSnapshot(directory_).messages; }

std::optional<MaildirMessage> MaildirFolder::find(const std::string& uniqueName) const {
    if (!isValidUniqueName(uniqueName)) return std::nullopt;
    return maildirMessage(directory_, uniqueName);
}

std::optional<std::string> MaildirFolder::deliver(const std::string& contents, const std::string& flags) const {
    std::string uniqueName = newUniqueName();
    if (!deliverAs(uniqueName, contents, flags)) return std::nullopt;
    return uniqueName;
}

bool MaildirFolder::deliverAs(const std::string& uniqueName, const std::string& contents,
                              const std::string& flags) const {
    // The name is checked first, so a bad one does not even create the directories.
    if (!isValidUniqueName(uniqueName) || !create()) return false;
    // Locked while it is written, so that the next delivery here removes it
    // only if this process dies first.
    std::optional<TemporaryFile> temporary = TemporaryFile::create(directory_ / "tmp", uniqueName);
    if (!temporary || !temporary->write(contents)) return false;
    // The info wants its letters in order: flags "SF" give cur/ and a name ending in ":2,FS",
    // while no flags at all give new/ and the bare name.
    std::string sorted = flags;
    std::sort(sorted.begin(), sorted.end());
    fs::path target = sorted.empty() ? directory_ / "new" / uniqueName
                                     : directory_ / "cur" / fileNameWith(uniqueName, sorted);
    return temporary->renameTo(target);
}

// Renames the new file over the path just found, which is how name and flags stay as they were.
// The time is set before the rename, so the message does not appear with a wrong delivery time in
// between.
bool MaildirFolder::rewrite(const std::string& uniqueName, const std::string& contents) const {
    std::optional<MaildirMessage> message = find(uniqueName);
    if (!message) return false;
    std::optional<TemporaryFile> temporary = TemporaryFile::create(directory_ / "tmp", uniqueName + ".rewrite");
    if (!temporary || !temporary->write(contents)) return false;
    // The delivery time is the file's time; a changed message keeps it.
    std::error_code error;
    auto arrived = fs::last_write_time(message->file, error);
    if (!error) fs::last_write_time(temporary->path(), arrived, error);
    return temporary->renameTo(message->file);
}

bool MaildirFolder::setFlag(const std::string& uniqueName, char flag, bool on) const {
    // Another process may rename the file between our finding and renaming
    // it (marking it read too); the message is gone only when it cannot be
    // found any more.
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::optional<MaildirMessage> message = find(uniqueName);
        if (!message) return false;
        std::string flags = message->flags;
        // Added only when missing, so a letter does not appear twice.
        if (on && !message->hasFlag(flag)) flags += flag;
        if (!on) flags.erase(std::remove(flags.begin(), flags.end(), flag), flags.end());
        std::sort(flags.begin(), flags.end());
        fs::path target = directory_ / "cur" / fileNameWith(uniqueName, flags);
        // The file already has this name, so there is nothing to rename. A message in new/ never
        // ends here: clearing S on an unread one still moves it to cur/ with the info ":2,".
        if (target == message->file) return true;
        std::error_code error;
        fs::rename(message->file, target, error);
        if (!error) return true;
        // A missing file means that it was renamed since it was found, so it is looked up again;
        // another error would not go away by trying and ends the call.
        if (error != std::errc::no_such_file_or_directory) return false;
    }
    return false;
}

bool MaildirFolder::remove(const std::string& uniqueName) const {
    std::optional<MaildirMessage> message = find(uniqueName);
    if (!message) return false;
    std::error_code error;
    // False also when the file vanished after it was found: success means that this call removed
    // it.
    return fs::remove(message->file, error) && !error;
}

}  // namespace mapiemu
