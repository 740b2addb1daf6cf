package com.korvane.pelmora.send;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

@ExtendWith(FreshWorkstation.class)
class LogonTest {
    private static void initialize(Workstation workstation) {
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.stdoutOf(Mapi::JNIinitialize);
    }

    @ParameterizedTest
    @ValueSource(strings = {"Alice Mail", "ALICE MAIL", "alice mail"})
    void logsOnWithTheProfileNameInAnyLetterCase(String name, Workstation workstation) {
        initialize(workstation);
        assertFalse(Mapi.JNIisLoggedOn());
        Mapi.JNIlogon(name);
        assertTrue(Mapi.JNIisLoggedOn());
    }

    @ParameterizedTest
    @ValueSource(strings = {"Bob Mail", "Alice", ""})
    void aNameThatIsNoProfileIsRefusedWithTheName(String name, Workstation workstation) {
        initialize(workstation);
        long logonsBefore = Workstation.callCount("MAPILogonEx");
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon(name));
        assertEquals("Specified profile not existing. " + name, failure.getMessage());
        assertFalse(Mapi.JNIisLoggedOn());
        assertEquals(logonsBefore, Workstation.callCount("MAPILogonEx"));
    }

    @Test
    void aFailingMapiLogonExNamesItsResult(Workstation workstation) {
        initialize(workstation);
        workstation.mapiemu("fault", "add", "MAPILogonEx", "0x80040111");
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon(Mailboxes.PROFILE));
        assertEquals("Unable to logon. MAPILogonEx MAPI_E_LOGON_FAILED(80040111)", failure.getMessage());
        assertFalse(Mapi.JNIisLoggedOn());
    }

    @Test
    void aProfileWithoutAnExchangePrivateStoreCannotLogOn(Workstation workstation) {
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.mapiemu("profile", "add", "Archive", "--pst", "C:\\Users\\alice\\archive.pst");
        workstation.stdoutOf(Mapi::JNIinitialize);
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon("Archive"));
        assertEquals("Can't create message. HrOpenExchangePrivateStore "
                + "Please see MSDN Documentation for MAPI error (800B0001)", failure.getMessage());
        assertFalse(Mapi.JNIisLoggedOn());
    }

    @Test
    void logonBeforeInitializeIsRefused(Workstation workstation) {
        Mailboxes.fourMailboxesAndAlicesProfile(workstation);
        workstation.mapiemu("fault", "add", "MAPIInitialize", "0x80004005");
        assertThrows(MapiException.class, Mapi::JNIinitialize);
        long logonsBefore = Workstation.callCount("MAPILogonEx");
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon(Mailboxes.PROFILE));
        assertEquals("Unable to initialize Mapi. logon", failure.getMessage());
        assertEquals(logonsBefore, Workstation.callCount("MAPILogonEx"));
    }

    @Test
    void aSecondLogonReleasesWhatTheFirstOpened(Workstation workstation) {
        initialize(workstation);
        Mapi.JNIlogon(Mailboxes.PROFILE);
        long objectsAfterFirst = Workstation.liveObjects();
        long buffersAfterFirst = Workstation.outstandingBuffers();
        Mapi.JNIlogon(Mailboxes.PROFILE);
        assertTrue(Mapi.JNIisLoggedOn());
        assertEquals(objectsAfterFirst, Workstation.liveObjects());
        assertEquals(buffersAfterFirst, Workstation.outstandingBuffers());
    }

    @Test
    void aFailedSecondLogonLeavesTheSessionLoggedOff(Workstation workstation) {
        initialize(workstation);
        Mapi.JNIlogon(Mailboxes.PROFILE);
        workstation.mapiemu("fault", "add", "MAPILogonEx", "0x80040115");
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon(Mailboxes.PROFILE));
        assertEquals("Unable to logon. MAPILogonEx MAPI_E_NETWORK_ERROR(80040115)", failure.getMessage());
        assertFalse(Mapi.JNIisLoggedOn());

        Mapi.JNIaddTo("bob");
        MapiException refused = assertThrows(MapiException.class, Mapi::JNIsend);
        assertEquals("Not currently logged on. send", refused.getMessage());
    }

    @Test
    void aNullProfileNameRaisesNullPointerException(Workstation workstation) {
        initialize(workstation);
        assertThrows(NullPointerException.class, () -> Mapi.JNIlogon(null));
        assertFalse(Mapi.JNIisLoggedOn());
    }
}
