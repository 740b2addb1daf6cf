package com.example.reports;

import com.korvane.pelmora.mail.MapiSession;
import com.korvane.pelmora.mail.ReceivedMessage;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** Mails a report file to a colleague, and lists the subjects of what arrived. */
public final class ReportMailer {
    private ReportMailer() {}

    public static void send(String profile, String recipient, Path report) {
        try (MapiSession session = MapiSession.open()) {
            session.logon(profile);
            session.newMessage()
                    .to(recipient)
                    .subject("Report " + report.getFileName())
                    .body("The report is attached.")
                    .attach(report)
                    .send();
        }
    }

    public static List<String> subjectsIn(String profile) {
        try (MapiSession session = MapiSession.open()) {
            session.logon(profile);
            List<String> subjects = new ArrayList<>();
            for (ReceivedMessage message : session.inbox().messages()) subjects.add(message.subject().orElse(""));
            return subjects;
        }
    }
}
