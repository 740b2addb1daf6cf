package com.example.mailcheck;

import com.korvane.pelmora.Mapi;

/** Sends a message to a profile's own mailbox and counts its Inbox. */
public final class MailCheck {
    private MailCheck() {}

    public static int sendToSelfAndCount(String profile, String subject) {
        Mapi.JNIinitialize();
        try {
            Mapi.JNIlogon(profile);
            Mapi.JNIaddTo(profile);
            Mapi.JNIsetSubject(subject);
            Mapi.JNIsetBody("Checked by MailCheck.");
            Mapi.JNIsend();
            Mapi.JNIread();
            return Mapi.JNIgetMessageCountAll();
        } finally {
            Mapi.JNIunInitialize();
        }
    }
}
