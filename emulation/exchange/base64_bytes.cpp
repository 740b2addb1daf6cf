/*
 * Serves attachment bytes at any offset, from memory or from a stretch of a file that may be
 * base64. Encoded data can only be decoded forwards, since line breaks rule out computing a
 * position, so BytesInFile remembers how far it has read and decoded and keeps the surplus of the
 * last piece in spill_. Reads that carry on from the previous one are cheap; a jump back past the
 * surplus starts over from the beginning. That shared position is guarded by a mutex.
 */
#include "emulation/exchange/base64_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mapiemu {

namespace {

// A multiple of four, so a piece without line breaks ends on a whole group: 262144 characters give
// 196608 bytes.
constexpr size_t kEncodedPiece = 256 * 1024;

struct Base64Alphabet {
    signed char value[256];
    Base64Alphabet() {
        // Everything outside the alphabet, line breaks and "=" included, stays at -1 and is
        // skipped by the decoder.
        std::fill(std::begin(value), std::end(value), static_cast<signed char>(-1));
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(letters[i])] = static_cast<signed char>(i);
    }
};

const Base64Alphabet kAlphabet;

// Repeats short and interrupted reads until count is reached. The end of the file is not an error:
// the result is true with got below count, so callers must look at got. pread leaves the
// descriptor's position alone.
bool readFully(int descriptor, char* into, size_t count, std::uint64_t offset, size_t& got) {
    got = 0;
    while (got < count) {
        ssize_t read = ::pread(descriptor, into + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<size_t>(read);
    }
    return true;
}

}  // namespace

std::uint64_t base64CharactersIn(const char* text, size_t length) {
    // Written as comparisons, not a table, so the compiler can count many
    // bytes at once.
    std::uint64_t count = 0;
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        // One comparison covers a range because the subtraction wraps: "@" minus "A" becomes 255,
        // which is not below 26. Padding is not counted, so n characters decode to n * 6 / 8 bytes
        // rounded down.
        count += static_cast<unsigned char>(c - 'A') < 26 || static_cast<unsigned char>(c - 'a') < 26 ||
                 static_cast<unsigned char>(c - '0') < 10 || c == '+' || c == '/';
    }
    return count;
}

// bits_ and count_ carry an unfinished group over to the next call, so the text may be cut
// anywhere.
size_t Base64Decoder::decode(const char* text, size_t length, char* into) {
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    auto out = reinterpret_cast<unsigned char*>(into);
    size_t written = 0;
    size_t i = 0;
    while (i < length) {
        // Four characters of the alphabet in a row, the usual case, at once.
        if (count_ == 0 && i + 4 <= length) {
            int a = kAlphabet.value[bytes[i]], b = kAlphabet.value[bytes[i + 1]], c = kAlphabet.value[bytes[i + 2]],
                d = kAlphabet.value[bytes[i + 3]];
            // A -1 among the four makes the combined value negative, so one test covers them all.
            // "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
            if ((a | b | c | d) >= 0) {
                std::uint32_t quad = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                                     (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
                out[written] = static_cast<unsigned char>(quad >> 16);
                out[written + 1] = static_cast<unsigned char>(quad >> 8);
                out[written + 2] = static_cast<unsigned char>(quad);
                written += 3;
                i += 4;
                continue;
            }
        }
        int value = kAlphabet.value[bytes[i++]];
        if (value < 0) continue;
        // A byte as soon as its eight bits are in: padding leaves none over.
        bits_ = ((bits_ << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
        count_ = (count_ + 1) % 4;
        // The bits left over after taking a byte: 4 after the second character, 2 after the third,
        // 0 after the fourth. The first has only six bits and yields nothing. For "TQ==", 19 and
        // 16 join to 1232, and 1232 >> 4 is 77, "M"; the padding is skipped.
        int pending = (count_ * 6) % 8;
        if (count_ != 1) out[written++] = static_cast<unsigned char>(bits_ >> pending);
    }
    return written;
}

std::string AttachmentBytes::all() const {
    std::string bytes(static_cast<size_t>(size()), '\0');
    size_t got = 0;
    // A failed read gives an empty string, not a partial one.
    if (!bytes.empty() && !read(0, &bytes[0], bytes.size(), got)) got = 0;
    bytes.resize(got);
    return bytes;
}

bool BytesInMemory::read(std::uint64_t offset, char* into, size_t count, size_t& got) const {
    // An offset at or past the end is a successful read of 0 bytes.
    got = offset >= bytes_.size() ? 0 : static_cast<size_t>(std::min<std::uint64_t>(count, bytes_.size() - offset));
    if (got) std::memcpy(into, bytes_.data() + offset, got);
    return true;
}

bool BytesInFile::rewind() const {
    encodedAt_ = 0;
    decodedAt_ = 0;
    // The decoder must be reset along with the positions, or bits of an unfinished group would mix
    // into the first bytes.
    decoder_ = Base64Decoder();
    spillStart_ = spillEnd_ = 0;
    return true;
}

bool BytesInFile::read(std::uint64_t offset, char* into, size_t count, size_t& got) const {
    got = 0;
    if (offset >= part_.decodedSize) return true;
    count = static_cast<size_t>(std::min<std::uint64_t>(count, part_.decodedSize - offset));
    // Plain data maps straight to file offsets, so it needs neither the lock nor the spill buffer.
    if (!part_.base64) return readFully(file_->descriptor(), into, count, part_.offset + offset, got);

    std::lock_guard<std::mutex> guard(lock_);
    // The oldest decoded byte still at hand; anything before it can only be had by decoding again.
    std::uint64_t spilledFrom = decodedAt_ - (spillEnd_ - spillStart_);
    if (offset < spilledFrom) rewind();
    if (!spill_) spill_.reset(new char[kEncodedPiece / 4 * 3 + 3]);
    std::vector<char> encoded(kEncodedPiece);
    // Decoded bytes are numbered from the start; spill_ holds those just
    // before decodedAt_.
    while (got < count) {
        std::uint64_t spilledStart = decodedAt_ - (spillEnd_ - spillStart_);
        std::uint64_t wanted = offset + got;
        if (wanted >= spilledStart && wanted < decodedAt_) {
            size_t skip = static_cast<size_t>(wanted - spilledStart);
            // Bytes skipped here are given up, so going back to them later means a rewind.
            spillStart_ += skip;
            size_t take = std::min(count - got, spillEnd_ - spillStart_);
            std::memcpy(into + got, spill_.get() + spillStart_, take);
            spillStart_ += take;
            got += take;
            continue;
        }
        if (encodedAt_ >= part_.length) return false;  // the file holds less than it said
        size_t piece = static_cast<size_t>(std::min<std::uint64_t>(kEncodedPiece, part_.length - encodedAt_));
        size_t read = 0;
        if (!readFully(file_->descriptor(), encoded.data(), piece, part_.offset + encodedAt_, read) || read == 0)
            return false;
        encodedAt_ += read;
        // The most that read characters can yield, counting a group begun in an earlier piece:
        // three characters arriving after one pending character give three bytes, and 3 / 4 * 3 +
        // 3 is 3.
        size_t roomNeeded = read / 4 * 3 + 3;
        // Decoding in place needs the next decoded byte to be the one wanted and room for the
        // worst case, since decode does not check bounds.
        if (wanted == decodedAt_ && count - got >= roomNeeded) {
            // Straight into the caller's buffer.
            size_t decoded = decoder_.decode(encoded.data(), read, into + got);
            decodedAt_ += decoded;
            got += decoded;
            spillStart_ = spillEnd_ = 0;
        } else {
            // Also the way forward to a distant offset: pieces are decoded and overwritten here
            // until the wanted byte falls inside one.
            spillEnd_ = decoder_.decode(encoded.data(), read, spill_.get());
            spillStart_ = 0;
            decodedAt_ += spillEnd_;
        }
    }
    return true;
}

}  // namespace mapiemu
