package com.korvane.pelmora;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.api.function.Executable;

@ExtendWith(FreshWorkstation.class)
class SessionLifeTest {

    private static void addProfile(Workstation workstation, String name) {
        if (workstation.runMapiemu("mailbox", "list", "EXSRV").out().isEmpty())
            workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        workstation.mapiemu("profile", "add", name, "--exchange", "EXSRV", "alice");
    }

    @Test
    void secondInitializeOnlySaysSoAndKeepsTheSession(Workstation workstation) {
        addProfile(workstation, "Alice");
        assertEquals("", workstation.stdoutOf(Mapi::JNIinitialize));
        long startups = Workstation.callCount("MAPIInitialize");

        workstation.mapiemu("mailbox", "add", "EXSRV", "bob", "Bob Baker");
        workstation.mapiemu("profile", "add", "Bob", "--exchange", "EXSRV", "bob");
        assertEquals("Mapi instance already active but reinitialized. \n", workstation.stdoutOf(Mapi::JNIinitialize));

        assertEquals(startups, Workstation.callCount("MAPIInitialize"));
        assertTrue(Mapi.JNIisInitialized());
        assertArrayEquals(new String[] {"Alice"}, Mapi.JNIgetProfiles());
    }

    @Test
    void unInitializeWithoutSessionSaysAlreadyDeleted(Workstation workstation) {
        assertEquals("Already deleted!\n", workstation.stdoutOf(Mapi::JNIunInitialize));

        addProfile(workstation, "Alice");
        Mapi.JNIinitialize();
        assertEquals("", workstation.stdoutOf(Mapi::JNIunInitialize));
        assertEquals("Already deleted!\n", workstation.stdoutOf(Mapi::JNIunInitialize));
    }

    @Test
    void flagsAreFalseWithoutSession(Workstation workstation) {
        assertFalse(Mapi.JNIisInitialized());
        assertFalse(Mapi.JNIisLoggedOn());

        addProfile(workstation, "Alice");
        Mapi.JNIinitialize();
        assertTrue(Mapi.JNIisInitialized());
        assertFalse(Mapi.JNIisLoggedOn());

        Mapi.JNIunInitialize();
        assertFalse(Mapi.JNIisInitialized());
        assertFalse(Mapi.JNIisLoggedOn());
    }

    @Test
    void sessionMethodsWithoutSessionRaiseUnknown() {
        Executable[] calls = {
            Mapi::JNIgetProfiles,
            () -> Mapi.JNIgetProfile(0),
            Mapi::JNIgetProfileCount,
            Mapi::JNIgetError,
            () -> Mapi.JNIlogon("Alice"),
            Mapi::JNIread,
            () -> Mapi.JNIaddTo("alice"),
        };
        for (Executable call : calls) {
            MapiException failure = assertThrows(MapiException.class, call);
            assertEquals("Unknown.", failure.getMessage());
        }
    }

    @Test
    void failedStartLeavesAnUninitializedSessionInPlace(Workstation workstation) {
        MapiException failure = assertThrows(MapiException.class, Mapi::JNIinitialize);
        assertEquals("Unable to process profile information. Unable to query profiles. Result is 0.",
                failure.getMessage());
        assertFalse(Mapi.JNIisInitialized());

        // The session stays until it is destroyed: no second start, and the
        // profile operations answer as before a start.
        addProfile(workstation, "Alice");
        assertEquals("Mapi instance already active but reinitialized. \n", workstation.stdoutOf(Mapi::JNIinitialize));
        assertArrayEquals(new String[0], Mapi.JNIgetProfiles());
        assertEquals(0, Mapi.JNIgetProfileCount());
        MapiException notStarted = assertThrows(MapiException.class, () -> Mapi.JNIgetProfile(0));
        assertEquals("Unable to initialize Mapi. getProfile", notStarted.getMessage());

        Mapi.JNIunInitialize();
        Mapi.JNIinitialize();
        assertTrue(Mapi.JNIisInitialized());
    }

    @Test
    void failedMapiStartNamesTheCall(Workstation workstation) {
        addProfile(workstation, "Alice");
        workstation.mapiemu("fault", "add", "MAPIInitialize", "0x80040605");
        MapiException failure = assertThrows(MapiException.class, Mapi::JNIinitialize);
        assertEquals("Unable to initialize Mapi. MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)",
                failure.getMessage());
        assertFalse(Mapi.JNIisInitialized());
    }

    @Test
    void getErrorAsksMapiOnlyAfterAFailureInAMapiSession(Workstation workstation) {
        workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        addProfile(workstation, "Alice");
        Mapi.JNIinitialize();
        assertNull(Mapi.JNIgetError());

        workstation.mapiemu("fault", "add", "IMAPISession::OpenMsgStore", "8004010F");
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon("Alice"));
        assertEquals("Unable to logon. OpenMsgStore MAPI_E_NOT_FOUND(8004010F)", failure.getMessage());
        String mapiText = Mapi.JNIgetError();
        assertNotNull(mapiText);
        assertFalse(mapiText.isEmpty());
        assertEquals(mapiText, Mapi.JNIgetError());
    }
}
