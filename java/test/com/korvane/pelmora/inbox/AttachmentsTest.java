package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.failureOf;
import static com.korvane.pelmora.inbox.Mailboxes.indexOf;
import static com.korvane.pelmora.inbox.Mailboxes.readInboxOf;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Base64;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

@ExtendWith(FreshWorkstation.class)
class AttachmentsTest {
    // The bytes of two-attachments.eml.
    private static final byte[] A_TXT = "Hello a\n".getBytes(Workstation.ANSI);
    private static final byte[] B_PDF = Base64.getDecoder().decode("JVBERi0xLjQgZmFrZQABAv8=");

    private Path saved;

    @BeforeEach
    void bobHasAMailboxAndADirectory(Workstation workstation) throws IOException {
        Mailboxes.addBob(workstation);
        saved = Files.createDirectories(workstation.driveC("saved"));
    }

    @Test
    void savesEveryAttachmentByteForByte(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);

        assertEquals("a.txt;b.pdf", Mapi.JNIgetAttachment(0, "C:\\saved\\"));

        assertArrayEquals(A_TXT, Files.readAllBytes(saved.resolve("a.txt")));
        assertArrayEquals(B_PDF, Files.readAllBytes(saved.resolve("b.pdf")));
        assertEquals(List.of("a.txt", "b.pdf"), filesIn(saved));
    }

    @Test
    void savingAgainReplacesTheFiles(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);
        Files.write(saved.resolve("a.txt"), new byte[4096]);

        Mapi.JNIgetAttachment(0, "C:\\saved\\");
        Mapi.JNIgetAttachment(0, "C:\\saved\\");

        assertArrayEquals(A_TXT, Files.readAllBytes(saved.resolve("a.txt")));
    }

    @Test
    void namesAndSizesComeInTableOrder(Workstation workstation) {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);

        assertAll(
                () -> assertEquals("a.txt;b.pdf", Mapi.JNIgetAttachmentFileName(0)),
                () -> assertArrayEquals(new String[] {"a.txt", "b.pdf"}, Mapi.JNIgetAttachmentInfoFileName(0)),
                () -> assertArrayEquals(new int[] {A_TXT.length, B_PDF.length}, Mapi.JNIgetAttachmentInfoSize(0)));
    }

    @Test
    void savesOneAttachmentByItsPosition(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        Mailboxes.deliver(workstation, "plain.eml");
        readInboxOf(BOB);
        int withFiles = indexOf("Two files");
        int withoutFiles = indexOf("Quarterly figures");

        assertEquals("b.pdf", Mapi.JNIgetAttachment(withFiles, 1, "C:\\saved\\"));
        assertEquals(List.of("b.pdf"), filesIn(saved));
        assertEquals("Index out of range. Valid range is [0-1], current index is 5.",
                failureOf(() -> Mapi.JNIgetAttachment(withFiles, 5, "C:\\saved\\")));
        assertNull(Mapi.JNIgetAttachment(withoutFiles, 5, "C:\\saved\\"));
    }

    @Test
    void messageWithoutAttachmentsGivesNullAndEmptyArrays(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "plain.eml");
        readInboxOf(BOB);

        assertAll(
                () -> assertNull(Mapi.JNIgetAttachment(0, "C:\\saved\\")),
                () -> assertNull(Mapi.JNIgetAttachmentFileName(0)),
                () -> assertArrayEquals(new String[0], Mapi.JNIgetAttachmentInfoFileName(0)),
                () -> assertArrayEquals(new int[0], Mapi.JNIgetAttachmentInfoSize(0)));
        assertEquals(List.of(), filesIn(saved));
    }

    @Test
    void attachedMessageHasAnEmptyNameAndIsNotSaved(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "attached-message.eml");
        readInboxOf(BOB);

        assertNull(Mapi.JNIgetAttachment(0, "C:\\saved\\"));
        assertArrayEquals(new String[] {""}, Mapi.JNIgetAttachmentInfoFileName(0));
        assertEquals(1, Mapi.JNIgetAttachmentInfoSize(0).length);
        assertEquals(List.of(), filesIn(saved));
    }

    @Test
    void directoryWithoutTrailingBackslashPrefixesTheNames(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);

        Mapi.JNIgetAttachment(0, "C:\\saved");

        assertTrue(Files.exists(workstation.driveC("saveda.txt")));
        assertTrue(Files.exists(workstation.driveC("savedb.pdf")));
        assertEquals(List.of(), filesIn(saved));
    }

    @Test
    void westernNamesAndDirectoriesKeepTheirLetters(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "western-text.eml");
        readInboxOf(BOB);
        Path ablage = Files.createDirectories(workstation.driveC("Ablage f\u00fcr Bob"));

        assertEquals("Bericht-\u00dc.txt", Mapi.JNIgetAttachment(0, "C:\\Ablage f\u00fcr Bob\\"));

        assertEquals(List.of("Bericht-\u00dc.txt"), filesIn(ablage));
    }

    @Test
    void namesFromTheMessageNeverLeaveTheDirectory(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "hostile-names.eml");
        readInboxOf(BOB);
        Path target = Files.createDirectories(workstation.driveC("inbox/in/out"));
        List<String> before = filesBelow(workstation.root());

        String failure = failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\inbox\\in\\out\\"));

        assertEquals("Attachment problem. Unable to write C:\\inbox\\in\\out\\C:drive-relative.txt", failure);
        assertEquals(List.of("absolute.txt", "escape.txt", "evil.exe"), filesIn(target));
        assertEquals("inside one\n", Files.readString(target.resolve("evil.exe")));
        List<String> after = filesBelow(workstation.root());
        after.removeAll(before);
        assertEquals(List.of("drive_c/inbox/in/out/absolute.txt", "drive_c/inbox/in/out/escape.txt",
                "drive_c/inbox/in/out/evil.exe"), after);
        // The text operations still tell the names as the message carries them.
        assertEquals("..\\..\\Startup\\evil.exe;../../escape.txt;C:\\absolute.txt;C:drive-relative.txt",
                Mapi.JNIgetAttachmentFileName(0));
    }

    @Test
    void fileThatCannotBeWrittenFailsAfterTheOthersAreSaved(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);
        Files.createDirectories(saved.resolve("a.txt"));

        assertEquals("Attachment problem. Unable to write C:\\saved\\a.txt",
                failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\")));

        assertArrayEquals(B_PDF, Files.readAllBytes(saved.resolve("b.pdf")));
        assertTrue(Files.isDirectory(saved.resolve("a.txt")));
        assertEquals("Attachment problem. Unable to write C:\\missing\\a.txt",
                failureOf(() -> Mapi.JNIgetAttachment(0, 0, "C:\\missing\\")));
    }

    @Test
    void fileCutShortDoesNotStayBehindAndTheOldFileStaysWhole(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);
        Files.write(saved.resolve("a.txt"), "the old a\n".getBytes(Workstation.ANSI));
        // The disk fills up while a.txt is written (0x80070070: ERROR_DISK_FULL).
        workstation.mapiemu("fault", "add", "WriteFile", "0x80070070", "1");

        assertEquals("Attachment problem. Unable to write C:\\saved\\a.txt",
                failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\")));

        assertEquals(List.of("a.txt", "b.pdf"), filesIn(saved), "no temporary file stays behind");
        assertEquals("the old a\n", Files.readString(saved.resolve("a.txt")));
        assertArrayEquals(B_PDF, Files.readAllBytes(saved.resolve("b.pdf")));
    }

    // Each is refused on its own, and the whole message writes only the plain name.
    @Test
    void namesWindowsRefusesOrTakesForDevicesAreNotWritten(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "device-names.eml");
        readInboxOf(BOB);
        String[] names = Mapi.JNIgetAttachmentInfoFileName(0);
        assertEquals(List.of("NUL", "com1.txt", "AUX.", "a*b.txt", "fine.txt", "CON", "Prn.log", "lpt9 .log",
                "nul .txt", "what?.txt", "<in>.txt", "pipe|.txt", "say\"hi\".txt", "tab\t.txt"), List.of(names));

        for (int position = 0; position < names.length; position++) {
            int at = position;
            if (names[at].equals("fine.txt")) continue;
            assertEquals("Attachment problem. Unable to write C:\\saved\\" + names[at],
                    failureOf(() -> Mapi.JNIgetAttachment(0, at, "C:\\saved\\")), names[at]);
        }
        assertEquals(List.of(), filesIn(saved));
        assertEquals("Attachment problem. Unable to write C:\\saved\\NUL",
                failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\")));
        assertEquals(List.of("fine.txt"), filesIn(saved));
    }

    @Test
    void attachmentsOfOneNameAreAllSavedUnderNamesOfTheirOwn(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "same-names.eml");
        readInboxOf(BOB);

        assertEquals("same.txt;same (2).txt;SAME (3).TXT;same (2) (2).txt", Mapi.JNIgetAttachment(0, "C:\\saved\\"));

        assertEquals(List.of("SAME (3).TXT", "same (2) (2).txt", "same (2).txt", "same.txt"), filesIn(saved));
        assertAll(
                () -> assertEquals("first\n", Files.readString(saved.resolve("same.txt"))),
                () -> assertEquals("second\n", Files.readString(saved.resolve("same (2).txt"))),
                () -> assertEquals("third\n", Files.readString(saved.resolve("SAME (3).TXT"))),
                () -> assertEquals("fourth\n", Files.readString(saved.resolve("same (2) (2).txt"))));
        // The names as the message carries them.
        assertEquals("same.txt;same.txt;SAME.TXT;same (2).txt", Mapi.JNIgetAttachmentFileName(0));
    }

    // The code page turns both into "??.txt", which no Windows file can be called.
    @Test
    void namesTheCodePageCannotSpellAreNotWritten(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "cjk-names.eml");
        readInboxOf(BOB);

        assertArrayEquals(new String[] {"??.txt", "??.txt"}, Mapi.JNIgetAttachmentInfoFileName(0));
        assertEquals("Attachment problem. Unable to write C:\\saved\\??.txt",
                failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\")));
        assertEquals(List.of(), filesIn(saved));
    }

    @Test
    void pathLongerThanTheBufferIsNotWritten(Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);
        String longName = "d".repeat(246);
        Files.createDirectories(workstation.driveC(longName));
        String directory = "C:\\" + longName + "\\";

        // 249 characters of directory and "a.txt" fit in 255; "b.pdf" as well. One more does not.
        assertEquals("a.txt;b.pdf", Mapi.JNIgetAttachment(0, directory));
        String longer = "C:\\" + longName + "x\\";
        Files.createDirectories(workstation.driveC(longName + "x"));
        assertEquals("Attachment problem. Unable to write " + longer + "a.txt",
                failureOf(() -> Mapi.JNIgetAttachment(0, longer)));
        assertEquals(List.of(), filesIn(workstation.driveC(longName + "x")));
    }

    // A failed MAPI step ends the operation at once; what was saved before stays.
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "IMsgStore::OpenEntry          | 0 | OpenEntry MAPI_E_NETWORK_ERROR(80040115)          |",
        "IMessage::GetAttachmentTable  | 0 | GetAttachmentTable MAPI_E_NETWORK_ERROR(80040115) |",
        "IMAPITable::SetColumns        | 0 | SetColumns MAPI_E_NETWORK_ERROR(80040115)         |",
        "HrQueryAllRows                | 0 | HrQueryAllRows MAPI_E_NETWORK_ERROR(80040115)     |",
        "IMessage::OpenAttach          | 0 | OpenAttach                                        |",
        "IMessage::OpenAttach          | 2 | OpenAttach                                        | a.txt",
        "IAttach::OpenProperty         | 0 | OpenProperty MAPI_E_NETWORK_ERROR(80040115)       |",
        "IStream::Stat                 | 0 | Stat MAPI_E_NETWORK_ERROR(80040115)               |",
        "IStream::Read                 | 2 | Read MAPI_E_NETWORK_ERROR(80040115)               | a.txt"})
    void failedMapiStepIsAnAttachmentProblem(String call, int occurrence, String detail, String savedBefore,
            Workstation workstation) throws IOException {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);
        if (occurrence == 0) {
            workstation.mapiemu("fault", "add", call, "0x80040115");
        } else {
            workstation.mapiemu("fault", "add", call, "0x80040115", Integer.toString(occurrence));
        }

        assertEquals("Attachment problem. " + detail, failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\")));

        assertEquals(savedBefore == null ? List.of() : List.of(savedBefore), filesIn(saved));
    }

    @Test
    void nullDirectoryRaisesNullPointerException(Workstation workstation) {
        Mailboxes.deliver(workstation, "two-attachments.eml");
        readInboxOf(BOB);

        assertThrows(NullPointerException.class, () -> Mapi.JNIgetAttachment(0, null));
        assertThrows(NullPointerException.class, () -> Mapi.JNIgetAttachment(0, 0, null));
    }

    @Test
    void everyOperationNeedsAnInboxSnapshot(Workstation workstation) {
        Mailboxes.addAlice(workstation);
        Mailboxes.deliver(workstation, "two-attachments.eml");
        Mapi.JNIinitialize();
        Mapi.JNIlogon(BOB);
        assertNoSnapshot();

        Mapi.JNIread();
        assertFalse(Mapi.JNIgetAttachmentFileName(0).isEmpty());
        Mapi.JNIaddTo("Alice Archer");
        Mapi.JNIsetSubject("Thanks");
        Mapi.JNIsend();
        assertNoSnapshot();
    }

    private static void assertNoSnapshot() {
        String noEmail = "Unable to get attachment. No email read. ";
        assertAll(
                () -> assertEquals(noEmail + "getAttachment", failureOf(() -> Mapi.JNIgetAttachment(0, "C:\\saved\\"))),
                () -> assertEquals(noEmail + "getAttachment",
                        failureOf(() -> Mapi.JNIgetAttachment(0, 0, "C:\\saved\\"))),
                () -> assertEquals(noEmail + "getAttachmentFileName",
                        failureOf(() -> Mapi.JNIgetAttachmentFileName(0))),
                () -> assertEquals(noEmail + "getAttachmentInfo",
                        failureOf(() -> Mapi.JNIgetAttachmentInfoFileName(0))),
                () -> assertEquals(noEmail + "getAttachmentInfo", failureOf(() -> Mapi.JNIgetAttachmentInfoSize(0))));
    }

    private static List<String> filesIn(Path directory) throws IOException {
        try (Stream<Path> files = Files.list(directory)) {
            return files.map(path -> path.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    private static List<String> filesBelow(Path root) throws IOException {
        try (Stream<Path> files = Files.walk(root)) {
            return files.filter(Files::isRegularFile)
                    .map(path -> root.relativize(path).toString())
                    .sorted()
                    .collect(Collectors.toList());
        }
    }
}
