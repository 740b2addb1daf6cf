#include "tool/file_utils.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace {

// False when a write fell short; a failed read shows in the input's error flag.
bool copyBlocks(std::FILE* input, std::FILE* output) {
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, input)) > 0) {
        if (std::fwrite(block, 1, count, output) != count) return false;
    }
    return true;
}

}  // namespace

bool fileExists(const std::string& path) { return static_cast<bool>(platform::openFile(path, "rb")); }

namespace {

enum class TargetKind { Replace, New };

// copyFile and copyFileToNew: the same copy onto a target either replaced or
// made anew. A taken name for a new target shows in targetExisted, unprinted.
bool copyOnto(const std::string& source, const std::string& target, TargetKind kind, bool& targetExisted) {
    targetExisted = false;
    if (!fileExists(source)) {
        std::printf("File %s does not exist.\n", source.c_str());
        return false;
    }
    platform::OpenedFile input = platform::openFile(source, "rb");
    if (!input) {
        std::printf("Cannot read file %s.\n", source.c_str());
        return false;
    }
    platform::OpenedFile output =
        kind == TargetKind::New ? platform::createNewFile(target) : platform::openFile(target, "wb");
    if (!output) {
        targetExisted = kind == TargetKind::New && errno == EEXIST;
        if (!targetExisted) std::printf("Cannot write file %s.\n", target.c_str());
        return false;
    }

    bool written = copyBlocks(input.get(), output.get());
    bool read = !std::ferror(input.get());
    written = output.close() && written;
    input.close();

    if (read && written) return true;
    platform::removeFile(target);
    if (!read)
        std::printf("Cannot read file %s.\n", source.c_str());
    else
        std::printf("Cannot write file %s.\n", target.c_str());
    return false;
}

}  // namespace

bool copyFile(const std::string& source, const std::string& target) {
    bool targetExisted = false;
    return copyOnto(source, target, TargetKind::Replace, targetExisted);
}

bool copyFileToNew(const std::string& source, const std::string& target, bool& targetExisted) {
    return copyOnto(source, target, TargetKind::New, targetExisted);
}
