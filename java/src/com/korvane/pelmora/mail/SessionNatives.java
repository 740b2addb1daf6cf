package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;

// The natives the object API adds beside Mapi's 37, in the same library.
// Callers hold the monitor of Mapi.class.
final class SessionNatives {
    static {
        try {
            // Mapi's initialiser loads the library that holds these natives.
            Class.forName(Mapi.class.getName(), true, Mapi.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            throw new NoClassDefFoundError(e.getMessage());
        }
    }

    private SessionNatives() {}

    // Moves whenever a session starts, ends or logs on.
    static native long logonStamp();

    // Moves whenever the snapshot or the mailbox view may have changed.
    static native long viewStamp();

    // The fields of message index of the snapshot in use; null when absent.
    static native String subjectOf(int index);

    static native String senderNameOf(int index);

    static native String bodyOf(int index);

    static native byte[] entryIdOf(int index);

    // The snapshot of a folder other than the Inbox, as Mapi.JNIread takes the Inbox's.
    static native void readFolder(String path);

    // FILETIME ticks; 0 when absent.
    static native long deliveryTimeOf(int index);

    static native String senderAddressOf(int index);

    static native String messageIdOf(int index);

    // -1 when absent.
    static native long sizeOf(int index);

    static native String htmlOf(int index);

    // Display names of the recipients of one MAPI type (1 To, 2 Cc, 3 Bcc), of all for 0.
    static native String[] recipientsOf(int index, int mapiType);

    // One file name for each attachment, "" for one without.
    static native String[] attachmentNamesOf(int index);

    // Mapi.JNIsend, leaving the sent message in Sent Items.
    static native void sendKeepingSentCopy();
}
