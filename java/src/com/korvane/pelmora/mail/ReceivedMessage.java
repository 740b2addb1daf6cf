package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import java.nio.ByteBuffer;
import java.time.Instant;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Optional;
import java.util.OptionalLong;
import java.util.function.IntFunction;

/**
 * A message of an {@link Inbox} or {@link Folder} snapshot. Its subject, sender and unread state
 * are those of the snapshot; its body, recipients and attachments are read from
 * the store when asked for.
 *
 * <p>A handle always acts on its own message: after a send or a later read it
 * finds that message again in its folder, and it fails with {@link IllegalStateException}
 * once the message was deleted or the session was closed or logged on again.
 */
public final class ReceivedMessage {
    private static final long FILETIME_TICKS_AT_UNIX_EPOCH = 116444736000000000L;
    private static final long FILETIME_TICKS_PER_SECOND = 10000000L;

    private final MapiSession session;
    private final long logonStamp;
    private final String folderPath;  // null for the Inbox
    private final long viewStamp;
    private final int index;
    private final ByteBuffer entryId;
    private final Optional<String> subject;
    private final Optional<String> senderName;
    // Guarded by Mapi.class.
    private boolean unread;
    private boolean deleted;

    ReceivedMessage(MapiSession session, long logonStamp, String folderPath, long viewStamp, int index,
            ByteBuffer entryId, Optional<String> subject, Optional<String> senderName, boolean unread) {
        this.session = session;
        this.logonStamp = logonStamp;
        this.folderPath = folderPath;
        this.viewStamp = viewStamp;
        this.index = index;
        this.entryId = entryId;
        this.subject = subject;
        this.senderName = senderName;
        this.unread = unread;
    }

    /** @return the subject, or empty when the message has none */
    public Optional<String> subject() {
        return subject;
    }

    /** @return the sender's display name, or empty when the message names none */
    public Optional<String> senderName() {
        return senderName;
    }

    /**
     * @return whether the message was unread in the snapshot; false once {@link #markRead()}
     *     succeeded through this handle
     */
    public boolean isUnread() {
        synchronized (Mapi.class) {
            return unread;
        }
    }

    /**
     * @return the plain-text body, or empty when the message has none (an HTML-only message,
     *     for example)
     * @throws MapiException "Cant retrieve message body. ..." when the store cannot give it
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public Optional<String> body() {
        return withIndex(i -> Optional.ofNullable(SessionNatives.bodyOf(i)));
    }

    /**
     * @return the HTML body, or empty when the message has none (a plain-text message)
     * @throws MapiException "Cant retrieve message body. ..." when the store cannot give it
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public Optional<String> htmlBody() {
        return withIndex(i -> Optional.ofNullable(SessionNatives.htmlOf(i)));
    }

    /**
     * @return when the message reached the store, or empty when the store does not say
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public Optional<Instant> receivedTime() {
        long ticks = withIndex(SessionNatives::deliveryTimeOf);
        if (ticks == 0) return Optional.empty();
        long sinceEpoch = ticks - FILETIME_TICKS_AT_UNIX_EPOCH;
        return Optional.of(Instant.ofEpochSecond(Math.floorDiv(sinceEpoch, FILETIME_TICKS_PER_SECOND),
                Math.floorMod(sinceEpoch, FILETIME_TICKS_PER_SECOND) * 100));
    }

    /**
     * @return the sender's SMTP address where the store has it, otherwise the address in the
     *     store's own form (for an Exchange sender, its directory name); empty when the message
     *     names no sender
     * @throws MapiException "Unable to read messages. ..." when the message cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public Optional<String> senderAddress() {
        return withIndex(i -> Optional.ofNullable(SessionNatives.senderAddressOf(i)));
    }

    /**
     * @return the Internet message identifier with its angle brackets, as in the Message-ID
     *     header ({@code "<id@host>"}), or empty when the message has none
     * @throws MapiException "Unable to read messages. ..." when the message cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public Optional<String> messageId() {
        return withIndex(i -> Optional.ofNullable(SessionNatives.messageIdOf(i)));
    }

    /**
     * @return the message's size in bytes as the store counts it, or empty when it does not say
     * @throws MapiException "Unable to read messages. ..." when the message cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public OptionalLong size() {
        long size = withIndex(SessionNatives::sizeOf);
        return size < 0 ? OptionalLong.empty() : OptionalLong.of(size);
    }

    /**
     * @param type the kind of recipient
     * @return the display names of the recipients of that kind, in the message's order
     * @throws MapiException "Attachment problem. ..." when the recipient table cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public List<String> recipients(RecipientType type) {
        if (type == null) throw new NullPointerException("type");
        return withIndex(i -> listOf(SessionNatives.recipientsOf(i, type.mapiType())));
    }

    /**
     * @return the display names of all recipients, in the message's order
     * @throws MapiException "Attachment problem. ..." when the recipient table cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public List<String> allRecipients() {
        return withIndex(i -> listOf(SessionNatives.recipientsOf(i, 0)));
    }

    /**
     * @return the attachments, as the message's attachment table lists them, whoever sent it
     * @throws MapiException "Attachment problem. ..." when the attachment table cannot be read
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public List<Attachment> attachments() {
        return withIndex(i -> {
            String[] names = SessionNatives.attachmentNamesOf(i);
            int[] sizes = Mapi.JNIgetAttachmentInfoSize(i);
            List<Attachment> attachments = new ArrayList<>(names.length);
            for (int position = 0; position < names.length; position++) {
                long size = position < sizes.length ? sizes[position] : 0;
                attachments.add(new Attachment(this, position, names[position], size));
            }
            return Collections.unmodifiableList(attachments);
        });
    }

    /**
     * Marks the message read in the store, without a read receipt.
     *
     * @throws MapiException "Cant set message to read status. ..." when the store refuses
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public void markRead() {
        withIndex(i -> {
            Mapi.JNIsetReadFlag(i);
            unread = false;
            return null;
        });
    }

    /**
     * Deletes the message from its folder for good. The handle then fails with
     * {@link IllegalStateException}; the other messages' handles go on working.
     *
     * @throws MapiException "Unable to delete message. ..." when the store refuses
     * @throws IllegalStateException when the handle can no longer reach its message
     */
    public void delete() {
        withIndex(i -> {
            Mapi.JNIdeleteMessage(i);
            deleted = true;
            return null;
        });
    }

    // Runs action on the message's index in the snapshot now in use.
    <T> T withIndex(IntFunction<T> action) {
        synchronized (Mapi.class) {
            session.checkCurrent(logonStamp);
            if (deleted) throw new IllegalStateException("This message was deleted");
            int current = session.indexOf(folderPath, entryId, viewStamp, index);
            if (current < 0)
                throw new IllegalStateException("This message is no longer in "
                        + (folderPath == null ? "the Inbox" : "the folder " + folderPath));
            return action.apply(current);
        }
    }

    private static List<String> listOf(String[] names) {
        return Collections.unmodifiableList(new ArrayList<>(Arrays.asList(names)));
    }
}
