package com.korvane.pelmora.demo;

import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.mail.Attachment;
import com.korvane.pelmora.mail.Inbox;
import com.korvane.pelmora.mail.MapiSession;
import com.korvane.pelmora.mail.ReceivedMessage;
import com.korvane.pelmora.mail.RecipientType;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The whole road on one workstation: list the profiles, send a message with an
 * attachment from Alice's profile to Bob, then read it from Bob's profile and
 * save the attachment. The argument is a directory for the demo's files.
 */
public final class Demo {
    public static void main(String[] args) throws Exception {
        Path directory = Paths.get(args[0]);
        Path report = directory.resolve("report.txt");
        Path saved = Files.createDirectories(directory.resolve("saved"));
        Files.write(report, "Quarterly figures: all green.\n".getBytes(StandardCharsets.UTF_8));

        try (MapiSession session = MapiSession.open()) {
            System.out.println("Profiles: " + session.profiles());

            session.logon("Alice");
            session.newMessage()
                    .to("Bob Baker")
                    .subject("Quarterly report")
                    .body("Hello Bob,\nthe report is attached.\nAlice")
                    .attach(report)
                    .send();
            System.out.println("Alice sent the report.");

            session.logon("Bob");
            Inbox inbox = session.inbox();
            System.out.println("Bob's Inbox: " + inbox.size() + " message(s), " + inbox.unreadCount() + " unread");
            for (ReceivedMessage message : inbox.messages()) {
                System.out.println("  From:    " + message.senderName().orElse("(nobody)"));
                System.out.println("  Subject: " + message.subject().orElse("(none)"));
                System.out.println("  To:      " + message.recipients(RecipientType.TO));
                System.out.println("  Body:    " + message.body().orElse("").replace("\n", "\n           "));
                for (Attachment attachment : message.attachments())
                    System.out.println("  Saved " + attachment + " as " + attachment.saveTo(saved));
                message.markRead();
            }
        } catch (MapiException failure) {
            System.out.println("MapiException (" + failure.getError() + "): " + failure.getMessage());
            System.exit(1);
        }

        System.out.println("Saved file says: "
                + new String(Files.readAllBytes(saved.resolve("report.txt")), StandardCharsets.UTF_8).trim());
    }
}
