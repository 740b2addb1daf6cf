package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * A message to send, filled in by chained calls and sent by {@link #send()}.
 * Nothing of it reaches the native session before the send, so a message read
 * in between never leaks its subject or body into it. A subject or body that is
 * never set goes out empty.
 */
public final class OutgoingMessage {
    private final MapiSession session;
    private final List<String> to = new ArrayList<>();
    private final List<String> cc = new ArrayList<>();
    private final List<String> bcc = new ArrayList<>();
    private final List<String> attachments = new ArrayList<>();
    private String subject = "";
    private String body = "";
    private boolean keepSentCopy;

    OutgoingMessage(MapiSession session) {
        this.session = session;
    }

    /**
     * @param addresses display names, aliases or SMTP addresses, resolved by the address book at
     *     the send
     * @return this message
     */
    public OutgoingMessage to(String... addresses) {
        return add(to, addresses);
    }

    /**
     * @param addresses copy recipients, resolved as for {@link #to}
     * @return this message
     */
    public OutgoingMessage cc(String... addresses) {
        return add(cc, addresses);
    }

    /**
     * @param addresses blind copy recipients, resolved as for {@link #to}; the other recipients
     *     do not see them
     * @return this message
     */
    public OutgoingMessage bcc(String... addresses) {
        return add(bcc, addresses);
    }

    /**
     * @param subject the subject
     * @return this message
     */
    public OutgoingMessage subject(String subject) {
        if (subject == null) throw new NullPointerException("subject");
        this.subject = subject;
        return this;
    }

    /**
     * @param body the plain-text body
     * @return this message
     */
    public OutgoingMessage body(String body) {
        if (body == null) throw new NullPointerException("body");
        this.body = body;
        return this;
    }

    /**
     * @param file a file to attach by value, under its own name
     * @return this message
     * @throws IllegalArgumentException when the file is not a regular file, or its path holds a
     *     ";", which the native path list uses as its separator
     */
    public OutgoingMessage attach(Path file) {
        if (file == null) throw new NullPointerException("file");
        if (!Files.isRegularFile(file)) throw new IllegalArgumentException("Not a file: " + file);
        String path = WindowsPaths.of(file);
        if (path.indexOf(';') >= 0) throw new IllegalArgumentException("A path with \";\" cannot be attached: " + path);
        synchronized (Mapi.class) {
            attachments.add(path);
        }
        return this;
    }

    /**
     * @param keep whether the sent message stays in the Sent Items folder of the default store;
     *     without this it is deleted once submitted, as the static API's send does
     * @return this message
     */
    public OutgoingMessage keepSentCopy(boolean keep) {
        synchronized (Mapi.class) {
            keepSentCopy = keep;
        }
        return this;
    }

    /**
     * Sends the message through the Outbox of the default store.
     *
     * @throws MapiException "Not currently logged on. send" without a logon, "Unable to send
     *     email. ResolveName ..." when a recipient does not resolve, "Attachment problem. ..." when a
     *     file cannot be attached
     * @throws IllegalStateException when the session is closed, or the native session was ended
     *     or logged on through the static API
     */
    public void send() {
        synchronized (Mapi.class) {
            session.checkOpen();
            Mapi.JNIclearRecipients();
            Mapi.JNIclearAttachments();
            for (String address : to) Mapi.JNIaddTo(address);
            for (String address : cc) Mapi.JNIaddCc(address);
            for (String address : bcc) Mapi.JNIaddBcc(address);
            Mapi.JNIsetSubject(subject);
            Mapi.JNIsetBody(body);
            for (String path : attachments) Mapi.JNIaddAttachment(path);
            if (keepSentCopy)
                SessionNatives.sendKeepingSentCopy();
            else
                Mapi.JNIsend();
        }
    }

    private OutgoingMessage add(List<String> list, String... addresses) {
        synchronized (Mapi.class) {
            for (String address : addresses) {
                if (address == null) throw new NullPointerException("address");
                list.add(address);
            }
        }
        return this;
    }
}
