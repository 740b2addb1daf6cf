package com.korvane.pelmora.inbox;

import static com.korvane.pelmora.inbox.Mailboxes.SERVER;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.testing.FreshWorkstation;
import com.korvane.pelmora.testing.Workstation;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CountDownLatch;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/**
 * Sixteen threads share the one session: calls never overlap, every text
 * comes back whole, and every message sent arrives once.
 */
@ExtendWith(FreshWorkstation.class)
class ThreadsTest {
    private static final int THREADS = 16;
    private static final int CALLS_PER_THREAD = 1000;
    // One call in this many is a send; the rest read and ask.
    private static final int SEND_EVERY = 25;

    // What Alice's Inbox holds: subjects and bodies as the reader must see them.
    private static final Map<String, String> INBOX = Map.of(
            "Quarterly figures", "The figures are attached in spirit.\n",
            "Two files", "See the files.",
            "Who gets this", "Everyone.\n");

    @Test
    void sixteenThreadsShareTheSessionWithoutTearingOrLosingAnything(Workstation workstation) throws Exception {
        Mailboxes.addAlice(workstation);
        Mailboxes.addBob(workstation);
        for (String fixture : new String[] {"plain.eml", "two-attachments.eml", "recipients.eml"}) {
            workstation.mapiemu("deliver", SERVER, "alice", Mailboxes.fixture(fixture).toString());
        }
        Mapi.JNIinitialize();
        Mapi.JNIlogon("Alice");
        Mapi.JNIread();
        assertEquals(INBOX.size(), Mapi.JNIgetMessageCountAll());

        // What a send leaves in the session's texts is whole too: one of these.
        Set<String> sentSubjects = ConcurrentHashMap.newKeySet();
        Set<String> sentBodies = ConcurrentHashMap.newKeySet();
        List<String> faults = Collections.synchronizedList(new ArrayList<>());
        CountDownLatch start = new CountDownLatch(1);
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            int thread = t;
            threads.add(new Thread(() -> {
                try {
                    start.await();
                    for (int call = 0; call < CALLS_PER_THREAD; call++) {
                        String fault = mixedCall(thread, call, sentSubjects, sentBodies);
                        if (fault != null) faults.add(fault);
                    }
                } catch (Throwable e) {
                    faults.add("thread " + thread + ": " + e);
                }
            }));
        }
        threads.forEach(Thread::start);
        start.countDown();
        for (Thread thread : threads) thread.join();

        assertEquals(List.of(), faults.subList(0, Math.min(10, faults.size())));
        int sends = THREADS * CALLS_PER_THREAD / SEND_EVERY;
        assertEquals(sends, sentSubjects.size());

        Mapi.JNIlogon(Mailboxes.BOB);
        Mapi.JNIread();
        Map<String, Integer> arrived = new TreeMap<>();
        for (int i = 0; i < Mapi.JNIgetMessageCountAll(); i++) arrived.merge(Mapi.JNIgetSubject(i), 1, Integer::sum);
        Map<String, Integer> expected = new TreeMap<>();
        for (String subject : sentSubjects) expected.put(subject, 1);
        assertEquals(expected, arrived, "every message sent arrives once");
    }

    // One call of the mix; a description of what went wrong, or null.
    private static String mixedCall(int thread, int call, Set<String> sentSubjects, Set<String> sentBodies) {
        int index = (thread + call) % INBOX.size();
        if (call % SEND_EVERY == SEND_EVERY - 1) {
            String subject = "Sent by " + thread + " as " + call;
            // Composing and sending is one unit: no other call may come between.
            synchronized (Mapi.class) {
                Mapi.JNIaddTo("Bob Builder");
                Mapi.JNIsetSubject(subject);
                Mapi.JNIsetBody("Body of " + subject);
                Mapi.JNIsend();
                sentSubjects.add(subject);
                sentBodies.add("Body of " + subject);
            }
            return null;
        }
        switch (call % 3) {
            case 0:
                Mapi.JNIread();
                return null;
            case 1: {
                String subject = Mapi.JNIgetSubject(index);
                return INBOX.containsKey(subject) || sentSubjects.contains(subject) ? null : "torn subject " + subject;
            }
            default: {
                String body = Mapi.JNIgetBody(index);
                return INBOX.containsValue(body) || sentBodies.contains(body) ? null : "torn body " + body;
            }
        }
    }
}
