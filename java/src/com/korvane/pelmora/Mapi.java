package com.korvane.pelmora;

/**
 * Extended MAPI for Java: one process-wide session, started by
 * {@link #JNIinitialize()} and ended by {@link #JNIunInitialize()}. Every
 * failure arrives as {@link MapiException}. Indexes address the Inbox snapshot
 * of the last {@link #JNIread()}, or the profile list.
 */
public final class Mapi {
    static {
        System.loadLibrary("Quendril");
    }

    private Mapi() {}

    // The session's life and the profiles.
    public static native void JNIinitialize();
    public static native void JNIunInitialize();
    public static native boolean JNIisInitialized();
    public static native boolean JNIisLoggedOn();
    public static native String[] JNIgetProfiles();
    public static native String JNIgetProfile(int index);
    public static native int JNIgetProfileCount();
    public static native void JNIlogon(String profileName);
    public static native String JNIgetError();

    // Composing and sending.
    public static native void JNIaddTo(String address);
    public static native void JNIaddCc(String address);
    public static native void JNIaddBcc(String address);
    public static native void JNIclearRecipients();
    public static native int JNIgetRecipientCount();
    public static native void JNIsetSubject(String subject);
    public static native void JNIsetBody(String body);
    public static native void JNIaddAttachment(String path);
    public static native void JNIclearAttachments();
    public static native void JNIsend();

    // The Inbox snapshot and its messages.
    public static native void JNIread();
    public static native int JNIgetMessageCountAll();
    public static native int JNIgetMessageCountUnread();
    public static native String JNIgetSubject(int index);
    public static native String JNIgetBody(int index);
    public static native String JNIgetSenderName(int index);
    public static native boolean JNIisUnread(int index);
    public static native void JNIsetReadFlag(int index);
    public static native void JNIdeleteMessage(int index);
    public static native boolean JNIhasAttachment(int index);
    public static native int JNIgetAttachmentCount(int index);

    // Attachments of received messages.
    public static native String JNIgetAttachment(int index, String directory);
    public static native String JNIgetAttachment(int index, int attachment, String directory);
    public static native String JNIgetAttachmentFileName(int index);
    public static native String[] JNIgetAttachmentInfoFileName(int index);
    public static native int[] JNIgetAttachmentInfoSize(int index);

    // Recipients of received messages.
    public static native String[] JNIgetAllRecipients(int index);
    public static native String[] JNIgetRecipients(int index, int type);
}
