package com.korvane.pelmora.testing;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.Supplier;
import java.util.stream.Stream;

/**
 * A fresh emulated workstation for one JVM test, and what a test asks of it.
 *
 * <pre>
 * &#64;ExtendWith(FreshWorkstation.class)
 * class SomethingTest {
 *     &#64;Test
 *     void logsOn(Workstation workstation) {
 *         workstation.mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
 *         workstation.mapiemu("profile", "add", "Alice", "--exchange", "EXSRV", "alice");
 *         String printed = workstation.stdoutOf(Mapi::JNIinitialize);
 *         ...
 *     }
 * }
 * </pre>
 *
 * The extension points this JVM (and every process started through
 * {@link #run}) at a new root before each test. After the test it destroys a
 * session the test left behind, then fails the test unless every MAPI object
 * and buffer of the emulation is back; the root is removed unless the test
 * failed, in which case its path is printed for a look.
 *
 * Text that the native code prints goes to the process's file descriptor 1;
 * {@link #stdoutOf} reads it around one action. Native bytes are in the
 * workstation's ANSI code page, Windows-1252, and are decoded with it.
 */
public final class Workstation {
    /** The ANSI code page of the emulated workstation. */
    public static final Charset ANSI = Charset.forName("windows-1252");

    static {
        System.loadLibrary("EmuProbe");
    }

    private final Path root;

    Workstation(Path root) {
        this.root = root;
        useRoot(root.toString());
    }

    public Path root() {
        return root;
    }

    /** The host path of a path below drive C: ("Windows/system32/mapisvc.inf"). */
    public Path driveC(String relative) {
        return root.resolve("drive_c").resolve(relative);
    }

    /** MAPI objects of the emulation still alive in this process. */
    public static native long liveObjects();

    /** MAPI buffers of the emulation not yet freed in this process. */
    public static native long outstandingBuffers();

    /** How often this process entered an emulated call ("MAPIInitialize", "SetCurrentDirectoryA"). */
    public static native long callCount(String call);

    /** What the action printed on standard output, natively or from Java. */
    public String stdoutOf(Runnable action) {
        return capture(() -> {
            action.run();
            return null;
        }).stdout;
    }

    /** The action's result together with what it printed. */
    public <T> Captured<T> capture(Supplier<T> action) {
        System.out.flush();
        beginStdoutCapture();
        T value;
        byte[] printed;
        try {
            value = action.get();
        } finally {
            System.out.flush();
            printed = endStdoutCapture();
        }
        return new Captured<>(value, new String(printed, ANSI));
    }

    /** Runs the mapiemu admin command against this root; fails the test unless it succeeds. */
    public ProcessResult mapiemu(String... arguments) {
        ProcessResult result = runMapiemu(arguments);
        if (result.status != 0) {
            throw new AssertionError("mapiemu " + String.join(" ", arguments) + " failed with status "
                    + result.status + ":\n" + result.out() + result.err());
        }
        return result;
    }

    /** Runs the mapiemu admin command against this root, whatever its outcome. */
    public ProcessResult runMapiemu(String... arguments) {
        List<String> command = new ArrayList<>();
        command.add(requiredProperty("pelmora.mapiemu"));
        command.add("--root");
        command.add(root.toString());
        command.addAll(Arrays.asList(arguments));
        return run(command, "");
    }

    /** Runs tarnwick against this root with the given console input. */
    public ProcessResult tarnwick(String input, String... arguments) {
        List<String> command = new ArrayList<>();
        command.add(requiredProperty("pelmora.tarnwick"));
        command.addAll(Arrays.asList(arguments));
        return run(command, input);
    }

    /** Runs a program with MAPIEMU_ROOT set to this root, feeding it input (in ANSI). */
    public ProcessResult run(List<String> command, String input) {
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("MAPIEMU_ROOT", root.toString());
        try {
            Process process = builder.start();
            ByteArrayOutputStream err = new ByteArrayOutputStream();
            Thread errReader = new Thread(() -> copy(process.getErrorStream(), err));
            errReader.start();
            Thread inputWriter = new Thread(() -> {
                try (OutputStream stdin = process.getOutputStream()) {
                    stdin.write(input.getBytes(ANSI));
                } catch (IOException closedEarly) {
                    // The program stopped reading; its status tells the rest.
                }
            });
            inputWriter.start();
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            copy(process.getInputStream(), out);
            if (!process.waitFor(120, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                throw new AssertionError("timed out: " + command);
            }
            errReader.join();
            inputWriter.join();
            return new ProcessResult(process.exitValue(), out.toByteArray(), err.toByteArray());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new AssertionError("interrupted: " + command, e);
        }
    }

    /** What {@link #capture} saw: the action's result and the printed text. */
    public static final class Captured<T> {
        public final T value;
        public final String stdout;

        Captured(T value, String stdout) {
            this.value = value;
            this.stdout = stdout;
        }
    }

    /** A finished process: exit status and its two output streams. */
    public static final class ProcessResult {
        public final int status;
        public final byte[] outBytes;
        public final byte[] errBytes;

        ProcessResult(int status, byte[] outBytes, byte[] errBytes) {
            this.status = status;
            this.outBytes = outBytes;
            this.errBytes = errBytes;
        }

        public String out() {
            return new String(outBytes, ANSI);
        }

        public String err() {
            return new String(errBytes, ANSI);
        }
    }

    void removeRoot() {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static String requiredProperty(String name) {
        String value = System.getProperty(name);
        if (value == null) throw new IllegalStateException("system property " + name + " is not set");
        return value;
    }

    private static void copy(InputStream from, ByteArrayOutputStream to) {
        try {
            from.transferTo(to);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static native void useRoot(String root);

    private static native void beginStdoutCapture();

    private static native byte[] endStdoutCapture();
}
