package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.failureOf;
import static com.korvane.pelmora.inbox.Mailboxes.indexOf;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

@ExtendWith(FreshWorkstation.class)
class InboxTest {
    @BeforeEach
    void bobHasAMailbox(Workstation workstation) {
        Mailboxes.addBob(workstation);
    }

    @Test
    void emptyInboxHasNoMessagesAndNoValidIndex() {
        readInboxOf(BOB);

        assertEquals(0, Mapi.JNIgetMessageCountAll());
        assertEquals(0, Mapi.JNIgetMessageCountUnread());
        String outOfRange = "Index out of range. Valid range is [0--1], current index is 0.";
        assertAll(
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIgetSubject(0))),
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIgetBody(0))),
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIisUnread(0))),
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIsetReadFlag(0))),
                () -> assertEquals(outOfRange, failureOf(() -> Mapi.JNIdeleteMessage(0))));
    }

    @Test
    void countsAllAndUnreadMessages(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "recipients.eml");
        Mailboxes.deliverRead(workstation, "two-attachments.eml");

        readInboxOf(BOB);

        assertEquals(3, Mapi.JNIgetMessageCountAll());
        assertEquals(2, Mapi.JNIgetMessageCountUnread());
        assertTrue(Mapi.JNIisUnread(indexOf("Quarterly figures")));
        assertTrue(Mapi.JNIisUnread(indexOf("Who gets this")));
        assertFalse(Mapi.JNIisUnread(indexOf("Two files")));
    }

    @Test
    void answersSenderBodyAndAttachmentCountOfEachMessage(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "two-attachments.eml");

        readInboxOf(BOB);

        int plain = indexOf("Quarterly figures");
        int withFiles = indexOf("Two files");
        assertAll(
                () -> assertEquals("Carol Sender", Mapi.JNIgetSenderName(plain)),
                () -> assertEquals("The figures are attached in spirit.\n", Mapi.JNIgetBody(plain)),
                () -> assertFalse(Mapi.JNIhasAttachment(plain)),
                () -> assertEquals(0, Mapi.JNIgetAttachmentCount(plain)),
                () -> assertEquals("See the files.", Mapi.JNIgetBody(withFiles)),
                // The count is the message's own PR_ATTACH_NUM, which only
                // messages sent through this library carry.
                () -> assertFalse(Mapi.JNIhasAttachment(withFiles)),
                () -> assertEquals(0, Mapi.JNIgetAttachmentCount(withFiles)));
    }

    @ParameterizedTest
    @ValueSource(ints = {1, 255, 300, 16_384, 17_850, 70_000})
    void readsBodiesOfEveryLengthWhole(int length, Workstation workstation) {
        byte[] body = Mailboxes.bodyOfLength(length);
        Mailboxes.deliverBody(workstation, "Body of " + length, body);

        readInboxOf(BOB);

        assertEquals(new String(body, StandardCharsets.US_ASCII), Mapi.JNIgetBody(0));
    }

    // A body too long for one property value comes through the stream; a
    // multiple of 255 bytes ends with an empty read, any other length with a
    // short one. Short bodies take that way when HrGetOneProp says so.
    @ParameterizedTest
    @CsvSource({"254, 1, true", "255, 2, true", "300, 2, true", "510, 3, true", "17850, 71, false",
        "17851, 71, false", "70000, 275, false"})
    void longBodyIsReadIn255BytePieces(int length, long pieces, boolean tooLongForHrGetOneProp,
            Workstation workstation) {
        byte[] body = Mailboxes.bodyOfLength(length);
        Mailboxes.deliverBody(workstation, "Long body", body);
        readInboxOf(BOB);
        if (tooLongForHrGetOneProp) workstation.mapiemu("fault", "add", "HrGetOneProp", "0x8007000E");

        long readsBefore = Workstation.callCount("IStream::Read");
        assertEquals(new String(body, StandardCharsets.US_ASCII), Mapi.JNIgetBody(0));
        assertEquals(pieces, Workstation.callCount("IStream::Read") - readsBefore);
    }

    @Test
    void westernTextArrivesInJavaIntact(Workstation workstation) {
        Mailboxes.deliver(workstation, "western-text.eml");
        readInboxOf(BOB);

        assertEquals("Gr\u00fc\u00dfe aus K\u00f6ln", Mapi.JNIgetSubject(0));
        assertEquals("Zo\u00eb Fran\u00e7ois", Mapi.JNIgetSenderName(0));
        assertEquals("Sch\u00f6ne Gr\u00fc\u00dfe \u20ac 5", Mapi.JNIgetBody(0));
    }

    @Test
    void messageWithoutSubjectAnswersThePreviousSubject(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "no-subject.eml");
        readInboxOf(BOB);
        int plain = indexOf("Quarterly figures");
        int withoutSubject = 1 - plain;

        assertEquals("Quarterly figures", Mapi.JNIgetSubject(plain));
        assertEquals("Quarterly figures", Mapi.JNIgetSubject(withoutSubject));
        assertEquals("No subject line here.\n", Mapi.JNIgetBody(withoutSubject));
    }

    @Test
    void readFlagReachesTheStoreWhileTheSnapshotStaysAsItWas(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "recipients.eml");
        Mailboxes.deliver(workstation, "no-subject.eml");
        readInboxOf(BOB);
        int plain = indexOf("Quarterly figures");
        int recipients = indexOf("Who gets this");

        Mapi.JNIsetReadFlag(plain);
        Mapi.JNIsetReadFlag(recipients);

        assertTrue(Mapi.JNIisUnread(plain));
        assertEquals(3, Mapi.JNIgetMessageCountUnread());
        // Another process reads the mailbox from disk.
        List<String> listed = workstation.mapiemu("list", Mailboxes.SERVER, "bob").out().lines().sorted()
                .collect(Collectors.toList());
        assertEquals(List.of("read\tCarol Sender <carol@example.com>\tQuarterly figures\t0",
                "read\tCarol Sender <carol@example.com>\tWho gets this\t0",
                "unread\tCarol Sender <carol@example.com>\t\t0"), listed);

        Mapi.JNIunInitialize();
        readInboxOf(BOB);
        assertFalse(Mapi.JNIisUnread(indexOf("Quarterly figures")));
        assertFalse(Mapi.JNIisUnread(indexOf("Who gets this")));
        assertEquals(1, Mapi.JNIgetMessageCountUnread());
    }

    @Test
    void deletedMessageKeepsItsRowUntilTheNextRead(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);
        int plain = indexOf("Quarterly figures");

        Mapi.JNIdeleteMessage(plain);

        assertEquals(2, Mapi.JNIgetMessageCountAll());
        assertEquals("Quarterly figures", Mapi.JNIgetSubject(plain));
        assertEquals("Carol Sender", Mapi.JNIgetSenderName(plain));
        assertEquals("Cant retrieve message body. OpenEntry MAPI_E_NOT_FOUND(8004010F)",
                failureOf(() -> Mapi.JNIgetBody(plain)));
        assertEquals("Cant set message to read status. OpenEntry MAPI_E_NOT_FOUND(8004010F)",
                failureOf(() -> Mapi.JNIsetReadFlag(plain)));

        Mapi.JNIread();
        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals("Who gets this", Mapi.JNIgetSubject(0));
    }

    @Test
    void beforeAnyReadOnlyTheSubjectAnswers() {
        Mapi.JNIinitialize();
        assertEquals("Not currently logged on. read", failureOf(Mapi::JNIread));
        Mapi.JNIlogon(BOB);

        assertEquals(0, Mapi.JNIgetMessageCountAll());
        assertNull(Mapi.JNIgetSubject(0));
        assertEquals("Index out of range. Valid range is [0--1], current index is 0.", failureOf(() -> Mapi.JNIgetBody(0)));
    }

    @Test
    void indexOutsideTheSnapshotNamesTheValidRange(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliver(workstation, "recipients.eml");
        readInboxOf(BOB);

        assertAll(
                () -> assertEquals("Index out of range. Valid range is [0-1], current index is 2.",
                        failureOf(() -> Mapi.JNIgetBody(2))),
                () -> assertEquals("Index out of range. Valid range is [0-1], current index is -1.",
                        failureOf(() -> Mapi.JNIgetSubject(-1))),
                () -> assertEquals("Index out of range. Valid range is [0-1], current index is 2.",
                        failureOf(() -> Mapi.JNIgetAttachmentCount(2))));
    }

    // Whichever step fails, the detail names it alone and the snapshot of the
    // last good read stays in use, its Inbox folder included.
    @ParameterizedTest
    @CsvSource({"IMAPIFolder::GetHierarchyTable, 0, HrMAPIOpenFolderEx",
        "IMAPIFolder::GetContentsTable, 0, GetContentsTable", "IMAPITable::GetRowCount, 0, GetRowCount",
        "IMAPITable::SetColumns, 2, SetColumns", "HrQueryAllRows, 2, HrQueryAllRows"})
    void failedReadKeepsTheEarlierSnapshot(String call, int occurrence, String label, Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        readInboxOf(BOB);
        Mailboxes.deliver(workstation, "recipients.eml");
        if (occurrence == 0) {
            workstation.mapiemu("fault", "add", call, "0x8004010E");
        } else {
            workstation.mapiemu("fault", "add", call, "0x8004010E", Integer.toString(occurrence));
        }

        assertEquals("Unable to read messages. " + label, failureOf(Mapi::JNIread));

        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals("Quarterly figures", Mapi.JNIgetSubject(0));
        workstation.mapiemu("fault", "clear");
        assertEquals("The figures are attached in spirit.\n", Mapi.JNIgetBody(0));
        assertEquals("Bob Builder", Mapi.JNIgetAllRecipients(0)[0]);
        Mapi.JNIdeleteMessage(0);

        Mapi.JNIread();
        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals("Who gets this", Mapi.JNIgetSubject(0));
    }

    @Test
    void failedFirstReadLeavesNoSnapshot(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        workstation.mapiemu("fault", "add", "IMAPIFolder::GetContentsTable", "0x80040115");
        Mapi.JNIinitialize();
        Mapi.JNIlogon(BOB);

        assertEquals("Unable to read messages. GetContentsTable", failureOf(Mapi::JNIread));
        assertEquals("The fault plan of this workstation made IMAPIFolder::GetContentsTable fail.",
                Mapi.JNIgetError());

        assertEquals(0, Mapi.JNIgetMessageCountAll());
        assertNull(Mapi.JNIgetSubject(0));
        assertEquals("Unable to get attachment. No email read. getAttachmentFileName",
                failureOf(() -> Mapi.JNIgetAttachmentFileName(0)));
    }

    // Each MAPI step of a message operation names itself and MAPI's result;
    // nothing is deleted, and only a failed save after the mark has marked it.
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "IMsgStore::OpenEntry        | getBody       | Cant retrieve message body. OpenEntry | 2",
        "IMessage::GetProps          | getBody       | Cant retrieve message body. HrGetOneProp | 2",
        "IMessage::OpenProperty      | getLongBody   | Cant retrieve message body. OpenProperty | 2",
        "IStream::Read               | getLongBody   | Cant retrieve message body. Read | 2",
        "IMsgStore::OpenEntry        | setReadFlag   | Cant set message to read status. OpenEntry | 2",
        "IMessage::SetReadFlag       | setReadFlag   | Cant set message to read status. setReadFlag | 2",
        "IMessage::SaveChanges       | setReadFlag   | Cant set message to read status. SaveChanges | 1",
        "IMAPIFolder::DeleteMessages | deleteMessage | Unable to delete message. DeleteMessages | 2"})
    void failedStepOfAMessageOperationIsNamed(String call, String operation, String text, int unreadAfter,
            Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        Mailboxes.deliverBody(workstation, "Long body", Mailboxes.bodyOfLength(20_000));
        readInboxOf(BOB);
        int plain = indexOf("Quarterly figures");
        int longBody = indexOf("Long body");
        Map<String, Executable> operations = Map.of(
                "getBody", () -> Mapi.JNIgetBody(plain),
                "getLongBody", () -> Mapi.JNIgetBody(longBody),
                "setReadFlag", () -> Mapi.JNIsetReadFlag(plain),
                "deleteMessage", () -> Mapi.JNIdeleteMessage(plain));
        workstation.mapiemu("fault", "add", call, "0x80040115");

        assertEquals(text + " MAPI_E_NETWORK_ERROR(80040115)", failureOf(operations.get(operation)));

        workstation.mapiemu("fault", "clear");
        Mapi.JNIread();
        assertEquals(2, Mapi.JNIgetMessageCountAll());
        assertEquals(unreadAfter, Mapi.JNIgetMessageCountUnread());
    }

    @Test
    void deletionThatReportsAWarningHasSucceeded(Workstation workstation) {
        Mailboxes.deliver(workstation, "plain.eml");
        readInboxOf(BOB);
        workstation.mapiemu("fault", "add", "IMAPIFolder::DeleteMessages", "0x00040680");

        Mapi.JNIdeleteMessage(0);

        Mapi.JNIread();
        assertEquals(0, Mapi.JNIgetMessageCountAll());
    }

    @Test
    void afterASendTheAccessorsAnswerFromTheOutgoingMessage(Workstation workstation) {
        Mailboxes.addAlice(workstation);
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);

        Mapi.JNIaddTo("Alice Archer");
        Mapi.JNIsetSubject("Thanks");
        Mapi.JNIsetBody("Got them.");
        Mapi.JNIsend();

        assertAll(
                () -> assertEquals(1, Mapi.JNIgetMessageCountAll()),
                () -> assertEquals("Thanks", Mapi.JNIgetSubject(0)),
                () -> assertFalse(Mapi.JNIisUnread(0)),
                () -> assertFalse(Mapi.JNIhasAttachment(0)),
                () -> assertEquals(0, Mapi.JNIgetAttachmentCount(0)));

        Mapi.JNIsetReadFlag(0);
        Mapi.JNIdeleteMessage(0);
        Mapi.JNIread();
        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertTrue(Mapi.JNIisUnread(0));
        assertEquals("Two files", Mapi.JNIgetSubject(0));
    }
}
