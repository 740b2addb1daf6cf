package com.korvane.pelmora.send;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

@ExtendWith(FreshWorkstation.class)
class SendTest {
    private static final String SUBJECT = "Grüße für Zoë — naïve café";
    private static final String BODY = "Hallo Bob,\r\nÄpfel, Öl und Übermut kosten 5 €.\r\nBis bald!\r\n";

    private static void logOnAsAlice(Workstation workstation) {
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.stdoutOf(Mapi::JNIinitialize);
        Mapi.JNIlogon(Mailboxes.PROFILE);
    }

    private static byte[] writeFile(Workstation workstation, String relative, byte[] contents) throws IOException {
        Path file = workstation.driveC(relative);
        Files.createDirectories(file.getParent());
        Files.write(file, contents);
        return contents;
    }

    private static void assertDelivered(MailFile mail, byte[] report, byte[] notes) {
        assertEquals(SUBJECT, mail.header("Subject"));
        assertEquals(BODY, mail.bodyText());
        assertEquals(List.of("Alice Archer <alice@korvane.example>"), mail.addresses("From"));
        assertEquals(List.of("Bob Baker <bob@korvane.example>"), mail.addresses("To"));
        assertEquals(List.of("Carol Cooper <carol@korvane.example>"), mail.addresses("Cc"));
        List<MailFile.Attachment> attachments = mail.attachments();
        assertEquals(2, attachments.size());
        assertEquals("report.bin", attachments.get(0).fileName);
        assertArrayEquals(report, attachments.get(0).data);
        assertEquals("notes.txt", attachments.get(1).fileName);
        assertArrayEquals(notes, attachments.get(1).data);
        assertEquals("2", mail.header("X-MAPI-Property-0E210003"), "PR_ATTACH_NUM");
    }

    @Test
    void sendsOneMessageToEachRecipientWithBothFilesAttached(Workstation workstation) throws IOException {
        byte[] reportBytes = new byte[1536 * 1024 + 7];
        new Random(20261224).nextBytes(reportBytes);
        byte[] report = writeFile(workstation, "Users/alice/report.bin", reportBytes);
        byte[] notes = writeFile(workstation, "Users/alice/notes.txt", "Ärger?\r\nNein.\r\n".getBytes(Workstation.ANSI));
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.stdoutOf(Mapi::JNIinitialize);

        Mapi.JNIlogon("alice MAIL");
        Mapi.JNIaddTo("bob");
        Mapi.JNIaddCc("Carol Cooper");
        Mapi.JNIaddBcc("dave@korvane.example");
        assertEquals(3, Mapi.JNIgetRecipientCount());
        Mapi.JNIsetSubject(SUBJECT);
        Mapi.JNIsetBody(BODY);
        Mapi.JNIaddAttachment("C:\\Users\\alice\\report.bin");
        Mapi.JNIaddAttachment("C:\\Users\\alice\\notes.txt");
        String printed = workstation.stdoutOf(Mapi::JNIsend);

        assertEquals("file: report.bin C:\\Users\\alice\\report.bin\n"
                + "file: notes.txt C:\\Users\\alice\\notes.txt\n", printed);
        assertEquals(0, Mapi.JNIgetRecipientCount());
        for (String alias : new String[] {"bob", "carol", "dave"}) {
            List<Path> inbox = Mailboxes.inbox(workstation, alias);
            assertEquals(1, inbox.size(), alias + "'s Inbox");
            MailFile mail = MailFile.read(inbox.get(0));
            assertDelivered(mail, report, notes);
            if (!alias.equals("dave")) {
                assertNull(mail.header("Bcc"), alias + " must not see the Bcc recipient");
                assertTrue(!new String(Files.readAllBytes(inbox.get(0)), Workstation.ANSI).contains("dave@"),
                        alias + "'s copy must not name dave");
            }
        }
        assertEquals(List.of(), Mailboxes.inbox(workstation, "alice"));
        assertEquals(List.of(), Mailboxes.messages(workstation, "alice", ".Outbox"), "nothing left in the Outbox");
    }

    @Test
    void aSecondSendMakesASeparateMessageWithTheSameSubjectAndBody(Workstation workstation) {
        logOnAsAlice(workstation);
        Mapi.JNIsetSubject(SUBJECT);
        Mapi.JNIsetBody(BODY);
        Mapi.JNIaddTo("bob");
        Mapi.JNIsend();
        Mapi.JNIaddTo("carol");
        Mapi.JNIaddCc("bob");
        Mapi.JNIsend();

        List<Path> bobs = Mailboxes.inbox(workstation, "bob");
        List<Path> carols = Mailboxes.inbox(workstation, "carol");
        assertEquals(2, bobs.size());
        assertEquals(1, carols.size());
        MailFile second = MailFile.read(carols.get(0));
        assertEquals(SUBJECT, second.header("Subject"));
        assertEquals(BODY, second.bodyText());
        assertEquals(List.of("Carol Cooper <carol@korvane.example>"), second.addresses("To"));
        assertEquals(List.of("Bob Baker <bob@korvane.example>"), second.addresses("Cc"));
        assertEquals(List.of(), second.attachments());
    }

    @Test
    void aMissingAttachmentFileStopsTheSendAndKeepsTheComposition(Workstation workstation) {
        logOnAsAlice(workstation);
        Mapi.JNIaddTo("bob");
        Mapi.JNIsetSubject("Report");
        Mapi.JNIaddAttachment("C:\\Users\\alice\\missing.pdf");

        Workstation.Captured<MapiException> failure =
                workstation.capture(() -> assertThrows(MapiException.class, Mapi::JNIsend));
        assertEquals("Attachment problem. OpenStreamOnFile (C:\\Users\\alice\\missing.pdf)",
                failure.value.getMessage());
        assertEquals("file: missing.pdf C:\\Users\\alice\\missing.pdf\n", failure.stdout);
        assertEquals(1, Mapi.JNIgetRecipientCount());
        assertEquals(List.of(), Mailboxes.inbox(workstation, "bob"));

        Mapi.JNIclearAttachments();
        Mapi.JNIsend();
        List<Path> bobs = Mailboxes.inbox(workstation, "bob");
        assertEquals(1, bobs.size());
        assertEquals("Report", MailFile.read(bobs.get(0)).header("Subject"));
        assertEquals(List.of(), MailFile.read(bobs.get(0)).attachments());
    }

    @Test
    void aRecipientTheAddressBookCannotResolveStopsTheSend(Workstation workstation) {
        workstation.mapiemu("mailbox", "add", Mailboxes.SERVER, "bobby", "Bobby Brown", "bobby@korvane.example");
        logOnAsAlice(workstation);
        Mapi.JNIaddTo("carol");
        Mapi.JNIaddCc("Nobody Known");
        MapiException unresolved = assertThrows(MapiException.class, Mapi::JNIsend);
        assertEquals("Unable to send email. ResolveName MAPI_E_NOT_FOUND(8004010F)", unresolved.getMessage());
        assertEquals(2, Mapi.JNIgetRecipientCount());

        Mapi.JNIclearRecipients();
        Mapi.JNIaddTo("Bo");
        MapiException ambiguous = assertThrows(MapiException.class, Mapi::JNIsend);
        assertEquals("Unable to send email. ResolveName MAPI_E_AMBIGUOUS_RECIP(80040700)", ambiguous.getMessage());
        assertEquals(1, Mapi.JNIgetRecipientCount());
        assertEquals(List.of(), Mailboxes.inbox(workstation, "carol"));
        assertEquals(List.of(), Mailboxes.inbox(workstation, "bob"));
    }

    @ParameterizedTest(name = "{0} failing")
    @CsvSource(delimiter = '|', value = {
        "IMessage::CreateAttach          | 80070005 | Attachment problem. CreateAttach MAPI_E_NO_ACCESS(80070005)               | 0",
        "IAttach::SaveChanges            | 80040116 | Attachment problem. SaveChanges MAPI_E_DISK_ERROR(80040116)               | 0",
        "IMAPISession::OpenAddressBook   | 8004011D | Unable to send email. OpenAddressBook MAPI_E_FAILONEPROVIDER(8004011D)    | 0",
        "IMessage::SubmitMessage         | 80040115 | Unable to send email. SubmitMessage MAPI_E_NETWORK_ERROR(80040115)        | 0",
        "IMsgStore::StoreLogoff          | 8004010B | Unable to send email. HrMailboxLogoff MAPI_E_BUSY(8004010B)               | 1",
    })
    void aFailingStepNamesItselfAndKeepsTheComposition(String call, String result, String text, int delivered,
            Workstation workstation) throws IOException {
        writeFile(workstation, "Users/alice/notes.txt", "notes".getBytes(Workstation.ANSI));
        logOnAsAlice(workstation);
        Mapi.JNIaddTo("bob");
        Mapi.JNIaddAttachment("C:\\Users\\alice\\notes.txt");
        workstation.mapiemu("fault", "add", call, result);

        Workstation.Captured<MapiException> failure =
                workstation.capture(() -> assertThrows(MapiException.class, Mapi::JNIsend));
        assertEquals(text, failure.value.getMessage());
        assertEquals(1, Mapi.JNIgetRecipientCount());
        assertEquals(delivered, Mailboxes.inbox(workstation, "bob").size());
    }

    @Test
    void sendBeforeLogonIsRefused(Workstation workstation) {
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.stdoutOf(Mapi::JNIinitialize);
        Mapi.JNIaddTo("bob");
        MapiException failure = assertThrows(MapiException.class, Mapi::JNIsend);
        assertEquals("Not currently logged on. send", failure.getMessage());
        assertEquals(1, Mapi.JNIgetRecipientCount());
    }

    @Test
    void nullTextsRaiseNullPointerExceptionAndChangeNothing(Workstation workstation) {
        logOnAsAlice(workstation);
        Mapi.JNIaddTo("bob");
        assertThrows(NullPointerException.class, () -> Mapi.JNIaddTo(null));
        assertThrows(NullPointerException.class, () -> Mapi.JNIaddCc(null));
        assertThrows(NullPointerException.class, () -> Mapi.JNIaddBcc(null));
        assertThrows(NullPointerException.class, () -> Mapi.JNIaddAttachment(null));
        Mapi.JNIsetSubject("Kept");
        assertThrows(NullPointerException.class, () -> Mapi.JNIsetSubject(null));
        assertThrows(NullPointerException.class, () -> Mapi.JNIsetBody(null));
        assertEquals(1, Mapi.JNIgetRecipientCount());

        assertEquals("", workstation.stdoutOf(Mapi::JNIsend), "no attachment was added");
        MailFile mail = MailFile.read(Mailboxes.inbox(workstation, "bob").get(0));
        assertEquals("Kept", mail.header("Subject"));
    }
}
