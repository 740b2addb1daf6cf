package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import java.util.Collections;
import java.util.List;

/**
 * A snapshot of the Inbox: its messages in the store's order and the unread
 * count, as they were when {@link MapiSession#inbox()} read them. A later
 * change of the Inbox shows in the next snapshot, not in this one.
 */
public final class Inbox {
    private final List<ReceivedMessage> messages;
    private final int unreadCount;

    private Inbox(List<ReceivedMessage> messages, int unreadCount) {
        this.messages = Collections.unmodifiableList(messages);
        this.unreadCount = unreadCount;
    }

    // Called with the monitor of Mapi.class held.
    static Inbox read(MapiSession session) {
        Mapi.JNIread();
        List<ReceivedMessage> messages = Folder.messagesOfSnapshot(session, null);
        return new Inbox(messages, Mapi.JNIgetMessageCountUnread());
    }

    /** @return the messages, in the store's order; an empty list for an empty Inbox */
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
