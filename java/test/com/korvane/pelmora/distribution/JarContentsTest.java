package com.korvane.pelmora.distribution;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.korvane.pelmora.Mapi;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.TreeMap;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

/** What pelmora-<version>.jar holds, and that every copy of it is the same file. */
class JarContentsTest {
    private static final Path JAR = Paths.get(System.getProperty("pelmora.jar"));

    @Test
    void everyClassIsForJava8AndTheManifestCarriesTheVersion() throws IOException {
        List<String> notJava8 = new ArrayList<>();
        int classes = 0;
        try (JarFile jar = new JarFile(JAR.toFile())) {
            for (JarEntry entry : Collections.list(jar.entries())) {
                if (!entry.getName().endsWith(".class")) {
                    continue;
                }
                classes++;
                byte[] bytes = JarLoadingTest.readAll(jar.getInputStream(entry));
                int major = ((bytes[6] & 0xff) << 8) | (bytes[7] & 0xff);
                if (major != 52) {
                    notJava8.add(entry.getName() + " " + major);
                }
            }
            Attributes manifest = jar.getManifest().getMainAttributes();
            assertEquals(Mapi.version(), manifest.getValue("Implementation-Version"));
            assertEquals("com.korvane.pelmora", manifest.getValue("Automatic-Module-Name"));
        }
        assertTrue(classes > 0);
        assertEquals(Collections.emptyList(), notJava8);
        assertEquals("pelmora-" + Mapi.version() + ".jar", JAR.getFileName().toString());
    }

    @Test
    void theListingNamesEveryNativeWithItsHashAndTheLinuxOnesFindEachOtherByTheirOwnPlace() throws Exception {
        TreeMap<String, String> listed = new TreeMap<>();
        TreeMap<String, String> held = new TreeMap<>();
        Path linux = Files.createTempDirectory("pelmora-natives");
        try (JarFile jar = new JarFile(JAR.toFile())) {
            String listing = new String(JarLoadingTest.readAll(
                    jar.getInputStream(jar.getJarEntry("META-INF/native/Quendril.sha256"))), "UTF-8");
            for (String line : listing.split("\n")) {
                String[] fields = line.split(" +");
                listed.put(fields[1], fields[0]);
            }
            for (JarEntry entry : Collections.list(jar.entries())) {
                String name = entry.getName();
                if (name.startsWith("META-INF/native/") && name.indexOf('/', "META-INF/native/".length()) > 0
                        && !entry.isDirectory()) {
                    byte[] bytes = JarLoadingTest.readAll(jar.getInputStream(entry));
                    String relative = name.substring("META-INF/native/".length());
                    held.put(relative, JarLoadingTest.sha256(bytes));
                    if (relative.startsWith("linux-x86_64/")) {
                        Files.write(linux.resolve(relative.substring("linux-x86_64/".length())), bytes);
                    }
                }
            }
        }
        assertEquals(listed, held);
        assertTrue(held.containsKey("linux-x86_64/libQuendril.so") && held.containsKey("linux-x86_64/libmapiemu.so"),
                held.keySet().toString());
        for (String library : new String[] {"libQuendril.so", "libmapiemu.so"}) {
            Process readelf = new ProcessBuilder("readelf", "-d", linux.resolve(library).toString()).start();
            String dynamic = new String(JarLoadingTest.readAll(readelf.getInputStream()), "UTF-8");
            readelf.waitFor();
            for (String line : dynamic.split("\n")) {
                if (line.contains("RPATH") || line.contains("RUNPATH")) {
                    assertTrue(line.endsWith("[$ORIGIN]"), library + ": " + line);
                }
            }
        }
    }

    // What scripts/test builds: there the Windows builds must be in the jar and hold it.
    @Test
    void theWindowsDistsHoldTheSameJarAndTheJarTheirDlls() throws IOException {
        boolean required = "1".equals(System.getenv("PELMORA_REQUIRE_WINDOWS"));
        String[] platforms = {"windows-x86", "windows-x86_64"};
        String[] dists = System.getProperty("pelmora.windowsDists").split(File.pathSeparator);
        int checked = 0;
        for (int i = 0; i < dists.length; i++) {
            Path dist = Paths.get(dists[i]);
            if (!Files.isRegularFile(dist.resolve("Quendril.dll"))) {
                assertTrue(!required, "no Windows build at " + dist);
                continue;
            }
            checked++;
            Path copy = dist.resolve(JAR.getFileName());
            assertTrue(Files.isRegularFile(copy), "no " + copy);
            assertArrayEquals(Files.readAllBytes(JAR), Files.readAllBytes(copy), copy + " differs from " + JAR);
            try (JarFile jar = new JarFile(JAR.toFile())) {
                JarEntry dll = jar.getJarEntry("META-INF/native/" + platforms[i] + "/Quendril.dll");
                assertTrue(dll != null, "the jar carries no " + platforms[i] + " DLL");
                assertArrayEquals(Files.readAllBytes(dist.resolve("Quendril.dll")),
                        JarLoadingTest.readAll(jar.getInputStream(dll)));
            }
        }
        System.out.println("Windows dists checked: " + checked);
    }
}
