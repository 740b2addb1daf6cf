package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.nio.file.Files;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.api.extension.ExtendWith;

/** What Alice sends is what Bob reads, to the last line end and blank. */
@ExtendWith(FreshWorkstation.class)
class RoundTripTest {
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', quoteCharacter = '\'', value = {
        "no line end at all         | abc           | Report",
        "CRLF inside                | a\\r\\nb      | Report",
        "bare LF inside             | a\\nb         | Report",
        "ends in a line end         | abc\\n        | Report",
        "blanks around the subject  | abc           | '  Report \t '",
        "non-ASCII, no line end     | Grüße         | Grüße ",
    })
    void bodyAndSubjectComeBackAsTheyWereSent(String what, String escapedBody, String subject,
                                              Workstation workstation) throws Exception {
        String body = escapedBody.replace("\\r", "\r").replace("\\n", "\n");
        Mailboxes.addAlice(workstation);
        Mailboxes.addBob(workstation);
        for (boolean withAttachment : new boolean[] {false, true}) {
            Mapi.JNIinitialize();
            Mapi.JNIlogon("Alice");
            Mapi.JNIaddTo("Bob Builder");
            Mapi.JNIsetSubject(subject);
            Mapi.JNIsetBody(body);
            if (withAttachment) {
                Files.createDirectories(workstation.driveC("out"));
                Files.write(workstation.driveC("out/a.txt"), new byte[] {'a'});
                Mapi.JNIaddAttachment("C:\\out\\a.txt");
            }
            Mapi.JNIsend();
            Mapi.JNIunInitialize();
        }

        readInboxOf(BOB);
        assertEquals(2, Mapi.JNIgetMessageCountAll());
        for (int i = 0; i < 2; i++) {
            assertEquals(subject, Mapi.JNIgetSubject(i));
            assertEquals(body, Mapi.JNIgetBody(i));
        }
    }
}
