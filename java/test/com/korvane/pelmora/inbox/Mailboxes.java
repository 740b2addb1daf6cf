package com.korvane.pelmora.inbox;

import static org.junit.jupiter.api.Assertions.assertThrows;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.Mailbox;
import com.korvane.pelmora.testing.Workstation;
import java.nio.file.Path;
import java.util.Base64;
import org.junit.jupiter.api.function.Executable;

/**
 * Bob's mailbox on the emulated server EXSRV with a profile "Bob", filled
 * from .eml fixtures beside this class or from messages a test writes.
 */
final class Mailboxes {
    static final String SERVER = "EXSRV";
    static final String BOB = "Bob";

    private Mailboxes() {}

    static void addBob(Workstation workstation) {
        workstation.addExchangeProfile(BOB, workstation.addMailbox(SERVER, "bob", "Bob Builder", "bob@example.com"));
    }

    static void addAlice(Workstation workstation) {
        workstation.addExchangeProfile("Alice", workstation.addMailbox(SERVER, "alice", "Alice Archer", "alice@example.com"));
    }

    static Path fixture(String name) {
        String source = System.getProperty("pelmora.source");
        if (source == null) throw new IllegalStateException("system property pelmora.source is not set");
        return Path.of(source, "java", "test", "com", "korvane", "pelmora", "inbox", name);
    }

    /** Delivers a fixture into Bob's Inbox, unread. */
    static void deliver(Workstation workstation, String fixtureName) {
        workstation.deliver(bob(workstation), fixture(fixtureName));
    }

    /** Delivers a fixture into Bob's Inbox, already read. */
    static void deliverRead(Workstation workstation, String fixtureName) {
        workstation.deliver(bob(workstation), fixture(fixtureName), Workstation.Arrival.READ);
    }

    /** Delivers a plain-text message whose body is exactly these bytes (base64 keeps them so). */
    static void deliverBody(Workstation workstation, String subject, byte[] body) {
        String message = "From: Carol Sender <carol@example.com>\r\n"
                + "To: Bob Builder <bob@example.com>\r\n"
                + "Subject: " + subject + "\r\n"
                + "MIME-Version: 1.0\r\n"
                + "Content-Type: text/plain; charset=us-ascii\r\n"
                + "Content-Transfer-Encoding: base64\r\n"
                + "\r\n"
                + Base64.getMimeEncoder().encodeToString(body) + "\r\n";
        workstation.deliver(bob(workstation), message.getBytes(Workstation.ANSI));
    }

    private static Mailbox bob(Workstation workstation) {
        return workstation.mailboxes(SERVER).stream().filter(mailbox -> mailbox.alias().equals("bob")).findFirst().get();
    }

    /** A printable body of that many bytes in which no run of 255 bytes repeats at the same offset. */
    static byte[] bodyOfLength(int length) {
        byte[] body = new byte[length];
        for (int i = 0; i < length; i++) body[i] = (byte) ('!' + (i * 7 + i / 94) % 94);
        return body;
    }

    /** Starts the session, logs on to the profile and reads its Inbox. */
    static void readInboxOf(String profile) {
        Mapi.JNIinitialize();
        Mapi.JNIlogon(profile);
        Mapi.JNIread();
    }

    /** The snapshot index of the message with this subject; fails the test if there is none. */
    static int indexOf(String subject) {
        for (int i = 0; i < Mapi.JNIgetMessageCountAll(); i++) {
            if (subject.equals(Mapi.JNIgetSubject(i))) return i;
        }
        throw new AssertionError("no message with the subject " + subject);
    }

    /** The text of the MapiException the call raises. */
    static String failureOf(Executable call) {
        return assertThrows(MapiException.class, call).getMessage();
    }
}
