package com.korvane.pelmora;

/**
 * Extended MAPI for Java: one process-wide session, started by
 * {@link #JNIinitialize()} and ended by {@link #JNIunInitialize()}. Every
 * failure arrives as {@link MapiException}. Indexes address the Inbox snapshot
 * of the last {@link #JNIread()}, or the profile list.
 *
 * <h2>Threads</h2>
 * There is one session per process, and calls into it never overlap: every
 * method is {@code synchronized} on {@code Mapi.class}, so any thread may call
 * any method, and each call sees the session as the one before it left it.
 * A sequence of calls that belongs together, such as composing and sending a
 * message or reading the Inbox and then asking for its messages by index,
 * holds that same monitor for the whole sequence, so that no other thread's
 * call comes in between:
 *
 * <pre>
 * synchronized (Mapi.class) {
 *     Mapi.JNIaddTo("Bob Baker");
 *     Mapi.JNIsetSubject("Nightly report");
 *     Mapi.JNIsend();
 * }
 * </pre>
 *
 * <h2>A second logon</h2>
 * {@link #JNIlogon(String)} replaces the mailbox: whether it succeeds or not,
 * the snapshot of the previous mailbox is gone, and every question about a
 * received message fails ("No email read.") until the next
 * {@link #JNIread()}.
 */
public final class Mapi {
    static {
        System.loadLibrary("Quendril");
    }

    private Mapi() {}

    // The session's life and the profiles.
    public static synchronized native void JNIinitialize();
    public static synchronized native void JNIunInitialize();
    public static synchronized native boolean JNIisInitialized();
    public static synchronized native boolean JNIisLoggedOn();
    public static synchronized native String[] JNIgetProfiles();
    public static synchronized native String JNIgetProfile(int index);
    public static synchronized native int JNIgetProfileCount();
    public static synchronized native void JNIlogon(String profileName);
    public static synchronized native String JNIgetError();

    // Composing and sending.
    public static synchronized native void JNIaddTo(String address);
    public static synchronized native void JNIaddCc(String address);
    public static synchronized native void JNIaddBcc(String address);
    public static synchronized native void JNIclearRecipients();
    public static synchronized native int JNIgetRecipientCount();
    public static synchronized native void JNIsetSubject(String subject);
    public static synchronized native void JNIsetBody(String body);
    public static synchronized native void JNIaddAttachment(String path);
    public static synchronized native void JNIclearAttachments();
    public static synchronized native void JNIsend();

    // The Inbox snapshot and its messages.
    public static synchronized native void JNIread();
    public static synchronized native int JNIgetMessageCountAll();
    public static synchronized native int JNIgetMessageCountUnread();
    public static synchronized native String JNIgetSubject(int index);
    public static synchronized native String JNIgetBody(int index);
    public static synchronized native String JNIgetSenderName(int index);
    public static synchronized native boolean JNIisUnread(int index);
    public static synchronized native void JNIsetReadFlag(int index);
    public static synchronized native void JNIdeleteMessage(int index);
    public static synchronized native boolean JNIhasAttachment(int index);
    public static synchronized native int JNIgetAttachmentCount(int index);

    // Attachments of received messages.
    public static synchronized native String JNIgetAttachment(int index, String directory);
    public static synchronized native String JNIgetAttachment(int index, int attachment, String directory);
    public static synchronized native String JNIgetAttachmentFileName(int index);
    public static synchronized native String[] JNIgetAttachmentInfoFileName(int index);
    public static synchronized native int[] JNIgetAttachmentInfoSize(int index);

    // Recipients of received messages.
    public static synchronized native String[] JNIgetAllRecipients(int index);
    public static synchronized native String[] JNIgetRecipients(int index, int type);
}
