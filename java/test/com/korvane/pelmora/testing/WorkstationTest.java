package com.korvane.pelmora.testing;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Instant;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The workstation API as a test of mail code uses it, in this process, with mail code running against it. */
@WithWorkstation
class WorkstationTest {
    private static final String SERVER = "EXSRV";
    private static final String MESSAGE = "From: Carol Cooper <carol@korvane.example>\r\n"
            + "To: Bob Baker <bob@korvane.example>\r\n"
            + "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
            + "Date: Thu, 24 Dec 2026 10:00:00 +0000\r\n"
            + "Message-ID: <seed-1@korvane.example>\r\n"
            + "\r\n"
            + "Hello Bob.\r\n";

    @Test
    void mailCodeSendsWithAHostFileAttachedAndTheMailIsListed(Workstation workstation, @TempDir Path host)
            throws IOException {
        Mailbox alice = workstation.addMailbox(SERVER, "alice", "Alice Archer", "alice@korvane.example");
        Mailbox bob = workstation.addMailbox(SERVER, "bob", "Bob Baker");
        workstation.addExchangeProfile("Alice", alice);
        Path report = host.resolve("report 1.csv");
        Files.write(report, "a;b\r\n1;2\r\n".getBytes(StandardCharsets.US_ASCII));

        workstation.stdoutOf(Mapi::JNIinitialize);
        Mapi.JNIlogon("Alice");
        Mapi.JNIaddTo("Bob Baker");
        Mapi.JNIsetSubject("Nightly report");
        Mapi.JNIsetBody("All green.");
        Mapi.JNIaddAttachment(Workstation.dosPath(report));
        workstation.stdoutOf(Mapi::JNIsend);
        Mapi.JNIunInitialize();

        List<StoredMail> inbox = workstation.messages(bob);
        assertEquals(1, inbox.size(), inbox.toString());
        StoredMail mail = inbox.get(0);
        assertEquals("Nightly report", mail.subject());
        assertEquals(new Address("Alice Archer", "alice@korvane.example"), mail.sender().get());
        assertEquals(Collections.singletonList(new Address("Bob Baker", "bob@EXSRV")), mail.to());
        assertEquals(Collections.singletonList("report 1.csv"), mail.attachmentNames());
        assertFalse(mail.isRead());
        assertTrue(new String(Files.readAllBytes(mail.file()), StandardCharsets.UTF_8).contains("Nightly report"),
                "the record names the message file itself");
        assertEquals(Collections.emptyList(), workstation.messages(alice, Folder.OUTBOX));
    }

    @Test
    void deliveredMailArrivesFromEachSourceReadOrUnreadWithItsHeadersDecoded(Workstation workstation,
            @TempDir Path host) throws IOException {
        Mailbox bob = workstation.addMailbox(SERVER, "bob", "Bob Baker", "bob@korvane.example");
        Path file = host.resolve("seed.eml");
        Files.write(file, MESSAGE.getBytes(StandardCharsets.US_ASCII));

        StoredMail fromText = workstation.deliver(bob, MESSAGE);
        StoredMail fromBytes = workstation.deliver(bob, MESSAGE.getBytes(StandardCharsets.US_ASCII), Workstation.Arrival.READ);
        StoredMail fromFile = workstation.deliver(bob, file);

        assertEquals(Arrays.asList(false, true, false),
                Arrays.asList(fromText.isRead(), fromBytes.isRead(), fromFile.isRead()));
        assertEquals("S", fromBytes.flags());
        for (StoredMail mail : Arrays.asList(fromText, fromBytes, fromFile)) {
            assertEquals("Grüße", mail.subject());
            assertEquals(new Address("Carol Cooper", "carol@korvane.example"), mail.sender().get());
            assertEquals(Collections.singletonList(new Address("Bob Baker", "bob@korvane.example")), mail.to());
            assertEquals(Instant.parse("2026-12-24T10:00:00Z"), mail.sent().get());
            assertEquals("seed-1@korvane.example", mail.messageId());
        }
        assertEquals(3, workstation.messages(bob).size());

        // Mail code sees what was delivered.
        workstation.addExchangeProfile("Bob", bob);
        workstation.stdoutOf(Mapi::JNIinitialize);
        Mapi.JNIlogon("Bob");
        Mapi.JNIread();
        assertEquals(3, Mapi.JNIgetMessageCountAll());
        assertEquals(2, Mapi.JNIgetMessageCountUnread());
        assertEquals("Grüße", Mapi.JNIgetSubject(0));
    }

    @Test
    void profilesOfBothKindsAndTheDefault(Workstation workstation) {
        Mailbox alice = workstation.addMailbox(SERVER, "alice", "Alice Archer");
        workstation.addExchangeProfile("Work", alice);
        workstation.addPersonalFoldersProfile("Archive", "C:\\Mail\\archive.pst");
        assertEquals("Work", workstation.defaultProfile().get().name(), "the first profile is the default");

        workstation.setDefaultProfile("archive");
        List<String> listed = workstation.profiles().stream().map(Profile::toString).sorted().collect(Collectors.toList());
        assertEquals(Arrays.asList(
                "Archive (default) [MSPST MS (Personal Folders File (.pst)), Personal Folders file C:\\Mail\\archive.pst]",
                "Work [MSEMS (Microsoft Exchange Server), Mailbox alice, Microsoft Exchange server EXSRV]"), listed);

        IllegalArgumentException taken = assertThrows(IllegalArgumentException.class,
                () -> workstation.addExchangeProfile("WORK", alice));
        assertEquals("a profile named \"Work\" exists already", taken.getMessage());
        workstation.removeProfile("work");
        assertEquals(1, workstation.profiles().size());
        assertEquals("there is no profile named \"Work\"",
                assertThrows(IllegalArgumentException.class, () -> workstation.setDefaultProfile("Work")).getMessage());
    }

    @Test
    void mailboxesAreListedAndBadOnesRefused(Workstation workstation) {
        Mailbox alice = workstation.addMailbox("exsrv", "alice", "Alice Exämple");
        workstation.addMailbox("EXSRV", "bob", "Bob Baker", "bob@korvane.example");
        assertEquals(Arrays.asList(alice, new Mailbox("exsrv", "bob", "Bob Baker", "bob@korvane.example")),
                workstation.mailboxes("EXSRV"));
        String[][] refused = {
            {"EXSRV", "alice", "Alice Again", "mailbox alice already exists on exsrv"},
            {"EXSRV", "carol smith", "Carol", "invalid mailbox alias \"carol smith\""},
            {"EX SRV", "carol", "Carol", "invalid server name \"EX SRV\""},
        };
        for (String[] c : refused) {
            assertEquals(c[3], assertThrows(IllegalArgumentException.class,
                    () -> workstation.addMailbox(c[0], c[1], c[2])).getMessage());
        }
        assertEquals("there is no Exchange server named \"NOSUCH\"",
                assertThrows(IllegalArgumentException.class, () -> workstation.mailboxes("NOSUCH")).getMessage());
    }

    @Test
    void registryValuesRoundTripByType(Workstation workstation) {
        String key = "HKCU\\Software\\Korvane\\Test";
        RegistryValue[] values = {
            RegistryValue.string("Zoë's café"),
            RegistryValue.expandString("%SYSTEMROOT%\\system32"),
            RegistryValue.dword(0xFEEDBEEF),
            RegistryValue.binary(new byte[] {0, 1, (byte) 0xFF}),
            RegistryValue.multiString("one", "two words"),
        };
        for (RegistryValue value : values) {
            workstation.setRegistryValue(key, "v" + value.type(), value);
            assertEquals(value, workstation.registryValue("HKEY_CURRENT_USER\\Software\\Korvane\\Test", "v" + value.type()));
        }
        assertEquals("Zoë's café", workstation.registryValue(key, "v1").asString());
        assertEquals(0xFEEDBEEF, workstation.registryValue(key, "v4").asDword());
        assertEquals(Arrays.asList("one", "two words"), workstation.registryValue(key, "v7").asStrings());
        // The same registry as the admin command's.
        assertEquals("REG_DWORD 0xfeedbeef\n", workstation.mapiemu("reg", "get", key, "v4").out());

        workstation.deleteRegistryValue(key, "v1");
        assertEquals(key + " v1: not found (ERROR_FILE_NOT_FOUND)",
                assertThrows(IllegalArgumentException.class, () -> workstation.registryValue(key, "v1")).getMessage());
        workstation.denyRegistryWrites(key);
        WorkstationException denied = assertThrows(WorkstationException.class,
                () -> workstation.setRegistryValue(key, "", RegistryValue.string("x")));
        assertEquals(key + ": access denied (ERROR_ACCESS_DENIED)", denied.getMessage());
        assertThrows(IllegalArgumentException.class, () -> RegistryValue.string("Ω"), "Windows-1252 has no Ω");
    }

    @Test
    void aFaultMakesTheNamedCallFailAndAnUnknownNameIsRefusedWithTheKnownOnes(Workstation workstation) {
        Mailbox alice = workstation.addMailbox(SERVER, "alice", "Alice Archer");
        workstation.addExchangeProfile("Alice", alice);

        IllegalArgumentException unknown = assertThrows(IllegalArgumentException.class,
                () -> workstation.addFault("MapiLogonEx", 0x80040111));
        assertTrue(unknown.getMessage().startsWith("the workstation has no call \"MapiLogonEx\"; the calls are: "),
                unknown.getMessage());
        for (String call : Workstation.knownFaultCalls()) assertTrue(unknown.getMessage().contains(call), call);
        assertTrue(Workstation.knownFaultCalls().contains("IMessage::SubmitMessage"));

        workstation.addFault("MAPILogonEx", 0x80040111, 1);
        workstation.stdoutOf(Mapi::JNIinitialize);
        MapiException failed = assertThrows(MapiException.class, () -> Mapi.JNIlogon("Alice"));
        assertTrue(failed.getMessage().contains("MAPI_E_LOGON_FAILED"), failed.getMessage());
        Mapi.JNIlogon("Alice");
        workstation.clearFaults();
        assertFalse(Files.exists(workstation.root().resolve("faults")));
    }

    @Test
    void drivesMapInsideTheRootExceptTheHostDrive(Workstation workstation) {
        assertEquals(workstation.root().resolve("drive_c/out/a.txt"), workstation.hostPath("C:\\out\\a.txt"));
        assertEquals(workstation.root().resolve("drive_d/x"), workstation.hostPath("d:/x"));
        assertEquals(Path.of("/tmp/report.csv"), workstation.hostPath("Z:\\tmp\\report.csv"));
        assertEquals(Path.of("/etc"), workstation.hostPath("Z:\\..\\..\\etc"), "\"..\" stops at the drive's root");
        assertEquals("Z:\\tmp\\a b\\report.csv", Workstation.dosPath(Path.of("/tmp/a b/./report.csv")));
        assertThrows(IllegalArgumentException.class, () -> Workstation.dosPath(Path.of("/tmp/Ω")));
    }

    @Test
    void offLinuxTheKitSaysItRunsOnLinuxOnly() {
        String os = System.getProperty("os.name");
        System.setProperty("os.name", "Windows 10");
        try {
            UnsupportedOperationException refused = assertThrows(UnsupportedOperationException.class, Workstation::create);
            assertEquals("pelmora-testing runs on Linux only, where the emulated workstation stands in for Windows; "
                    + "this is Windows 10", refused.getMessage());
        } finally {
            System.setProperty("os.name", os);
        }
    }

    @Test
    void processesStartedThroughTheKitUseTheSameWorkstation(Workstation workstation) {
        Mailbox bob = workstation.addMailbox(SERVER, "bob", "Bob Baker");
        workstation.deliver(bob, MESSAGE);
        assertEquals("unread\tCarol Cooper <carol@korvane.example>\tGrüße\t0\n",
                new String(workstation.mapiemu("list", SERVER, "bob").outBytes, StandardCharsets.UTF_8));
        Workstation.ProcessResult listed = workstation.run(Arrays.asList("/bin/sh", "-c", "echo \"$MAPIEMU_ROOT\""), "");
        assertEquals(workstation.root() + "\n", listed.out());
    }
}
