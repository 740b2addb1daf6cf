// Attachment files as Windows writes them: which names make a plain file,
// distinct names for attachments that share one, and files that appear under
// their name only once they are complete.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32_base.h"

// The name Windows gives a file created under `name` in a directory (it drops
// trailing dots and blanks), or nullopt when it would make no plain file of
// it: nothing left, a character Windows refuses in names, or a DOS device
// name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension).
std::optional<std::string> plainFileName(const std::string& name);

// `name` itself when none of `taken` is that name (letter case ignored, as on
// Windows), else the first free of "stem (2).ext", "stem (3).ext" and so on.
std::string distinctFileName(const std::string& name, const std::vector<std::string>& taken);

// Creates or replaces the file at `path` with exactly these bytes. They go
// into a temporary file "~XXXXXXXX.tmp" beside it first, renamed to `path`
// once complete, so a failure or a killed process never leaves part of the
// file under its name; a failure removes the temporary file.
bool writeWholeFile(const std::string& path, const void* bytes, DWORD size);
