package com.korvane.pelmora;

// The library's own version text, registered by the library when it loads
// rather than exported, so that its exports stay the JNI methods of Mapi.
final class QuendrilLibrary {
    private QuendrilLibrary() {}

    static native String version();
}
