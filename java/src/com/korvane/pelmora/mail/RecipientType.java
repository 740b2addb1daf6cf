package com.korvane.pelmora.mail;

/** The kind of a recipient, with MAPI's own values. */
public enum RecipientType {
    /** A primary recipient (MAPI_TO, 1). */
    TO(1, 0),
    /** A copy recipient (MAPI_CC, 2). */
    CC(2, 1),
    /** A blind copy recipient (MAPI_BCC, 3). */
    BCC(3, 2);

    private final int mapiType;
    private final int staticSelector;

    RecipientType(int mapiType, int staticSelector) {
        this.mapiType = mapiType;
        this.staticSelector = staticSelector;
    }

    /** @return MAPI's PR_RECIPIENT_TYPE value: 1, 2 or 3 */
    public int mapiType() {
        return mapiType;
    }

    // The static API selects a type by 0, 1 or 2.
    int staticSelector() {
        return staticSelector;
    }
}
