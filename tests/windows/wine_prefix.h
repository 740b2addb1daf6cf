// A Wine prefix of its own for one test: a fresh Windows of the tested
// build's architecture with Wine's registry, profile-string functions,
// loader and MAPI32, run headless.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace windowstest {

class WinePrefix {
public:
    // A copy of the test run's template prefix when there is one (made once
    // per ctest run by the wine_prefix fixture), else a prefix made anew.
    WinePrefix();
    // Ends the prefix's server and its programs, then removes the prefix.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool ready() const { return ready_; }
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return path_; }

    // The host path of a Windows path on drive C: ("C:\\a\\b").
    std::filesystem::path hostPath(const std::string& windowsPath) const;
    // Copies a file into the prefix; answers its Windows path.
    std::string install(const std::filesystem::path& file, const std::string& windowsPath) const;

    // Runs `wine` with these arguments (a Windows program and its own
    // arguments) in the prefix; WINEDEBUG is `debugChannels`.
    testsupport::ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "",
                                   const std::string& debugChannels = "-all") const;

    // Stops the prefix's server, which writes the registry to disk.
    void stopServer() const;

private:
    void startServer();
    std::vector<std::string> environment(const std::string& debugChannels) const;

    std::filesystem::path path_;
    bool ready_ = false;
    std::string failure_;
};

bool haveWine();

// Standard output as a Windows console program writes it, with its CRLF
// line ends turned into LF so that it compares with the Linux build's.
std::string withLfLineEnds(const std::string& text);

}  // namespace windowstest
