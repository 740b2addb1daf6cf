package com.example.mailcheck;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.WithWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.io.InputStream;
import java.util.Properties;
import org.junit.jupiter.api.Test;

@WithWorkstation
class MailCheckTest {
    @Test
    void sendsThroughTheJarsOwnNatives(Workstation workstation) throws Exception {
        Properties expected = new Properties();
        try (InputStream in = MailCheckTest.class.getResourceAsStream("/expected.properties")) {
            expected.load(in);
        }
        assertEquals(expected.getProperty("pelmora.version"), Mapi.version());
        workstation.addExchangeProfile("Alice", workstation.addMailbox("EXSRV", "alice", "Alice Archer"));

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
