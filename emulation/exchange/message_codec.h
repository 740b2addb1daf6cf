// Between the mapiemu command and the module that reads and writes .eml
// files with GMime: one table of the functions of message_file.h.
#pragma once

#include <filesystem>
#include <string>

#include "emulation/exchange/stored_message.h"

namespace mapiemu {

struct MessageCodec {
    std::string (*compose)(const StoredMessage& message);
    StoredMessage (*parse)(const std::string& contents);
    StoredMessage (*parseSummary)(const std::string& contents, bool& complete);
    StoredMessage (*load)(const std::filesystem::path& file, bool& readable);
    StoredMessage (*loadSummary)(const std::filesystem::path& file, bool& complete, bool& readable);
};

constexpr const char* kMessageCodecModule = "libmapiemu-mime.so";
constexpr const char* kMessageCodecEntry = "mapiemuMessageCodec";

}  // namespace mapiemu
