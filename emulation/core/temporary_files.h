// Files written under a temporary name in a directory kept for them, then
// renamed into place (Maildir's tmp/, the submission spool's tmp/). A writer
// holds a lock on its file for as long as it lives, so the next writer of the
// same directory can tell what a writer that died left behind from a file
// still being written, and remove only the first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mapiemu {

class TemporaryFile {
public:
    // Removes the leftovers of `directory` (made when missing), then creates
    // `name` there exclusively, locked. Nothing when it cannot; errno says why.
    static std::optional<TemporaryFile> create(const std::filesystem::path& directory, const std::string& name);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was renamed into place; the lock goes with
    // the descriptor.
    ~TemporaryFile();

    const std::filesystem::path& path() const { return path_; }
    bool write(const std::string& contents);
    // Renames the written file to `target`, replacing what is there. The lock
    // stays until the object goes: it then guards the file at its new place.
    bool renameTo(const std::filesystem::path& target);

private:
    TemporaryFile(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}

    int descriptor_ = -1;
    std::filesystem::path path_;
    bool renamed_ = false;
};

// Removes every file of `directory` that no live writer holds locked. Skipped
// when another process is sweeping there at the same moment: it does the work.
void removeLeftovers(const std::filesystem::path& directory);

// An exclusive lock of `file` for as long as the object lives, taken only if
// nobody holds one, and only while `file` is still the file it opened.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& file);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool isHeld() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace mapiemu
