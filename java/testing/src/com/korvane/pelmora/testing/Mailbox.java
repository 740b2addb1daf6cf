package com.korvane.pelmora.testing;

/** A mailbox of an emulated Exchange server. */
public final class Mailbox {
    private final String server;
    private final String alias;
    private final String displayName;
    private final String smtpAddress;

    Mailbox(String server, String alias, String displayName, String smtpAddress) {
        this.server = server;
        this.alias = alias;
        this.displayName = displayName;
        this.smtpAddress = smtpAddress;
    }

    static Mailbox fromNative(String[] fields, int start) {
        return new Mailbox(fields[start], fields[start + 1], fields[start + 2], fields[start + 3]);
    }

    /** The server as the workstation spells it. */
    public String server() {
        return server;
    }

    public String alias() {
        return alias;
    }

    /** The name the address book shows and a sender's name carries: "Alice Archer". */
    public String displayName() {
        return displayName;
    }

    public String smtpAddress() {
        return smtpAddress;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Mailbox)) return false;
        Mailbox mailbox = (Mailbox) other;
        return server.equals(mailbox.server) && alias.equals(mailbox.alias) && displayName.equals(mailbox.displayName)
                && smtpAddress.equals(mailbox.smtpAddress);
    }

    @Override
    public int hashCode() {
        return java.util.Objects.hash(server, alias, displayName, smtpAddress);
    }

    @Override
    public String toString() {
        return alias + "@" + server + " (" + displayName + ", " + smtpAddress + ")";
    }
}
