// What a Maildir folder holds, kept in memory for the whole process and
// brought up to date by what changed on disk since the last look: the kernel
// reports every name added to, renamed in or removed from new/ and cur/
// (inotify), so a look costs one read of that report, not a scan. Another
// process may deliver, flag or delete at any time; the next look sees it.
// Where no report can be had (no inotify, no watch left, a folder not yet
// made) every look scans the folder again, which is slower but as exact.
//
// Thread-safe: one lock for every folder of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulation/exchange/maildir_folder.h"

namespace mapiemu {

struct MaildirSnapshot {
    std::uint64_t generation = 0;  // changes whenever the folder did
    // Every message of new/ and cur/, oldest delivery first.
    std::shared_ptr<const std::vector<MaildirMessage>> messages;
};

// The folder's messages as they are now.
MaildirSnapshot maildirSnapshot(const std::filesystem::path& directory);

// One message by its unique name, as it is now, without a look at the others.
std::optional<MaildirMessage> maildirMessage(const std::filesystem::path& directory, const std::string& uniqueName);

// Messages, and of them unread (no S flag), as they are now.
void maildirCounts(const std::filesystem::path& directory, long& count, long& unread);

}  // namespace mapiemu
