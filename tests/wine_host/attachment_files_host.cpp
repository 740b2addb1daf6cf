// Attachment file names on a real Windows file system: each name given is
// saved the way the library saves an attachment (one line each:
// "NAME: written as WRITTEN" or "NAME: refused"), or, with --plain, the way
// the library once did, with CreateFileA and WriteFile straight into the
// name ("NAME: CreateFileA wrote N bytes" or "NAME: CreateFileA error E").
//
//   attachment_files_host.exe [--plain] DIRECTORY\ NAME...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "session/attachment_files.h"

namespace {

void saveAsTheLibraryDoes(const std::string& directory, const std::string& name, std::vector<std::string>& taken) {
    std::optional<std::string> plainName = plainFileName(name);
    if (!plainName) {
        std::printf("%s: refused\n", name.c_str());
        return;
    }
    std::string fileName = distinctFileName(*plainName, taken);
    taken.push_back(fileName);
    std::string contents = "contents of " + name + "\n";
    bool written = writeWholeFile(directory + fileName, contents.data(), static_cast<DWORD>(contents.size()));
    std::printf("%s: %s %s\n", name.c_str(), written ? "written as" : "not written as", fileName.c_str());
}

void saveStraightIntoTheName(const std::string& directory, const std::string& name) {
    HANDLE file = CreateFileA((directory + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("%s: CreateFileA error %lu\n", name.c_str(), static_cast<unsigned long>(GetLastError()));
        return;
    }
    std::string contents = "contents of " + name + "\n";
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    std::printf("%s: CreateFileA wrote %lu bytes\n", name.c_str(), static_cast<unsigned long>(written));
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
    if (plain) ++first;
    if (argc - first < 1) {
        std::fprintf(stderr, "usage: attachment_files_host [--plain] DIRECTORY\\ NAME...\n");
        return 2;
    }
    std::string directory = argv[first];
    std::vector<std::string> taken;
    for (int i = first + 1; i < argc; ++i) {
        if (plain)
            saveStraightIntoTheName(directory, argv[i]);
        else
            saveAsTheLibraryDoes(directory, argv[i], taken);
    }
    std::fflush(stdout);
    return 0;
}
