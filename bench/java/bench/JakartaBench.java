package bench;

import jakarta.mail.Multipart;
import jakarta.mail.Part;
import jakarta.mail.Session;
import jakarta.mail.internet.MimeBodyPart;
import jakarta.mail.internet.MimeMessage;
import jakarta.mail.util.SharedFileInputStream;
import java.io.BufferedInputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Properties;

/**
 * Jakarta Mail on the same files as the library:
 *   listing MAILDIR                 MimeMessage of every file, its subject and sender
 *   content MAILDIR COUNT           getContent of that many parsed messages, per call
 *   save MESSAGE DIRECTORY          saveFile of the message's attachment
 */
public final class JakartaBench {
    private static final Session SESSION = Session.getInstance(new Properties());
    private static volatile Object sink;

    private JakartaBench() {}

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "listing": listing(files(args[1])); break;
            case "content": content(files(args[1]), Integer.parseInt(args[2])); break;
            case "save": save(new File(args[1]), new File(args[2])); break;
            default: throw new IllegalArgumentException(args[0]);
        }
    }

    private static List<File> files(String maildir) {
        List<File> files = new ArrayList<>();
        for (String part : new String[] {"new", "cur"}) {
            File[] found = new File(maildir, part).listFiles();
            if (found != null) files.addAll(Arrays.asList(found));
        }
        return files;
    }

    private static MimeMessage parse(File file) throws Exception {
        try (InputStream in = new BufferedInputStream(new FileInputStream(file))) {
            return new MimeMessage(SESSION, in);
        }
    }

    private static void listing(List<File> files) throws Exception {
        long start = System.nanoTime();
        for (File file : files) {
            MimeMessage message = parse(file);
            sink = message.getSubject();
            sink = message.getFrom();
        }
        Measure.result("jakarta_listing", (double) (System.nanoTime() - start) / files.size(), "ns");
    }

    private static void content(List<File> files, int samples) throws Exception {
        MimeMessage[] messages = new MimeMessage[samples];
        for (int k = 0; k < samples; k++) messages[k] = parse(files.get((int) ((long) k * files.size() / samples)));
        MimeMessage[] warmUp = new MimeMessage[Math.min(50, samples)];
        for (int k = 0; k < warmUp.length; k++) warmUp[k] = parse(files.get(files.size() - 1 - k));
        for (MimeMessage message : warmUp) sink = message.getContent();
        long start = System.nanoTime();
        for (MimeMessage message : messages) sink = message.getContent();
        Measure.result("jakarta_content", (double) (System.nanoTime() - start) / samples, "ns");
    }

    private static void save(File file, File directory) throws Exception {
        System.gc();
        long baseline = Measure.startPeak();
        long start = System.nanoTime();
        MimeMessage message = new MimeMessage(SESSION, new SharedFileInputStream(file));
        Multipart parts = (Multipart) message.getContent();
        for (int i = 0; i < parts.getCount(); i++) {
            MimeBodyPart part = (MimeBodyPart) parts.getBodyPart(i);
            if (Part.ATTACHMENT.equalsIgnoreCase(part.getDisposition()))
                part.saveFile(new File(directory, part.getFileName()));
        }
        Measure.result("jakarta_save_time", (System.nanoTime() - start) / 1e6, "ms");
        Measure.result("jakarta_save_rss", (Measure.peak() - baseline) / 1024.0, "MiB");
    }
}
