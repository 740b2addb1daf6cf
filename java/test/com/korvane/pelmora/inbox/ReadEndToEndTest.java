package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

@ExtendWith(FreshWorkstation.class)
class ReadEndToEndTest {
    @Test
    void aliceSendsAFileThatBobReadsSavesMarksReadAndDeletes(Workstation workstation) throws Exception {
        Mailboxes.addAlice(workstation);
        Mailboxes.addBob(workstation);
        byte[] report = new byte[3000];
        for (int i = 0; i < report.length; i++) report[i] = (byte) (i * 31);
        Files.createDirectories(workstation.driveC("outgoing"));
        Files.write(workstation.driveC("outgoing/report.bin"), report);
        Path saved = Files.createDirectories(workstation.driveC("saved"));

        Mapi.JNIinitialize();
        Mapi.JNIlogon("Alice");
        Mapi.JNIaddTo("Bob Builder");
        Mapi.JNIsetSubject("Quarterly report");
        Mapi.JNIsetBody("Hello Bob,\r\nthe report is attached.\r\nAlice");
        Mapi.JNIaddAttachment("C:\\outgoing\\report.bin");
        Mapi.JNIsend();
        Mapi.JNIunInitialize();

        readInboxOf(BOB);
        assertEquals(1, Mapi.JNIgetMessageCountAll());
        assertEquals(1, Mapi.JNIgetMessageCountUnread());
        assertEquals("Alice Archer", Mapi.JNIgetSenderName(0));
        assertEquals("Quarterly report", Mapi.JNIgetSubject(0));
        assertEquals("Hello Bob,\r\nthe report is attached.\r\nAlice", Mapi.JNIgetBody(0));
        assertArrayEquals(new String[] {"Bob Builder"}, Mapi.JNIgetRecipients(0, 0));
        assertTrue(Mapi.JNIhasAttachment(0));
        assertEquals(1, Mapi.JNIgetAttachmentCount(0));
        assertArrayEquals(new String[] {"report.bin"}, Mapi.JNIgetAttachmentInfoFileName(0));
        assertArrayEquals(new int[] {report.length}, Mapi.JNIgetAttachmentInfoSize(0));

        assertEquals("report.bin", Mapi.JNIgetAttachment(0, "C:\\saved\\"));
        assertArrayEquals(report, Files.readAllBytes(saved.resolve("report.bin")));

        Mapi.JNIsetReadFlag(0);
        Mapi.JNIunInitialize();
        readInboxOf(BOB);
        assertFalse(Mapi.JNIisUnread(0));
        assertEquals(0, Mapi.JNIgetMessageCountUnread());

        Mapi.JNIdeleteMessage(0);
        Mapi.JNIread();
        assertEquals(0, Mapi.JNIgetMessageCountAll());
    }
}
