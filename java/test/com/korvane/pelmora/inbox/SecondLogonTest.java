package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.SERVER;
import static com.korvane.pelmora.inbox.Mailboxes.failureOf;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** A logon replaces the mailbox: nothing of the one read before is reachable through the old indexes. */
@ExtendWith(FreshWorkstation.class)
class SecondLogonTest {
    private static final String NO_EMAIL_READ = "Unable to get attachment. No email read. ";

    // Every question about a received message, with the operation name its failure carries.
    private static final Map<String, Executable> RECEIVED_MESSAGE_OPERATIONS = Map.ofEntries(
            Map.entry("getSubject", () -> Mapi.JNIgetSubject(0)),
            Map.entry("getBody", () -> Mapi.JNIgetBody(0)),
            Map.entry("getSenderName", () -> Mapi.JNIgetSenderName(0)),
            Map.entry("isUnread", () -> Mapi.JNIisUnread(0)),
            Map.entry("setReadFlag", () -> Mapi.JNIsetReadFlag(0)),
            Map.entry("deleteMessage", () -> Mapi.JNIdeleteMessage(0)),
            Map.entry("hasAttachment", () -> Mapi.JNIhasAttachment(0)),
            Map.entry("getAttachmentCount", () -> Mapi.JNIgetAttachmentCount(0)),
            Map.entry("getAttachment", () -> Mapi.JNIgetAttachment(0, "C:\\saved\\")),
            Map.entry("getAttachment by position", () -> Mapi.JNIgetAttachment(0, 0, "C:\\saved\\")),
            Map.entry("getAttachmentFileName", () -> Mapi.JNIgetAttachmentFileName(0)),
            Map.entry("getAttachmentInfo names", () -> Mapi.JNIgetAttachmentInfoFileName(0)),
            Map.entry("getAttachmentInfo sizes", () -> Mapi.JNIgetAttachmentInfoSize(0)),
            Map.entry("getAllRecipients", () -> Mapi.JNIgetAllRecipients(0)),
            Map.entry("getRecipients", () -> Mapi.JNIgetRecipients(0, 1)));

    // The detail each operation's failure names: attachment and recipient
    // operations keep the names their snapshot check has always given.
    private static String detailOf(String operation) {
        if (operation.startsWith("getAttachmentInfo")) return "getAttachmentInfo";
        if (operation.startsWith("getAttachment ") || operation.contains("Recipients")) return "getAttachment";
        return operation;
    }

    private Path alicesInbox;

    @BeforeEach
    void aliceHasAMessageAndBobAnother(Workstation workstation) throws IOException {
        Mailboxes.addAlice(workstation);
        Mailboxes.addBob(workstation);
        workstation.mapiemu("deliver", SERVER, "alice", Mailboxes.fixture("two-attachments.eml").toString());
        Mailboxes.deliver(workstation, "plain.eml");
        Files.createDirectories(workstation.driveC("saved"));
        alicesInbox = workstation.root().resolve("exchange").resolve(SERVER).resolve("alice");
    }

    @ParameterizedTest
    @ValueSource(strings = {"succeeds", "names no profile", "fails in MAPILogonEx"})
    void afterAnotherLogonNothingOfTheFirstMailboxIsAnswered(String secondLogon, Workstation workstation)
            throws IOException {
        Mapi.JNIinitialize();
        Mapi.JNIlogon("Alice");
        Mapi.JNIread();
        assertEquals("Two files", Mapi.JNIgetSubject(0));
        String alicesFilesBefore = listing(alicesInbox);

        secondLogon(secondLogon, workstation);

        assertEquals(0, Mapi.JNIgetMessageCountAll());
        assertEquals(0, Mapi.JNIgetMessageCountUnread());
        assertAll(RECEIVED_MESSAGE_OPERATIONS.entrySet().stream().map(operation -> () -> assertEquals(
                NO_EMAIL_READ + detailOf(operation.getKey()), failureOf(operation.getValue()), operation.getKey())));
        assertEquals(alicesFilesBefore, listing(alicesInbox), "Alice's mailbox is untouched");
        assertEquals("[]", listing(workstation.driveC("saved")));
    }

    @ParameterizedTest
    @ValueSource(strings = {"succeeds", "names no profile"})
    void theNextReadAnswersFromTheMailboxLoggedOnTo(String secondLogon, Workstation workstation) {
        Mapi.JNIinitialize();
        Mapi.JNIlogon("Alice");
        Mapi.JNIread();

        secondLogon(secondLogon, workstation);
        Mapi.JNIread();

        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals(secondLogon.equals("succeeds") ? "Quarterly figures" : "Two files", Mapi.JNIgetSubject(0));
    }

    private static void secondLogon(String how, Workstation workstation) {
        switch (how) {
            case "succeeds":
                Mapi.JNIlogon(BOB);
                break;
            case "names no profile":
                assertThrows(MapiException.class, () -> Mapi.JNIlogon("Nobody"));
                break;
            default:
                workstation.mapiemu("fault", "add", "MAPILogonEx", "0x80040111");
                assertThrows(MapiException.class, () -> Mapi.JNIlogon(BOB));
                break;
        }
    }

    // Every file below a directory with its size, in one text to compare.
    private static String listing(Path directory) throws IOException {
        try (Stream<Path> files = Files.walk(directory)) {
            return files.filter(Files::isRegularFile)
                    .map(path -> directory.relativize(path) + " " + path.toFile().length())
                    .sorted()
                    .collect(Collectors.toList())
                    .toString();
        }
    }
}
