// The emulated process's current directory: a Windows path of the
// workstation ("C:\Users\Me") that relative paths resolve against, never the
// host's. A process starts in the drive folder the host's directory lies in,
// else in C:\. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace mapiemu {

std::string currentDirectory();

// Takes an absolute Windows path ("X:\a\b"), as absoluteWindowsPath makes it.
void setCurrentDirectory(const std::string& absolutePath);

// The path made absolute as Windows does: "X:\a\b" stays, "\a" is on the
// current directory's drive, "X:a" and "a" are below the current directory
// (of that drive). Either separator; "." and ".." are resolved and never
// climb above a drive's root. The result is "X:\" followed by the names.
std::string absoluteWindowsPath(const std::string& path);

}  // namespace mapiemu
