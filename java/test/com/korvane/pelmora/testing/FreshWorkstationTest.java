package com.korvane.pelmora.testing;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.platform.engine.discovery.DiscoverySelectors.selectClass;

import com.korvane.pelmora.mail.MapiSession;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Collectors;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.condition.EnabledIfSystemProperty;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.platform.launcher.Launcher;
import org.junit.platform.launcher.LauncherDiscoveryRequest;
import org.junit.platform.launcher.core.LauncherDiscoveryRequestBuilder;
import org.junit.platform.launcher.core.LauncherFactory;
import org.junit.platform.launcher.listeners.SummaryGeneratingListener;
import org.junit.platform.launcher.listeners.TestExecutionSummary;

/**
 * The extension seen from outside: fixture classes run through the JUnit
 * Platform as a build tool runs them, and their outcome checked.
 */
class FreshWorkstationTest {
    private static final String FIXTURES = "pelmora.testing.fixtures";
    private static final List<Path> roots = Collections.synchronizedList(new ArrayList<>());

    /** What a launch reported and printed. */
    private static final class Outcome {
        final TestExecutionSummary summary;
        final String printed;

        Outcome(TestExecutionSummary summary, String printed) {
            this.summary = summary;
            this.printed = printed;
        }

        List<String> failures() {
            return summary.getFailures().stream()
                    .map(failure -> failure.getTestIdentifier().getDisplayName() + ": "
                            + failure.getException().getMessage())
                    .collect(Collectors.toList());
        }
    }

    private static Outcome launch(Map<String, String> configuration, Class<?>... fixtures) {
        roots.clear();
        LauncherDiscoveryRequestBuilder request = LauncherDiscoveryRequestBuilder.request()
                .configurationParameters(configuration);
        for (Class<?> fixture : fixtures) request.selectors(selectClass(fixture));
        SummaryGeneratingListener listener = new SummaryGeneratingListener();
        Launcher launcher = LauncherFactory.create();
        PrintStream realOut = System.out;
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        System.setProperty(FIXTURES, "run");
        System.setOut(new PrintStream(printed, true));
        try {
            LauncherDiscoveryRequest built = request.build();
            launcher.execute(built, listener);
        } finally {
            System.setOut(realOut);
            System.clearProperty(FIXTURES);
        }
        return new Outcome(listener.getSummary(), new String(printed.toByteArray(), StandardCharsets.UTF_8));
    }

    private static Outcome launch(Class<?>... fixtures) {
        return launch(Collections.emptyMap(), fixtures);
    }

    @Test
    void aTestThatLeaksAMapiObjectFailsAndKeepsItsRoot() throws Exception {
        Outcome outcome = launch(LeakingFixture.class);
        assertEquals(Collections.singletonList(
                "leavesAnObjectOpen(Workstation): the test left 1 live MAPI object(s) and 0 outstanding MAPI buffer(s) behind "
                        + "once its session was destroyed"), outcome.failures());
        Path kept = roots.get(0);
        assertTrue(outcome.printed.contains("workstation of the failed test kept at " + kept + "\n"), outcome.printed);
        assertTrue(Files.isDirectory(kept.resolve("registry")));
        Workstation.at(kept).close();
        assertEquals(0, Workstation.liveObjects());
    }

    @Test
    void eachTestGetsItsOwnWorkstationThroughParameterAndFieldAndItIsRemovedAfterwards() {
        Outcome outcome = launch(PerTestFixture.class);
        assertEquals(Collections.emptyList(), outcome.failures());
        assertEquals(2, outcome.summary.getTestsSucceededCount());
        assertEquals(2, roots.size());
        assertNotEquals(roots.get(0), roots.get(1));
        for (Path root : roots) assertFalse(Files.exists(root), root + " removed");
        assertFalse(Workstation.current().isPresent(), "the process is left without a workstation");
    }

    @Test
    void aPerClassWorkstationIsSharedByItsTestsAndRemovedAfterTheLast() {
        Outcome outcome = launch(PerClassFixture.class);
        assertEquals(Collections.emptyList(), outcome.failures());
        assertEquals(2, roots.size());
        assertEquals(roots.get(0), roots.get(1));
        assertFalse(Files.exists(roots.get(0)));
    }

    @Test
    void inParallelModeKitTestsRunOneAtATimeWhileOtherTestsRunTogether() {
        Map<String, String> parallel = new HashMap<>();
        parallel.put("junit.jupiter.execution.parallel.enabled", "true");
        parallel.put("junit.jupiter.execution.parallel.mode.default", "concurrent");
        parallel.put("junit.jupiter.execution.parallel.mode.classes.default", "concurrent");
        parallel.put("junit.jupiter.execution.parallel.config.strategy", "fixed");
        parallel.put("junit.jupiter.execution.parallel.config.fixed.parallelism", "4");
        SerialisedFixture.running.set(0);
        SerialisedFixture.mostAtOnce.set(0);
        Outcome outcome = launch(parallel, SerialisedFixture.class, SerialisedPerClassFixture.class,
                SerialisedFixture.Second.class, ParallelFixture.class);
        assertEquals(Collections.emptyList(), outcome.failures());
        assertEquals(10, outcome.summary.getTestsSucceededCount());
        assertEquals(1, SerialisedFixture.mostAtOnce.get(), "kit tests never overlap");

        Outcome unlocked = launch(parallel, UnlockedFixture.class);
        assertEquals(Collections.singletonList("FreshWorkstationTest$UnlockedFixture: JUnit runs tests in parallel, and the "
                + "MAPI session is the process's: mark the tests that use the workstation @WithWorkstation, or "
                + "@ResourceLock(Workstation.LOCK)"), unlocked.failures());
    }

    // The fixtures: run only through launch().

    @WithWorkstation
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class LeakingFixture {
        @Test
        void leavesAnObjectOpen(Workstation workstation) {
            roots.add(workstation.root());
            LeakProbe.leakObject();
        }

        @AfterAll
        static void releaseTheObject() {
            LeakProbe.releaseObject();
        }
    }

    @WithWorkstation
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class PerTestFixture {
        private Workstation injected;

        @Test
        void first(Workstation workstation) {
            check(workstation);
        }

        @Test
        void second(Workstation workstation) {
            check(workstation);
        }

        private void check(Workstation workstation) {
            assertSame(workstation, injected);
            assertSame(workstation, Workstation.current().get());
            assertEquals(null, System.getenv("MAPIEMU_ROOT"), "no environment needed");
            Mailbox alice = workstation.addMailbox("EXSRV", "alice", "Alice Archer");
            assertEquals(1, workstation.mailboxes("EXSRV").size(), "nothing left from another test");
            workstation.addExchangeProfile("Alice", alice);
            // Left open on purpose: the extension ends it, or the other test could not open its own.
            MapiSession.open().logon("Alice");
            roots.add(workstation.root());
        }
    }

    @WithWorkstation(perClass = true)
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class PerClassFixture {
        private static Workstation shared;

        @Test
        void first(Workstation workstation) {
            assertSame(shared, workstation);
            roots.add(workstation.root());
        }

        @Test
        void second(Workstation workstation) {
            assertSame(shared, workstation);
            roots.add(workstation.root());
        }
    }

    @WithWorkstation
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class SerialisedFixture {
        static final AtomicInteger running = new AtomicInteger();
        static final AtomicInteger mostAtOnce = new AtomicInteger();

        static void occupy(Workstation workstation) throws InterruptedException {
            int now = running.incrementAndGet();
            mostAtOnce.accumulateAndGet(now, Math::max);
            workstation.addMailbox("EXSRV", "m" + now + "x" + System.nanoTime(), "Somebody");
            Thread.sleep(30);
            running.decrementAndGet();
        }

        @Test
        void one(Workstation workstation) throws InterruptedException {
            occupy(workstation);
        }

        @Test
        void two(Workstation workstation) throws InterruptedException {
            occupy(workstation);
        }

        @WithWorkstation
        @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
        static class Second {
            @Test
            void three(Workstation workstation) throws InterruptedException {
                occupy(workstation);
            }

            @Test
            void four(Workstation workstation) throws InterruptedException {
                occupy(workstation);
            }
        }
    }

    @WithWorkstation(perClass = true)
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class SerialisedPerClassFixture {
        @Test
        void five(Workstation workstation) throws InterruptedException {
            SerialisedFixture.occupy(workstation);
        }

        @Test
        void six(Workstation workstation) throws InterruptedException {
            SerialisedFixture.occupy(workstation);
        }
    }

    // Two of these can only pass when they run at the same time.
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class ParallelFixture {
        private static final CyclicBarrier together = new CyclicBarrier(2);

        @Test
        void a() throws Exception {
            together.await(20, TimeUnit.SECONDS);
        }

        @Test
        void b() throws Exception {
            together.await(20, TimeUnit.SECONDS);
        }

        @Test
        void c() throws Exception {
            together.await(20, TimeUnit.SECONDS);
        }

        @Test
        void d() throws Exception {
            together.await(20, TimeUnit.SECONDS);
        }
    }

    @ExtendWith(FreshWorkstation.class)
    @EnabledIfSystemProperty(named = FIXTURES, matches = "run")
    static class UnlockedFixture {
        @Test
        void usesTheWorkstation(Workstation workstation) {}
    }
}
