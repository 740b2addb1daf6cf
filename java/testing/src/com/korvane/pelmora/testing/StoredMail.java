package com.korvane.pelmora.testing;

import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.Instant;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/**
 * One message of a mailbox folder as the workstation keeps it: its RFC 5322
 * file, which any MIME library reads, its Maildir flags, and its main headers
 * decoded.
 */
public final class StoredMail {
    private final Path file;
    private final String flags;
    private final Address sender;
    private final String subject;
    private final List<Address> to;
    private final List<Address> cc;
    private final List<Address> bcc;
    private final Instant sent;
    private final String messageId;
    private final List<String> attachmentNames;

    private StoredMail(Reader fields) {
        file = Paths.get(fields.next());
        flags = fields.next();
        List<Address> senders = fields.addresses();
        sender = senders.isEmpty() ? null : senders.get(0);
        subject = fields.next();
        to = fields.addresses();
        cc = fields.addresses();
        bcc = fields.addresses();
        String seconds = fields.next();
        sent = seconds == null ? null : Instant.ofEpochSecond(Long.parseLong(seconds));
        messageId = fields.next();
        int count = fields.count();
        List<String> names = new ArrayList<>();
        for (int i = 0; i < count; i++) names.add(fields.next());
        attachmentNames = Collections.unmodifiableList(names);
    }

    /** The messages in the order KitNatives.messages lays out their fields. */
    static List<StoredMail> fromNative(String[] fields) {
        Reader reader = new Reader(fields);
        List<StoredMail> messages = new ArrayList<>();
        while (reader.hasNext()) messages.add(new StoredMail(reader));
        return Collections.unmodifiableList(messages);
    }

    /** The message file (.eml), for Jakarta Mail or any other MIME parser. */
    public Path file() {
        return file;
    }

    /** The Maildir flag letters, sorted: "S" read, "D" unsent, "" for new unread mail. */
    public String flags() {
        return flags;
    }

    public boolean isRead() {
        return flags.indexOf('S') >= 0;
    }

    /** From, decoded. */
    public Optional<Address> sender() {
        return Optional.ofNullable(sender);
    }

    /** The decoded Subject, "" when the message has none. */
    public String subject() {
        return subject == null ? "" : subject;
    }

    public List<Address> to() {
        return to;
    }

    public List<Address> cc() {
        return cc;
    }

    /** Bcc recipients, which only the sender's copy keeps. */
    public List<Address> bcc() {
        return bcc;
    }

    /** The Date header. */
    public Optional<Instant> sent() {
        return Optional.ofNullable(sent);
    }

    public String messageId() {
        return messageId;
    }

    /** The file names of the attachments in their order; "" for an attached message. */
    public List<String> attachmentNames() {
        return attachmentNames;
    }

    @Override
    public String toString() {
        return (isRead() ? "read" : "unread") + " \"" + subject() + "\" from " + (sender == null ? "(no sender)" : sender)
                + " " + file.getFileName();
    }

    private static final class Reader {
        private final String[] fields;
        private int next;

        Reader(String[] fields) {
            this.fields = fields;
        }

        boolean hasNext() {
            return next < fields.length;
        }

        String next() {
            return fields[next++];
        }

        int count() {
            return Integer.parseInt(next());
        }

        List<Address> addresses() {
            int count = count();
            List<Address> addresses = new ArrayList<>();
            for (int i = 0; i < count; i++) addresses.add(new Address(next(), next()));
            return Collections.unmodifiableList(addresses);
        }
    }
}
