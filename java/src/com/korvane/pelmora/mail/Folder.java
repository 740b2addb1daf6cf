package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/**
 * A snapshot of a folder of the default store, read by {@link MapiSession#folder(String)}: its
 * messages in the store's order and the unread count, as they were at that call. Its messages
 * work as those of the {@link Inbox} do.
 */
public final class Folder {
    private final String path;
    private final List<ReceivedMessage> messages;
    private final int unreadCount;

    private Folder(String path, List<ReceivedMessage> messages, int unreadCount) {
        this.path = path;
        this.messages = Collections.unmodifiableList(messages);
        this.unreadCount = unreadCount;
    }

    // Called with the monitor of Mapi.class held.
    static Folder read(MapiSession session, String path) {
        SessionNatives.readFolder(path);
        return new Folder(path, messagesOfSnapshot(session, path), Mapi.JNIgetMessageCountUnread());
    }

    // The messages of the snapshot just read; folderPath null for the Inbox.
    static List<ReceivedMessage> messagesOfSnapshot(MapiSession session, String folderPath) {
        long viewStamp = SessionNatives.viewStamp();
        int count = Mapi.JNIgetMessageCountAll();
        List<ReceivedMessage> messages = new ArrayList<>(count);
        for (int i = 0; i < count; i++) {
            messages.add(new ReceivedMessage(session, session.logonStamp(), folderPath, viewStamp, i,
                    ByteBuffer.wrap(SessionNatives.entryIdOf(i)),
                    Optional.ofNullable(SessionNatives.subjectOf(i)),
                    Optional.ofNullable(SessionNatives.senderNameOf(i)),
                    Mapi.JNIisUnread(i)));
        }
        return messages;
    }

    /** @return the path the folder was opened by */
    public String path() {
        return path;
    }

    /** @return the messages, in the store's order; an empty list for an empty folder */
    public List<ReceivedMessage> messages() {
        return messages;
    }

    /** @return the number of messages */
    public int size() {
        return messages.size();
    }

    /** @return the number of messages that were unread when the snapshot was taken */
    public int unreadCount() {
        return unreadCount;
    }
}
