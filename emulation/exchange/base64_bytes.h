// Base64 as MIME carries attachments, decoded in pieces, and the bytes of an
// attachment that stay in their message file until they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "emulation/exchange/message_layout.h"
#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// Characters of the base64 alphabet in the text ('=' and line breaks not).
std::uint64_t base64CharactersIn(const char* text, size_t length);

// Decodes a base64 text given in pieces; characters outside the alphabet
// (line breaks, padding) are passed over.
class Base64Decoder {
public:
    // Decodes `length` characters into `into`, which has room for
    // length * 3 / 4 + 3 bytes; returns the bytes written.
    size_t decode(const char* text, size_t length, char* into);

private:
    std::uint32_t bits_ = 0;
    int count_ = 0;  // sextets of the quad under way
};

// Bytes a client wrote into an attachment, held once however often the
// message is copied and composed.
class BytesInMemory : public AttachmentBytes {
public:
    explicit BytesInMemory(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, char* into, size_t count, size_t& got) const override;

private:
    std::string bytes_;
};

// The content of a part as it lies in its open file, decoded as it is read.
class BytesInFile : public AttachmentBytes {
public:
    BytesInFile(std::shared_ptr<const OpenFile> file, PartInFile part) : file_(std::move(file)), part_(part) {}

    std::uint64_t size() const override { return part_.decodedSize; }
    bool read(std::uint64_t offset, char* into, size_t count, size_t& got) const override;

private:
    bool rewind() const;

    std::shared_ptr<const OpenFile> file_;
    PartInFile part_;
    // Where the decoding stands: reading on from there costs nothing extra.
    mutable std::mutex lock_;
    mutable std::uint64_t encodedAt_ = 0;
    mutable std::uint64_t decodedAt_ = 0;
    mutable Base64Decoder decoder_;
    mutable std::unique_ptr<char[]> spill_;  // decoded bytes beyond what a read asked for
    mutable size_t spillStart_ = 0, spillEnd_ = 0;
};

}  // namespace mapiemu
