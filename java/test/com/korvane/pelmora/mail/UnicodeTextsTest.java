package com.korvane.pelmora.mail;

import static com.korvane.pelmora.mail.ObjectApiTest.bobsSession;
import static com.korvane.pelmora.mail.ObjectApiTest.deliver;
import static com.korvane.pelmora.mail.ObjectApiTest.fixture;
import static com.korvane.pelmora.mail.ObjectApiTest.mailboxes;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.util.Arrays;
import java.util.List;
import java.util.Optional;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

// The object API reads a message's texts in their Unicode form; a store that
// refuses Unicode gives the same texts through its 8-bit forms.
@ExtendWith(FreshWorkstation.class)
class UnicodeTextsTest {
    static final int MAPI_E_BAD_CHARWIDTH = 0x80040103;

    // Everything the object API reads of the first message, one text per line;
    // with refuseUnicode the store answers each first Unicode request with
    // MAPI_E_BAD_CHARWIDTH, as a store of 8-bit texts only does.
    static List<String> textsOfFirstMessage(MapiSession session, Workstation workstation, boolean refuseUnicode) {
        // The second SetColumns of a read is the snapshot's; the first finds the Inbox among the folders.
        if (refuseUnicode) refuse(workstation, "IMAPITable::SetColumns", 2);
        ReceivedMessage message = session.inbox().messages().get(0);
        if (refuseUnicode) refuse(workstation, "IMessage::GetProps", 1);
        String body = message.body().orElse("(none)");
        if (refuseUnicode) refuse(workstation, "IMessage::GetRecipientTable", 1);
        List<String> recipients = message.allRecipients();
        if (refuseUnicode) refuse(workstation, "IMessage::GetAttachmentTable", 1);
        List<String> attachments = message.attachments().stream().map(Attachment::fileName)
                .collect(Collectors.toList());
        workstation.clearFaults();
        return Arrays.asList(message.subject().orElse("(none)"), message.senderName().orElse("(none)"), body,
                String.join("|", recipients), String.join("|", attachments));
    }

    // The plan counts occurrences from its last change, so each refusal is the plan's only line.
    static void refuse(Workstation workstation, String call, int nth) {
        workstation.clearFaults();
        workstation.addFault(call, MAPI_E_BAD_CHARWIDTH, nth);
    }

    @Test
    void westernTextReadsTheSameWithAndWithoutUnicodeAndAsTheStaticApiReadsIt(Workstation workstation) {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("inbox", "western-text.eml"));
        try (MapiSession session = bobsSession(workstation)) {
            List<String> wide = textsOfFirstMessage(session, workstation, false);
            assertEquals(Arrays.asList("Gr\u00fc\u00dfe aus K\u00f6ln", "Zo\u00eb Fran\u00e7ois",
                    "Sch\u00f6ne Gr\u00fc\u00dfe \u20ac 5", "Bob Builder", "Bericht-\u00dc.txt"), wide);
            assertEquals(wide, textsOfFirstMessage(session, workstation, true));

            Mapi.JNIread();
            assertEquals(wide.get(0), Mapi.JNIgetSubject(0));
            assertEquals(wide.get(1), Mapi.JNIgetSenderName(0));
            assertEquals(wide.get(2), Mapi.JNIgetBody(0));
            assertEquals(wide.get(4), Mapi.JNIgetAttachmentFileName(0));
        }
    }

    @Test
    void aBodyTooLongForOneValueComesWholeThroughItsUnicodeStream(Workstation workstation) {
        mailboxes(workstation);
        StringBuilder body = new StringBuilder();
        while (body.length() < 40_000) body.append("\u00e9t\u00e9 \u20ac ").append(body.length()).append('\n');
        String message = "From: Carol Sender <carol@example.com>\nTo: Bob Builder <bob@example.com>\n"
                + "Subject: Long\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
                + "Content-Transfer-Encoding: 8bit\n\n" + body;
        workstation.deliver(workstation.mailboxes(ObjectApiTest.SERVER).stream()
                .filter(m -> m.alias().equals("bob")).findFirst().get(), message);
        try (MapiSession session = bobsSession(workstation)) {
            ReceivedMessage received = session.inbox().messages().get(0);
            Optional<String> read = received.body();
            assertEquals(Optional.of(body.toString()), read);
            assertEquals(read.get(), Mapi.JNIgetBody(0));
        }
    }
}
