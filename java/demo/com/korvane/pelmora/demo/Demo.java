package com.korvane.pelmora.demo;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * The whole road on one workstation: list the profiles, send a message with an
 * attachment from Alice's profile to Bob, then read it from Bob's profile and
 * save the attachment. The argument is the workstation's root; C:\ is its
 * drive_c folder.
 */
public final class Demo {
    public static void main(String[] args) throws Exception {
        Path root = Path.of(args[0]);
        Path driveC = root.resolve("drive_c");
        Files.createDirectories(driveC.resolve("demo/saved"));
        Files.writeString(driveC.resolve("demo/report.txt"), "Quarterly figures: all green.\n", StandardCharsets.UTF_8);

        try {
            Mapi.JNIinitialize();
            System.out.println("Profiles: " + Arrays.toString(Mapi.JNIgetProfiles()));

            Mapi.JNIlogon("Alice");
            Mapi.JNIaddTo("Bob Baker");
            Mapi.JNIsetSubject("Quarterly report");
            Mapi.JNIsetBody("Hello Bob,\nthe report is attached.\nAlice");
            Mapi.JNIaddAttachment("C:\\demo\\report.txt");
            Mapi.JNIsend();
            System.out.println("Alice sent the report.");
            Mapi.JNIunInitialize();

            Mapi.JNIinitialize();
            Mapi.JNIlogon("Bob");
            Mapi.JNIread();
            int count = Mapi.JNIgetMessageCountAll();
            System.out.println("Bob's Inbox: " + count + " message(s), " + Mapi.JNIgetMessageCountUnread() + " unread");
            for (int i = 0; i < count; i++) {
                System.out.println("  From:    " + Mapi.JNIgetSenderName(i));
                System.out.println("  Subject: " + Mapi.JNIgetSubject(i));
                System.out.println("  To:      " + Arrays.toString(Mapi.JNIgetRecipients(i, 0)));
                System.out.println("  Body:    " + Mapi.JNIgetBody(i).replace("\n", "\n           "));
                if (Mapi.JNIhasAttachment(i)) {
                    String saved = Mapi.JNIgetAttachment(i, "C:\\demo\\saved\\");
                    System.out.println("  Saved attachment(s) " + saved + " into C:\\demo\\saved\\");
                }
                Mapi.JNIsetReadFlag(i);
            }
            Mapi.JNIunInitialize();
        } catch (MapiException failure) {
            System.out.println("MapiException: " + failure.getMessage());
            Mapi.JNIunInitialize();
            System.exit(1);
        }

        Path saved = driveC.resolve("demo/saved/report.txt");
        System.out.println("Saved file says: " + Files.readString(saved, StandardCharsets.UTF_8).trim());
    }
}
