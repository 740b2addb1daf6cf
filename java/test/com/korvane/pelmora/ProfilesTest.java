package com.korvane.pelmora;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

@ExtendWith(FreshWorkstation.class)
class ProfilesTest {
    private static final String PROFILES_KEY =
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";

    private static void addProfiles(Workstation workstation, String... names) {
        if (workstation.runMapiemu("mailbox", "list", "EXSRV").out().isEmpty())
            workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        for (String name : names) workstation.mapiemu("profile", "add", name, "--exchange", "EXSRV", "alice");
    }

    @Test
    void profilesComeInTableOrder(Workstation workstation) {
        addProfiles(workstation, "Zeta", "Alpha", "Mid");
        // One line per profile, its services indented below it.
        String[] listed = workstation.mapiemu("profile", "list").out().lines()
                .filter(line -> !line.startsWith(" "))
                .map(line -> line.replaceFirst(" \\(default\\)$", ""))
                .toArray(String[]::new);
        Mapi.JNIinitialize();

        String[] profiles = Mapi.JNIgetProfiles();
        assertArrayEquals(listed, profiles);
        assertEquals(profiles.length, Mapi.JNIgetProfileCount());
        for (int index = 0; index < profiles.length; index++) assertEquals(profiles[index], Mapi.JNIgetProfile(index));
    }

    @Test
    void indexOutsideTheListIsRefused(Workstation workstation) {
        addProfiles(workstation, "One", "Two", "Three");
        Mapi.JNIinitialize();

        String[][] cases = {
            {"-1", "Index out of range. Valid range is [0-2], current index is -1."},
            {"3", "Index out of range. Valid range is [0-2], current index is 3."},
        };
        for (String[] refused : cases) {
            MapiException failure =
                    assertThrows(MapiException.class, () -> Mapi.JNIgetProfile(Integer.parseInt(refused[0])));
            assertEquals(refused[1], failure.getMessage());
        }
        assertEquals(Mapi.JNIgetProfile(2), Mapi.JNIgetProfile(2));
    }

    @Test
    void noProfilesFailsTheStartAndListsTheProfilesKey(Workstation workstation) {
        // A value in the key is no profile, but the listing shows it.
        workstation.mapiemu("reg", "set", PROFILES_KEY, "DefaultProfile", "REG_SZ", "Gone");
        Workstation.Captured<MapiException> start =
                workstation.capture(() -> assertThrows(MapiException.class, Mapi::JNIinitialize));

        assertEquals("Unable to process profile information. Unable to query profiles. Result is 0.",
                start.value.getMessage());
        assertEquals("(1) DefaultProfile\n", start.stdout);
        assertEquals(false, Mapi.JNIisInitialized());
    }

    @Test
    void noProfilesKeyListsNothing(Workstation workstation) {
        Workstation.Captured<MapiException> start =
                workstation.capture(() -> assertThrows(MapiException.class, Mapi::JNIinitialize));
        assertEquals("Unable to process profile information. Unable to query profiles. Result is 0.",
                start.value.getMessage());
        assertEquals("", start.stdout);
    }

    @Test
    void exceptionTextCarriesNonAsciiAndIsCutAtACharacter(Workstation workstation) {
        addProfiles(workstation, "Alice");
        Mapi.JNIinitialize();

        MapiException unknown = assertThrows(MapiException.class, () -> Mapi.JNIlogon("Z\u00fcrich"));
        assertEquals("Specified profile not existing. Z\u00fcrich", unknown.getMessage());

        // 32 bytes of text, then two bytes per umlaut: the 511 bytes the buffer
        // leaves hold 239 of them whole.
        String longName = "\u00fc".repeat(600);
        MapiException cut = assertThrows(MapiException.class, () -> Mapi.JNIlogon(longName));
        assertEquals("Specified profile not existing. " + "\u00fc".repeat(239), cut.getMessage());
    }

    @Test
    void characterOutsideTheCodePageArrivesAsQuestionMark(Workstation workstation) {
        addProfiles(workstation, "Alice");
        Mapi.JNIinitialize();
        MapiException failure = assertThrows(MapiException.class, () -> Mapi.JNIlogon("\u03a9mega"));
        assertEquals("Specified profile not existing. ?mega", failure.getMessage());
    }

    @Test
    void nullArgumentRaisesNullPointerExceptionNamingIt(Workstation workstation) {
        addProfiles(workstation, "Alice");
        Mapi.JNIinitialize();

        NullPointerException failure = assertThrows(NullPointerException.class, () -> Mapi.JNIlogon(null));
        assertEquals("profileName", failure.getMessage());
        assertEquals(Arrays.asList("Alice"), Arrays.asList(Mapi.JNIgetProfiles()));
        assertEquals(false, Mapi.JNIisLoggedOn());
    }

    @Test
    void manyProfilesMakeOneArray(Workstation workstation) {
        String[] names = new String[40];
        for (int index = 0; index < names.length; index++) names[index] = String.format("Profile %02d", index);
        addProfiles(workstation, names);
        Mapi.JNIinitialize();
        assertArrayEquals(names, Mapi.JNIgetProfiles());
    }

    @Test
    void nonAsciiProfileNameRoundTrips(Workstation workstation) {
        String name = "B\u00fcro \u20acuro Z\u00fcrich";
        workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        addProfiles(workstation, name);
        Mapi.JNIinitialize();

        assertArrayEquals(new String[] {name}, Mapi.JNIgetProfiles());
        assertEquals(name, Mapi.JNIgetProfile(0));
        Mapi.JNIlogon(Mapi.JNIgetProfile(0));
        assertTrue(Mapi.JNIisLoggedOn());
    }
}
