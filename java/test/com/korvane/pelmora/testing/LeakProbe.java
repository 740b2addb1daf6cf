package com.korvane.pelmora.testing;

/** A MAPI object left open on purpose (tests/javaprobe), for the extension's leak check. */
final class LeakProbe {
    static {
        try {
            Class.forName("com.korvane.pelmora.Mapi");
        } catch (ClassNotFoundException e) {
            throw new IllegalStateException(e);
        }
        System.loadLibrary("LeakProbe");
    }

    private LeakProbe() {}

    static native void leakObject();

    static native void releaseObject();
}
