package com.korvane.pelmora.mail;

import java.io.File;
import java.nio.file.Path;

// Paths as the native side takes them: Windows paths. On Windows that is the
// path itself; on the emulated workstation, the same host file through drive
// Z:, which it maps to the host's root as Wine does.
final class WindowsPaths {
    private WindowsPaths() {}

    static String of(Path path) {
        String absolute = path.toAbsolutePath().normalize().toString();
        if (File.separatorChar == '\\') return absolute;
        return "Z:" + absolute.replace('/', '\\');
    }

    // A directory as the attachment operations join it to a name: with its separator.
    static String directoryOf(Path directory) {
        String text = of(directory);
        return text.endsWith("\\") ? text : text + "\\";
    }
}
