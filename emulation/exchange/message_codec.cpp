// The mapiemu command's way to the .eml reading and writing of
// message_file.h: a module beside the command (libmapiemu-mime.so), loaded
// on first use, so GMime and the libraries behind it cost a run nothing
// until it reads or writes a message and `mapiemu deliver` starts about as
// fast as cp.
#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "emulation/exchange/message_codec.h"
#include "emulation/exchange/message_file.h"

namespace mapiemu {

namespace {

const MessageCodec& codec() {
    static const MessageCodec* loaded = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info self{};
        std::string directory;
        if (::dladdr(reinterpret_cast<void*>(&codec), &self) && self.dli_fname) {
            directory = self.dli_fname;
            size_t slash = directory.rfind('/');
            directory = slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
        }
        std::string path = directory + kMessageCodecModule;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            failure = std::string("cannot load ") + path + ": " + ::dlerror();
            return;
        }
        auto entry = reinterpret_cast<const MessageCodec* (*)()>(::dlsym(module, kMessageCodecEntry));
        if (!entry) {
            failure = std::string("no ") + kMessageCodecEntry + " in " + path;
            return;
        }
        loaded = entry();
    });
    if (!loaded) throw std::runtime_error(failure);
    return *loaded;
}

}  // namespace

std::string composeMessageFile(const StoredMessage& message) { return codec().compose(message); }

StoredMessage parseMessageFile(const std::string& contents) { return codec().parse(contents); }

StoredMessage parseMessageSummary(const std::string& contents, bool& complete) {
    return codec().parseSummary(contents, complete);
}

StoredMessage loadMessageFile(const std::filesystem::path& file, bool& readable) {
    return codec().load(file, readable);
}

StoredMessage loadMessageSummary(const std::filesystem::path& file, bool& complete, bool& readable) {
    return codec().loadSummary(file, complete, readable);
}

}  // namespace mapiemu
