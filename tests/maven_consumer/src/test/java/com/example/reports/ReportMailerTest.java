package com.example.reports;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.testing.Address;
import com.korvane.pelmora.testing.Mailbox;
import com.korvane.pelmora.testing.StoredMail;
import com.korvane.pelmora.testing.WithWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

@WithWorkstation
class ReportMailerTest {
    @Test
    void bobReceivesTheReportWithItsFile(Workstation workstation, @TempDir Path dir) throws Exception {
        Mailbox alice = workstation.addMailbox("EXSRV", "alice", "Alice Archer", "alice@example.com");
        Mailbox bob = workstation.addMailbox("EXSRV", "bob", "Bob Baker", "bob@example.com");
        workstation.addExchangeProfile("Alice", alice);
        workstation.addExchangeProfile("Bob", bob);
        Path report = Files.write(dir.resolve("q4.csv"), "region;total\r\nnorth;12\r\n".getBytes(StandardCharsets.US_ASCII));

        ReportMailer.send("Alice", "Bob Baker", report);

        List<StoredMail> inbox = workstation.messages(bob);
        assertEquals(1, inbox.size());
        StoredMail mail = inbox.get(0);
        assertEquals("Report q4.csv", mail.subject());
        assertEquals(new Address("Alice Archer", "alice@example.com"), mail.sender().get());
        assertEquals(Collections.singletonList(new Address("Bob Baker", "bob@example.com")), mail.to());
        assertEquals(Collections.singletonList("q4.csv"), mail.attachmentNames());
        assertFalse(mail.isRead());
        String file = new String(Files.readAllBytes(mail.file()), StandardCharsets.UTF_8);
        assertTrue(file.contains("cmVnaW9uO3RvdGFs") || file.contains("region;total"), "the file's bytes travel");

        assertEquals(Collections.singletonList("Report q4.csv"), ReportMailer.subjectsIn("Bob"));
        // A process started through the kit sees the same workstation.
        assertEquals("unread\tAlice Archer <alice@example.com>\tReport q4.csv\t1\n",
                new String(workstation.mapiemu("list", "EXSRV", "bob").outBytes, StandardCharsets.UTF_8));
    }

    @Test
    void mailDeliveredByTheTestIsReadByTheApplication(Workstation workstation) {
        Mailbox bob = workstation.addMailbox("EXSRV", "bob", "Bob Baker");
        workstation.addExchangeProfile("Bob", bob);
        workstation.deliver(bob, "From: Carol <carol@example.com>\r\nTo: bob@EXSRV\r\nSubject: Lunch?\r\n\r\nAt noon.\r\n");

        assertEquals(Collections.singletonList("Lunch?"), ReportMailer.subjectsIn("Bob"));
    }
}
