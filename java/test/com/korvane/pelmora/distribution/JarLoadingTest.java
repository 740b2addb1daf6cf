package com.korvane.pelmora.distribution;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The jar as a user gets it: copied alone into a new directory, run by new
 * JVMs that have no java.library.path of ours, no LD_LIBRARY_PATH and, where
 * this machine allows a private mount namespace, no build tree to see.
 */
class JarLoadingTest {
    private static final Path JAR = Paths.get(System.getProperty("pelmora.jar"));
    private static final Path SOURCE = Paths.get(System.getProperty("pelmora.source"));
    private static final String MAPIEMU = System.getProperty("pelmora.mapiemu");
    private static final Path OTHER_VERSION = Paths.get(System.getProperty("pelmora.otherVersionDir"));
    private static final String PROBE = JarProbe.class.getName();

    @TempDir
    Path temp;

    private Path user;
    private Path cache;
    private Path root;
    private String version;

    @BeforeEach
    void copyTheJarAlone() throws IOException {
        user = Files.createDirectories(temp.resolve("user"));
        cache = temp.resolve("cache");
        root = temp.resolve("workstation");
        Files.copy(JAR, user.resolve(JAR.getFileName()));
        Path probeClass = user.resolve("classes").resolve(PROBE.replace('.', '/') + ".class");
        Files.createDirectories(probeClass.getParent());
        try (InputStream in = JarProbe.class.getResourceAsStream("JarProbe.class")) {
            Files.copy(in, probeClass);
        }
        try (JarFile jar = new JarFile(JAR.toFile())) {
            version = jar.getManifest().getMainAttributes().getValue("Implementation-Version");
        }
    }

    @Test
    void aProgramRunsFromTheJarAloneWithTheBuildTreeOutOfSight() throws Exception {
        mapiemu("init");
        mapiemu("mailbox", "add", "EXSRV", "alice", "Alice Archer");
        mapiemu("profile", "add", "Alice", "--exchange", "EXSRV", "alice");

        Run run = start(hidingTheSourceTree(), "", "Alice").finish();

        assertEquals(0, run.status, run.err);
        assertTrue(run.out.startsWith("loaded " + cache.resolve("Quendril-" + version + "-linux-x86_64-")), run.out);
        assertTrue(run.out.contains("\nprofiles [Alice]\n"), run.out);
        assertTrue(run.out.contains("\ninbox 1 From the jar alone\n"), run.out);
        assertFalse(run.err.contains("WARNING"), run.err);
    }

    @Test
    void eightJvmsStartingAtOnceOnAnEmptyCacheLeaveOneCopyOfEachFile() throws Exception {
        Path go = temp.resolve("go");
        List<Started> jvms = new ArrayList<>();
        for (int i = 0; i < 8; i++) {
            jvms.add(start(false, go.toString()));
        }
        Thread.sleep(1500);
        Files.createFile(go);

        Set<String> places = new HashSet<>();
        for (Started jvm : jvms) {
            Run run = jvm.finish();
            assertEquals(0, run.status, run.err);
            places.add(run.out.trim());
        }
        assertEquals(1, places.size(), places.toString());

        Map<String, String> cached = new TreeMap<>();
        try (Stream<Path> files = Files.walk(cache)) {
            for (Path file : files.filter(Files::isRegularFile).collect(Collectors.toList())) {
                cached.put(cache.relativize(file).getFileName().toString(), sha256(Files.readAllBytes(file)));
            }
        }
        assertEquals(carriedFor("linux-x86_64"), cached);
        try (Stream<Path> directories = Files.list(cache)) {
            Path only = directories.collect(Collectors.toList()).get(0);
            assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(only)));
        }
    }

    @Test
    void aDamagedCachedFileIsReplacedAndAGoodOneKept() throws Exception {
        Run first = start(false, "").finish();
        assertEquals(0, first.status, first.err);
        Path directory = Paths.get(first.out.trim().substring("loaded ".length())).getParent();
        Path emulation = directory.resolve("libmapiemu.so");
        Path library = directory.resolve("libQuendril.so");
        byte[] whole = Files.readAllBytes(emulation);
        Files.write(emulation, Arrays.copyOf(whole, whole.length / 2));
        Object untouched = Files.getAttribute(library, "unix:ino");

        Run second = start(false, "").finish();

        assertEquals(0, second.status, second.err);
        assertEquals(first.out, second.out);
        assertArrayEquals(whole, Files.readAllBytes(emulation));
        assertEquals(untouched, Files.getAttribute(library, "unix:ino"));
        try (Stream<Path> files = Files.list(directory)) {
            assertEquals(2, files.count());
        }
    }

    @Test
    void aCacheRootOfAnotherUserOrOpenToOthersIsRefused() throws Exception {
        Files.createDirectories(cache);
        Files.setPosixFilePermissions(cache, PosixFilePermissions.fromString("rwxrwxrwx"));
        Run open = start(false, "").finish();
        assertEquals(3, open.status, open.out);
        assertTrue(open.err.contains("could not put its native library Quendril into the cache " + cache)
                && open.err.contains(cache + " may be written by other users (rwxrwxrwx)"), open.err);
        assertEquals("rwxrwxrwx", PosixFilePermissions.toString(Files.getPosixFilePermissions(cache)));

        Files.setPosixFilePermissions(cache, PosixFilePermissions.fromString("rwx------"));
        try {
            Files.setOwner(cache, cache.getFileSystem().getUserPrincipalLookupService().lookupPrincipalByName("nobody"));
        } catch (IOException notRoot) {
            Assumptions.assumeTrue(false, "only root can give a directory to another user: " + notRoot);
        }
        Run foreign = start(false, "").finish();
        assertEquals(3, foreign.status, foreign.out);
        assertTrue(foreign.err.contains(cache + " belongs to nobody"), foreign.err);
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "another version in pelmora.native.dir | -Dpelmora.native.dir=OTHER"
            + " | java.lang.UnsatisfiedLinkError: Pelmora VERSION refuses the native library Quendril from"
            + " OTHER/libQuendril.so: it is version 0.9-other, the jar is VERSION. Use the library of the same"
            + " build as the jar, or remove it and let the jar load its own.",
        "another version on java.library.path | -Djava.library.path=OTHER"
            + " | java.lang.UnsatisfiedLinkError: Pelmora VERSION refuses the native library Quendril from"
            + " OTHER/libQuendril.so: it is version 0.9-other",
        "a pelmora.native.dir without the library | -Dpelmora.native.dir=TEMP"
            + " | java.lang.UnsatisfiedLinkError: Pelmora VERSION: pelmora.native.dir is TEMP, which holds no"
            + " libQuendril.so",
        "a platform the jar does not carry | -Dos.arch=sparcv9"
            + " | java.lang.UnsatisfiedLinkError: Pelmora VERSION has no native library Quendril for"
            + " linux-sparcv9 (os.name Linux, os.arch sparcv9); this jar carries it for linux-x86_64",
    })
    void loadingIsRefusedWithOneClearMessage(String situation, String option, String expected) throws Exception {
        String resolvedOption = option.replace("OTHER", OTHER_VERSION.toString()).replace("TEMP", temp.toString());

        Run run = start(false, new String[] {resolvedOption}, "").finish();

        assertEquals(3, run.status, run.out);
        String message = expected.replace("OTHER", OTHER_VERSION.toString()).replace("TEMP", temp.toString())
                .replace("VERSION", version);
        assertTrue(run.err.startsWith(message), "expected\n" + message + "\nbut the JVM said\n" + run.err);
    }

    @Test
    void aMissingSystemLibraryIsNamedWithItsPackage() throws Exception {
        // The jar's own natives, with GMime's name changed to one no system has.
        Path natives = Files.createDirectories(temp.resolve("natives"));
        try (JarFile jar = new JarFile(JAR.toFile())) {
            for (String name : new String[] {"libQuendril.so", "libmapiemu.so"}) {
                JarEntry entry = jar.getJarEntry("META-INF/native/linux-x86_64/" + name);
                byte[] bytes = readAll(jar.getInputStream(entry));
                Files.write(natives.resolve(name),
                        name.equals("libmapiemu.so") ? replaced(bytes, "libgmime-3.0.so.0", "libgmime-3.0.so.9") : bytes);
            }
        }

        Run run = start(false, new String[] {"-Dpelmora.native.dir=" + natives}, "").finish();

        assertEquals(3, run.status, run.out);
        assertTrue(run.err.startsWith("java.lang.UnsatisfiedLinkError: Pelmora " + version + " cannot load "
                + natives.resolve("libQuendril.so") + ": the system library libgmime-3.0.so.9 is missing."
                + " Install the runtime packages: apt-get install "), run.err);
        assertTrue(run.err.contains(" libgmime-3.0-0"), run.err);
    }

    // --- Processes -----------------------------------------------------------------------------

    private static boolean canHide;
    private static boolean hidingChecked;

    // Root on a machine that allows it: a private mount namespace with an empty file system over the tree.
    private static synchronized boolean hidingTheSourceTree() throws Exception {
        if (!hidingChecked) {
            hidingChecked = true;
            try {
                Process probe = new ProcessBuilder("unshare", "--mount", "true").redirectErrorStream(true).start();
                readAll(probe.getInputStream());
                canHide = probe.waitFor(30, TimeUnit.SECONDS) && probe.exitValue() == 0;
            } catch (IOException noUnshare) {
                canHide = false;
            }
            if (!canHide) {
                System.out.println("No private mount namespace here: the build tree stays visible to the JVM.");
            }
        }
        return canHide;
    }

    private Started start(boolean hideSourceTree, String... probeArguments) throws IOException {
        return start(hideSourceTree, new String[0], probeArguments);
    }

    private Started start(boolean hideSourceTree, String[] options, String... probeArguments) throws IOException {
        List<String> command = new ArrayList<>();
        if (hideSourceTree) {
            command.addAll(Arrays.asList("unshare", "--mount", "sh", "-c",
                    "mount -t tmpfs tmpfs \"$0\" && exec \"$@\"", SOURCE.toString()));
        }
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Xcheck:jni");
        command.add("-D" + "pelmora.native.cache=" + cache);
        command.addAll(Arrays.asList(options));
        command.addAll(Arrays.asList("-cp", JAR.getFileName() + ":classes", PROBE));
        command.addAll(Arrays.asList(probeArguments));
        ProcessBuilder builder = new ProcessBuilder(command).directory(user.toFile());
        builder.environment().remove("LD_LIBRARY_PATH");
        builder.environment().remove("JAVA_TOOL_OPTIONS");
        builder.environment().put("MAPIEMU_ROOT", root.toString());
        return new Started(builder.start());
    }

    private void mapiemu(String... arguments) throws Exception {
        List<String> command = new ArrayList<>();
        command.add(MAPIEMU);
        command.add("--root");
        command.add(root.toString());
        command.addAll(Arrays.asList(arguments));
        Run run = new Started(new ProcessBuilder(command).start()).finish();
        assertEquals(0, run.status, run.err);
    }

    private static final class Started {
        final Process process;
        final CompletableFuture<byte[]> out;
        final CompletableFuture<byte[]> err;

        Started(Process process) throws IOException {
            this.process = process;
            process.getOutputStream().close();
            this.out = CompletableFuture.supplyAsync(() -> readAll(process.getInputStream()));
            this.err = CompletableFuture.supplyAsync(() -> readAll(process.getErrorStream()));
        }

        Run finish() throws Exception {
            if (!process.waitFor(120, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                throw new AssertionError("the JVM did not finish in 120 s");
            }
            return new Run(process.exitValue(), new String(out.get(), StandardCharsets.UTF_8),
                    new String(err.get(), StandardCharsets.UTF_8));
        }
    }

    private static final class Run {
        final int status;
        final String out;
        final String err;

        Run(int status, String out, String err) {
            this.status = status;
            this.out = out;
            this.err = err;
        }
    }

    // --- The jar's listing ---------------------------------------------------------------------

    private static Map<String, String> carriedFor(String platform) throws IOException {
        Map<String, String> carried = new TreeMap<>();
        try (JarFile jar = new JarFile(JAR.toFile())) {
            String listing = new String(readAll(jar.getInputStream(jar.getJarEntry("META-INF/native/Quendril.sha256"))),
                    StandardCharsets.UTF_8);
            for (String line : listing.split("\n")) {
                String[] fields = line.split(" +");
                if (fields[1].startsWith(platform + "/")) {
                    carried.put(fields[1].substring(platform.length() + 1), fields[0]);
                }
            }
        }
        return carried;
    }

    static String sha256(byte[] bytes) {
        try {
            StringBuilder hex = new StringBuilder();
            for (byte b : java.security.MessageDigest.getInstance("SHA-256").digest(bytes)) {
                hex.append(String.format("%02x", b));
            }
            return hex.toString();
        } catch (java.security.NoSuchAlgorithmException impossible) {
            throw new IllegalStateException(impossible);
        }
    }

    static byte[] readAll(InputStream in) {
        try (InputStream source = in) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int count = source.read(buffer); count >= 0; count = source.read(buffer)) {
                bytes.write(buffer, 0, count);
            }
            return bytes.toByteArray();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static byte[] replaced(byte[] bytes, String from, String to) {
        byte[] pattern = from.getBytes(StandardCharsets.US_ASCII);
        byte[] replacement = to.getBytes(StandardCharsets.US_ASCII);
        byte[] result = bytes.clone();
        int found = 0;
        for (int i = 0; i + pattern.length <= result.length; i++) {
            if (Arrays.equals(Arrays.copyOfRange(result, i, i + pattern.length), pattern)) {
                System.arraycopy(replacement, 0, result, i, replacement.length);
                found++;
            }
        }
        assertTrue(found > 0, "the library names no " + from);
        return result;
    }
}
