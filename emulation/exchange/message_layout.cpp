/*
 * Reads a message file once, line by line, and builds a copy of its text without the content of
 * large parts, noting where each such content lies and how many bytes it decodes to. A small state
 * machine moves between header blocks, part contents and the text around parts, with a stack of
 * open boundaries to tell which multipart a delimiter line belongs to. The line reader supplies
 * the lines and their file offsets; the header helpers decide whether a part is a multipart, a
 * leaf that may be cut or a leaf that must stay.
 */
#include "emulation/exchange/message_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "emulation/exchange/base64_bytes.h"
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Both the most one read asks for and the longest piece handed out: a line of 2.5 MiB comes as 1
// MiB, 1 MiB and the rest.
constexpr size_t kReadSize = 1 << 20;

// The file's lines, each with its line break, read in large pieces. A line
// longer than the buffer comes in several; only the first starts a line.
class LineReader {
public:
    explicit LineReader(int descriptor) : descriptor_(descriptor), buffer_(kReadSize) {}

    // False at the end of the file or on a read error (failed() tells).
    bool next(const char*& line, size_t& length, bool& startsLine) {
        for (;;) {
            const char* begin = buffer_.data() + position_;
            size_t available = filled_ - position_;
            const void* lineBreak = available ? std::memchr(begin, '\n', available) : nullptr;
            // A piece goes out when its line break is there, when the file has ended, or when one
            // line fills the whole buffer. Otherwise the read below has room for at least one
            // byte; a read of zero bytes would look like the end of the file.
            if (lineBreak || (eof_ && available) || (position_ == 0 && filled_ == buffer_.size())) {
                size_t size = lineBreak ? static_cast<size_t>(static_cast<const char*>(lineBreak) - begin) + 1 : available;
                // Points into the buffer, so it is good only until the next call, which may move
                // or overwrite the bytes.
                line = begin;
                length = size;
                startsLine = atLineStart_;
                lineOffset_ = offset_ + position_;
                position_ += size;
                atLineStart_ = lineBreak != nullptr;
                return true;
            }
            if (eof_) return false;
            // Keep the start of the line and read on.
            std::memmove(buffer_.data(), begin, available);
            // Moved on by the bytes dropped from the front, so that offset_ plus an index into the
            // buffer stays a position in the file.
            offset_ += position_;
            position_ = 0;
            filled_ = available;
            ssize_t got;
            do got = ::read(descriptor_, buffer_.data() + filled_, buffer_.size() - filled_);
            while (got < 0 && errno == EINTR);
            // An error also ends the reading: what is still buffered goes out first, and then
            // next() returns false.
            if (got < 0) failed_ = true;
            if (got <= 0)
                eof_ = true;
            else
                filled_ += static_cast<size_t>(got);
        }
    }

    std::uint64_t lineOffset() const { return lineOffset_; }
    bool failed() const { return failed_; }

private:
    int descriptor_;
    std::vector<char> buffer_;
    size_t position_ = 0, filled_ = 0;
    std::uint64_t offset_ = 0;  // of buffer_[0] in the file
    std::uint64_t lineOffset_ = 0;
    bool atLineStart_ = true;
    bool eof_ = false;
    bool failed_ = false;
};

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmedText(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// What the scan needs of a part's header block.
struct PartHeaders {
    std::string mediaType;  // "multipart/mixed", lower case; empty when not given
    std::string boundary;
    std::string transferEncoding;  // lower case
};

// The value of one parameter of a structured header ("boundary"), quoted or
// not; empty when absent.
std::string parameterOf(const std::string& value, const std::string& name) {
    // `name` must be lower case, since the name found is lowered before the comparison. From
    // `multipart/mixed; boundary="a b"` this takes `a b`; without the quotes the value would end
    // at the blank.
    size_t at = 0;
    while ((at = value.find(';', at)) != std::string::npos) {
        ++at;
        size_t nameStart = value.find_first_not_of(" \t", at);
        if (nameStart == std::string::npos) break;
        size_t equals = value.find('=', nameStart);
        if (equals == std::string::npos) break;
        if (lowerCase(trimmedText(value.substr(nameStart, equals - nameStart))) != name) continue;
        size_t valueStart = value.find_first_not_of(" \t", equals + 1);
        if (valueStart == std::string::npos) return std::string();
        if (value[valueStart] == '"') {
            std::string quoted;
            for (size_t i = valueStart + 1; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                quoted += value[i];
            }
            return quoted;
        }
        size_t valueEnd = value.find_first_of("; \t", valueStart);
        return value.substr(valueStart, valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
    }
    return std::string();
}

PartHeaders headersOf(const std::string& block) {
    PartHeaders headers;
    // Unfolded: a line that starts with a blank continues the one before.
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        std::string line = block.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? block.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !fields.empty())
            fields.back() += line;
        else
            fields.push_back(line);
    }
    for (const std::string& field : fields) {
        size_t colon = field.find(':');
        if (colon == std::string::npos) continue;
        std::string name = lowerCase(trimmedText(field.substr(0, colon)));
        std::string value = field.substr(colon + 1);
        if (name == "content-type") {
            std::string type = lowerCase(trimmedText(value.substr(0, value.find(';'))));
            headers.mediaType = type;
            headers.boundary = parameterOf(value, "boundary");
        } else if (name == "content-transfer-encoding") {
            headers.transferEncoding = lowerCase(trimmedText(value));
        }
    }
    return headers;
}

// Whether the line is "--boundary" or "--boundary--", blanks allowed after.
bool isDelimiter(const char* line, size_t length, const std::string& boundary, bool& closes) {
    if (length < boundary.size() + 2 || line[0] != '-' || line[1] != '-' ||
        std::memcmp(line + 2, boundary.data(), boundary.size()) != 0)
        return false;
    // Only blanks may follow, or `--abcd` would pass for a delimiter of boundary `abc`. For
    // `--abc--` with CRLF, `at` goes from 5 to 7 and just the line break is left to check.
    size_t at = boundary.size() + 2;
    closes = length >= at + 2 && line[at] == '-' && line[at + 1] == '-';
    if (closes) at += 2;
    for (; at < length; ++at)
        if (line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '\n') return false;
    return true;
}

size_t lineBreakLength(const char* line, size_t length) {
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') return 2;
    if (length >= 1 && line[length - 1] == '\n') return 1;
    return 0;
}

}  // namespace

OpenFile::~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<LightMessage> lightMessageOf(int descriptor, std::uint64_t largest, bool stopAtFirst) {
    // The offsets are counted from the start of the file, so the descriptor is rewound first; one
    // that cannot seek gives nothing.
    if (::lseek(descriptor, 0, SEEK_SET) != 0) return std::nullopt;
    LineReader reader(descriptor);
    LightMessage light;
    std::string& text = light.text;

    enum class State { Headers, Content, Between };
    State state = State::Headers;
    std::vector<std::string> boundaries;  // of the open multiparts, innermost last
    std::string headerBlock;

    // The leaf whose content is being read.
    bool leafCuttable = false, leafCut = false, leafBase64 = false;
    std::uint64_t contentStart = 0;
    size_t contentStartInText = 0;
    std::uint64_t base64Characters = 0;
    size_t lastBreak = 0;  // line break length of the content's last line so far

    // The line break before a boundary belongs to the boundary.
    auto finishLeaf = [&](std::uint64_t end, bool atBoundary) {
        if (!leafCut) return;
        PartInFile part;
        part.offset = contentStart;
        // With the content starting at offset 100 and the delimiter line at 1102, a CRLF before
        // the delimiter leaves a length of 1000.
        std::uint64_t kept = atBoundary ? lastBreak : 0;
        part.length = end > contentStart + kept ? end - contentStart - kept : 0;
        part.base64 = leafBase64;
        // Four base64 characters carry three bytes, and the division rounds down for a shorter
        // tail: 1370 characters give 1027 bytes.
        part.decodedSize = leafBase64 ? base64Characters * 3 / 4 : part.length;
        light.leaves.back() = part;
    };

    const char* line = nullptr;
    size_t length = 0;
    bool startsLine = true;
    while (reader.next(line, length, startsLine)) {
        if (state != State::Headers && startsLine && length >= 2 && line[0] == '-' && line[1] == '-') {
            bool closes = false;
            // Searched from the innermost multipart outwards: with A and B open, a delimiter of A
            // also ends B, even if B was never closed.
            size_t depth = boundaries.size();
            while (depth > 0 && !isDelimiter(line, length, boundaries[depth - 1], closes)) --depth;
            if (depth > 0) {
                if (state == State::Content) {
                    finishLeaf(reader.lineOffset(), true);
                    // The cut took this line break away with the content; it belongs to the
                    // boundary, so it is put back and the part reads as empty.
                    if (leafCut) text.append(lastBreak == 2 ? "\r\n" : lastBreak == 1 ? "\n" : "");
                }
                boundaries.resize(closes ? depth - 1 : depth);
                state = closes ? State::Between : State::Headers;
                headerBlock.clear();
                text.append(line, length);
                continue;
            }
        }
        switch (state) {
        case State::Headers: {
            text.append(line, length);
            // A later piece of a very long header line may be a bare line break; only one at the
            // start of a line ends the headers.
            bool blank = startsLine && (lineBreakLength(line, length) == length);
            if (!blank) {
                headerBlock.append(line, length);
                break;
            }
            PartHeaders headers = headersOf(headerBlock);
            headerBlock.clear();
            if (headers.mediaType.compare(0, 10, "multipart/") == 0 && !headers.boundary.empty()) {
                boundaries.push_back(headers.boundary);
                state = State::Between;
                break;
            }
            state = State::Content;
            // Added whether or not the content is cut later, so that the entries keep step with
            // the leaves of the file.
            light.leaves.emplace_back();
            leafBase64 = headers.transferEncoding == "base64";
            bool unencoded = headers.transferEncoding.empty() || headers.transferEncoding == "7bit" ||
                             headers.transferEncoding == "8bit" || headers.transferEncoding == "binary";
            // An attached message stays whole and counts as one leaf, and the boundaries inside it
            // are not followed. Encodings such as quoted-printable stay too, since PartInFile can
            // describe only base64 and plain bytes.
            leafCuttable = (leafBase64 || unencoded) && headers.mediaType.compare(0, 8, "message/") != 0 &&
                           headers.mediaType.compare(0, 10, "multipart/") != 0;
            leafCut = false;
            contentStart = reader.lineOffset() + length;
            contentStartInText = text.size();
            base64Characters = 0;
            lastBreak = 0;
            break;
        }
        case State::Content:
            // Counted from the first line and on after the cut, because a leaf shows only on the
            // way that it is large.
            if (leafBase64) base64Characters += base64CharactersIn(line, length);
            lastBreak = lineBreakLength(line, length);
            if (!leafCut) {
                text.append(line, length);
                if (leafCuttable && text.size() - contentStartInText > largest) {
                    leafCut = true;
                    text.resize(contentStartInText);
                    // The entry of this leaf is still empty then, because its end has not been
                    // looked for.
                    if (stopAtFirst) {
                        light.stoppedAtFirst = true;
                        return light;
                    }
                }
            }
            break;
        case State::Between:
            text.append(line, length);
            break;
        }
    }
    if (reader.failed()) return std::nullopt;
    // next() leaves `line` and `length` alone when it returns false, so the sum is the end of the
    // file. No boundary follows here, so a last line break counts as content.
    if (state == State::Content) finishLeaf(reader.lineOffset() + length, false);
    return light;
}

}  // namespace mapiemu
