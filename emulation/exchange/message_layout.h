// A large message file as GMime can read it cheaply: the file with the
// content of its large parts left out, and where each left-out content lies
// in the file and how it is encoded, so its bytes are read from the file only
// when someone asks for them. Found by one pass over the file's lines that
// follows the MIME boundaries and decodes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mapiemu {

// The content of one part, left in the file.
struct PartInFile {
    std::uint64_t offset = 0;  // of the content, after the part's blank line
    std::uint64_t length = 0;  // up to the line break before the next boundary
    bool base64 = false;       // otherwise the bytes are the content as they stand
    std::uint64_t decodedSize = 0;
};

struct LightMessage {
    std::string text;  // the file with the left-out contents cut away
    // Every leaf part (not a multipart) in the order of the file: its content
    // when it was left out.
    std::vector<std::optional<PartInFile>> leaves;
    // The scan stopped at the first left-out content: `text` ends there.
    bool stoppedAtFirst = false;
};

// Contents longer than `largest` bytes are left out: those of base64 or
// unencoded parts that are not messages. With `stopAtFirst` the scan ends
// where the first one begins. Nothing when the file cannot be read.
std::optional<LightMessage> lightMessageOf(int descriptor, std::uint64_t largest, bool stopAtFirst);

// A file kept open for reading the contents left in it, whatever becomes of
// its name.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace mapiemu
