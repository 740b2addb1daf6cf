/*
 * Checks that composeMessageFile and parseMessageFile agree on how a stored message looks as a
 * mail file. One test sends a fully filled message through both and compares it field by field,
 * two look at the composed text, and the others feed hand-written mail to the parser alone.
 * Strings in a StoredMessage are Windows-1252 bytes, while the composed file is 7-bit text with
 * UTF-8 in its encoded words, so both directions convert. The tests share only the two builders
 * below and can run in any order.
 */
#include <gtest/gtest.h>

#include "emulation/exchange/message_file.h"

namespace mapiemu {
namespace {

// The counter is an int because a char cannot hold 256 and the loop would not end. Appending
// single characters keeps the NUL at index 0.
std::string allBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// The sample holds values that a text format easily loses: 8-bit characters, a comma in a display
// name, NUL bytes, a negative number and an attachment without a name.
StoredMessage fullMessage() {
    StoredMessage message;
    // The literal is split before the "e" because a hex escape takes in every hex digit after it,
    // so "\xDFe" would be one value too large for a char.
    message.subject = "Gr\xFC\xDF" "e \x80 50";  // "Grüße € 50" in Windows-1252
    message.body = "Line one\r\nLine \xE9two\r\n\r\nEnd";
    message.sender = StoredAddress{"J\xFCrgen Sender", "juergen@ex1.korvane.example"};
    // A comma also separates addresses in a mail header, so "Smith, Bob" stays one recipient only
    // if the name is quoted or encoded.
    message.recipients = {{MAPI_TO, {"Alice Example", "alice@ex1"}},
                          {MAPI_TO, {"Smith, Bob", "bob@ex1"}},
                          {MAPI_CC, {"Carol", "carol@other.example"}},
                          {MAPI_BCC, {"Dave", "dave@ex1"}}};
    StoredAttachment binary;
    binary.fileName = "r\xE9sum\xE9 2024.bin";
    binary.data = allBytes() + std::string(3000, '\0');
    binary.properties = {{PR_RENDERING_POSITION, -1, ""}};
    StoredAttachment text;
    text.fileName = "notes.txt";
    text.mimeType = "text/plain";
    text.data = "plain attachment\n";
    StoredAttachment embedded;
    embedded.embeddedMessage = true;
    embedded.mimeType = "message/rfc822";
    embedded.data = "From: inner@example.org\nSubject: Inner\n\nInner body\n";
    message.attachments = {binary, text, embedded};
    // Each entry is a tag, a number and bytes. The binary entry passes its length, 4, because a
    // string built from the bare literal would stop at the leading NUL and be empty.
    message.properties = {{PR_ATTACH_NUM, 3, ""},
                          {PR_STATUS_CODE, 0x00700001, ""},
                          {PR_DELETE_AFTER_SUBMIT, 1, ""},
                          {PR_IPM_SENTMAIL_ENTRYID, 0, std::string("\x00\x01\xFE\xFF", 4)},
                          {PR_SENT_REPRESENTING_NAME, 0, "Caf\xE9"}};
    message.submitTime = 133000000000000000ULL;  // whole seconds
    message.messageId = "1234.5678@ex1.korvane.example";
    return message;
}

TEST(ExchangeMessageFile, RoundTripKeepsWhatMapiSet) {
    StoredMessage original = fullMessage();
    StoredMessage back = parseMessageFile(composeMessageFile(original));

    EXPECT_EQ(back.subject, original.subject);
    EXPECT_EQ(back.body, original.body);
    // This has to be an ASSERT because the next lines dereference the optional. The size checks
    // below guard their indexing in the same way.
    ASSERT_TRUE(back.sender);
    EXPECT_EQ(back.sender->displayName, "J\xFCrgen Sender");
    EXPECT_EQ(back.sender->smtpAddress, "juergen@ex1.korvane.example");
    ASSERT_EQ(back.recipients.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.recipients[i].type, original.recipients[i].type) << i;
        EXPECT_EQ(back.recipients[i].address.displayName, original.recipients[i].address.displayName) << i;
        EXPECT_EQ(back.recipients[i].address.smtpAddress, original.recipients[i].address.smtpAddress) << i;
    }
    ASSERT_EQ(back.attachments.size(), 3u);
    EXPECT_EQ(back.attachments[0].fileName, original.attachments[0].fileName);
    EXPECT_EQ(back.attachments[0].data, original.attachments[0].data);
    ASSERT_EQ(back.attachments[0].properties.size(), 1u);
    EXPECT_EQ(back.attachments[0].properties[0].tag, PR_RENDERING_POSITION);
    EXPECT_EQ(back.attachments[0].properties[0].number, -1);
    EXPECT_EQ(back.attachments[1].fileName, "notes.txt");
    EXPECT_EQ(back.attachments[1].mimeType, "text/plain");
    EXPECT_EQ(back.attachments[1].data, "plain attachment\n");
    EXPECT_TRUE(back.attachments[2].embeddedMessage);
    EXPECT_FALSE(back.attachments[2].fileName);
    // Only fragments of the inner message are compared, so a change in its line ends or header
    // layout does not fail the test.
    EXPECT_NE(back.attachments[2].data.find("Subject: Inner"), std::string::npos);
    EXPECT_NE(back.attachments[2].data.find("Inner body"), std::string::npos);

    // Comparing by index makes the order of the properties part of the contract. Number and bytes
    // are both compared, so the half a property does not use must come back as 0 or empty.
    ASSERT_EQ(back.properties.size(), original.properties.size());
    for (size_t i = 0; i < original.properties.size(); ++i) {
        EXPECT_EQ(back.properties[i].tag, original.properties[i].tag) << i;
        EXPECT_EQ(back.properties[i].number, original.properties[i].number) << i;
        EXPECT_EQ(back.properties[i].bytes, original.properties[i].bytes) << i;
    }
    EXPECT_EQ(back.submitTime, original.submitTime);
    EXPECT_EQ(back.messageId, original.messageId);
}

TEST(ExchangeMessageFile, WritesSevenBitMimeWithUtf8Words) {
    std::string file = composeMessageFile(fullMessage());
    // Without the cast, a byte from 0x80 up would be negative where char is signed and would pass
    // the comparison.
    for (char c : file) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "8-bit byte in the file";
    // "Grüße € 50" as UTF-8 in an encoded word.
    EXPECT_NE(file.find("Subject: =?UTF-8?B?R3LDvMOfZSDigqw=?= 50"), std::string::npos) << file;
    // The byte E9 is U+00E9, which is C3 A9 in UTF-8 and so %C3%A9 here; the space becomes %20.
    EXPECT_NE(file.find("filename*=UTF-8''r%C3%A9sum%C3%A9%202024.bin"), std::string::npos) << file;
    EXPECT_NE(file.find("Content-Type: message/rfc822"), std::string::npos);
    // The header name ends in the whole property tag in hex, id 0E21 then type 0003, and a number
    // is written in decimal.
    EXPECT_NE(file.find("X-MAPI-Property-0E210003: 3"), std::string::npos);
    // Type 0102 is binary, so the four bytes 00 01 FE FF are written as hex digits.
    EXPECT_NE(file.find("X-MAPI-Property-35E40102: 0001FEFF"), std::string::npos);
}

TEST(ExchangeMessageFile, PlainMessageStaysReadable) {
    StoredMessage message;
    message.subject = "Hello";
    message.body = "Hello world.\nSecond line.\n";
    message.sender = StoredAddress{"Alice", "alice@ex1"};
    message.recipients = {{MAPI_TO, {"Bob", "bob@ex1"}}};
    std::string file = composeMessageFile(message);
    // The blank line ends the headers, so finding the text right after it shows that an ASCII body
    // is stored as it is, without a transfer encoding.
    EXPECT_NE(file.find("\n\nHello world.\nSecond line.\n"), std::string::npos) << file;
    EXPECT_NE(file.find("From: Alice <alice@ex1>"), std::string::npos) << file;
    EXPECT_EQ(parseMessageFile(file).body, message.body);
}

TEST(ExchangeMessageFile, ForeignCharsetsBecomeWindows1252) {
    const std::string file =
        "From: =?iso-8859-15?q?Ren=E9_=A4?= <rene@example.org>\n"
        "To: =?utf-8?b?zqk=?= <omega@example.org>\n"
        "Subject: =?utf-8?q?Caf=C3=A9_=CE=A9?=\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=iso-8859-1\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "Gr=FC=DFe\n";
    StoredMessage message = parseMessageFile(file);
    EXPECT_EQ(message.subject, "Caf\xE9 ?");  // no omega in Windows-1252
    ASSERT_TRUE(message.sender);
    EXPECT_EQ(message.sender->displayName, "Ren\xE9 \x80");  // ISO-8859-15 A4 is the euro sign
    ASSERT_EQ(message.recipients.size(), 1u);
    // "zqk=" decodes to CE A9, the two UTF-8 bytes of one omega, so a character that has no
    // counterpart gives one "?" and not one for each byte.
    EXPECT_EQ(message.recipients[0].address.displayName, "?");
    EXPECT_EQ(message.body, "Gr\xFC\xDF" "e\n");
}

TEST(ExchangeMessageFile, AlternativeGivesItsPlainTextAsBody) {
    const std::string file =
        "Subject: alt\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=outer\n\n"
        "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
        "--inner\nContent-Type: text/plain\n\nplain text\n"
        "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
        "--inner--\n"
        "--outer\nContent-Type: application/pdf; name=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\n"
        "JVBERi0=\n"
        "--outer--\n";
    StoredMessage message = parseMessageFile(file);
    // The line break before a boundary belongs to the boundary, so the body has no final newline.
    EXPECT_EQ(message.body, "plain text");
    // The HTML alternative is neither body nor attachment; only the PDF counts, and its name comes
    // from the Content-Type parameter.
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].fileName, "report.pdf");
    EXPECT_EQ(message.attachments[0].mimeType, "application/pdf");
    EXPECT_EQ(message.attachments[0].data, "%PDF-");
}

TEST(ExchangeMessageFile, MalformedFilesGiveWhatCouldBeRead) {
    struct Case {
        const char* name;
        std::string contents;
        // No value here means that the subject is not compared.
        std::optional<std::string> subject;
        // No value here is itself an expectation: an empty file has no body at all, while a file
        // with only headers has an empty one.
        std::optional<std::string> body;
        size_t attachments;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt, std::nullopt, 0},
        {"no headers at all", "\x01\x02\xFF just bytes", std::nullopt, "\x01\x02\xFF just bytes", 0},
        {"headers only", "Subject: only headers\n", "only headers", "", 0},
        {"unclosed multipart",
         "Subject: cut\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nstart\n--b\n"
         "Content-Disposition: attachment; filename=a.bin\nContent-Transfer-Encoding: base64\n\nQUJD",
         "cut", "start", 1},
        {"bad base64 and unknown charset",
         "Subject: =?klingon?q?x?=\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
         "Content-Type: text/plain; charset=klingon\n\nhello\xE9\n--b\nContent-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin\n\n!!!@@@\n--b--\n",
         std::nullopt, "hello\xE9", 1},
        {"junk property headers",
         "Subject: p\nX-MAPI-Property-0E210003: many\nX-MAPI-Property-zz: 1\nX-MAPI-Property-35E40102: 0G\n\nbody\n",
         "p", "body\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredMessage message = parseMessageFile(c.contents);
        if (c.subject) {
            EXPECT_EQ(message.subject, c.subject);
        }
        EXPECT_EQ(message.body, c.body);
        EXPECT_EQ(message.attachments.size(), c.attachments);
        // This holds for the junk headers too: "many" is no number, "zz" is no tag and "0G" is no
        // hex, and each such header is dropped without failing the parse.
        EXPECT_TRUE(message.properties.empty());
    }
}

}  // namespace
}  // namespace mapiemu
