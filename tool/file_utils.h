// The two file services of the service file backup. Paths are Windows paths;
// messages go to standard output.
#pragma once

#include <string>

// True when the file can be opened for reading.
bool fileExists(const std::string& path);

// Copies the source byte for byte onto the target, replacing it. False, with
// a message, when the source is missing or any read, write or close fails; a
// target left incomplete is removed, so a false result never leaves a
// truncated copy behind.
bool copyFile(const std::string& source, const std::string& target);

// copyFile onto a target that must not exist yet, made so that no other run
// can take the name meanwhile. When the name is taken, targetExisted is set,
// nothing is printed and nothing is touched.
bool copyFileToNew(const std::string& source, const std::string& target, bool& targetExisted);
