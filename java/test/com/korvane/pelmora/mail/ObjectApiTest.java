package com.korvane.pelmora.mail;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiError;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Optional;
import java.util.OptionalInt;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

@ExtendWith(FreshWorkstation.class)
class ObjectApiTest {
    static final String SERVER = "EXSRV";

    static Path fixture(String folder, String name) {
        String source = System.getProperty("pelmora.source");
        if (source == null) throw new IllegalStateException("system property pelmora.source is not set");
        return Path.of(source, "java", "test", "com", "korvane", "pelmora", folder, name);
    }

    static void mailboxes(Workstation workstation) {
        workstation.mapiemu("mailbox", "add", SERVER, "bob", "Bob Builder", "bob@example.com");
        workstation.mapiemu("mailbox", "add", SERVER, "carol", "Carol Cooper", "carol@example.com");
        workstation.mapiemu("profile", "add", "Bob", "--exchange", SERVER, "bob");
        workstation.mapiemu("profile", "add", "Carol", "--exchange", SERVER, "carol");
    }

    static void deliver(Workstation workstation, String alias, Path message) {
        workstation.mapiemu("deliver", SERVER, alias, message.toString());
    }

    static MapiSession bobsSession(Workstation workstation) {
        MapiSession session = workstation.capture(MapiSession::open).value;
        session.logon("Bob");
        return session;
    }

    static ReceivedMessage withSubject(Inbox inbox, String subject) {
        return inbox.messages().stream().filter(m -> m.subject().equals(Optional.of(subject))).findFirst()
                .orElseThrow(() -> new AssertionError("no message " + subject));
    }

    @Test
    void eachMessageAnswersForItselfAlone(Workstation workstation) {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("mail", "plain.eml"));
        deliver(workstation, "bob", fixture("mail", "html-only.eml"));
        deliver(workstation, "bob", fixture("mail", "no-sender.eml"));
        try (MapiSession session = bobsSession(workstation)) {
            Inbox inbox = session.inbox();
            assertEquals(3, inbox.size());
            assertEquals(3, inbox.unreadCount());
            ReceivedMessage plain = withSubject(inbox, "Plain words");
            ReceivedMessage html = withSubject(inbox, "Only HTML");
            ReceivedMessage anonymous = withSubject(inbox, "From nobody");

            // In this order the static accessors would hand the HTML message the
            // plain one's body, and the anonymous one Carol as its sender.
            assertEquals(Optional.of("The plain body.\n"), plain.body());
            assertEquals(Optional.empty(), html.body());
            assertEquals(Optional.of("Carol Sender"), html.senderName());
            assertEquals(Optional.empty(), anonymous.senderName());
            assertTrue(plain.isUnread());
        }
    }

    @Test
    void aSendAfterReadingCarriesOnlyWhatTheMessageWasGiven(Workstation workstation) {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("mail", "plain.eml"));
        try (MapiSession session = bobsSession(workstation)) {
            ReceivedMessage read = session.inbox().messages().get(0);
            assertTrue(read.body().isPresent());
            workstation.stdoutOf(() -> session.newMessage().to("carol").send());

            session.logon("Carol");
            ReceivedMessage sent = session.inbox().messages().get(0);
            assertEquals("", sent.subject().orElse(""));
            assertEquals("", sent.body().orElse(""));
            assertEquals(Arrays.asList("Carol Cooper"), sent.recipients(RecipientType.TO));
        }
    }

    @Test
    void aHostFileIsAttachedUnderItsOwnNameAndSavedBack(Workstation workstation) throws IOException {
        mailboxes(workstation);
        Path outside = Files.createDirectories(workstation.root().resolve("outside of the drives"));
        Path report = Files.write(outside.resolve("report.csv"), "a,b\r\n1,2\r\n".getBytes(StandardCharsets.US_ASCII));
        Path semicolon = Files.write(outside.resolve("x;y.txt"), new byte[] {1});
        try (MapiSession session = bobsSession(workstation)) {
            assertThrows(IllegalArgumentException.class, () -> session.newMessage().attach(semicolon));
            assertThrows(IllegalArgumentException.class, () -> session.newMessage().attach(outside));
            String printed = workstation.stdoutOf(
                    () -> session.newMessage().to("carol").subject("csv").attach(report).send());
            assertTrue(printed.startsWith("file: report.csv Z:\\"), printed);

            session.logon("Carol");
            Attachment attachment = session.inbox().messages().get(0).attachments().get(0);
            assertEquals("report.csv", attachment.fileName());
            Path saved = attachment.saveTo(Files.createDirectories(outside.resolve("saved")));
            assertArrayEquals(Files.readAllBytes(report), Files.readAllBytes(saved));
        }
    }

    @Test
    void attachmentsOfMailFromElsewhereAreListedAndSavedIntoTheDirectoryGiven(Workstation workstation)
            throws IOException {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("inbox", "two-attachments.eml"));
        Path directory = Files.createDirectories(workstation.root().resolve("saved"));
        try (MapiSession session = bobsSession(workstation)) {
            ReceivedMessage message = session.inbox().messages().get(0);
            List<Attachment> attachments = message.attachments();

            assertEquals(Arrays.asList("a.txt", "b.pdf"),
                    attachments.stream().map(Attachment::fileName).collect(Collectors.toList()));
            assertFalse(Mapi.JNIhasAttachment(0), "the static API counts only what it sent");
            // No trailing separator: the file still lands inside the directory.
            Path saved = attachments.get(0).saveTo(directory);
            assertEquals(directory.resolve("a.txt"), saved);
            assertArrayEquals("Hello a\n".getBytes(StandardCharsets.US_ASCII), Files.readAllBytes(saved));
            assertEquals(attachments.get(1).size(), Files.size(attachments.get(1).saveTo(directory)));
            try (java.util.stream.Stream<Path> files = Files.list(workstation.root())) {
                assertFalse(files.anyMatch(p -> p.getFileName().toString().startsWith("saveda")));
            }
        }
    }

    @Test
    void recipientsComeByTheirKind(Workstation workstation) {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("inbox", "recipients.eml"));
        try (MapiSession session = bobsSession(workstation)) {
            ReceivedMessage message = session.inbox().messages().get(0);
            assertEquals(Arrays.asList("Bob Builder", "Erin To"), message.recipients(RecipientType.TO));
            assertEquals(Arrays.asList("Frank Copy"), message.recipients(RecipientType.CC));
            assertEquals(Arrays.asList("Grace Blind"), message.recipients(RecipientType.BCC));
            assertEquals(4, message.allRecipients().size());
            assertEquals(Arrays.asList(1, 2, 3), Arrays.stream(RecipientType.values())
                    .map(RecipientType::mapiType).collect(Collectors.toList()));
        }
    }

    @Test
    void aHandleReachesItsOwnMessageOrFailsClearly(Workstation workstation) {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("mail", "plain.eml"));
        deliver(workstation, "bob", fixture("mail", "no-sender.eml"));
        deliver(workstation, "bob", fixture("mail", "html-only.eml"));
        try (MapiSession session = bobsSession(workstation)) {
            Inbox inbox = session.inbox();
            ReceivedMessage first = inbox.messages().get(0);
            ReceivedMessage second = inbox.messages().get(1);
            ReceivedMessage third = inbox.messages().get(2);
            Optional<String> secondBody = second.body();

            first.delete();
            assertThrows(IllegalStateException.class, first::body);
            assertEquals(secondBody, second.body());

            // A new read moves every later message up one place; the old handle follows.
            assertEquals(2, session.inbox().size());
            assertEquals(secondBody, second.body());
            workstation.stdoutOf(() -> session.newMessage().to("carol").subject("x").send());
            assertEquals(Optional.empty(), third.body());
            second.markRead();
            assertFalse(second.isUnread());

            session.logon("Carol");
            IllegalStateException elsewhere = assertThrows(IllegalStateException.class, second::body);
            assertTrue(elsewhere.getMessage().contains("earlier logon"), elsewhere.getMessage());
            session.close();
            assertThrows(IllegalStateException.class, session::inbox);
            assertThrows(IllegalStateException.class, third::allRecipients);
        }
    }

    @Test
    void aSecondOpenSessionIsRefusedAndClosingTwiceIsHarmless(Workstation workstation) {
        mailboxes(workstation);
        MapiSession session = workstation.capture(MapiSession::open).value;
        assertEquals(Arrays.asList("Bob", "Carol"), session.profiles());
        assertThrows(IllegalStateException.class, MapiSession::open);
        session.close();
        session.close();
        assertFalse(Mapi.JNIisInitialized());
        workstation.capture(MapiSession::open).value.close();
    }

    @Test
    void failuresCarryTheirClassAndMapiResult(Workstation workstation) {
        mailboxes(workstation);
        workstation.mapiemu("fault", "add", "MAPILogonEx", "0x80040111");
        try (MapiSession session = workstation.capture(MapiSession::open).value) {
            MapiException logon = assertThrows(MapiException.class, () -> session.logon("Bob"));
            assertEquals("Unable to logon. MAPILogonEx MAPI_E_LOGON_FAILED(80040111)", logon.getMessage());
            assertEquals(MapiError.LOGON_FAILED, logon.getError());
            assertEquals(OptionalInt.of(0x80040111), logon.getMapiResult());

            MapiException unknown = assertThrows(MapiException.class, () -> session.logon("Nobody"));
            assertEquals(MapiError.PROFILE_NOT_EXISTING, unknown.getError());
            assertEquals(OptionalInt.empty(), unknown.getMapiResult());

            MapiException index = assertThrows(MapiException.class, () -> Mapi.JNIgetBody(5));
            assertEquals(MapiError.INDEX_OUT_OF_RANGE, index.getError());
            assertEquals(OptionalInt.empty(), index.getMapiResult());
        }
        MapiException text = new MapiException("made by hand");
        assertEquals(MapiError.UNKNOWN, text.getError());
        assertEquals(OptionalInt.empty(), text.getMapiResult());
    }

    @Test
    void manyThreadsShareOneSessionThroughBothApisAndEverySendArrivesOnce(Workstation workstation) throws Exception {
        mailboxes(workstation);
        deliver(workstation, "bob", fixture("mail", "plain.eml"));
        deliver(workstation, "bob", fixture("inbox", "two-attachments.eml"));
        List<String> sent = java.util.Collections.synchronizedList(new ArrayList<>());
        List<Throwable> failures = java.util.Collections.synchronizedList(new ArrayList<>());
        try (MapiSession session = bobsSession(workstation)) {
            Inbox shared = session.inbox();
            workstation.stdoutOf(() -> {
                List<Thread> threads = new ArrayList<>();
                for (int t = 0; t < 16; t++) {
                    final int thread = t;
                    threads.add(new Thread(() -> {
                        try {
                            for (int call = 0; call < 1000; call++) {
                                switch (call % 25) {
                                case 0:
                                    String subject = "t" + thread + "-" + call;
                                    session.newMessage().to("carol").subject(subject).body("b").send();
                                    sent.add(subject);
                                    break;
                                case 1:
                                    assertEquals(2, session.inbox().size());
                                    break;
                                case 2:
                                    assertEquals(2, shared.messages().get(1).attachments().size());
                                    break;
                                case 3:
                                    // The static API beside it: one call at a time, or
                                    // several under the same monitor.
                                    assertTrue(Mapi.JNIisLoggedOn());
                                    synchronized (Mapi.class) {
                                        Mapi.JNIread();
                                        assertEquals(2, Mapi.JNIgetMessageCountAll());
                                        assertEquals("Two files", Mapi.JNIgetSubject(1));
                                    }
                                    break;
                                default:
                                    ReceivedMessage message = shared.messages().get(call % 2);
                                    String expected = call % 2 == 0 ? "Plain words" : "Two files";
                                    assertEquals(Optional.of(expected), message.subject());
                                    if (call % 5 == 0) assertTrue(message.body().isPresent());
                                }
                            }
                        } catch (Throwable failure) {
                            failures.add(failure);
                        }
                    }));
                }
                threads.forEach(Thread::start);
                for (Thread thread : threads) {
                    try {
                        thread.join();
                    } catch (InterruptedException e) {
                        throw new AssertionError(e);
                    }
                }
            });
            assertEquals(new ArrayList<Throwable>(), failures);

            session.logon("Carol");
            List<String> arrived = session.inbox().messages().stream().map(m -> m.subject().orElse(""))
                    .sorted().collect(Collectors.toList());
            List<String> expected = new ArrayList<>(sent);
            expected.sort(null);
            assertEquals(16 * 40, expected.size());
            assertEquals(expected, arrived);
        }
    }
}
