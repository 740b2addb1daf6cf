package com.korvane.pelmora.distribution;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.internal.NativeLibraryLoader;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * A user's program, run by the tests in a JVM of its own with the jar alone
 * on its class path: waits for the start file when given one, loads Mapi,
 * then logs on to the profile given and sends a message to itself.
 */
public final class JarProbe {
    private JarProbe() {}

    public static void main(String[] arguments) throws Exception {
        if (arguments.length > 0 && !arguments[0].isEmpty()) {
            long deadline = System.nanoTime() + 60_000_000_000L;
            while (!Files.exists(Paths.get(arguments[0])) && System.nanoTime() < deadline) {
                Thread.sleep(1);
            }
        }
        try {
            Mapi.JNIisInitialized();
        } catch (Throwable failed) {
            Throwable cause = failed instanceof ExceptionInInitializerError && failed.getCause() != null
                    ? failed.getCause() : failed;
            System.err.println(cause.getClass().getName() + ": " + cause.getMessage());
            System.exit(3);
        }
        System.out.println("loaded " + NativeLibraryLoader.loadedFrom("Quendril"));
        if (arguments.length > 1) {
            Mapi.JNIinitialize();
            System.out.println("profiles " + Arrays.toString(Mapi.JNIgetProfiles()));
            Mapi.JNIlogon(arguments[1]);
            Mapi.JNIaddTo(arguments[1]);
            Mapi.JNIsetSubject("From the jar alone");
            Mapi.JNIsetBody("Sent by a program with nothing but the jar.");
            Mapi.JNIsend();
            Mapi.JNIread();
            System.out.println("inbox " + Mapi.JNIgetMessageCountAll() + " " + Mapi.JNIgetSubject(0));
            Mapi.JNIunInitialize();
        }
    }
}
