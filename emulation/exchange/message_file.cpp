/*
 * Turns a StoredMessage into RFC 5322 text and back with GMime, converting ANSI texts to UTF-8 on
 * the way out and back on the way in. Writing builds a tree of MIME parts and serialises it;
 * reading parses the text and walks the tree, sorting its leaves into body, HTML and attachments.
 * Loading from a path parses a small file whole and tries a light copy of a large one first,
 * falling back to the whole file when the copy cannot stand for it. A ReadingScope carries the
 * leaf count and the findings through one walk.
 */
#include "emulation/exchange/message_file.h"
#include "emulation/core/file_time.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "emulation/exchange/base64_bytes.h"
#include "emulation/exchange/gmime_streams.h"
#include "emulation/exchange/message_codec.h"
#include "emulation/exchange/message_layout.h"
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Shared by the writing and the reading of property headers: propertyHeaderName appends eight hex
// digits to it, and propertyFromHeader expects exactly that shape, so a change here makes the
// properties of files already stored unreadable.
constexpr const char* kPropertyHeaderPrefix = "X-MAPI-Property-";
constexpr const char* kUtf8 = "utf-8";

// GMime needs its global set-up before its first use. The once_flag lets several threads arrive
// here together: one runs g_mime_init and the others wait until it has finished.
void initializeGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// One reference to a GObject, dropped once.
template <class T>
class GObjectRef {
public:
    // Takes over the caller's reference without adding one. Pass only what a "new" or "construct"
    // function returned; a pointer borrowed from a getter would lose a reference that belongs to
    // its owner.
    explicit GObjectRef(T* object = nullptr) : object_(object) {}
    ~GObjectRef() {
        if (object_) g_object_unref(object_);
    }
    // A copy would hold the same single reference and drop it a second time.
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

// A string that GLib allocated, freed once.
class GText {
public:
    // Takes ownership of the text, which may be null: g_free ignores null, but get() then returns
    // null too, so callers test it before building a string.
    explicit GText(char* text) : text_(text) {}
    ~GText() { g_free(text_); }
    GText(const GText&) = delete;
    GText& operator=(const GText&) = delete;
    const char* get() const { return text_; }

private:
    char* text_;
};

bool isAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// True as soon as a line passes 900 bytes, line ends not counted. That stays below the 998
// characters RFC 5322 allows a line, so longer ones are encoded instead of sent as 7bit.
bool hasLongLine(const std::string& text) {
    size_t length = 0;
    for (char c : text) {
        length = (c == '\n') ? 0 : length + 1;
        if (length > 900) return true;
    }
    return false;
}

// Two upper-case digits per byte, high nibble first: the byte 0x1F gives "1F". The unsigned loop
// variable matters, since a negative char would index outside the digits.
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

// The reverse of hexOf, accepting lower case as well. An odd length or a foreign character returns
// false, and in the latter case `bytes` holds what was decoded so far, so use it only after true.
// Empty text is valid and gives no bytes.
bool bytesOfHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string propertyHeaderName(ULONG tag) {
    char name[40];
    // Zero-padded to eight digits so that the name has a fixed length: tag 0x0037001E becomes
    // X-MAPI-Property-0037001E. That is 24 characters, well within the buffer.
    std::snprintf(name, sizeof name, "%s%08" PRIX32, kPropertyHeaderPrefix, tag);
    return name;
}

// The header value of a property, in UTF-8.
std::string propertyHeaderValue(const StoredProperty& property) {
    switch (PROP_TYPE(property.tag)) {
        case PT_STRING8: return utf8OfAnsi(property.bytes);
        case PT_BINARY: return hexOf(property.bytes);
        case PT_BOOLEAN: return property.number ? "1" : "0";
        default: return std::to_string(property.number);
    }
}

// Reads back what propertyHeaderName and propertyHeaderValue wrote. False means the header is not
// a property or its value does not parse, and the caller then discards `property`, which may be
// half filled.
bool propertyFromHeader(const std::string& name, const std::string& value, StoredProperty& property) {
    std::string prefix = kPropertyHeaderPrefix;
    // Header names are compared without regard to case, as in all mail headers. The exact length
    // rules out names with more or fewer digits after the prefix.
    if (!startsWithIgnoringCase(name, prefix) || name.size() != prefix.size() + 8) return false;
    char* end = nullptr;
    std::string tagText = name.substr(prefix.size());
    unsigned long tag = std::strtoul(tagText.c_str(), &end, 16);
    // The tag must be hex to its last character, and its type one that can be stored; this is the
    // same test setPropertyHeaders applies when writing.
    if (*end != '\0' || !isStorablePropertyType(static_cast<ULONG>(tag))) return false;
    property = StoredProperty{};
    property.tag = static_cast<ULONG>(tag);
    switch (PROP_TYPE(property.tag)) {
        case PT_STRING8: property.bytes = ansiOfLenientUtf8(value); return true;
        case PT_BINARY: return bytesOfHex(value, property.bytes);
        // Booleans come through here too, written as "1" or "0", along with the other numeric
        // types in decimal. strtoll reports no error for empty text, hence the check before it,
        // and trailing characters reject the value.
        default: {
            if (value.empty()) return false;
            long long number = std::strtoll(value.c_str(), &end, 10);
            if (*end != '\0') return false;
            property.number = number;
            return true;
        }
    }
}

// Writes one header per property. Types that have no header form are skipped silently, so they do
// not survive a round trip through the file.
void setPropertyHeaders(GMimeObject* object, const std::vector<StoredProperty>& properties) {
    for (const StoredProperty& property : properties) {
        if (!isStorablePropertyType(property.tag)) continue;
        g_mime_object_set_header(object, propertyHeaderName(property.tag).c_str(),
                                 propertyHeaderValue(property).c_str(), kUtf8);
    }
}

// Headers that are not properties, or whose value does not parse, are passed over; a bad one does
// not spoil the rest. The order of the headers is kept.
std::vector<StoredProperty> propertiesOfHeaders(GMimeObject* object) {
    std::vector<StoredProperty> properties;
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    int count = g_mime_header_list_get_count(headers);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* name = g_mime_header_get_name(header);
        const char* value = g_mime_header_get_value(header);
        StoredProperty property;
        if (name && value && propertyFromHeader(name, value, property)) properties.push_back(std::move(property));
    }
    return properties;
}

// GMime copies the buffer into the stream, so `bytes` may be a temporary. The caller owns the
// returned reference.
GMimeStream* memoryStreamOf(const std::string& bytes) {
    return g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
}

// Works only on a memory stream. The explicit length keeps NUL bytes inside the content.
std::string bytesOfStream(GMimeStream* stream) {
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

// Hands over the bytes undecoded, marked as having no transfer encoding; GMime encodes them on
// writing, by the encoding set on the part. The part and the wrapper hold their own references, so
// the local ones can go at the end.
void setContent(GMimePart* part, const std::string& bytes) {
    GObjectRef<GMimeStream> stream(memoryStreamOf(bytes));
    GObjectRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
}

void addAddress(InternetAddressList* list, const StoredAddress& address) {
    // A name that only repeats the address is left out, as mail programs do.
    std::string name = address.displayName == address.smtpAddress ? std::string() : utf8OfAnsi(address.displayName);
    GObjectRef<InternetAddress> mailbox(internet_address_mailbox_new(name.c_str(), address.smtpAddress.c_str()));
    // Without a charset of its own, GMime would choose one for a non-ASCII display name.
    internet_address_set_charset(mailbox.get(), kUtf8);
    internet_address_list_add(list, mailbox.get());
}

// Quoted-printable text that ends in a line end, a soft one when the text
// itself has none, so that decoding gives back exactly the text.
std::string quotedPrintableOf(const std::string& text) {
    GMimeEncoding state;
    g_mime_encoding_init_encode(&state, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    // Sized from GMime's estimate for the output plus a small reserve, then cut to the length the
    // encoder really produced.
    std::string encoded(g_mime_encoding_outlen(&state, text.size()) + 4, '\0');
    encoded.resize(g_mime_encoding_flush(&state, text.data(), text.size(), &encoded[0]));
    // "abc" becomes "abc=" and a line end. A decoder removes both together, so the text comes back
    // without a line end it never had.
    if (!text.empty() && text.back() != '\n' && (encoded.empty() || encoded.back() != '\n')) encoded += "=\n";
    return encoded;
}

// Picks the transfer encoding by content, the strictest need first: a carriage return or NUL means
// base64, then non-ASCII characters, a long line or a missing final line end mean
// quoted-printable, and the rest goes as 7bit. The caller owns the returned part.
GMimeObject* newTextPart(const std::string& ansiBody) {
    std::string text = utf8OfAnsi(ansiBody);
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_charset(part, isAscii(text) ? "us-ascii" : kUtf8);
    // Base64 keeps a body's carriage returns and NULs exactly as MAPI gave
    // them. A last line without a line end would gain one in 7bit, so such
    // a text goes as quoted-printable with a soft break at its end.
    if (text.find('\r') != std::string::npos || text.find('\0') != std::string::npos) {
        setContent(GMIME_PART(part), text);
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
    } else if (!isAscii(text) || hasLongLine(text) || (!text.empty() && text.back() != '\n')) {
        GObjectRef<GMimeStream> stream(memoryStreamOf(quotedPrintableOf(text)));
        // The wrapper is told that its bytes are quoted-printable already. Together with the same
        // encoding on the part, this keeps GMime from encoding them a second time.
        GObjectRef<GMimeDataWrapper> content(
            g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE));
        g_mime_part_set_content(GMIME_PART(part), content.get());
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    } else {
        setContent(GMIME_PART(part), text);
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_7BIT);
    }
    return GMIME_OBJECT(part);
}

// Takes UTF-8, unlike newTextPart, since the HTML body is stored as UTF-8 and not as ANSI text.
// The encoding is chosen here and GMime does the encoding while writing.
GMimeObject* newHtmlPart(const std::string& utf8Html) {
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("html");
    setContent(GMIME_PART(part), utf8Html);
    g_mime_text_part_set_charset(part, isAscii(utf8Html) ? "us-ascii" : kUtf8);
    GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_7BIT;
    if (utf8Html.find('\r') != std::string::npos || utf8Html.find('\0') != std::string::npos)
        encoding = GMIME_CONTENT_ENCODING_BASE64;
    else if (!isAscii(utf8Html) || hasLongLine(utf8Html))
        encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    g_mime_part_set_content_encoding(GMIME_PART(part), encoding);
    return GMIME_OBJECT(part);
}

// The message's text: its plain body, its HTML, or both as alternatives.
GMimeObject* newBodyPart(const StoredMessage& message) {
    // With neither a body nor HTML the message still gets an empty plain-text part.
    if (!message.html) return newTextPart(message.body.value_or(std::string()));
    if (!message.body) return newHtmlPart(*message.html);
    GMimeMultipart* alternative = g_mime_multipart_new_with_subtype("alternative");
    GObjectRef<GMimeObject> text(newTextPart(*message.body));
    GObjectRef<GMimeObject> html(newHtmlPart(*message.html));
    // Plain text goes first: in multipart/alternative the later part is the richer one, and mail
    // programs show the last they can display.
    g_mime_multipart_add(alternative, text.get());
    g_mime_multipart_add(alternative, html.get());
    return GMIME_OBJECT(alternative);
}

// Makes a non-ASCII parameter value go out as UTF-8. A missing list or parameter is no error, so
// the caller need not check.
void setUtf8Parameter(GMimeParamList* parameters, const char* name) {
    if (!parameters) return;
    if (GMimeParam* parameter = g_mime_param_list_get_parameter(parameters, name))
        g_mime_param_set_charset(parameter, kUtf8);
}

// Header parsing drops blanks at either end of a value; inside encoded words
// they are text and survive.
bool hasOuterBlanks(const std::string& text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

// RFC 2047 encoded words of at most 45 bytes of UTF-8 each (60 characters
// encoded), split between characters.
std::string encodedWordsOf(const std::string& utf8) {
    std::string raw;
    size_t start = 0;
    while (start < utf8.size()) {
        // A cut must not split a character. While the byte after the cut is a continuation byte
        // (10xxxxxx), the cut moves back: with a two-byte character at 44 and 45, the end goes
        // from 45 to 44 and the character opens the next word. Stopping at start + 1 makes every
        // round advance, even on bytes that are not valid UTF-8.
        size_t end = std::min(utf8.size(), start + 45);
        while (end < utf8.size() && end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        GText encoded(g_base64_encode(reinterpret_cast<const guchar*>(utf8.data() + start), end - start));
        // The raw value includes the blank after the colon. Later words start on a folded line,
        // and blanks between neighbouring encoded words are dropped by decoders, so the pieces
        // join without a gap.
        raw += std::string(raw.empty() ? " " : "\n ") + "=?utf-8?b?" + encoded.get() + "?=";
        start = end;
    }
    return raw + "\n";
}

// The usual way comes first because it also creates the header. Only a subject such as " Hello"
// then has its raw value replaced, with the blanks protected inside encoded words.
void setSubject(GMimeMessage* mime, const std::string& ansiSubject) {
    std::string subject = utf8OfAnsi(ansiSubject);
    g_mime_message_set_subject(mime, subject.c_str(), kUtf8);
    if (!hasOuterBlanks(subject)) return;
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(mime)), "Subject");
    if (header) g_mime_header_set_raw_value(header, encodedWordsOf(subject).c_str());
}

// Returns a new reference for the caller to drop, or null when GMime finds no message in the text.
GMimeMessage* parseMessage(const std::string& contents) {
    GObjectRef<GMimeStream> stream(memoryStreamOf(contents));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return g_mime_parser_construct_message(parser.get(), nullptr);
}

// An attached message becomes a message/rfc822 part if its text parses. If not, it falls through
// and is kept as an ordinary binary attachment, so its bytes are not lost. The caller owns the
// returned part.
GMimeObject* newAttachmentPart(const StoredAttachment& attachment) {
    if (attachment.embeddedMessage) {
        GObjectRef<GMimeMessage> inner(parseMessage(attachment.data));
        if (inner) {
            GMimeObject* part = GMIME_OBJECT(g_mime_message_part_new_with_message("rfc822", inner.get()));
            g_mime_object_set_disposition(part, GMIME_DISPOSITION_ATTACHMENT);
            setPropertyHeaders(part, attachment.properties);
            return part;
        }
    }
    // A type without a slash cannot be split and becomes application/octet-stream; "image/png"
    // gives "image" and "png".
    std::string type = attachment.embeddedMessage ? "application/octet-stream" : attachment.mimeType;
    size_t slash = type.find('/');
    std::string mediaType = slash == std::string::npos ? "application" : type.substr(0, slash);
    std::string subtype = slash == std::string::npos ? "octet-stream" : type.substr(slash + 1);
    GMimePart* part = g_mime_part_new_with_type(mediaType.c_str(), subtype.c_str());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    if (attachment.fileName) {
        // GMime stores the name twice, as "filename" in the disposition and as "name" in the
        // content type, so the charset has to be set on both.
        g_mime_part_set_filename(part, utf8OfAnsi(*attachment.fileName).c_str());
        setUtf8Parameter(g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(
                             GMIME_OBJECT(part))),
                         "filename");
        setUtf8Parameter(g_mime_content_type_get_parameters(g_mime_object_get_content_type(GMIME_OBJECT(part))),
                         "name");
    }
    // The data is either still in a file (`bytes`) or in memory (`data`); `bytes` wins when it is
    // set.
    if (attachment.bytes) {
        // Read where they are while GMime encodes them.
        GObjectRef<GMimeStream> stream(newBytesStream(attachment.bytes));
        GObjectRef<GMimeDataWrapper> content(
            g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(part, content.get());
    } else {
        setContent(part, attachment.data);
    }
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    setPropertyHeaders(GMIME_OBJECT(part), attachment.properties);
    return GMIME_OBJECT(part);
}

// ---------------------------------------------------------------- reading

std::string decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return std::string();
    GObjectRef<GMimeStream> decoded(g_mime_stream_mem_new());
    // Writing the wrapper out undoes the transfer encoding, so the result is the content itself,
    // in the part's own charset.
    g_mime_data_wrapper_write_to_stream(content, decoded.get());
    return bytesOfStream(decoded.get());
}

// A text part's content as UTF-8; a charset that cannot be converted leaves
// the bytes as they are.
std::string utf8TextOf(GMimePart* part) {
    std::string bytes = decodedContent(part);
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    // UTF-8 and its subset US-ASCII need no conversion, nor can a part without a charset be
    // converted.
    if (charset && !equalsIgnoringCase(charset, "utf-8") && !equalsIgnoringCase(charset, "us-ascii")) {
        gsize written = 0;
        // g_convert returns null for an unknown charset or invalid input. The length comes from
        // `written` because the text may contain NULs.
        gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset, nullptr,
                                     &written, nullptr);
        if (converted) {
            std::string utf8(converted, written);
            g_free(converted);
            return utf8;
        }
    }
    return bytes;
}

std::string ansiTextOf(GMimePart* part) { return ansiOfLenientUtf8(utf8TextOf(part)); }

// Keeps an absent header (nullopt) apart from one that is present but empty.
std::optional<std::string> ansiHeaderText(const char* utf8) {
    if (!utf8) return std::nullopt;
    return ansiOfLenientUtf8(utf8);
}

void appendAddresses(InternetAddressList* list, std::vector<StoredAddress>& out) {
    if (!list) return;
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // A group has no address of its own, so its members are added in its place, at any
            // depth.
            appendAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* name = internet_address_get_name(address);
        const char* smtp = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        StoredAddress stored;
        stored.smtpAddress = smtp ? smtp : "";
        // The counterpart of addAddress, which omits a name equal to the address: without a name,
        // the address serves as the display name.
        stored.displayName = (name && *name) ? ansiOfLenientUtf8(name) : ansiOfLenientUtf8(stored.smtpAddress);
        out.push_back(std::move(stored));
    }
}

// Only an explicit "attachment" counts; a part marked inline or without a disposition may still
// become the body.
bool isAttachmentDisposition(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

bool isPlainText(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && g_mime_content_type_is_type(type, "text", "plain");
}

bool isHtml(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && g_mime_content_type_is_type(type, "text", "html");
}

std::string mimeTypeOf(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return "application/octet-stream";
    GText text(g_mime_content_type_get_mime_type(type));
    return text.get() ? text.get() : "application/octet-stream";
}

// The disposition's "filename" takes precedence, and the content type's "name" is the fallback.
// With neither the result is nullopt, which collectParts needs to tell a body from a named text
// file.
std::optional<std::string> fileNameOf(GMimeObject* object) {
    const char* name = nullptr;
    if (GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object))
        name = g_mime_content_disposition_get_parameter(disposition, "filename");
    if (!name) name = g_mime_object_get_content_type_parameter(object, "name");
    return ansiHeaderText(name);
}

// Searches depth first and returns the first match in file order, or null. Text marked as an
// attachment is passed over. The pointer is borrowed from the tree and valid only as long as the
// message.
GMimeObject* firstTextOfKind(GMimeObject* object, bool (*isKind)(GMimeObject*)) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            if (GMimeObject* found = firstTextOfKind(g_mime_multipart_get_part(multipart, i), isKind)) return found;
        return nullptr;
    }
    return (GMIME_IS_PART(object) && isKind(object) && !isAttachmentDisposition(object)) ? object : nullptr;
}

// Files up to this size are read whole; larger ones without the content of
// their parts of more than kLargestKept bytes.
constexpr off_t kReadWholeUpTo = 4 << 20;
constexpr std::uint64_t kLargestKept = 1 << 20;

// What reading leaves out; by default nothing.
struct ReadingScope {
    // False for a summary: attachments are then listed with name, type and properties but without
    // their data.
    bool attachmentData = true;
    // Set during the walk when an attachment's data was skipped, and turned into `complete` =
    // false by the callers.
    bool leftOut = false;
    // Reading the light copy of a large file: its leaves, in the order of the
    // file, with the contents left in it, and the open file.
    const std::vector<std::optional<PartInFile>>* leaves = nullptr;
    // Shared with each BytesInFile made during the walk, so the open file outlives the loading for
    // as long as an attachment refers to it.
    std::shared_ptr<const OpenFile> file;
    // Number of leaves passed so far, and the index of the next one in `leaves`. It has to advance
    // for every leaf, used or not, or later attachments would be given another part's data.
    size_t leafIndex = 0;
    bool bodyLeftInFile = false;  // the light copy cannot stand for the file
    // The part the plain body came from, borrowed from the tree: compare it, but do not follow it
    // once the message is gone.
    GMimeObject* bodyPart = nullptr;
    // The last leaf the walk reached; in a copy that was cut short, this is the one that may be
    // incomplete.
    GMimeObject* lastLeaf = nullptr;
};

// A leaf's content when it was left in the file.
const PartInFile* partInFile(const ReadingScope& scope, size_t leaf) {
    if (!scope.leaves || leaf >= scope.leaves->size() || !(*scope.leaves)[leaf]) return nullptr;
    return &*(*scope.leaves)[leaf];
}

// Every leaf below the object, in the order of the file.
void appendLeaves(GMimeObject* object, std::vector<GMimeObject*>& leaves) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            appendLeaves(g_mime_multipart_get_part(multipart, i), leaves);
        return;
    }
    leaves.push_back(object);
}

// Walks the tree in file order and puts each leaf in its place. The first unnamed plain text that
// is not an attachment becomes the body and the first such HTML the HTML body; later ones are
// listed as attachments.
void collectParts(GMimeObject* object, StoredMessage& message, ReadingScope& scope) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (type && g_mime_content_type_is_type(type, "multipart", "alternative")) {
            // The plain-text rendering is the body, the HTML one the HTML body;
            // any other rendering is dropped, as a mail client shows only one.
            GMimeObject* text = firstTextOfKind(object, isPlainText);
            std::vector<GMimeObject*> leaves;
            appendLeaves(object, leaves);
            if (text && !message.body) {
                // The position of the chosen text within this subtree, added to the leaves already
                // passed, gives its index in the scan's list.
                for (size_t i = 0; i < leaves.size(); ++i)
                    if (leaves[i] == text && partInFile(scope, scope.leafIndex + i)) scope.bodyLeftInFile = true;
                message.body = ansiTextOf(GMIME_PART(text));
                scope.bodyPart = text;
            }
            GMimeObject* html = firstTextOfKind(object, isHtml);
            if (html && !message.html) message.html = utf8TextOf(GMIME_PART(html));
            // All leaves of the alternative are counted at once, since the walk does not visit
            // them one by one.
            scope.leafIndex += leaves.size();
            if (!leaves.empty()) scope.lastLeaf = leaves.back();
            return;
        }
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            collectParts(g_mime_multipart_get_part(multipart, i), message, scope);
        return;
    }
    // Counted before any of the returns below, so that the index stays in step whatever kind of
    // leaf this is.
    const PartInFile* inFile = partInFile(scope, scope.leafIndex++);
    scope.lastLeaf = object;
    StoredAttachment attachment;
    attachment.fileName = fileNameOf(object);
    attachment.mimeType = mimeTypeOf(object);
    attachment.properties = propertiesOfHeaders(object);
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner && !scope.attachmentData) {
            scope.leftOut = true;
        } else if (inner) {
            // The attached message is written out again as text, which is the form
            // newAttachmentPart parses.
            GText text(g_mime_object_to_string(GMIME_OBJECT(inner), nullptr));
            attachment.data = text.get() ? text.get() : "";
        }
        attachment.embeddedMessage = true;
        message.attachments.push_back(std::move(attachment));
        return;
    }
    if (!GMIME_IS_PART(object)) return;
    // A text part with a file name is a file the sender attached, even without an attachment
    // disposition, so it does not become the body.
    if (!message.body && !attachment.fileName && isPlainText(object) && !isAttachmentDisposition(object)) {
        if (inFile) scope.bodyLeftInFile = true;
        message.body = ansiTextOf(GMIME_PART(object));
        scope.bodyPart = object;
        return;
    }
    if (!message.html && !attachment.fileName && isHtml(object) && !isAttachmentDisposition(object)) {
        message.html = utf8TextOf(GMIME_PART(object));
        return;
    }
    if (!scope.attachmentData)
        scope.leftOut = true;
    else if (inFile)
        attachment.bytes = std::make_shared<BytesInFile>(scope.file, *inFile);
    else
        attachment.data = decodedContent(GMIME_PART(object));
    message.attachments.push_back(std::move(attachment));
}

}  // namespace

// Builds the tree from the headers down and serialises it in one go. Absent fields write no
// header, so reading the text back leaves them absent too.
std::string composeMessageFile(const StoredMessage& message) {
    initializeGMime();
    GObjectRef<GMimeMessage> mime(g_mime_message_new(TRUE));
    GMimeObject* top = GMIME_OBJECT(mime.get());
    if (!message.deliveredTo.empty()) g_mime_object_set_header(top, "Delivered-To", message.deliveredTo.c_str(), nullptr);
    if (message.sender) addAddress(g_mime_message_get_from(mime.get()), *message.sender);
    // Any type other than CC or BCC is written as To.
    for (const StoredRecipient& recipient : message.recipients) {
        GMimeAddressType type = recipient.type == MAPI_CC    ? GMIME_ADDRESS_TYPE_CC
                                : recipient.type == MAPI_BCC ? GMIME_ADDRESS_TYPE_BCC
                                                             : GMIME_ADDRESS_TYPE_TO;
        addAddress(g_mime_message_get_addresses(mime.get(), type), recipient.address);
    }
    if (message.subject) setSubject(mime.get(), *message.subject);
    // Submit times before 1970 are left out, as readMessage also takes no date before then. The
    // division drops fractions of a second, so they do not come back on reading.
    if (message.submitTime && *message.submitTime >= kFileTimeOfUnixEpoch) {
        GDateTime* date = g_date_time_new_from_unix_utc(
            static_cast<gint64>((*message.submitTime - kFileTimeOfUnixEpoch) / kFileTimeTicksPerSecond));
        g_mime_message_set_date(mime.get(), date);
        g_date_time_unref(date);
    }
    if (!message.messageId.empty()) g_mime_message_set_message_id(mime.get(), message.messageId.c_str());
    setPropertyHeaders(top, message.properties);

    if (message.attachments.empty()) {
        GObjectRef<GMimeObject> text(newBodyPart(message));
        g_mime_message_set_mime_part(mime.get(), text.get());
    } else {
        GObjectRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        // With attachments present, a message without text gets no text part, so that reading does
        // not invent an empty body.
        if (message.body || message.html) {
            GObjectRef<GMimeObject> text(newBodyPart(message));
            g_mime_multipart_add(mixed.get(), text.get());
        }
        for (const StoredAttachment& attachment : message.attachments) {
            GObjectRef<GMimeObject> part(newAttachmentPart(attachment));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(mixed.get()));
    }

    // Written straight into the text it returns, sized for base64 at once.
    std::string text;
    // Base64 turns 57 bytes into a line of 76 characters; 78 leaves room for the line end. An
    // attachment of 1,000,000 bytes adds 17,543 * 78 = 1,368,354. The fixed 64 KiB is for headers
    // and part boundaries. A low estimate only costs a reallocation.
    size_t expected = 64 * 1024 + message.body.value_or(std::string()).size();
    for (const StoredAttachment& attachment : message.attachments)
        expected += (attachment.bytes ? static_cast<size_t>(attachment.bytes->size()) : attachment.data.size()) / 57 * 78;
    text.reserve(expected);
    GObjectRef<GMimeStream> out(newStringSink(text));
    g_mime_object_write_to_stream(top, nullptr, out.get());
    return text;
}

namespace {

// Does the reading for all entry points; `scope` says what to leave out and reports what was
// found.
StoredMessage readMessage(const std::string& contents, ReadingScope& scope) {
    initializeGMime();
    StoredMessage message;
    GObjectRef<GMimeMessage> mime(parseMessage(contents));
    if (!mime) {
        // Text that GMime cannot parse is shown whole as the body instead of being lost; empty
        // text gives an empty message.
        if (!contents.empty()) message.body = ansiOfLenientUtf8(contents);
        return message;
    }
    GMimeObject* top = GMIME_OBJECT(mime.get());
    message.subject = ansiHeaderText(g_mime_message_get_subject(mime.get()));
    std::vector<StoredAddress> from;
    appendAddresses(g_mime_message_get_from(mime.get()), from);
    // MAPI has one sender here, so further From addresses are ignored.
    if (!from.empty()) message.sender = from.front();
    // Fixes the order of the recipients: all To, then Cc, then Bcc, each group in header order.
    // Their interleaving before composing is not kept.
    const std::pair<GMimeAddressType, LONG> kinds[] = {
        {GMIME_ADDRESS_TYPE_TO, MAPI_TO}, {GMIME_ADDRESS_TYPE_CC, MAPI_CC}, {GMIME_ADDRESS_TYPE_BCC, MAPI_BCC}};
    for (const auto& [mimeType, mapiType] : kinds) {
        std::vector<StoredAddress> addresses;
        appendAddresses(g_mime_message_get_addresses(mime.get(), mimeType), addresses);
        for (StoredAddress& address : addresses) message.recipients.push_back({mapiType, std::move(address)});
    }
    if (GDateTime* date = g_mime_message_get_date(mime.get())) {
        gint64 seconds = g_date_time_to_unix(date);
        if (seconds >= 0) message.submitTime = kFileTimeOfUnixEpoch + static_cast<ULONGLONG>(seconds) * kFileTimeTicksPerSecond;
    }
    if (const char* id = g_mime_message_get_message_id(mime.get())) message.messageId = id;
    if (const char* deliveredTo = g_mime_object_get_header(top, "Delivered-To")) message.deliveredTo = deliveredTo;
    message.properties = propertiesOfHeaders(top);
    if (GMimeObject* body = g_mime_message_get_mime_part(mime.get())) collectParts(body, message, scope);
    return message;
}

}  // namespace

StoredMessage parseMessageFile(const std::string& contents) {
    ReadingScope everything;
    return readMessage(contents, everything);
}

// `complete` is true when no attachment data was skipped, so a message without attachments needs
// no second, full reading.
StoredMessage parseMessageSummary(const std::string& contents, bool& complete) {
    ReadingScope summary;
    summary.attachmentData = false;
    StoredMessage message = readMessage(contents, summary);
    complete = !summary.leftOut;
    return message;
}

namespace {

// Rewinds first, because a scan for a light copy may have used the same descriptor. A read
// interrupted by a signal is repeated; after any other error `contents` holds only part of the
// file and must not be used.
bool readWhole(int descriptor, std::string& contents) {
    contents.clear();
    if (::lseek(descriptor, 0, SEEK_SET) != 0) return false;
    char piece[64 * 1024];
    for (;;) {
        ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        contents.append(piece, static_cast<size_t>(got));
    }
}

// The message from the light copy of a large file, when GMime sees in it the
// parts the scan saw and the body is not among the contents left out.
std::optional<StoredMessage> messageOfLightCopy(const LightMessage& light, std::shared_ptr<const OpenFile> file,
                                                bool attachmentData, bool& leftOut) {
    ReadingScope scope;
    scope.attachmentData = attachmentData;
    scope.leaves = &light.leaves;
    scope.file = std::move(file);
    StoredMessage message = readMessage(light.text, scope);
    // If GMime and the scan disagree on the number of leaves, the indexes cannot be trusted to
    // match data with parts. A body left in the file would read as incomplete text. In both cases
    // the caller has to try another way.
    if (scope.leafIndex != light.leaves.size() || scope.bodyLeftInFile) return std::nullopt;
    // A copy cut short stands for the file when the body ended before the
    // cut and an attachment began: the listing needs no more.
    if (light.stoppedAtFirst && (!scope.bodyPart || scope.bodyPart == scope.lastLeaf || message.attachments.empty()))
        return std::nullopt;
    leftOut = scope.leftOut;
    return message;
}

// Tries the cheapest way first: for a summary of a large file a copy cut short, then the full
// light copy, then the whole file. `readable` stays false only when opening, examining or reading
// the file failed, which tells that apart from an empty message.
StoredMessage loadMessage(const std::filesystem::path& path, bool summary, bool& complete, bool& readable) {
    complete = true;
    readable = false;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return StoredMessage{};
    auto file = std::make_shared<const OpenFile>(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return StoredMessage{};
    if (status.st_size > kReadWholeUpTo) {
        initializeGMime();
        bool leftOut = false;
        if (summary) {
            std::optional<LightMessage> prefix = lightMessageOf(descriptor, kLargestKept, true);
            if (prefix && prefix->stoppedAtFirst)
                if (std::optional<StoredMessage> message = messageOfLightCopy(*prefix, file, false, leftOut)) {
                    readable = true;
                    // Attachments after the cut have not been seen at all, so the listing cannot
                    // be complete.
                    complete = false;
                    return *message;
                }
        }
        if (std::optional<LightMessage> light = lightMessageOf(descriptor, kLargestKept, false))
            if (std::optional<StoredMessage> message = messageOfLightCopy(*light, file, !summary, leftOut)) {
                readable = true;
                complete = !leftOut;
                return *message;
            }
    }
    std::string contents;
    if (!readWhole(descriptor, contents)) return StoredMessage{};
    readable = true;
    if (summary) return parseMessageSummary(contents, complete);
    return parseMessageFile(contents);
}

}  // namespace

// The completeness flag is dropped, because a full load leaves nothing out.
StoredMessage loadMessageFile(const std::filesystem::path& file, bool& readable) {
    bool complete = true;
    return loadMessage(file, false, complete, readable);
}

StoredMessage loadMessageSummary(const std::filesystem::path& file, bool& complete, bool& readable) {
    return loadMessage(file, true, complete, readable);
}

}  // namespace mapiemu

// C linkage gives the function an unmangled name and default visibility exports it, so a program
// that loads this as a shared library can look it up by that name. The initialisers are positional
// and must follow the field order of MessageCodec. The table is static: callers keep the pointer
// and do not free it.
extern "C" __attribute__((visibility("default"))) const mapiemu::MessageCodec* mapiemuMessageCodec() {
    static const mapiemu::MessageCodec codec{&mapiemu::composeMessageFile, &mapiemu::parseMessageFile,
                                             &mapiemu::parseMessageSummary, &mapiemu::loadMessageFile,
                                             &mapiemu::loadMessageSummary};
    return &codec;
}

namespace mapiemu {

}  // namespace mapiemu
