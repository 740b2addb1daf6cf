package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Optional;

/**
 * The process's MAPI session as an object: {@link #open()} initialises MAPI,
 * {@link #close()} uninitialises it.
 *
 * <pre>{@code
 * try (MapiSession session = MapiSession.open()) {
 *     session.logon(session.profiles().get(0));
 *     Inbox inbox = session.inbox();
 * }
 * }</pre>
 *
 * <p>At most one session is open in a process at a time, because MAPI's
 * session here is process-wide. Its methods are safe from any thread; see the
 * package documentation for the rule.
 */
public final class MapiSession implements AutoCloseable {
    // The session open in this process, if any. Guarded by Mapi.class.
    private static MapiSession current;

    private boolean closed;
    // The native logon stamp this session's objects belong to.
    private long logonStamp;
    // Where the messages of the snapshot now in use stand, by entry identifier,
    // once a later read or send made the original indexes unusable.
    private long mappedViewStamp = -1;
    private String mappedFolder;
    private final Map<ByteBuffer, Integer> mappedIndexes = new HashMap<>();

    private MapiSession() {}

    /**
     * The session open in this process, if any: for code that must end what
     * another part of the program left open, such as a test harness.
     *
     * @return the open session, or empty when none is open
     */
    public static Optional<MapiSession> current() {
        synchronized (Mapi.class) {
            return Optional.ofNullable(current);
        }
    }

    /**
     * Initialises MAPI and reads the workstation's profiles.
     *
     * @return the open session
     * @throws MapiException when MAPI cannot be initialised or the profiles cannot be read
     *     ("Unable to initialize Mapi. MAPIInitialize ...", "Unable to process profile information. ...")
     * @throws IllegalStateException when a session is already open in this process, through this
     *     class or through the static {@link Mapi} API
     */
    public static MapiSession open() {
        synchronized (Mapi.class) {
            if (current != null || Mapi.JNIisInitialized())
                throw new IllegalStateException("A MAPI session is already open in this process; close it first");
            try {
                Mapi.JNIinitialize();
            } catch (RuntimeException e) {
                // A session that failed to start is still there to be ended.
                Mapi.JNIunInitialize();
                throw e;
            }
            MapiSession session = new MapiSession();
            session.logonStamp = SessionNatives.logonStamp();
            current = session;
            return session;
        }
    }

    /**
     * @return the names of the workstation's MAPI profiles, in MAPI's order, read when the
     *     session was opened
     * @throws IllegalStateException when the session is closed
     */
    public List<String> profiles() {
        synchronized (Mapi.class) {
            checkOpen();
            return Collections.unmodifiableList(Arrays.asList(Mapi.JNIgetProfiles()));
        }
    }

    /**
     * Logs on to a profile. Objects made before, from this or an earlier logon, stop working
     * (they fail with {@link IllegalStateException}), whether this logon succeeds or not.
     *
     * @param profileName one of {@link #profiles()}, letter case ignored
     * @throws MapiException "Specified profile not existing. NAME" for an unknown profile,
     *     "Unable to logon. MAPILogonEx ..." and the like when MAPI refuses; {@link
     *     MapiException#getError()} tells them apart
     * @throws NullPointerException for a null name
     */
    public void logon(String profileName) {
        if (profileName == null) throw new NullPointerException("profileName");
        synchronized (Mapi.class) {
            checkOpen();
            try {
                Mapi.JNIlogon(profileName);
            } finally {
                logonStamp = SessionNatives.logonStamp();
                mappedViewStamp = -1;
                mappedIndexes.clear();
            }
        }
    }

    /** @return whether the last logon succeeded and the session is open */
    public boolean isLoggedOn() {
        synchronized (Mapi.class) {
            return !closed && SessionNatives.logonStamp() == logonStamp && Mapi.JNIisLoggedOn();
        }
    }

    /**
     * @return a new outgoing message to fill in and {@link OutgoingMessage#send() send}
     * @throws IllegalStateException when the session is closed
     */
    public OutgoingMessage newMessage() {
        synchronized (Mapi.class) {
            checkOpen();
            return new OutgoingMessage(this);
        }
    }

    /**
     * Reads the Inbox of the default store as a snapshot.
     *
     * @return the snapshot: the messages and the unread count as they were at this call
     * @throws MapiException "Not currently logged on. read" before a logon, "Unable to read
     *     messages. ..." when the Inbox cannot be read
     * @throws IllegalStateException when the session is closed
     */
    public Inbox inbox() {
        synchronized (Mapi.class) {
            checkOpen();
            return Inbox.read(this);
        }
    }

    /**
     * Reads a folder of the default store as a snapshot.
     *
     * @param path display names below the top of the mailbox, separated by backslashes, such as
     *     {@code "Sent Items"} or {@code "Inbox\\Projects"}, letter case of A to Z ignored; or a
     *     path that starts at a well-known folder of the store, such as {@code
     *     "@PR_IPM_OUTBOX_ENTRYID"}
     * @return the snapshot: the messages and the unread count as they were at this call
     * @throws MapiException "Not currently logged on. readFolder" before a logon, "Unable to read
     *     messages. ..." when no folder has that path or it cannot be read
     * @throws IllegalArgumentException for an empty path
     * @throws IllegalStateException when the session is closed
     */
    public Folder folder(String path) {
        if (path == null) throw new NullPointerException("path");
        if (path.isEmpty()) throw new IllegalArgumentException("An empty folder path");
        synchronized (Mapi.class) {
            checkOpen();
            return Folder.read(this, path);
        }
    }

    /**
     * Ends the session and uninitialises MAPI. Every object made from it then fails with
     * {@link IllegalStateException}. Closing twice does nothing.
     */
    @Override
    public void close() {
        synchronized (Mapi.class) {
            if (closed) return;
            closed = true;
            if (current == this) current = null;
            if (Mapi.JNIisInitialized()) Mapi.JNIunInitialize();
        }
    }

    // Fails unless this session is open and the native session is still the one
    // it logged on (nothing ended it or logged on through the static API).
    void checkOpen() {
        if (closed) throw new IllegalStateException("This MapiSession is closed");
        if (SessionNatives.logonStamp() != logonStamp)
            throw new IllegalStateException("The MAPI session was ended or logged on through another way since this"
                    + " MapiSession last logged on");
    }

    // Fails unless objects made at logonStamp may still act.
    void checkCurrent(long objectLogonStamp) {
        checkOpen();
        if (objectLogonStamp != logonStamp)
            throw new IllegalStateException("This object belongs to an earlier logon of the session");
    }

    long logonStamp() {
        return logonStamp;
    }

    // The message's index in the snapshot in use, reading its folder (null:
    // the Inbox) again when a later read or send replaced the snapshot it was
    // found in; -1 when the message is no longer in that folder.
    int indexOf(String folderPath, ByteBuffer entryId, long foundAtViewStamp, int foundAtIndex) {
        long now = SessionNatives.viewStamp();
        if (now == foundAtViewStamp) return foundAtIndex;
        if (now != mappedViewStamp || !Objects.equals(folderPath, mappedFolder)) {
            if (folderPath == null)
                Mapi.JNIread();
            else
                SessionNatives.readFolder(folderPath);
            mappedFolder = folderPath;
            mappedIndexes.clear();
            int count = Mapi.JNIgetMessageCountAll();
            for (int i = 0; i < count; i++) mappedIndexes.put(ByteBuffer.wrap(SessionNatives.entryIdOf(i)), i);
            mappedViewStamp = SessionNatives.viewStamp();
        }
        Integer index = entryId.remaining() == 0 ? null : mappedIndexes.get(entryId);
        return index == null ? -1 : index;
    }
}
