#include "tests/windows/wine_prefix.h"

#include <unistd.h>

#include <random>
#include <sstream>

namespace windowstest {

namespace fs = std::filesystem;

namespace {

std::string uniqueName(const std::string& stem) {
    std::random_device random;
    std::ostringstream name;
    name << stem << "-" << ::getpid() << "-" << std::hex << random() << random();
    return name.str();
}

// The copy shares the template's files through hard links, except the
// registry hives: the server writes those, and each prefix needs its own.
bool copyTemplate(const fs::path& templatePrefix, const fs::path& target, std::string& failure) {
    std::error_code error;
    fs::copy(templatePrefix, target,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links,
             error);
    if (error) {
        // Another file system than the template's: copy in full.
        fs::remove_all(target, error);
        fs::copy(templatePrefix, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    }
    if (error) {
        failure = "copying the Wine prefix template failed: " + error.message();
        return false;
    }
    for (const auto& entry : fs::directory_iterator(target)) {
        if (entry.path().extension() != ".reg") continue;
        fs::remove(entry.path());
        fs::copy_file(templatePrefix / entry.path().filename(), entry.path(), error);
        if (error) {
            failure = "copying " + entry.path().string() + " failed: " + error.message();
            return false;
        }
    }
    return true;
}

}  // namespace

bool haveWine() { return fs::exists(PELMORA_WINE) && fs::exists(PELMORA_WINESERVER); }

WinePrefix::WinePrefix() {
    const fs::path templatePrefix = PELMORA_WINE_TEMPLATE;
    if (fs::exists(templatePrefix / "system.reg")) {
        path_ = templatePrefix.parent_path() / uniqueName("prefix");
        ready_ = copyTemplate(templatePrefix, path_, failure_);
    } else {
        path_ = fs::temp_directory_path() / uniqueName("pelmora-wine");
        testsupport::ProcessResult made =
            testsupport::runProcess({"/bin/bash", PELMORA_WINE_PREFIX_SCRIPT, path_.string(), PELMORA_WINE_ARCH, PELMORA_WINE}, path_);
        ready_ = made.status == 0;
        if (!ready_) failure_ = "making a Wine prefix failed: " + made.out + made.err;
    }
    if (ready_) startServer();
}

// The server and Wine's own services outlive the program that starts them
// and keep its output pipes open: start them first, with their output going
// nowhere, and keep the server until the prefix goes.
void WinePrefix::startServer() {
    std::vector<std::string> argv = environment("-all");
    argv.insert(argv.end(), {"/bin/sh", "-c", "\"$0\" -p </dev/null >/dev/null 2>&1 && \"$1\" cmd /c exit </dev/null >/dev/null 2>&1",
                             PELMORA_WINESERVER, PELMORA_WINE});
    testsupport::ProcessResult started = testsupport::runProcess(argv, path_);
    ready_ = started.status == 0;
    if (!ready_) failure_ = "starting the Wine server failed: " + started.err;
}

WinePrefix::~WinePrefix() {
    if (path_.empty()) return;
    if (fs::exists(path_)) stopServer();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path WinePrefix::hostPath(const std::string& windowsPath) const {
    std::string relative = windowsPath.substr(windowsPath.find(':') + 1);
    for (char& c : relative)
        if (c == '\\') c = '/';
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return path_ / "drive_c" / relative;
}

std::string WinePrefix::install(const fs::path& file, const std::string& windowsPath) const {
    const fs::path target = hostPath(windowsPath);
    fs::create_directories(target.parent_path());
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    return windowsPath;
}

std::vector<std::string> WinePrefix::environment(const std::string& debugChannels) const {
    // No display: the console programs need none, and nothing may pop up.
    std::vector<std::string> variables{"/usr/bin/env",
                                       "-u",
                                       "DISPLAY",
                                       "-u",
                                       "WAYLAND_DISPLAY",
                                       "WINEPREFIX=" + path_.string(),
                                       std::string("WINEARCH=") + PELMORA_WINE_ARCH,
                                       "WINEDEBUG=" + debugChannels,
                                       "WINEDLLOVERRIDES=mscoree,mshtml="};
    // Wine starts its own services with the loader it is told of; Debian's
    // wine command tells it for the 32-bit loader only.
    if (PELMORA_WINDOWS_64BIT) variables.push_back(std::string("WINELOADER=") + PELMORA_WINE);
    return variables;
}

testsupport::ProcessResult WinePrefix::run(const std::vector<std::string>& arguments, const std::string& input,
                                           const std::string& debugChannels) const {
    std::vector<std::string> argv = environment(debugChannels);
    argv.push_back(PELMORA_WINE);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ProcessResult result = testsupport::runProcess(argv, path_, input);
    // Every program run here prints before it can fail; a failure with nothing
    // printed is Wine not starting it (seen now and then while many prefixes
    // start at once), so it gets one more start.
    if (result.status != 0 && result.out.empty()) result = testsupport::runProcess(argv, path_, input);
    return result;
}

void WinePrefix::stopServer() const {
    std::vector<std::string> argv = environment("-all");
    argv.push_back(PELMORA_WINESERVER);
    argv.push_back("-k");
    testsupport::runProcess(argv, path_);
    // -k returns before the server has ended; -w waits for it.
    argv.back() = "-w";
    testsupport::runProcess(argv, path_);
}

std::string withLfLineEnds(const std::string& text) {
    std::string converted;
    converted.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        converted += text[i];
    }
    return converted;
}

}  // namespace windowstest
