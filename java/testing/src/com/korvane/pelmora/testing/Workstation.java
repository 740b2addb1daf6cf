package com.korvane.pelmora.testing;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.Optional;
import java.util.concurrent.TimeUnit;
import java.util.function.Supplier;
import java.util.stream.Stream;

/**
 * An emulated Windows workstation for tests of mail code: its registry, its
 * MAPI profiles, the mailboxes of its emulated Exchange servers and its fault
 * plan, all in one directory, the root. Every operation runs in this process,
 * through the same code as the {@code mapiemu} command.
 *
 * <p>The process uses one workstation at a time: {@link #create()} makes a
 * fresh one and points the process at it, so the next
 * {@code Mapi.JNIinitialize()} sees its profiles. Usually the JUnit 5
 * extension {@link FreshWorkstation} does that for each test.
 *
 * <p>Drives: {@code C:} (and any other letter) is {@code <root>/drive_c}
 * (and so on), inside the workstation; {@code Z:} is the host's {@code /}, as
 * Wine maps it, so {@link #dosPath(Path)} names any host file as a Windows
 * path, for example to attach it.
 *
 * <p>Texts go to and from the workstation as Java strings; mail code sees them
 * in the workstation's ANSI code page, Windows-1252 ({@link #ANSI}). Bad input
 * throws {@link IllegalArgumentException}; a workstation that cannot do what
 * was asked throws {@link WorkstationException}.
 */
public final class Workstation implements AutoCloseable {
    /** The ANSI code page of the emulated workstation. */
    public static final Charset ANSI = Charset.forName("windows-1252");

    /**
     * The key of the JUnit resource lock that keeps tests using the
     * workstation from running at the same time: the MAPI session and the
     * workstation are the process's, not a thread's.
     */
    public static final String LOCK = "com.korvane.pelmora.testing.Workstation";

    /** The drive that reaches the host's file system. */
    public static final String HOST_DRIVE = "Z:";

    private static final Object CURRENT_LOCK = new Object();
    private static Workstation current;

    private final Path root;

    private Workstation(Path root) {
        this.root = root;
    }

    /**
     * A fresh workstation in a new directory of java.io.tmpdir, now the
     * process's workstation. Off Linux, an UnsupportedOperationException.
     */
    public static Workstation create() {
        LinuxFace.require();
        try {
            return at(Files.createTempDirectory("pelmora-ws-"));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /**
     * The workstation at root, made there when the directory holds none yet,
     * now the process's workstation.
     */
    public static Workstation at(Path root) {
        LinuxFace.require();
        Path absolute = root.toAbsolutePath().normalize();
        KitNatives.makeWorkstation(absolute.toString());
        Workstation workstation = new Workstation(absolute);
        synchronized (CURRENT_LOCK) {
            KitNatives.useRoot(absolute.toString());
            current = workstation;
        }
        return workstation;
    }

    /** The workstation the process uses now, if one was set through the kit. */
    public static Optional<Workstation> current() {
        synchronized (CURRENT_LOCK) {
            return Optional.ofNullable(current);
        }
    }

    public Path root() {
        return root;
    }

    /** The host path of a path below drive C: ("Windows/system32/mapisvc.inf"). */
    public Path driveC(String relative) {
        return root.resolve("drive_c").resolve(relative);
    }

    /**
     * A host file as a Windows path on the host drive: /tmp/report.csv is
     * Z:\tmp\report.csv. Mail code takes it wherever it takes a Windows path,
     * for example as an attachment.
     */
    public static String dosPath(Path hostPath) {
        Path absolute = hostPath.toAbsolutePath().normalize();
        String text = absolute.toString();
        if (!ANSI.newEncoder().canEncode(text))
            throw new IllegalArgumentException("the path cannot be written in Windows-1252: " + text);
        return HOST_DRIVE + text.replace('/', '\\');
    }

    /** Where a Windows path of this workstation lies on the host: C:\out\a.txt is &lt;root&gt;/drive_c/out/a.txt. */
    public Path hostPath(String windowsPath) {
        return Paths.get(KitNatives.hostPath(windowsPath));
    }

    // Mailboxes.

    /** A mailbox with the SMTP address alias@server; the server is made when new. */
    public Mailbox addMailbox(String server, String alias, String displayName) {
        return Mailbox.fromNative(KitNatives.addMailbox(server, alias, displayName, null), 0);
    }

    public Mailbox addMailbox(String server, String alias, String displayName, String smtpAddress) {
        return Mailbox.fromNative(KitNatives.addMailbox(server, alias, displayName, nonNull(smtpAddress, "smtpAddress")), 0);
    }

    /** The server's mailboxes in the order of their aliases. */
    public List<Mailbox> mailboxes(String server) {
        String[] fields = KitNatives.mailboxes(server);
        List<Mailbox> mailboxes = new ArrayList<>();
        for (int i = 0; i < fields.length; i += 4) mailboxes.add(Mailbox.fromNative(fields, i));
        return Collections.unmodifiableList(mailboxes);
    }

    // Profiles.

    /** A profile with the Microsoft Exchange Server service for the mailbox. The first profile is the default. */
    public void addExchangeProfile(String name, Mailbox mailbox) {
        addExchangeProfile(name, mailbox.server(), mailbox.alias());
    }

    public void addExchangeProfile(String name, String server, String alias) {
        KitNatives.addExchangeProfile(name, server, alias);
    }

    /** A profile with a Personal Folders service keeping its folders at the Windows path ("C:\Mail\archive.pst"). */
    public void addPersonalFoldersProfile(String name, String windowsPath) {
        KitNatives.addPersonalFoldersProfile(name, windowsPath);
    }

    /** The same with the folders in a host file, named on the host drive. */
    public void addPersonalFoldersProfile(String name, Path hostFile) {
        addPersonalFoldersProfile(name, dosPath(hostFile));
    }

    public List<Profile> profiles() {
        return Profile.fromNative(KitNatives.profiles());
    }

    public Optional<Profile> defaultProfile() {
        return profiles().stream().filter(Profile::isDefault).findFirst();
    }

    /** Makes the profile (named without regard to case) the default one. */
    public void setDefaultProfile(String name) {
        KitNatives.setDefaultProfile(name);
    }

    public void removeProfile(String name) {
        KitNatives.removeProfile(name);
    }

    // Mail.

    /** Whether a delivered message arrives read or unread. */
    public enum Arrival {
        UNREAD,
        READ
    }

    /** Puts an RFC 5322 message into the mailbox's Inbox, unread. */
    public StoredMail deliver(Mailbox to, byte[] message) {
        return deliver(to, message, Arrival.UNREAD);
    }

    public StoredMail deliver(Mailbox to, byte[] message, Arrival arrival) {
        String file = KitNatives.deliver(to.server(), to.alias(), nonNull(message, "message"), arrival == Arrival.READ);
        Path delivered = Paths.get(file);
        for (StoredMail mail : messages(to, Folder.INBOX))
            if (mail.file().equals(delivered)) return mail;
        throw new WorkstationException("the delivered message " + file + " is no longer in the Inbox");
    }

    /** The message text, written as UTF-8 (headers with non-ASCII text want encoded words). */
    public StoredMail deliver(Mailbox to, String message) {
        return deliver(to, message, Arrival.UNREAD);
    }

    public StoredMail deliver(Mailbox to, String message, Arrival arrival) {
        return deliver(to, nonNull(message, "message").getBytes(StandardCharsets.UTF_8), arrival);
    }

    /** The message in an .eml file. */
    public StoredMail deliver(Mailbox to, Path messageFile) {
        return deliver(to, messageFile, Arrival.UNREAD);
    }

    public StoredMail deliver(Mailbox to, Path messageFile, Arrival arrival) {
        try {
            return deliver(to, Files.readAllBytes(messageFile), arrival);
        } catch (IOException e) {
            throw new UncheckedIOException("cannot read the message file " + messageFile, e);
        }
    }

    /** The messages of the mailbox's Inbox, oldest delivery first. */
    public List<StoredMail> messages(Mailbox mailbox) {
        return messages(mailbox, Folder.INBOX);
    }

    public List<StoredMail> messages(Mailbox mailbox, Folder folder) {
        return StoredMail.fromNative(KitNatives.messages(mailbox.server(), mailbox.alias(), folder.displayName()));
    }

    // The registry.

    /**
     * Sets a value, making missing keys. The key is HKEY_LOCAL_MACHINE\... or
     * HKLM\..., HKEY_CURRENT_USER\... or HKCU\...; the name "" is the key's
     * default value.
     */
    public void setRegistryValue(String key, String name, RegistryValue value) {
        KitNatives.setRegistryValue(key, name, value.type(), value.data());
    }

    /** The value; IllegalArgumentException when the key or the value is not there. */
    public RegistryValue registryValue(String key, String name) {
        int[] type = new int[1];
        byte[] data = KitNatives.registryValue(key, name, type);
        return new RegistryValue(type[0], data);
    }

    /** Deletes the key with all its subkeys. */
    public void deleteRegistryKey(String key) {
        KitNatives.deleteRegistryKey(key);
    }

    public void deleteRegistryValue(String key, String name) {
        KitNatives.deleteRegistryValue(key, name);
    }

    /** Makes the key (and those below it) refuse write access to everyone, as a locked-down workstation does. */
    public void denyRegistryWrites(String key) {
        KitNatives.setRegistryWriteDenied(key, true);
    }

    public void allowRegistryWrites(String key) {
        KitNatives.setRegistryWriteDenied(key, false);
    }

    // The fault plan.

    /**
     * Makes an emulated call ("MAPILogonEx", "IMessage::SubmitMessage") answer
     * hresult every time. A call the workstation does not have is refused with
     * the list of those it has ({@link #knownFaultCalls()}).
     */
    public void addFault(String call, int hresult) {
        KitNatives.addFault(call, hresult, 0);
    }

    /** The same for the nth call from now only (1 for the next one). */
    public void addFault(String call, int hresult, int nth) {
        if (nth < 1) throw new IllegalArgumentException(nth + " is not an occurrence (1 for the first call)");
        KitNatives.addFault(call, hresult, nth);
    }

    public void clearFaults() {
        KitNatives.clearFaults();
    }

    /** The calls a fault can name, sorted. */
    public static List<String> knownFaultCalls() {
        return Collections.unmodifiableList(Arrays.asList(KitNatives.knownFaultCalls()));
    }

    // What the emulation holds.

    /** MAPI objects of the emulation still alive in this process. */
    public static long liveObjects() {
        return KitNatives.liveObjects();
    }

    /** MAPI buffers of the emulation not yet freed in this process. */
    public static long outstandingBuffers() {
        return KitNatives.outstandingBuffers();
    }

    /** How often this process entered an emulated call ("MAPIInitialize", "SetCurrentDirectoryA"). */
    public static long callCount(String call) {
        return KitNatives.callCount(call);
    }

    // Standard output of native code.

    /** What the action printed on standard output, natively or from Java. */
    public String stdoutOf(Runnable action) {
        return capture(() -> {
            action.run();
            return null;
        }).stdout;
    }

    /**
     * The action's result together with what it printed on the process's
     * file descriptor 1, decoded as ANSI text. The text still goes on to the
     * real standard output, so a JVM warning printed meanwhile reaches the
     * test log.
     */
    public <T> Captured<T> capture(Supplier<T> action) {
        return captured(action, true);
    }

    static <T> Captured<T> captured(Supplier<T> action, boolean passOn) {
        System.out.flush();
        KitNatives.beginStdoutCapture();
        T value;
        byte[] printed;
        try {
            value = action.get();
        } finally {
            System.out.flush();
            printed = KitNatives.endStdoutCapture(passOn);
        }
        return new Captured<>(value, new String(printed, ANSI));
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

    // Processes on this workstation.

    /**
     * Runs the mapiemu command on this workstation; fails unless it succeeds.
     * The program is the system property pelmora.mapiemu, else the one the
     * kit's jar carries, else mapiemu on PATH.
     */
    public ProcessResult mapiemu(String... arguments) {
        ProcessResult result = runMapiemu(arguments);
        if (result.status != 0) {
            throw new AssertionError("mapiemu " + String.join(" ", arguments) + " failed with status "
                    + result.status + ":\n" + result.out() + result.err());
        }
        return result;
    }

    /** Runs the mapiemu command on this workstation, whatever its outcome. */
    public ProcessResult runMapiemu(String... arguments) {
        List<String> command = new ArrayList<>();
        command.add(program("mapiemu"));
        command.add("--root");
        command.add(root.toString());
        command.addAll(Arrays.asList(arguments));
        return run(command, "");
    }

    /** Runs tarnwick (found as mapiemu is) on this workstation with the console input. */
    public ProcessResult tarnwick(String input, String... arguments) {
        List<String> command = new ArrayList<>();
        command.add(program("tarnwick"));
        command.addAll(Arrays.asList(arguments));
        return run(command, input);
    }

    /** Runs a program on this workstation (MAPIEMU_ROOT set to its root), feeding it input in ANSI. */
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

    // The workstation's end.

    /** Stops being the process's workstation and removes the root with everything in it. */
    @Override
    public void close() {
        release();
        removeRoot();
    }

    /** Stops being the process's workstation; the root stays. */
    void release() {
        synchronized (CURRENT_LOCK) {
            if (current != this) return;
            KitNatives.useRoot("");
            current = null;
        }
    }

    void removeRoot() {
        if (!Files.exists(root)) return;
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    // The system property pelmora.NAME, else the program the kit's jar
    // carries beside its native library, else NAME on PATH.
    private static String program(String name) {
        String configured = System.getProperty("pelmora." + name);
        if (configured != null) return configured;
        Optional<Path> carried = KitNatives.carriedProgram(name);
        if (carried.isPresent()) return carried.get().toString();
        for (String directory : System.getenv().getOrDefault("PATH", "").split(File.pathSeparator)) {
            Path candidate = Paths.get(directory.isEmpty() ? "." : directory, name);
            if (Files.isExecutable(candidate)) return candidate.toString();
        }
        throw new IllegalStateException(name + " is neither in the kit's jar nor on PATH (or set the system property"
                + " pelmora." + name + ")");
    }

    private static <T> T nonNull(T value, String name) {
        if (value == null) throw new NullPointerException(name);
        return value;
    }

    private static void copy(InputStream from, ByteArrayOutputStream to) {
        byte[] buffer = new byte[8192];
        try {
            for (int count; (count = from.read(buffer)) > 0;) to.write(buffer, 0, count);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
