package com.korvane.pelmora.testing;

/** The folders of a mailbox. */
public enum Folder {
    INBOX("Inbox"),
    OUTBOX("Outbox"),
    SENT_ITEMS("Sent Items"),
    DELETED_ITEMS("Deleted Items");

    private final String displayName;

    Folder(String displayName) {
        this.displayName = displayName;
    }

    /** As MAPI names it: "Sent Items". */
    public String displayName() {
        return displayName;
    }
}
