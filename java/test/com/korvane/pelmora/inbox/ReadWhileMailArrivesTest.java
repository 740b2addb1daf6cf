package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static com.korvane.pelmora.inbox.Mailboxes.SERVER;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/** Reading an Inbox while another process keeps delivering into it. */
@ExtendWith(FreshWorkstation.class)
class ReadWhileMailArrivesTest {
    private static final int MESSAGES = 1000;
    private static final int READS = 200;

    @Test
    void everyReadSucceedsWithTheMessagesCompleteAtOneMoment(Workstation workstation) throws Exception {
        Mailboxes.addBob(workstation);
        Path outgoing = Files.createDirectories(workstation.root().resolve("to-deliver"));
        for (int n = 1; n <= MESSAGES; n++) {
            Files.write(outgoing.resolve(String.format("%04d.eml", n)), message(n).getBytes(Workstation.ANSI));
        }
        Path arrived = workstation.root().resolve("exchange").resolve(SERVER).resolve("bob").resolve("new");
        Mapi.JNIinitialize();
        Mapi.JNIlogon(BOB);

        // One process delivers the messages one after another, in order.
        ProcessBuilder deliverer = new ProcessBuilder("sh", "-c",
                "for f in \"$1\"/*.eml; do \"$0\" deliver " + SERVER + " bob \"$f\" >/dev/null || exit 1; done",
                System.getProperty("pelmora.mapiemu"), outgoing.toString());
        deliverer.environment().put("MAPIEMU_ROOT", workstation.root().toString());
        deliverer.redirectErrorStream(true).redirectOutput(new File("/dev/null"));
        Process delivering = deliverer.start();

        List<String> faults = new ArrayList<>();
        int readsWhileDelivering = 0;
        for (int read = 0; read < READS; read++) {
            // The reads spread over the deliveries: about five new messages each.
            waitForArrivals(arrived, Math.min(MESSAGES, read * MESSAGES / READS), delivering);
            boolean wasDelivering = delivering.isAlive();
            try {
                Mapi.JNIread();
                String fault = notOneMomentOfTheInbox();
                if (fault != null) faults.add("read " + read + ": " + fault);
            } catch (MapiException e) {
                faults.add("read " + read + ": " + e.getMessage() + " / " + Mapi.JNIgetError());
            }
            if (wasDelivering && delivering.isAlive()) readsWhileDelivering++;
        }
        assertEquals(true, delivering.waitFor(120, TimeUnit.SECONDS), "the deliveries end");
        assertEquals(0, delivering.exitValue());

        assertEquals(List.of(), faults);
        System.out.println(readsWhileDelivering + " of " + READS + " reads ran while messages arrived");
        Mapi.JNIread();
        assertEquals(MESSAGES, Mapi.JNIgetMessageCountAll());
    }

    // Messages arrive in order, so the Inbox at any moment holds 1 to k:
    // anything else names what is wrong.
    private static String notOneMomentOfTheInbox() {
        int count = Mapi.JNIgetMessageCountAll();
        TreeSet<String> subjects = new TreeSet<>();
        for (int i = 0; i < count; i++) subjects.add(Mapi.JNIgetSubject(i));
        TreeSet<String> expected = new TreeSet<>();
        for (int n = 1; n <= count; n++) expected.add(subject(n));
        return subjects.equals(expected) ? null : count + " rows, subjects " + subjects.first() + " .. " + subjects.last()
                + " (" + subjects.size() + " different)";
    }

    private static void waitForArrivals(Path arrived, int count, Process delivering)
            throws IOException, InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(5);
        while (delivering.isAlive() && filesIn(arrived) < count && System.nanoTime() < deadline) Thread.sleep(2);
    }

    private static long filesIn(Path directory) throws IOException {
        if (!Files.isDirectory(directory)) return 0;
        try (Stream<Path> files = Files.list(directory)) {
            return files.count();
        }
    }

    private static String subject(int n) {
        return String.format("Arrival %04d", n);
    }

    private static String message(int n) {
        return "From: Carol Sender <carol@example.com>\r\n"
                + "To: Bob Builder <bob@example.com>\r\n"
                + "Subject: " + subject(n) + "\r\n"
                + "MIME-Version: 1.0\r\n"
                + "Content-Type: text/plain; charset=us-ascii\r\n"
                + "\r\n"
                + "Message number " + n + ".\r\n";
    }
}
