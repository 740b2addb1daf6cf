package com.example.reports;

import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** Tests that never touch mail: they only pass when JUnit runs them at the same time. */
class ParallelNeighboursTest {
    private static final CyclicBarrier together = new CyclicBarrier(2);

    @Test
    void one() throws Exception {
        together.await(60, TimeUnit.SECONDS);
    }

    @Test
    void two() throws Exception {
        together.await(60, TimeUnit.SECONDS);
    }
}
