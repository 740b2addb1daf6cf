package com.korvane.pelmora.testing;

import java.util.Objects;

/** A sender or recipient of a stored message: display name and SMTP address. */
public final class Address {
    private final String displayName;
    private final String smtpAddress;

    public Address(String displayName, String smtpAddress) {
        this.displayName = Objects.requireNonNull(displayName, "displayName");
        this.smtpAddress = Objects.requireNonNull(smtpAddress, "smtpAddress");
    }

    public String displayName() {
        return displayName;
    }

    public String smtpAddress() {
        return smtpAddress;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Address)) return false;
        Address address = (Address) other;
        return displayName.equals(address.displayName) && smtpAddress.equals(address.smtpAddress);
    }

    @Override
    public int hashCode() {
        return Objects.hash(displayName, smtpAddress);
    }

    /** {@code "Alice Archer <alice@example.com>"}. */
    @Override
    public String toString() {
        return displayName + " <" + smtpAddress + ">";
    }
}
