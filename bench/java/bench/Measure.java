package bench;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/** Results go to standard output as "RESULT name value unit", one per line, for bench/run to tabulate. */
final class Measure {
    private Measure() {}

    static void result(String name, double value, String unit) {
        System.out.printf("RESULT %s %.6g %s%n", name, value, unit);
    }

    /** Nanoseconds per step of a loop of that many steps. */
    static double nanosPer(long steps, Runnable loop) {
        long start = System.nanoTime();
        loop.run();
        return (double) (System.nanoTime() - start) / steps;
    }

    /** Starts a fresh peak-RSS count (Linux: clear_refs 5) and returns the resident size now, in KiB. */
    static long startPeak() {
        try {
            Files.write(Paths.get("/proc/self/clear_refs"), "5".getBytes());
        } catch (IOException e) {
            throw new IllegalStateException("cannot reset the peak RSS", e);
        }
        return statusValue("VmRSS:");
    }

    /** The peak resident size since startPeak, in KiB. */
    static long peak() {
        return statusValue("VmHWM:");
    }

    private static long statusValue(String key) {
        try {
            for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
                if (line.startsWith(key)) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
        throw new IllegalStateException("no " + key + " in /proc/self/status");
    }

    static Path path(String text) {
        return Paths.get(text);
    }
}
