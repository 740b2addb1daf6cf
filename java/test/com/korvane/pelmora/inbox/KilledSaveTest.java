package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.BOB;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Base64;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/**
 * A process killed while it saves a large attachment: under the attachment's
 * name there is nothing, or the whole file; what else it leaves is a
 * temporary file nobody takes for the attachment.
 */
@ExtendWith(FreshWorkstation.class)
class KilledSaveTest {
    private static final int KILLS = 50;
    private static final int SIZE = 30 << 20;

    /** The process that is killed: saves the first message's attachments again and again. */
    public static final class SaveForever {
        public static void main(String[] arguments) {
            Mapi.JNIinitialize();
            Mapi.JNIlogon(arguments[0]);
            Mapi.JNIread();
            System.out.println("saving");
            System.out.flush();
            for (long saves = 1;; saves++) {
                Mapi.JNIgetAttachment(0, arguments[1]);
                System.out.println("saved " + saves);
                System.out.flush();
            }
        }
    }

    @Test
    void aKilledSaveLeavesTheWholeFileOrNoneUnderItsName(Workstation workstation) throws Exception {
        Mailboxes.addBob(workstation);
        byte[] attachment = new byte[SIZE];
        new Random(7).nextBytes(attachment);
        deliverWithAttachment(workstation, "big.bin", attachment);
        Path saved = Files.createDirectories(workstation.driveC("saved"));
        Path file = saved.resolve("big.bin");

        long seed = System.nanoTime();
        Random delays = new Random(seed);
        long saveMillis = millisOfOneSave(workstation);
        int cutShort = 0;
        for (int kill = 0; kill < KILLS; kill++) {
            // Every other run starts with a complete file there, to be replaced.
            if (kill % 2 == 0) Files.deleteIfExists(file);
            Process saver = startSaver(workstation);
            awaitLine(saver, "saving");
            Thread.sleep(delays.nextInt((int) (2 * saveMillis) + 1));
            saver.destroyForcibly();
            assertTrue(saver.waitFor(30, TimeUnit.SECONDS));

            if (Files.exists(file)) {
                assertTrue(Arrays.equals(attachment, Files.readAllBytes(file)),
                        "kill " + kill + " (seed " + seed + ") left big.bin cut short: " + Files.size(file) + " bytes");
            }
            List<String> others = namesIn(saved);
            others.remove("big.bin");
            for (String name : others) {
                assertTrue(name.matches("~[0-9A-F]{8}\\.tmp"), "kill " + kill + " left " + name);
                Files.delete(saved.resolve(name));
                cutShort++;
            }
        }
        System.out.println(cutShort + " of " + KILLS + " kills came while the file was being written"
                + " (one save takes about " + saveMillis + " ms)");
    }

    // One uninterrupted save: it also shows that the saver works at all.
    private static long millisOfOneSave(Workstation workstation) throws Exception {
        Process saver = startSaver(workstation);
        BufferedReader lines = awaitLine(saver, "saving");
        long start = System.nanoTime();
        String line = lines.readLine();
        long millis = TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - start);
        saver.destroyForcibly();
        saver.waitFor();
        assertEquals("saved 1", line);
        return Math.max(1, millis);
    }

    private static Process startSaver(Workstation workstation) throws IOException {
        String java = ProcessHandle.current().info().command().orElse("java");
        String classPath = jarOf(Mapi.class) + File.pathSeparator + jarOf(SaveForever.class);
        ProcessBuilder builder = new ProcessBuilder(java, "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", classPath, SaveForever.class.getName(), BOB, "C:\\saved\\");
        builder.environment().put("MAPIEMU_ROOT", workstation.root().toString());
        builder.redirectErrorStream(true);
        return builder.start();
    }

    private static BufferedReader awaitLine(Process process, String expected) throws IOException {
        BufferedReader lines = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
        List<String> before = new ArrayList<>();
        for (String line; (line = lines.readLine()) != null; before.add(line)) {
            if (line.equals(expected)) return lines;
        }
        throw new AssertionError("the saver ended before \"" + expected + "\": " + before);
    }

    private static String jarOf(Class<?> type) {
        try {
            return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
        } catch (java.net.URISyntaxException e) {
            throw new IllegalStateException(e);
        }
    }

    private static void deliverWithAttachment(Workstation workstation, String name, byte[] contents) throws IOException {
        String message = "From: Carol Sender <carol@example.com>\r\n"
                + "To: Bob Builder <bob@example.com>\r\n"
                + "Subject: Large file\r\n"
                + "MIME-Version: 1.0\r\n"
                + "Content-Type: multipart/mixed; boundary=\"large\"\r\n"
                + "\r\n"
                + "--large\r\n"
                + "Content-Type: text/plain; charset=us-ascii\r\n"
                + "\r\n"
                + "The file.\r\n"
                + "--large\r\n"
                + "Content-Type: application/octet-stream\r\n"
                + "Content-Disposition: attachment; filename=\"" + name + "\"\r\n"
                + "Content-Transfer-Encoding: base64\r\n"
                + "\r\n"
                + Base64.getMimeEncoder().encodeToString(contents) + "\r\n"
                + "--large--\r\n";
        Path eml = workstation.root().resolve("large.eml");
        Files.write(eml, message.getBytes(StandardCharsets.US_ASCII));
        workstation.mapiemu("deliver", Mailboxes.SERVER, "bob", eml.toString());
        Files.delete(eml);
    }

    private static List<String> namesIn(Path directory) throws IOException {
        try (Stream<Path> files = Files.list(directory)) {
            return files.map(path -> path.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }
}
