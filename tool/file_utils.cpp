#include "tool/file_utils.h"

#include <cstdio>

#include "platform/files.h"

bool fileExists(const std::string& path) {
    std::FILE* file = std::fopen(platform::hostPath(path).c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool copyFile(const std::string& source, const std::string& target) {
    if (!fileExists(source)) {
        std::printf("File %s does not exist.\n", source.c_str());
        return false;
    }
    std::FILE* input = std::fopen(platform::hostPath(source).c_str(), "rb");
    if (input == nullptr) {
        std::printf("Cannot read file %s.\n", source.c_str());
        return false;
    }
    std::string targetOnHost = platform::hostPath(target);
    std::FILE* output = std::fopen(targetOnHost.c_str(), "wb");
    if (output == nullptr) {
        std::fclose(input);
        std::printf("Cannot write file %s.\n", target.c_str());
        return false;
    }

    bool written = true;
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, input)) > 0) {
        if (std::fwrite(block, 1, count, output) != count) {
            written = false;
            break;
        }
    }
    bool read = !std::ferror(input);
    if (std::fclose(output) != 0) written = false;
    std::fclose(input);

    if (read && written) return true;
    std::remove(targetOnHost.c_str());
    if (!read)
        std::printf("Cannot read file %s.\n", source.c_str());
    else
        std::printf("Cannot write file %s.\n", target.c_str());
    return false;
}
