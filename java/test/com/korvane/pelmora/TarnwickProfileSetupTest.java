package com.korvane.pelmora;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/**
 * A new user's way through a fresh workstation: tarnwick sets up an Exchange
 * profile, and this JVM, another process, logs on to it and sends mail.
 */
@ExtendWith(FreshWorkstation.class)
class TarnwickProfileSetupTest {
    private static final String PROMPTS =
            "Enter name for profile: Enter Exchange mailbox name: Enter Exchange server name: ";

    @Test
    void profileMadeByTarnwickLogsOnAndSends(Workstation workstation) {
        workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        workstation.mapiemu("mailbox", "add", "EXSRV", "bob", "Bob Baker");

        // The stock service file does not know the Exchange service yet.
        Workstation.ProcessResult refused = workstation.tarnwick("First alice EXSRV\n", "-i");
        assertEquals(PROMPTS + "CreateMsgService MAPI_E_NOT_FOUND(8004010F)"
                + "Failed to create profile with IProfAdmin interface.\n", refused.out());
        assertEquals(255, refused.status);

        Workstation.ProcessResult patched = workstation.tarnwick("", "-p");
        assertEquals(0, patched.status);
        assertTrue(patched.out().contains("Created entry section: MSEMS\n"), patched.out());

        // The first attempt left its profile behind, so the user picks a new name.
        Workstation.ProcessResult created = workstation.tarnwick("Alice alice EXSRV\n", "-i");
        assertEquals(PROMPTS + "Profile created successfully using IProfAdmin interface.\n", created.out());
        assertEquals(0, created.status);

        workstation.stdoutOf(Mapi::JNIinitialize);
        assertTrue(Arrays.asList(Mapi.JNIgetProfiles()).contains("Alice"));
        Mapi.JNIlogon("Alice");
        assertTrue(Mapi.JNIisLoggedOn());
        Mapi.JNIaddTo("Bob Baker");
        Mapi.JNIsetSubject("Set up by tarnwick");
        Mapi.JNIsetBody("The profile works.");
        workstation.stdoutOf(Mapi::JNIsend);
        workstation.stdoutOf(Mapi::JNIunInitialize);

        String inbox = workstation.mapiemu("list", "EXSRV", "bob").out();
        assertTrue(inbox.contains("Set up by tarnwick"), inbox);
        assertTrue(inbox.contains("Alice Archer"), inbox);
    }
}
