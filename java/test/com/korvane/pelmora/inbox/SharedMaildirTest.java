package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.failureOf;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/**
 * Bob's Inbox is shared with other processes, as a Maildir is: while this JVM
 * holds a snapshot and opens its messages, other processes deliver, flag,
 * rewrite and delete files in the same folder. Every answer must be right for
 * the files as they are at that moment.
 */
@ExtendWith(FreshWorkstation.class)
class SharedMaildirTest {
    private static final int ROUNDS = 12;

    private Workstation workstation;
    private Path inbox;

    @BeforeEach
    void bobHasAMailbox(Workstation workstation) {
        this.workstation = workstation;
        Mailboxes.addBob(workstation);
        inbox = workstation.root().resolve("exchange").resolve(Mailboxes.SERVER).resolve("bob");
    }

    @Test
    void everyAnswerFollowsWhatOtherProcessesDidToTheFiles() {
        // What the folder should hold: subject -> read? and body.
        Map<String, Boolean> read = new TreeMap<>();
        Map<String, String> bodies = new HashMap<>();
        for (int i = 0; i < 5; i++) deliver("Message " + i, "Body " + i, read, bodies);
        readInboxOf(BOB);
        expectSnapshotOf(read, bodies);

        for (int round = 0; round < ROUNDS; round++) {
            // The snapshot stays as it was read; the files change under it.
            Map<String, Integer> snapshot = snapshotIndexes();
            String delivered = "Delivered in round " + round;
            deliver(delivered, "Fresh body " + round, read, bodies);
            String flagged = firstUnread(read, snapshot);
            if (flagged != null) {
                otherProcess("mv", fileOf(flagged).toString(), inbox.resolve("cur")
                        .resolve(uniqueNameOf(fileOf(flagged)) + ":2,S").toString());
                read.put(flagged, true);
            }
            String rewritten = snapshot.keySet().stream().filter(s -> !s.equals(flagged)).findFirst().get();
            rewrite(rewritten, "Rewritten body " + round, bodies);
            String deleted = snapshot.keySet().stream()
                    .filter(s -> !s.equals(flagged) && !s.equals(rewritten))
                    .findFirst().get();
            otherProcess("rm", fileOf(deleted).toString());
            read.remove(deleted);
            bodies.remove(deleted);

            // Opened through the old snapshot: what the files say now.
            assertEquals(bodies.get(rewritten), Mapi.JNIgetBody(snapshot.get(rewritten)));
            if (flagged != null) assertEquals(bodies.get(flagged), Mapi.JNIgetBody(snapshot.get(flagged)));
            String gone = failureOf(() -> Mapi.JNIgetBody(snapshot.get(deleted)));
            assertTrue(gone.startsWith("Cant retrieve message body. OpenEntry MAPI_E_NOT_FOUND"), gone);
            assertTrue(failureOf(() -> Mapi.JNIsetReadFlag(snapshot.get(deleted)))
                    .startsWith("Cant set message to read status. OpenEntry MAPI_E_NOT_FOUND"));

            // This JVM marks one read while another process marks another unread.
            String markedHere = firstUnread(read, snapshot);
            if (markedHere != null) {
                Mapi.JNIsetReadFlag(snapshot.get(markedHere));
                read.put(markedHere, true);
            }
            if (flagged != null && round % 2 == 0) {
                Path file = fileOf(flagged);
                otherProcess("mv", file.toString(), inbox.resolve("cur").resolve(uniqueNameOf(file) + ":2,").toString());
                read.put(flagged, false);
            }

            Mapi.JNIread();
            expectSnapshotOf(read, bodies);
        }
    }

    private void expectSnapshotOf(Map<String, Boolean> read, Map<String, String> bodies) {
        Map<String, Integer> indexes = snapshotIndexes();
        assertEquals(read.keySet(), indexes.keySet());
        assertEquals(read.values().stream().filter(r -> !r).count(), Mapi.JNIgetMessageCountUnread());
        for (Map.Entry<String, Integer> message : indexes.entrySet()) {
            int index = message.getValue();
            assertEquals(!read.get(message.getKey()), Mapi.JNIisUnread(index), message.getKey());
            assertEquals("Carol Sender", Mapi.JNIgetSenderName(index));
            assertEquals(bodies.get(message.getKey()), Mapi.JNIgetBody(index), message.getKey());
        }
    }

    private static Map<String, Integer> snapshotIndexes() {
        Map<String, Integer> indexes = new TreeMap<>();
        for (int i = 0; i < Mapi.JNIgetMessageCountAll(); i++) indexes.put(Mapi.JNIgetSubject(i), i);
        assertEquals(Mapi.JNIgetMessageCountAll(), indexes.size());
        return indexes;
    }

    // The first message of the snapshot that is unread now.
    private static String firstUnread(Map<String, Boolean> read, Map<String, Integer> snapshot) {
        return snapshot.keySet().stream().filter(s -> read.containsKey(s) && !read.get(s)).findFirst().orElse(null);
    }

    private static String messageText(String subject, String body) {
        return "From: Carol Sender <carol@example.com>\r\n"
                + "To: Bob Builder <bob@example.com>\r\n"
                + "Subject: " + subject + "\r\n"
                + "MIME-Version: 1.0\r\n"
                + "Content-Type: text/plain; charset=us-ascii\r\n"
                + "\r\n"
                + body;
    }

    private void deliver(String subject, String body, Map<String, Boolean> read, Map<String, String> bodies) {
        try {
            Path file = Files.createTempFile(workstation.root(), "message-", ".eml");
            Files.write(file, messageText(subject, body).getBytes(Workstation.ANSI));
            workstation.mapiemu("deliver", Mailboxes.SERVER, "bob", file.toString());
            Files.delete(file);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        read.put(subject, false);
        bodies.put(subject, body);
    }

    // A mail client's rewrite: the new text in tmp/, renamed over the old name.
    private void rewrite(String subject, String body, Map<String, String> bodies) {
        Path file = fileOf(subject);
        Path temporary = inbox.resolve("tmp").resolve("rewrite");
        try {
            Files.write(temporary, messageText(subject, body).getBytes(Workstation.ANSI));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        otherProcess("mv", temporary.toString(), file.toString());
        bodies.put(subject, body);
    }

    private void otherProcess(String... command) {
        Workstation.ProcessResult result = workstation.run(List.of(command), "");
        assertEquals(0, result.status, String.join(" ", command) + ": " + result.err());
    }

    private Path fileOf(String subject) {
        try (Stream<Path> files = Stream.concat(Files.list(inbox.resolve("new")), Files.list(inbox.resolve("cur")))) {
            List<Path> matching = files.filter(file -> contains(file, "Subject: " + subject + "\r\n"))
                    .collect(Collectors.toList());
            assertEquals(1, matching.size(), subject);
            return matching.get(0);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static boolean contains(Path file, String text) {
        try {
            return new String(Files.readAllBytes(file), Workstation.ANSI).contains(text);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static String uniqueNameOf(Path file) {
        String name = file.getFileName().toString();
        int info = name.indexOf(':');
        return info < 0 ? name : name.substring(0, info);
    }
}
