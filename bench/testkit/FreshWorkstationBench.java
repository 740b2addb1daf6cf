import com.korvane.pelmora.testing.Workstation;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * What a test pays for a fresh workstation with two mailboxes and a profile:
 * through the kit, in the process, against the anchor of the same setup
 * through mapiemu processes, as tests made it before the kit. Prints the
 * median of each, their ratio, and what removing the kit's root costs.
 */
public final class FreshWorkstationBench {
    private static final int ROUNDS = 200;
    private static final int ANCHOR_ROUNDS = 30;

    public static void main(String[] args) throws Exception {
        String mapiemu = args[0];
        for (int i = 0; i < 30; i++) kitSetup().close();  // warm the JIT and the file system

        double[] setup = new double[ROUNDS];
        double[] removal = new double[ROUNDS];
        for (int i = 0; i < ROUNDS; i++) {
            long start = System.nanoTime();
            Workstation workstation = kitSetup();
            long made = System.nanoTime();
            workstation.close();
            setup[i] = (made - start) / 1e6;
            removal[i] = (System.nanoTime() - made) / 1e6;
        }
        double[] anchor = new double[ANCHOR_ROUNDS];
        for (int i = 0; i < ANCHOR_ROUNDS; i++) {
            Path root = Files.createTempDirectory("pelmora-bench-");
            long start = System.nanoTime();
            processSetup(mapiemu, root);
            anchor[i] = (System.nanoTime() - start) / 1e6;
            remove(root);
        }
        double ours = median(setup);
        double theirs = median(anchor);
        System.out.printf("fresh workstation, 2 mailboxes, 1 profile: kit %.2f ms, anchor (4 mapiemu processes) %.2f ms,"
                + " ratio %.3f; budget 20 ms%n", ours, theirs, ours / theirs);
        System.out.printf("removing the kit's root afterwards: %.2f ms%n", median(removal));
    }

    private static Workstation kitSetup() {
        Workstation workstation = Workstation.create();
        workstation.addExchangeProfile("Alice", workstation.addMailbox("EXSRV", "alice", "Alice Archer"));
        workstation.addMailbox("EXSRV", "bob", "Bob Baker");
        return workstation;
    }

    private static void processSetup(String mapiemu, Path root) throws Exception {
        List<List<String>> commands = Arrays.asList(
                Arrays.asList("init"),
                Arrays.asList("mailbox", "add", "EXSRV", "alice", "Alice Archer"),
                Arrays.asList("mailbox", "add", "EXSRV", "bob", "Bob Baker"),
                Arrays.asList("profile", "add", "Alice", "--exchange", "EXSRV", "alice"));
        for (List<String> command : commands) {
            List<String> line = new ArrayList<>(Arrays.asList(mapiemu, "--root", root.toString()));
            line.addAll(command);
            Process process = new ProcessBuilder(line).redirectErrorStream(true)
                    .redirectOutput(new File("/dev/null")).start();
            if (process.waitFor() != 0) throw new IllegalStateException("mapiemu " + command + " failed");
        }
    }

    private static void remove(Path root) throws Exception {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        }
    }

    private static double median(double[] millis) {
        double[] sorted = millis.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
