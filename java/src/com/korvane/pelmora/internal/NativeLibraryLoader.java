package com.korvane.pelmora.internal;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.Callable;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Loads one of Pelmora's JNI libraries, for {@code com.korvane.pelmora.Mapi}
 * and for the other Pelmora artifacts that carry natives of their own. It is
 * internal: its form may change between versions.
 *
 * <p>It tries, in this order:
 * <ol>
 * <li>the directory named by the system property {@value #DIRECTORY_PROPERTY},
 * when set: the library must be there, and nothing else is tried;</li>
 * <li>{@link System#loadLibrary(String)}, which searches
 * {@code java.library.path};</li>
 * <li>the natives that the jar carries for this platform, copied into a
 * per-user cache and loaded from there.</li>
 * </ol>
 *
 * <p>A jar lists its natives in {@code META-INF/native/<library>.sha256}, one
 * line per file in the format of {@code sha256sum}: the file's SHA-256 and its
 * path below {@code META-INF/native/}, which starts with the platform
 * ({@code linux-x86_64/libQuendril.so}). The files of one platform are copied
 * side by side into one cache directory named by a hash of that list, so a
 * library finds its companions there by its own location, and another version
 * of them never shares its directory. Each file is written under a temporary
 * name in that directory and renamed into place, so several JVMs starting at
 * once never see half a file and leave one copy behind; a file already there
 * is used only when its hash is the listed one.
 *
 * <p>The cache is {@value #CACHE_PROPERTY} when set, else
 * {@code %LOCALAPPDATA%\Pelmora\native} on Windows and
 * {@code $XDG_CACHE_HOME/pelmora/native} or {@code ~/.cache/pelmora/native}
 * elsewhere: never a directory that other users share, where one of them could
 * plant a library first. Where the file system has owners and permission bits,
 * a cache directory owned by someone else is refused, and so is a cache root
 * that others may write to.
 *
 * <p>Once loaded, the library's own version text is compared with the
 * caller's version; a library of another version is refused. Every failure is
 * one {@link UnsatisfiedLinkError} whose text says what was tried and what to
 * do; a missing system library is named with the package that provides it.
 * Nothing is printed.
 */
public final class NativeLibraryLoader {
    /** System property: a directory holding the natives; when set, the only place tried. */
    public static final String DIRECTORY_PROPERTY = "pelmora.native.dir";

    /** System property: the directory under which the jar's natives are cached. */
    public static final String CACHE_PROPERTY = "pelmora.native.cache";

    private static final String RESOURCES = "/META-INF/native/";
    private static final Map<String, String> LOADED_FROM = new ConcurrentHashMap<>();

    private NativeLibraryLoader() {}

    /**
     * Loads a library once per class loader of {@code NativeLibraryLoader}:
     * a second call for the same library does nothing.
     *
     * @param owner a class of the artifact that carries the library; its jar's
     *     resources are read
     * @param library the library's name as {@link System#loadLibrary(String)}
     *     takes it ({@code "Quendril"})
     * @param version the version the caller was built as; the loaded library
     *     must report the same
     * @param loadedVersion asks the loaded library for its version text; it
     *     may throw {@link UnsatisfiedLinkError} for a library too old to have one
     * @throws UnsatisfiedLinkError when the library cannot be found, loaded
     *     or has another version
     */
    public static synchronized void load(Class<?> owner, String library, String version,
                                         Callable<String> loadedVersion) {
        if (LOADED_FROM.containsKey(library)) {
            return;
        }
        String place = loadFromFirstPlace(owner, library, version);
        checkVersion(library, version, place, loadedVersion);
        LOADED_FROM.put(library, place);
    }

    /**
     * Where a library was loaded from, for diagnostics.
     *
     * @param library the library's name as given to {@link #load}
     * @return the path of the file ({@code "java.library.path"} when
     *     {@link System#loadLibrary(String)} found it where that property does
     *     not say), or null when it is not loaded
     */
    public static String loadedFrom(String library) {
        return LOADED_FROM.get(library);
    }

    private static String loadFromFirstPlace(Class<?> owner, String library, String version) {
        String fileName = System.mapLibraryName(library);
        String directory = System.getProperty(DIRECTORY_PROPERTY);
        if (directory != null && !directory.isEmpty()) {
            Path file = Paths.get(directory).resolve(fileName).toAbsolutePath();
            if (!Files.isRegularFile(file)) {
                throw new UnsatisfiedLinkError("Pelmora " + version + ": " + DIRECTORY_PROPERTY + " is " + directory
                        + ", which holds no " + fileName);
            }
            loadFile(owner, library, file, version);
            return file.toString();
        }
        try {
            System.loadLibrary(library);
            Path found = onLibraryPath(fileName);
            return found != null ? found.toString() : "java.library.path";
        } catch (UnsatisfiedLinkError notLoaded) {
            Path found = onLibraryPath(fileName);
            if (found != null) {
                throw explained(owner, library, version, found, notLoaded);
            }
        }
        Path file = extract(owner, library, version);
        loadFile(owner, library, file, version);
        return file.toString();
    }

    private static void loadFile(Class<?> owner, String library, Path file, String version) {
        try {
            System.load(file.toString());
        } catch (UnsatisfiedLinkError notLoaded) {
            throw explained(owner, library, version, file, notLoaded);
        }
    }

    private static void checkVersion(String library, String version, String place, Callable<String> loadedVersion) {
        String found;
        try {
            found = loadedVersion.call();
        } catch (UnsatisfiedLinkError noVersionText) {
            found = null;
        } catch (Exception failed) {
            throw new UnsatisfiedLinkError("Pelmora " + version + ": " + library + " from " + place
                    + " did not tell its version: " + failed);
        }
        if (!version.equals(found)) {
            throw new UnsatisfiedLinkError("Pelmora " + version + " refuses the native library " + library + " from "
                    + place + ": it is version " + (found == null ? "unknown (it has no version text)" : found)
                    + ", the jar is " + version + ". Use the library of the same build as the jar, or remove it"
                    + " and let the jar load its own.");
        }
    }

    // The file System.loadLibrary would have found, when it is there at all.
    private static Path onLibraryPath(String fileName) {
        String path = System.getProperty("java.library.path", "");
        for (String directory : path.split(Pattern.quote(File.pathSeparator))) {
            if (directory.isEmpty()) {
                continue;
            }
            Path candidate = Paths.get(directory, fileName);
            if (Files.isRegularFile(candidate)) {
                return candidate.toAbsolutePath();
            }
        }
        return null;
    }

    // --- Extraction into the cache --------------------------------------------------------------

    private static Path extract(Class<?> owner, String library, String version) {
        String platform = Platform.current();
        Map<String, List<NativeFile>> carried = carriedFiles(owner, library, version);
        List<NativeFile> files = carried.get(platform);
        if (files == null) {
            throw new UnsatisfiedLinkError("Pelmora " + version + " has no native library " + library + " for "
                    + platform + " (os.name " + System.getProperty("os.name") + ", os.arch "
                    + System.getProperty("os.arch") + "); this jar carries it for "
                    + (carried.isEmpty() ? "no platform" : String.join(", ", carried.keySet())) + ".");
        }
        String fileName = System.mapLibraryName(library);
        Path root = cacheRoot(version);
        Path directory = root.resolve(library + "-" + version + "-" + platform + "-" + setHash(files));
        try {
            makePrivateDirectory(root, directory);
            Path loadable = null;
            for (NativeFile file : files) {
                Path placed = place(owner, directory, file);
                if (file.name.equals(fileName)) {
                    loadable = placed;
                }
            }
            if (loadable == null) {
                throw new UnsatisfiedLinkError("Pelmora " + version + ": the jar lists no " + fileName + " for "
                        + platform + " in " + RESOURCES.substring(1) + library + ".sha256");
            }
            return loadable;
        } catch (IOException failed) {
            throw new UnsatisfiedLinkError("Pelmora " + version + " could not put its native library " + library
                    + " into the cache " + directory + ": " + failed + ". Set -D" + CACHE_PROPERTY
                    + " to a directory of your own, or -D" + DIRECTORY_PROPERTY + " to one that holds the natives.");
        }
    }

    private static final class NativeFile {
        final String platform;
        final String name;
        final String sha256;

        NativeFile(String platform, String name, String sha256) {
            this.platform = platform;
            this.name = name;
            this.sha256 = sha256;
        }

        String resource() {
            return RESOURCES + platform + "/" + name;
        }
    }

    private static final Pattern LISTED_FILE = Pattern.compile("([0-9a-f]{64}) [ *]([A-Za-z0-9_.-]+)/([A-Za-z0-9_.+-]+)");

    // Platform -> its files, in the order listed.
    private static Map<String, List<NativeFile>> carriedFiles(Class<?> owner, String library, String version) {
        Map<String, List<NativeFile>> carried = new LinkedHashMap<>();
        String index = RESOURCES + library + ".sha256";
        try (InputStream listing = owner.getResourceAsStream(index)) {
            if (listing == null) {
                return carried;
            }
            BufferedReader lines = new BufferedReader(new InputStreamReader(listing, StandardCharsets.UTF_8));
            for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                if (line.trim().isEmpty()) {
                    continue;
                }
                Matcher listed = LISTED_FILE.matcher(line);
                if (!listed.matches()) {
                    throw new UnsatisfiedLinkError("Pelmora " + version + ": the jar's " + index.substring(1)
                            + " has a line that names no file: " + line);
                }
                NativeFile file = new NativeFile(listed.group(2), listed.group(3), listed.group(1));
                List<NativeFile> files = carried.get(file.platform);
                if (files == null) {
                    files = new ArrayList<>();
                    carried.put(file.platform, files);
                }
                files.add(file);
            }
        } catch (IOException unreadable) {
            throw new UnsatisfiedLinkError("Pelmora " + version + ": the jar's " + index.substring(1)
                    + " cannot be read: " + unreadable);
        }
        return carried;
    }

    // Names the cache directory: another build of any of the files is another directory.
    private static String setHash(List<NativeFile> files) {
        MessageDigest digest = sha256();
        for (NativeFile file : files) {
            digest.update((file.sha256 + " " + file.name + "\n").getBytes(StandardCharsets.UTF_8));
        }
        return hex(digest.digest()).substring(0, 32);
    }

    private static Path place(Class<?> owner, Path directory, NativeFile file) throws IOException {
        Path target = directory.resolve(file.name);
        if (hasHash(target, file.sha256)) {
            return target;
        }
        Path temporary = Files.createTempFile(directory, "." + file.name + ".", ".tmp");
        try {
            String written;
            try (InputStream carried = owner.getResourceAsStream(file.resource());
                 OutputStream out = Files.newOutputStream(temporary)) {
                if (carried == null) {
                    throw new IOException("the jar lists " + file.resource().substring(1) + " but does not hold it");
                }
                written = copyHashing(carried, out);
            }
            if (!written.equals(file.sha256)) {
                throw new IOException("the jar's " + file.resource().substring(1) + " is damaged (SHA-256 " + written
                        + ", listed " + file.sha256 + ")");
            }
            try {
                Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            } catch (IOException replaceRefused) {
                // Windows will not replace a DLL that another JVM has loaded; that copy is as good as ours.
                if (!hasHash(target, file.sha256)) {
                    throw replaceRefused;
                }
            }
        } finally {
            Files.deleteIfExists(temporary);
        }
        return target;
    }

    private static boolean hasHash(Path file, String sha256) throws IOException {
        if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) {
            return false;
        }
        try (InputStream in = Files.newInputStream(file)) {
            return copyHashing(in, null).equals(sha256);
        }
    }

    private static String copyHashing(InputStream in, OutputStream out) throws IOException {
        MessageDigest digest = sha256();
        byte[] buffer = new byte[64 * 1024];
        for (int count = in.read(buffer); count >= 0; count = in.read(buffer)) {
            digest.update(buffer, 0, count);
            if (out != null) {
                out.write(buffer, 0, count);
            }
        }
        return hex(digest.digest());
    }

    private static MessageDigest sha256() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException impossible) {
            throw new IllegalStateException("every Java runtime has SHA-256", impossible);
        }
    }

    private static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        return text.toString();
    }

    // --- The cache directory ----------------------------------------------------------------------

    private static Path cacheRoot(String version) {
        String configured = System.getProperty(CACHE_PROPERTY);
        if (configured != null && !configured.isEmpty()) {
            return Paths.get(configured).toAbsolutePath();
        }
        String home = System.getProperty("user.home");
        if (Platform.isWindows()) {
            String localAppData = System.getenv("LOCALAPPDATA");
            Path base = localAppData != null && !localAppData.isEmpty()
                    ? Paths.get(localAppData) : Paths.get(home, "AppData", "Local");
            return base.resolve("Pelmora").resolve("native");
        }
        String xdgCache = System.getenv("XDG_CACHE_HOME");
        if (xdgCache != null && Paths.get(xdgCache).isAbsolute()) {
            return Paths.get(xdgCache, "pelmora", "native");
        }
        if (home == null || home.isEmpty() || "?".equals(home)) {
            throw new UnsatisfiedLinkError("Pelmora " + version + " has no home directory to cache its natives in:"
                    + " set -D" + CACHE_PROPERTY + " to a directory of your own.");
        }
        return Paths.get(home, ".cache", "pelmora", "native");
    }

    private static final Set<PosixFilePermission> OWNER_ONLY = PosixFilePermissions.fromString("rwx------");

    private static void makePrivateDirectory(Path root, Path directory) throws IOException {
        PosixFileAttributeView posix = Files.getFileAttributeView(directory.getParent(), PosixFileAttributeView.class);
        if (posix == null) {
            Files.createDirectories(directory);
            return;
        }
        Files.createDirectories(directory, PosixFilePermissions.asFileAttribute(OWNER_ONLY));
        UserPrincipal me = currentUser(directory);
        // The cache root may be the user's choice: refused when unsafe, never changed.
        checkPrivate(root, me, false);
        checkPrivate(directory, me, true);
    }

    private static void checkPrivate(Path directory, UserPrincipal me, boolean mayTighten) throws IOException {
        PosixFileAttributes attributes = Files.readAttributes(directory, PosixFileAttributes.class);
        if (me != null && !attributes.owner().equals(me)) {
            throw new IOException(directory + " belongs to " + attributes.owner().getName() + ", not to "
                    + me.getName());
        }
        Set<PosixFilePermission> permissions = attributes.permissions();
        if (permissions.contains(PosixFilePermission.GROUP_WRITE)
                || permissions.contains(PosixFilePermission.OTHERS_WRITE)) {
            if (!mayTighten) {
                throw new IOException(directory + " may be written by other users ("
                        + PosixFilePermissions.toString(permissions) + ")");
            }
            Files.setPosixFilePermissions(directory, OWNER_ONLY);
        }
    }

    private static UserPrincipal currentUser(Path onFileSystem) {
        try {
            return onFileSystem.getFileSystem().getUserPrincipalLookupService()
                    .lookupPrincipalByName(System.getProperty("user.name"));
        } catch (IOException | UnsupportedOperationException unknownUser) {
            // A container user without a name: only the permission bits can be checked.
            return null;
        }
    }

    // --- Failures explained -----------------------------------------------------------------------

    private static final Pattern MISSING_LIBRARY = Pattern.compile("([^\\s:/]+\\.so[.0-9]*): cannot open shared object file");
    private static final Pattern MISSING_SYMBOL_VERSION = Pattern.compile("version `([^']+)' not found");

    private static UnsatisfiedLinkError explained(Class<?> owner, String library, String version, Path file,
                                                  UnsatisfiedLinkError failure) {
        String text = failure.getMessage() == null ? "" : failure.getMessage();
        String advice;
        Matcher missing = MISSING_LIBRARY.matcher(text);
        Matcher symbolVersion = MISSING_SYMBOL_VERSION.matcher(text);
        if (missing.find()) {
            advice = missingSystemLibrary(owner, library, missing.group(1));
        } else if (symbolVersion.find()) {
            advice = "this system's libraries are older than those it was built against (it needs "
                    + symbolVersion.group(1) + "); use a newer Debian or Ubuntu release.";
        } else if (text.contains("failed to map segment")) {
            advice = "the directory may be on a file system mounted noexec; set -D" + CACHE_PROPERTY
                    + " to a directory on another one.";
        } else {
            advice = text;
        }
        UnsatisfiedLinkError explained = new UnsatisfiedLinkError("Pelmora " + version + " cannot load " + file
                + ": " + advice);
        explained.initCause(failure);
        return explained;
    }

    private static String missingSystemLibrary(Class<?> owner, String library, String soname) {
        Map<String, String> packages = new LinkedHashMap<>();
        Set<String> direct = new TreeSet<>();
        String listing = RESOURCES + library + ".packages";
        try (InputStream in = owner.getResourceAsStream(listing)) {
            if (in != null) {
                BufferedReader lines = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
                for (String line = lines.readLine(); line != null; line = lines.readLine()) {
                    String[] fields = line.trim().split("\\s+");
                    if (fields.length == 4 && fields[0].equals(Platform.current())) {
                        packages.put(fields[1], fields[2]);
                        if (fields[3].equals("direct")) {
                            direct.add(fields[2]);
                        }
                    }
                }
            }
        } catch (IOException unreadable) {
            // Then the message names the library alone.
        }
        String provider = packages.get(soname);
        StringBuilder advice = new StringBuilder("the system library ").append(soname).append(" is missing");
        if (provider != null) {
            advice.append(" (Debian/Ubuntu package ").append(provider).append(")");
        }
        if (!direct.isEmpty()) {
            advice.append(". Install the runtime packages: apt-get install ").append(String.join(" ", direct));
        }
        return advice.append('.').toString();
    }

    /** The platform names of the jar's native folders. */
    static final class Platform {
        private Platform() {}

        static boolean isWindows() {
            return System.getProperty("os.name", "").startsWith("Windows");
        }

        static String current() {
            String os = System.getProperty("os.name", "unknown").toLowerCase(Locale.ROOT);
            String osName = isWindows() ? "windows" : os.startsWith("linux") ? "linux" : os.replaceAll("[^a-z0-9]", "");
            return osName + "-" + arch(System.getProperty("os.arch", "unknown").toLowerCase(Locale.ROOT));
        }

        private static String arch(String arch) {
            switch (arch) {
                case "amd64":
                case "x86_64":
                case "x64":
                    return "x86_64";
                case "x86":
                case "i386":
                case "i486":
                case "i586":
                case "i686":
                    return "x86";
                case "aarch64":
                case "arm64":
                    return "aarch64";
                default:
                    return arch.replaceAll("[^a-z0-9_]", "");
            }
        }
    }
}
