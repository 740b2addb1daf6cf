package com.korvane.pelmora;

/**
 * The class of a failure that reached Java as {@link MapiException}: one
 * value for each error code of the native library, and {@link #UNKNOWN} for a
 * failure that carries no code.
 *
 * <p>The exception's text starts with the class's {@link #text()}; testing
 * {@link MapiException#getError()} is the way to tell failures apart in code,
 * without parsing that text.
 */
public enum MapiError {
    /** Code 0: the profile named at logon is not among the workstation's profiles. */
    PROFILE_NOT_EXISTING(0, "Specified profile not existing."),
    /** Code 1: the operation needs a logon, and there is none. */
    NOT_LOGGED_ON(1, "Not currently logged on."),
    /** Code 2: no valid recipients. */
    NO_VALID_RECIPIENTS(2, "No valid recipients specified."),
    /** Code 3: an attachment could not be attached, listed or saved. */
    ATTACHMENT_PROBLEM(3, "Attachment problem."),
    /** Code 4: an internal error. */
    INTERNAL_ERROR(4, "Internal error. No matching error code found."),
    /** Code 5: the message could not be sent. */
    SEND_FAILED(5, "Unable to send email."),
    /** Code 6: a profile could not be processed. */
    PROFILE_FAILED(6, "Unable to process profile."),
    /** Code 7: the profile list could not be read. */
    PROFILE_INFORMATION_FAILED(7, "Unable to process profile information."),
    /** Code 8: the outgoing message could not be created. */
    CREATE_MESSAGE_FAILED(8, "Can't create message."),
    /** Code 9: the Inbox could not be read. */
    READ_FAILED(9, "Unable to read messages."),
    /** Code 10: MAPI is not initialised, or could not be. */
    INITIALIZE_FAILED(10, "Unable to initialize Mapi."),
    /** Code 11: the logon failed. */
    LOGON_FAILED(11, "Unable to logon."),
    /** Code 12: the message could not be deleted. */
    DELETE_FAILED(12, "Unable to delete message."),
    /** Code 13: the operation needs an Inbox snapshot, and none is in use. */
    NO_EMAIL_READ(13, "Unable to get attachment. No email read."),
    /** Code 14: an index outside its collection. */
    INDEX_OUT_OF_RANGE(14, "Index out of range."),
    /** Code 15: Outlook is not installed. */
    OUTLOOK_NOT_INSTALLED(15, "Outlook 2000 not installed."),
    /** Code 16: the message could not be marked read. */
    SET_READ_FAILED(16, "Cant set message to read status."),
    /** Code 17: the message's body could not be read. */
    BODY_FAILED(17, "Cant retrieve message body."),
    /** A failure without an error code: the text is "Unknown.", or the exception was made from a text alone. */
    UNKNOWN(-1, "Unknown.");

    private final int code;
    private final String text;

    MapiError(int code, String text) {
        this.code = code;
        this.text = text;
    }

    /** @return the native library's error code, or -1 for {@link #UNKNOWN} */
    public int code() {
        return code;
    }

    /** @return the fixed text that starts the exception's message */
    public String text() {
        return text;
    }

    /**
     * @param code an error code of the native library
     * @return its class; {@link #UNKNOWN} for a code that has none
     */
    public static MapiError ofCode(int code) {
        for (MapiError error : values()) {
            if (error.code == code) return error;
        }
        return UNKNOWN;
    }
}
