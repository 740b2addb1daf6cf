package com.korvane.pelmora.testing;

import com.korvane.pelmora.internal.NativeLibraryLoader;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Optional;

/**
 * The kit's native library: the workstation's admin operations, the same
 * code the {@code mapiemu} command runs. It is loaded the way Mapi's is (see
 * NativeLibraryLoader), and after {@code com.korvane.pelmora.Mapi}, so both
 * use the one emulated workstation library the process has loaded.
 */
final class KitNatives {
    static {
        LinuxFace.require();
        try {
            Class.forName("com.korvane.pelmora.Mapi", true, KitNatives.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            throw new IllegalStateException("pelmora-testing needs the pelmora jar on the class path", e);
        }
        NativeLibraryLoader.load(KitNatives.class, "PelmoraTesting", KitVersion.TEXT, KitNatives::libraryVersion);
    }

    private KitNatives() {}

    /**
     * A program the jar carries beside the native library (mapiemu, tarnwick),
     * when the library came from the jar; made executable, as the copy from
     * the jar is not.
     */
    static Optional<Path> carriedProgram(String name) {
        String loadedFrom = NativeLibraryLoader.loadedFrom("PelmoraTesting");
        if (loadedFrom == null || !loadedFrom.startsWith("/")) return Optional.empty();
        Path program = Paths.get(loadedFrom).resolveSibling(name);
        if (!Files.isRegularFile(program)) return Optional.empty();
        try {
            if (!Files.isExecutable(program))
                Files.setPosixFilePermissions(program, PosixFilePermissions.fromString("rwx------"));
        } catch (IOException e) {
            throw new UncheckedIOException("cannot make " + program + " executable", e);
        }
        return Optional.of(program);
    }

    /** The version the native library was built as. */
    static native String libraryVersion();

    static synchronized native void useRoot(String root);
    static synchronized native void makeWorkstation(String root);

    /** Server, alias, display name, SMTP address. */
    static synchronized native String[] addMailbox(String server, String alias, String displayName, String smtpAddress);
    /** Four texts per mailbox, as {@link #addMailbox}. */
    static synchronized native String[] mailboxes(String server);

    static synchronized native void addExchangeProfile(String name, String server, String mailbox);
    static synchronized native void addPersonalFoldersProfile(String name, String path);
    /** Per profile: name, "default" or "", the number of services, the service lines. */
    static synchronized native String[] profiles();
    static synchronized native String removeProfile(String name);
    static synchronized native String setDefaultProfile(String name);

    /** The delivered file's path. */
    static synchronized native String deliver(String server, String alias, byte[] contents, boolean read);
    /** See {@link StoredMail#fromNative}. */
    static synchronized native String[] messages(String server, String alias, String folder);

    static synchronized native void setRegistryValue(String key, String name, int type, byte[] data);
    static synchronized native byte[] registryValue(String key, String name, int[] type);
    static synchronized native void deleteRegistryKey(String key);
    static synchronized native void deleteRegistryValue(String key, String name);
    static synchronized native void setRegistryWriteDenied(String key, boolean denied);

    static synchronized native void addFault(String call, int result, long occurrence);
    static synchronized native void clearFaults();
    static synchronized native String[] knownFaultCalls();

    static synchronized native String hostPath(String windowsPath);

    static native long liveObjects();
    static native long outstandingBuffers();
    static native long callCount(String call);

    static synchronized native void beginStdoutCapture();
    /** What was printed since the capture began; passed on to the real standard output when asked to. */
    static synchronized native byte[] endStdoutCapture(boolean passOn);
}
