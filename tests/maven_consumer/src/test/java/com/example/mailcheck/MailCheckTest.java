package com.example.mailcheck;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import org.junit.jupiter.api.Test;

class MailCheckTest {
    @Test
    void sendsThroughTheJarsOwnNatives() {
        assertEquals(System.getProperty("expected.pelmora.version"), Mapi.version());
        assertEquals(1, MailCheck.sendToSelfAndCount("Alice", "From a Maven build"));
        Mapi.JNIinitialize();
        try {
            Mapi.JNIlogon("Alice");
            Mapi.JNIread();
            assertEquals("From a Maven build", Mapi.JNIgetSubject(0));
        } finally {
            Mapi.JNIunInitialize();
        }
    }
}
