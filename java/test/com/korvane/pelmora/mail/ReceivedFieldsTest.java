package com.korvane.pelmora.mail;

import static com.korvane.pelmora.mail.ObjectApiTest.bobsSession;
import static com.korvane.pelmora.mail.ObjectApiTest.deliver;
import static com.korvane.pelmora.mail.ObjectApiTest.fixture;
import static com.korvane.pelmora.mail.ObjectApiTest.mailboxes;
import static com.korvane.pelmora.mail.ObjectApiTest.withSubject;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.MapiError;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.file.Files;
import java.time.Instant;
import java.time.temporal.ChronoUnit;
import java.util.Arrays;
import java.util.Optional;
import java.util.OptionalLong;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

@ExtendWith(FreshWorkstation.class)
class ReceivedFieldsTest {
    @Test
    void aMailClientsMessageAnswersWithItsArrivalAddressIdentifierHtmlAndSize(Workstation workstation)
            throws IOException {
        mailboxes(workstation);
        Instant before = Instant.now().truncatedTo(ChronoUnit.SECONDS);
        deliver(workstation, "bob", fixture("mail", "alternative.eml"));
        deliver(workstation, "bob", fixture("mail", "html-only.eml"));
        deliver(workstation, "bob", fixture("mail", "plain.eml"));
        Instant after = Instant.now().plusSeconds(1);
        try (MapiSession session = bobsSession(workstation)) {
            Inbox inbox = session.inbox();
            ReceivedMessage both = withSubject(inbox, "Menu for Friday");
            ReceivedMessage htmlOnly = withSubject(inbox, "Only HTML");
            ReceivedMessage plain = withSubject(inbox, "Plain words");

            Instant received = both.receivedTime().get();
            assertFalse(received.isBefore(before) || received.isAfter(after), received.toString());
            assertEquals(Optional.of("dana@example.net"), both.senderAddress());
            assertEquals(Optional.of("<5b1e2c3a-9f0d-4c1e-b7a2-0c6d1e2f3a4b@example.net>"), both.messageId());
            String html = both.htmlBody().get();
            assertTrue(html.contains("<p>Caf\u00e9 au lait and <b>cr\u00e8me br\u00fbl\u00e9e</b>. \u65e5\u672c "
                    + "\ud83c\udf70</p>"), html);
            assertTrue(both.body().get().startsWith("Caf\u00e9 au lait"), both.body().get());
            assertEquals(OptionalLong.of(Files.size(workstation.messages(workstation.mailboxes(ObjectApiTest.SERVER)
                    .stream().filter(m -> m.alias().equals("bob")).findFirst().get()).stream()
                    .filter(m -> m.subject().equals("Menu for Friday")).findFirst().get().file())), both.size());

            // The only rendering is the HTML body, not an attachment.
            assertEquals("<html><body><p>Nothing but markup.</p></body></html>\n", htmlOnly.htmlBody().get());
            assertEquals(Optional.empty(), htmlOnly.body());
            assertEquals(Arrays.asList(), htmlOnly.attachments());
            assertEquals(Optional.of("<html-only@example.com>"), htmlOnly.messageId());

            assertEquals(Optional.empty(), plain.htmlBody());
            assertEquals(Optional.of("carol@example.com"), plain.senderAddress());

            // Marking read saves the message; its HTML stays.
            both.markRead();
            assertEquals(Optional.of(html), session.inbox().messages().stream()
                    .filter(m -> m.subject().equals(Optional.of("Menu for Friday"))).findFirst().get().htmlBody());
        }
    }

    @Test
    void mailFromAnotherMailboxNamesItsSenderBySmtpAddress(Workstation workstation) {
        mailboxes(workstation);
        try (MapiSession session = bobsSession(workstation)) {
            workstation.stdoutOf(() -> session.newMessage().to("carol").subject("From Bob").send());
            session.logon("Carol");
            ReceivedMessage message = session.inbox().messages().get(0);
            assertEquals(Optional.of("bob@example.com"), message.senderAddress());
            assertTrue(message.messageId().get().matches("<.+@.+>"), message.messageId().get());
            assertTrue(message.size().getAsLong() > 0);
        }
    }

    @Test
    void aSentCopyLandsInSentItemsOnlyWhenAskedFor(Workstation workstation) {
        mailboxes(workstation);
        try (MapiSession session = bobsSession(workstation)) {
            workstation.stdoutOf(() -> session.newMessage().to("carol").subject("Forgotten").send());
            assertEquals(0, session.folder("Sent Items").size());

            workstation.stdoutOf(() -> session.newMessage().to("carol").subject("Kept").body("Kept body.")
                    .keepSentCopy(true).send());
            Folder sent = session.folder("sent items");
            assertEquals(1, sent.size());
            assertEquals("sent items", sent.path());
            assertEquals(0, sent.unreadCount());
            ReceivedMessage copy = sent.messages().get(0);
            assertEquals(Optional.of("Kept"), copy.subject());
            assertEquals(Arrays.asList("Carol Cooper"), copy.recipients(RecipientType.TO));

            // After an Inbox read the handle finds its message in its own folder again.
            assertEquals(0, session.inbox().size());
            assertTrue(copy.body().get().startsWith("Kept body."), copy.body().get());
            copy.delete();
            assertEquals(0, session.folder("Sent Items").size());

            MapiException missing = assertThrows(MapiException.class, () -> session.folder("No Such Folder"));
            assertEquals(MapiError.READ_FAILED, missing.getError());
            assertThrows(IllegalArgumentException.class, () -> session.folder(""));

            session.logon("Carol");
            assertEquals(2, session.inbox().size());
        }
    }
}
