package bench;

import com.korvane.pelmora.Mapi;
import java.io.File;

/**
 * The library's side of the benchmark, one scenario per run, against the
 * workstation MAPIEMU_ROOT names (prepared by bench/run):
 *   accessors              getSubject, getSenderName, isUnread against the JNI floor
 *   listing                the first and a second JNIread with every subject and sender
 *   operations COUNT [SHIFT]  getBody, setReadFlag, attachments, recipients, deleteMessage per call,
 *                          on COUNT messages spread over the Inbox (SHIFT moves them on)
 *   bigread                JNIread of an Inbox of one message with a large attachment
 *   attachment DIRECTORY   JNIgetAttachment of that message into DIRECTORY
 *   send FILE...           JNIsend to bob, carol and dave with the files attached
 */
public final class PelmoraBench {
    private static volatile Object sink;

    private PelmoraBench() {}

    public static void main(String[] args) {
        Mapi.JNIinitialize();
        Mapi.JNIlogon(args[0].equals("send") ? "Alice" : "Bob");
        switch (args[0]) {
            case "accessors": accessors(); break;
            case "listing": listing(); break;
            case "operations": operations(Integer.parseInt(args[1]), args.length > 2 ? Integer.parseInt(args[2]) : 0); break;
            case "bigread": bigRead(); break;
            case "attachment": attachment(args[1]); break;
            case "send": send(args); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        Mapi.JNIunInitialize();
    }

    private static void accessors() {
        Mapi.JNIread();
        int count = Mapi.JNIgetMessageCountAll();
        String[] subjects = new String[count];
        boolean[] unread = new boolean[count];
        for (int i = 0; i < count; i++) {
            subjects[i] = Mapi.JNIgetSubject(i);
            unread[i] = Mapi.JNIisUnread(i);
        }
        Floor.store(subjects, unread);
        int calls = 2_000_000;
        double subject = 0, sender = 0, isUnread = 0, floorText = 0, floorFlag = 0;
        // Alternating rounds, the first one a warm-up for the JIT, the best of the rest.
        for (int round = 0; round < 6; round++) {
            double s = Measure.nanosPer(calls, () -> { for (int i = 0; i < calls; i++) sink = Mapi.JNIgetSubject(i % count); });
            double n = Measure.nanosPer(calls, () -> { for (int i = 0; i < calls; i++) sink = Mapi.JNIgetSenderName(i % count); });
            double u = Measure.nanosPer(calls, () -> { boolean any = false; for (int i = 0; i < calls; i++) any ^= Mapi.JNIisUnread(i % count); sink = any; });
            double ft = Measure.nanosPer(calls, () -> { for (int i = 0; i < calls; i++) sink = Floor.text(i % count); });
            double ff = Measure.nanosPer(calls, () -> { boolean any = false; for (int i = 0; i < calls; i++) any ^= Floor.flag(i % count); sink = any; });
            if (round == 0) continue;
            subject = round == 1 ? s : Math.min(subject, s);
            sender = round == 1 ? n : Math.min(sender, n);
            isUnread = round == 1 ? u : Math.min(isUnread, u);
            floorText = round == 1 ? ft : Math.min(floorText, ft);
            floorFlag = round == 1 ? ff : Math.min(floorFlag, ff);
        }
        Measure.result("subject", subject, "ns");
        Measure.result("sender", sender, "ns");
        Measure.result("unread", isUnread, "ns");
        Measure.result("floor_text", floorText, "ns");
        Measure.result("floor_flag", floorFlag, "ns");
    }

    private static double readAndList() {
        long start = System.nanoTime();
        Mapi.JNIread();
        int count = Mapi.JNIgetMessageCountAll();
        for (int i = 0; i < count; i++) {
            sink = Mapi.JNIgetSubject(i);
            sink = Mapi.JNIgetSenderName(i);
        }
        return (double) (System.nanoTime() - start) / count;
    }

    private static void listing() {
        Measure.result("listing_first", readAndList(), "ns");
        Measure.result("listing_again", readAndList(), "ns");
        Measure.result("messages", Mapi.JNIgetMessageCountAll(), "");
    }

    // Each operation on `samples` different messages spread over the Inbox.
    private static void operations(int samples, int shift) {
        Mapi.JNIread();
        int count = Mapi.JNIgetMessageCountAll();
        int[] indexes = new int[samples];
        for (int k = 0; k < samples; k++) indexes[k] = (int) (((long) k * count / samples + shift) % count);
        // Warm-up on other messages, so the JIT and the caches have run once.
        for (int k = 0; k < Math.min(50, samples); k++) sink = Mapi.JNIgetBody(indexes[k] + 1 < count ? indexes[k] + 1 : 0);
        Measure.result("body", Measure.nanosPer(samples, () -> { for (int index : indexes) sink = Mapi.JNIgetBody(index); }), "ns");
        Measure.result("recipients", Measure.nanosPer(samples, () -> { for (int index : indexes) sink = Mapi.JNIgetAllRecipients(index); }), "ns");
        Measure.result("attachment_names", Measure.nanosPer(samples, () -> { for (int index : indexes) sink = Mapi.JNIgetAttachmentFileName(index); }), "ns");
        Measure.result("set_read", Measure.nanosPer(samples, () -> { for (int index : indexes) Mapi.JNIsetReadFlag(index); }), "ns");
        Measure.result("delete", Measure.nanosPer(samples, () -> { for (int index : indexes) Mapi.JNIdeleteMessage(index); }), "ns");
    }

    private static void bigRead() {
        long start = System.nanoTime();
        Mapi.JNIread();
        Measure.result("bigread", (System.nanoTime() - start) / 1e6, "ms");
        if (Mapi.JNIgetMessageCountAll() != 1) throw new IllegalStateException("expected one message");
    }

    private static void attachment(String directory) {
        Mapi.JNIread();
        System.gc();
        long baseline = Measure.startPeak();
        long start = System.nanoTime();
        String saved = Mapi.JNIgetAttachment(0, directory.endsWith("/") ? directory : directory + "/");
        Measure.result("attachment_time", (System.nanoTime() - start) / 1e6, "ms");
        Measure.result("attachment_rss", (Measure.peak() - baseline) / 1024.0, "MiB");
        File file = new File(directory, saved);
        Measure.result("attachment_bytes", file.length(), "B");
    }

    private static void send(String[] args) {
        for (String name : new String[] {"Bob Builder", "Carol Clark", "Dave Dunn"}) Mapi.JNIaddTo(name);
        Mapi.JNIsetSubject("Ten files");
        Mapi.JNIsetBody("See the attachments.");
        long bytes = 0;
        for (int i = 1; i < args.length; i++) {
            Mapi.JNIaddAttachment(args[i]);
            bytes += new File(args[i]).length();
        }
        System.gc();
        long baseline = Measure.startPeak();
        long start = System.nanoTime();
        Mapi.JNIsend();
        Measure.result("send_time", (System.nanoTime() - start) / 1e6, "ms");
        Measure.result("send_rss", (Measure.peak() - baseline) / 1024.0, "MiB");
        Measure.result("send_bytes", bytes, "B");
    }
}
