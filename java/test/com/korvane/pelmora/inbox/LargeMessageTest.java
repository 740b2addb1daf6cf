package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Base64;
import java.util.Random;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Messages of several megabytes are read without the bulk of their large
 * parts, which stay in the file until they are saved: every layout must
 * still give the body, the attachments and their bytes exactly.
 */
@ExtendWith(FreshWorkstation.class)
class LargeMessageTest {
    private static final int LARGE = (6 << 20) + 1;  // base64 with padding

    private Path saved;

    @BeforeEach
    void bobHasAMailboxAndADirectory(Workstation workstation) throws IOException {
        Mailboxes.addBob(workstation);
        saved = Files.createDirectories(workstation.driveC("saved"));
    }

    // layout: the parts in file order; "body" the text, "large" the 6 MiB
    // attachment, "small" a second attachment. encoding of the large part.
    @ParameterizedTest
    @CsvSource({
        "'body,large', base64, '\r\n'",
        "'body,large,small', base64, '\n'",
        "'large,body', base64, '\r\n'",
        "'body,large', binary, '\n'",
        "'body,large', quoted-printable, '\n'",
    })
    void bodyAttachmentsAndBytesComeOutWhole(String layout, String encoding, String lineBreak, Workstation workstation)
            throws IOException {
        byte[] large = new byte[LARGE];
        new Random(7).nextBytes(large);
        if (!encoding.equals("base64")) {
            // Text the encoding can carry line by line.
            for (int i = 0; i < large.length; i++) large[i] = (byte) ('a' + (large[i] & 15));
            for (int i = 70; i < large.length; i += 71) large[i] = '\n';
            large[large.length - 1] = '\n';
        }
        byte[] small = "second file\n".getBytes(StandardCharsets.US_ASCII);
        deliver(workstation, message(layout.split(","), encoding, lineBreak, large, small));

        readInboxOf(BOB);

        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals("Large " + layout, Mapi.JNIgetSubject(0));
        // The line break before a boundary belongs to the boundary.
        assertEquals("The body.", Mapi.JNIgetBody(0));
        boolean two = layout.contains("small");
        String names = two ? "large.bin;small.txt" : "large.bin";
        assertEquals(names, Mapi.JNIgetAttachmentFileName(0));
        int[] sizes = two ? new int[] {expected(large, encoding, lineBreak).length, small.length}
                          : new int[] {expected(large, encoding, lineBreak).length};
        assertArrayEquals(sizes, Mapi.JNIgetAttachmentInfoSize(0));

        assertEquals(names, Mapi.JNIgetAttachment(0, "C:\\saved\\"));
        assertArrayEquals(expected(large, encoding, lineBreak), Files.readAllBytes(saved.resolve("large.bin")));
        if (two) assertArrayEquals(small, Files.readAllBytes(saved.resolve("small.txt")));
    }

    // What the large part decodes to: its bytes, with the message's line
    // breaks where a text encoding carries them.
    private static byte[] expected(byte[] large, String encoding, String lineBreak) {
        if (encoding.equals("base64") || lineBreak.equals("\n")) return large;
        return new String(large, StandardCharsets.US_ASCII).replace("\n", "\r\n").getBytes(StandardCharsets.US_ASCII);
    }

    private static byte[] message(String[] parts, String encoding, String lineBreak, byte[] large, byte[] small) {
        StringBuilder text = new StringBuilder();
        text.append("From: Carol Sender <carol@example.com>\n")
                .append("To: Bob Builder <bob@example.com>\n")
                .append("Subject: Large ").append(String.join(",", parts)).append("\n")
                .append("MIME-Version: 1.0\n")
                .append("Content-Type: multipart/mixed; boundary=\"part-boundary\"\n\n")
                .append("Preamble.\n");
        for (String part : parts) {
            text.append("--part-boundary\n");
            switch (part) {
                case "body":
                    text.append("Content-Type: text/plain; charset=us-ascii\n\nThe body.\n");
                    break;
                case "small":
                    text.append("Content-Type: text/plain\nContent-Disposition: attachment; filename=\"small.txt\"\n")
                            .append("Content-Transfer-Encoding: base64\n\n")
                            .append(Base64.getMimeEncoder(76, new byte[] {'\n'}).encodeToString(small)).append("\n");
                    break;
                default:
                    text.append("Content-Type: application/octet-stream\n")
                            .append("Content-Disposition: attachment; filename=\"large.bin\"\n")
                            .append("Content-Transfer-Encoding: ").append(encoding).append("\n\n");
                    if (encoding.equals("base64"))
                        text.append(Base64.getMimeEncoder(76, new byte[] {'\n'}).encodeToString(large));
                    else
                        text.append(new String(large, StandardCharsets.US_ASCII));
                    text.append("\n");
            }
        }
        text.append("--part-boundary--\n");
        return text.toString().replace("\n", lineBreak).getBytes(StandardCharsets.US_ASCII);
    }

    private static void deliver(Workstation workstation, byte[] message) throws IOException {
        Path file = Files.createTempFile(workstation.root(), "large-", ".eml");
        Files.write(file, message);
        workstation.mapiemu("deliver", Mailboxes.SERVER, "bob", file.toString());
        Files.delete(file);
    }
}
