// One folder of a mailbox as a Maildir directory (cur/ new/ tmp/). A message
// is named by its unique name, the file name without the ":2,FLAGS" info;
// the flags say what MAPI keeps beside the content: S read, D unsent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mapiemu/mapi.h"

namespace mapiemu {

// Which file, in which version: a rewrite makes a new file, an edit in place
// changes the size or the modification time.
struct MaildirFileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const MaildirFileVersion& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const MaildirFileVersion& other) const { return !(*this == other); }
};

struct MaildirMessage {
    std::string uniqueName;
    std::filesystem::path file;
    std::string flags;          // the info's flag letters, sorted
    ULONGLONG deliveryTime = 0;  // FILETIME ticks: when the file arrived
    ULONG size = 0;             // bytes of the file
    MaildirFileVersion version;

    bool hasFlag(char flag) const { return flags.find(flag) != std::string::npos; }
};

class MaildirFolder {
public:
    explicit MaildirFolder(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    bool exists() const;
    // Makes cur/ new/ tmp/ when missing.
    bool create() const;

    // Every message of new/ and cur/, oldest delivery first.
    std::vector<MaildirMessage> messages() const;
    std::optional<MaildirMessage> find(const std::string& uniqueName) const;

    // Writes the file in tmp/ and renames it into new/ (no flags) or, with
    // flags, into cur/. Returns the unique name, or nothing on failure.
    std::optional<std::string> deliver(const std::string& contents, const std::string& flags = std::string()) const;
    // The same under a unique name the caller chose (newUniqueName()).
    bool deliverAs(const std::string& uniqueName, const std::string& contents, const std::string& flags) const;

    // Replaces a message's content atomically, keeping its name, flags and
    // delivery time.
    bool rewrite(const std::string& uniqueName, const std::string& contents) const;

    // Sets or clears one flag; the message moves to cur/ as Maildir wants.
    bool setFlag(const std::string& uniqueName, char flag, bool on) const;

    bool remove(const std::string& uniqueName) const;

private:
    std::filesystem::path directory_;
};

// time.M<usec>P<pid>Q<n>.<host>, as Maildir writers name their files.
std::string newUniqueName();

// Whether a name can be a Maildir unique name (and a single path segment).
bool isValidUniqueName(const std::string& name);

}  // namespace mapiemu
