// A fresh emulated workstation for one test, and processes run against it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A new, empty root under the system's temporary directory, made the
// process's MAPIEMU_ROOT for the test's lifetime and removed afterwards.
class FreshWorkstation {
public:
    FreshWorkstation();
    ~FreshWorkstation();
    FreshWorkstation(const FreshWorkstation&) = delete;
    FreshWorkstation& operator=(const FreshWorkstation&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // <root>/drive_c/... for a path below C:.
    std::filesystem::path driveC(const std::string& relative) const;
    // Replaces the fault plan: "CALL HRESULT [NTH]" per line; "" plans none.
    void planFaults(const std::string& plan) const;

private:
    std::filesystem::path root_;
    std::string previousRoot_;
    bool hadPreviousRoot_ = false;
};

struct ProcessResult {
    int status = -1;  // exit status as the shell sees it (0-255), -1 if it did not exit
    std::string out;
    std::string err;
};

// Runs a program with arguments (argv[0] first), standard input fed from
// `input`, in `directory` if given, with MAPIEMU_ROOT set to `root`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& root,
                         const std::string& input = "", const std::filesystem::path& directory = {});

// Runs the built mapiemu admin command against `root`; fails the test on a
// nonzero status.
void mapiemu(const std::filesystem::path& root, const std::vector<std::string>& arguments);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace testsupport
