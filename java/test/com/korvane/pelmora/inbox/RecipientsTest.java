package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.failureOf;
import static com.korvane.pelmora.inbox.Mailboxes.indexOf;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

@ExtendWith(FreshWorkstation.class)
class RecipientsTest {
    @BeforeEach
    void bobHasAMailbox(Workstation workstation) {
        Mailboxes.addBob(workstation);
    }

    @Test
    void listsAllRecipientsInTableOrder(Workstation workstation) {
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);

        assertArrayEquals(new String[] {"Bob Builder", "Erin To", "Frank Copy", "Grace Blind"},
                Mapi.JNIgetAllRecipients(0));
    }

    // 0, 1 and 2 select To, Cc and Bcc; every other value selects To.
    @ParameterizedTest
    @CsvSource({"0, Bob Builder;Erin To", "1, Frank Copy", "2, Grace Blind", "7, Bob Builder;Erin To",
        "-1, Bob Builder;Erin To"})
    void listsTheRecipientsOfOneType(int type, String names, Workstation workstation) {
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);

        assertArrayEquals(names.split(";"), Mapi.JNIgetRecipients(0, type));
    }

    @Test
    void messageWithoutRecipientsGivesEmptyArrays(Workstation workstation) {
        Mailboxes.deliver(workstation, "no-recipients.eml");
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);
        int nobody = indexOf("Nobody named");

        Mapi.JNIgetAllRecipients(1 - nobody);
        assertArrayEquals(new String[0], Mapi.JNIgetAllRecipients(nobody));
        assertArrayEquals(new String[0], Mapi.JNIgetRecipients(nobody, 0));
    }

    @Test
    void recipientsOfASentMessageAsTheRecipientSeesThem(Workstation workstation) {
        Mailboxes.addAlice(workstation);
        workstation.mapiemu("mailbox", "add", Mailboxes.SERVER, "carol", "Carol Sender", "carol@example.com");
        Mapi.JNIinitialize();
        Mapi.JNIlogon("Alice");
        Mapi.JNIaddTo("Bob Builder");
        Mapi.JNIaddCc("Carol Sender");
        Mapi.JNIsetSubject("Meeting");
        Mapi.JNIsend();
        Mapi.JNIunInitialize();

        readInboxOf(BOB);

        assertArrayEquals(new String[] {"Bob Builder", "Carol Sender"}, Mapi.JNIgetAllRecipients(0));
        assertArrayEquals(new String[] {"Carol Sender"}, Mapi.JNIgetRecipients(0, 1));
    }

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {"IMsgStore::OpenEntry | OpenEntry", "IMessage::GetRecipientTable | GetRecipientTable",
        "IMAPITable::SetColumns | SetColumns", "HrQueryAllRows | HrQueryAllRows"})
    void failedMapiStepIsReportedAsAnAttachmentProblem(String call, String label, Workstation workstation) {
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);
        Mapi.JNIgetAllRecipients(0);
        workstation.mapiemu("fault", "add", call, "0x80040115");

        assertEquals("Attachment problem. " + label + " MAPI_E_NETWORK_ERROR(80040115)",
                failureOf(() -> Mapi.JNIgetRecipients(0, 1)));
    }

    @Test
    void needsAnInboxSnapshotAndAValidIndex(Workstation workstation) {
        Mailboxes.addAlice(workstation);
        Mailboxes.deliver(workstation, "recipients.eml");
        Mapi.JNIinitialize();
        Mapi.JNIlogon(BOB);
        String noEmail = "Unable to get attachment. No email read. getAttachment";
        assertEquals(noEmail, failureOf(() -> Mapi.JNIgetAllRecipients(0)));
        assertEquals(noEmail, failureOf(() -> Mapi.JNIgetRecipients(0, 0)));

        Mapi.JNIread();
        String outOfRange = "Index out of range. Valid range is [0-0], current index is 1.";
        assertAll(
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIgetAllRecipients(1))),
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIgetRecipients(1, 0))));

        Mapi.JNIaddTo("Alice Archer");
        Mapi.JNIsetSubject("Thanks");
        Mapi.JNIsend();
        assertEquals(noEmail, failureOf(() -> Mapi.JNIgetAllRecipients(0)));
        assertEquals(noEmail, failureOf(() -> Mapi.JNIgetRecipients(0, 2)));
    }
}
