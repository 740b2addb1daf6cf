package com.korvane.pelmora.testing;

import java.util.Locale;

// The emulated workstation exists on Linux only; elsewhere the kit says so at
// its first use rather than fail to load a library.
final class LinuxFace {
    private LinuxFace() {}

    static void require() {
        String os = System.getProperty("os.name", "");
        if (!os.toLowerCase(Locale.ROOT).startsWith("linux")) {
            throw new UnsupportedOperationException("pelmora-testing runs on Linux only, where the emulated "
                    + "workstation stands in for Windows; this is " + os);
        }
    }
}
