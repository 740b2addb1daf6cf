/*
 * Gives a test its own emulated workstation and runs programs against it. The constructor makes a
 * new root directory and points MAPIEMU_ROOT at it; the destructor puts the variable back and
 * deletes the tree, so two that overlap must end in reverse order of creation. runProcess takes
 * the root as an argument and sets it in the child's environment, whatever the test's own variable
 * says. mapiemu is built on runProcess, and planFaults on writeFile.
 */
#include "tests/support/workstation.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

namespace testsupport {

namespace fs = std::filesystem;

FreshWorkstation::FreshWorkstation() {
    std::random_device random;
    std::ostringstream name;
    name << "pelmora-ws-" << ::getpid() << "-" << std::hex << random() << random();
    root_ = fs::temp_directory_path() / name.str();
    fs::create_directories(root_);
    // The flag is kept apart from the text so that a variable set to an empty string comes back
    // empty, not unset.
    if (const char* previous = std::getenv("MAPIEMU_ROOT")) {
        hadPreviousRoot_ = true;
        previousRoot_ = previous;
    }
    ::setenv("MAPIEMU_ROOT", root_.c_str(), 1);
}

FreshWorkstation::~FreshWorkstation() {
    if (hadPreviousRoot_)
        ::setenv("MAPIEMU_ROOT", previousRoot_.c_str(), 1);
    else
        ::unsetenv("MAPIEMU_ROOT");
    // Without an error code remove_all can throw, and an exception leaving a destructor ends the
    // program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// A relative that starts with a slash would make operator/ drop root_ and name a path outside the
// workstation.
fs::path FreshWorkstation::driveC(const std::string& relative) const { return root_ / "drive_c" / relative; }

void FreshWorkstation::planFaults(const std::string& plan) const { writeFile(root_ / "faults", plan); }

ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& root, const std::string& input,
                         const fs::path& directory) {
    // A child that exits before reading all its input must not take the
    // test down with SIGPIPE: the write then fails with EPIPE instead.
    ::signal(SIGPIPE, SIG_IGN);
    // Everything the child needs is made before the fork: a test may fork
    // while another of its threads holds the allocator's lock, and a child
    // that allocates then waits for it forever.
    std::vector<char*> args;
    for (const auto& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const std::string rootVariable = "MAPIEMU_ROOT=" + root.string();
    std::vector<char*> environment;
    // The inherited setting is dropped because a second one would leave it open which the child
    // sees. The "=" in the prefix keeps variables whose names are merely longer.
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("MAPIEMU_ROOT=", 0) != 0) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(rootVariable.c_str()));
    environment.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // If the child kept a copy of inPipe[1], its own standard input would never reach end of
        // file.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
        // execve does not search PATH, and a relative argv[0] is resolved after this chdir.
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
        ::execve(args[0], args.data(), environment.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ProcessResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3];
        int count = 0;
        if (outOpen) fds[count++] = {outPipe[0], POLLIN, 0};
        if (errOpen) fds[count++] = {errPipe[0], POLLIN, 0};
        if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
        // The 30 seconds limit one wait without any activity, not the whole run.
        int ready = ::poll(fds, count, 30000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // A child that hangs fails its test instead of hanging it.
            ::kill(child, SIGKILL);
            break;
        }
        for (int i = 0; i < count; ++i) {
            // A closed pipe may report POLLHUP without POLLIN, so any event leads to the read,
            // whose 0 ends the stream.
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // Closing gives the child its end of input. After a failed write the rest of the
                // input is dropped, but output is still collected.
                if (n <= 0 || written == input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            bool isOut = fds[i].fd == outPipe[0];
            if (n <= 0) {
                (isOut ? outOpen : errOpen) = false;
            } else {
                (isOut ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit with 3 gives 3; a child killed by a signal, as after the timeout, gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void mapiemu(const fs::path& root, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PELMORA_MAPIEMU};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult result = runProcess(argv, root);
    // A fatal assertion returns from this helper alone; the calling test runs on.
    ASSERT_EQ(result.status, 0) << "mapiemu failed: " << result.out << result.err;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

}  // namespace testsupport
