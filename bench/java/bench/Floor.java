package bench;

/**
 * The JNI floor: natives shaped like Mapi's (static synchronized, an int in)
 * that hand back a stored string with NewStringUTF and a stored boolean.
 */
final class Floor {
    static {
        System.loadLibrary("BenchFloor");
    }

    private Floor() {}

    static synchronized native void store(String[] texts, boolean[] flags);

    static synchronized native String text(int index);

    static synchronized native boolean flag(int index);
}
