package com.korvane.pelmora;

import com.korvane.pelmora.internal.NativeLibraryLoader;

/**
 * Extended MAPI for Java: one process-wide mail session, started by
 * {@link #JNIinitialize()} and ended by {@link #JNIunInitialize()}.
 *
 * <p>A typical use: {@code JNIinitialize}, {@code JNIgetProfiles},
 * {@code JNIlogon} with one of the names; then compose with {@code JNIaddTo},
 * {@code JNIsetSubject}, {@code JNIsetBody}, {@code JNIaddAttachment} and
 * {@code JNIsend}, or take an Inbox snapshot with {@link #JNIread()} and ask
 * about its messages by index (0 to {@link #JNIgetMessageCountAll()} - 1);
 * finally {@code JNIunInitialize}.
 *
 * <p>Every failure arrives as {@link MapiException}. Its text is the class of
 * failure, a blank and a detail: the failing MAPI call with its result
 * ({@code "Unable to logon. MAPILogonEx MAPI_E_LOGON_FAILED(80040111)"}),
 * the operation's name, or the index rule. Every method except
 * {@code JNIinitialize}, {@code JNIunInitialize}, {@code JNIisInitialized} and
 * {@code JNIisLoggedOn} throws {@code "Unknown."} when there is no session.
 * Texts travel in the workstation's ANSI code page (Windows-1252 on the
 * emulated one); a character outside it does not survive.
 *
 * <p>Traps that hold throughout:
 * <ul>
 * <li>The message accessors answer from the last snapshot of
 * {@link #JNIread()}. After a successful {@link #JNIsend()} they answer from
 * the outgoing message's fields instead (subject, body, attachment count),
 * and the attachment and recipient methods refuse until the next
 * {@code JNIread}.</li>
 * <li>Returned texts are copies: a later call never changes a String already
 * returned.</li>
 * </ul>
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
 *
 * <h2>The native library</h2>
 * The class loads it when it is first used: from the directory of the system
 * property {@code pelmora.native.dir} when set, else through
 * {@code java.library.path}, else from the natives this jar carries (copied
 * into a per-user cache). A library of another version than
 * {@link #version()} is refused with an {@link UnsatisfiedLinkError}.
 */
public final class Mapi {
    static {
        NativeLibraryLoader.load(Mapi.class, "Quendril", PelmoraVersion.TEXT, QuendrilLibrary::version);
    }

    private Mapi() {}

    /**
     * The version of this jar, which its native library also carries.
     *
     * @return the version, for example {@code "1.0"}
     */
    public static String version() {
        return PelmoraVersion.TEXT;
    }

    // The session's life and the profiles.

    /**
     * Starts the session: initialises MAPI and reads the workstation's
     * profile names, which later calls use. A second call while a session
     * exists prints {@code "Mapi instance already active but reinitialized. "}
     * and a line end to standard output and changes nothing.
     *
     * <p>When no profile exists it prints the subkeys of the registry key
     * {@code HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\Windows Messaging Subsystem\Profiles}
     * as {@code "(1) name"} lines and fails.
     *
     * <p>Trap: after a failure the session still exists, not initialised;
     * call {@link #JNIunInitialize()} before trying again, or the next call
     * only prints the line above.
     *
     * @throws MapiException {@code "Unable to initialize Mapi. MAPIInitialize ..."};
     *     {@code "Unable to process profile information. "} followed by the
     *     failing call, or by {@code "Unable to query profiles. Result is 0."}
     *     when there is no profile
     */
    public static synchronized native void JNIinitialize();

    /**
     * Ends the session: releases everything it holds, logs off and
     * uninitialises MAPI. Without a session it prints
     * {@code "Already deleted!"} and a line end to standard output. Never
     * throws.
     */
    public static synchronized native void JNIunInitialize();

    /**
     * Whether a session exists and MAPI started in it.
     *
     * @return false before {@link #JNIinitialize()}, after a failed one and
     *     after {@link #JNIunInitialize()}
     */
    public static synchronized native boolean JNIisInitialized();

    /**
     * Whether a session exists and {@link #JNIlogon(String)} succeeded in it.
     *
     * @return false without a session or before a successful logon
     */
    public static synchronized native boolean JNIisLoggedOn();

    /**
     * The profile names that {@link #JNIinitialize()} read, in MAPI's order.
     * The list is not read again: a profile made later is seen by the next
     * session only.
     *
     * @return a new array, never null
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native String[] JNIgetProfiles();

    /**
     * One profile name.
     *
     * @param index from 0 to {@link #JNIgetProfileCount()} - 1
     * @return the name
     * @throws MapiException {@code "Unable to initialize Mapi. getProfile"}
     *     before a successful {@link #JNIinitialize()};
     *     {@code "Index out of range. Valid range is [0-N], current index is I."}
     */
    public static synchronized native String JNIgetProfile(int index);

    /**
     * The number of profile names that {@link #JNIinitialize()} read.
     *
     * @return the count, 0 before a successful initialisation
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native int JNIgetProfileCount();

    /**
     * Logs on to a profile: opens its default message store, the Exchange
     * private store and the Outbox, so that {@link #JNIsend()} and
     * {@link #JNIread()} can work. The name is compared with the profile list
     * without regard to A-Z case, and handed to MAPI as given.
     *
     * @param profileName one of {@link #JNIgetProfiles()}; not null
     * @throws MapiException {@code "Unable to initialize Mapi. logon"} before
     *     a successful {@link #JNIinitialize()};
     *     {@code "Specified profile not existing. "} and the name;
     *     {@code "Unable to logon. "} followed by {@code MAPILogonEx},
     *     {@code HrMAPIFindDefaultMsgStore} or {@code OpenMsgStore} and the MAPI
     *     result; {@code "Can't create message. "} followed by the failing
     *     step (a profile without an Exchange private store fails here)
     * @throws NullPointerException for a null name
     */
    public static synchronized native void JNIlogon(String profileName);

    /**
     * MAPI's own description of the last failed MAPI call, when MAPI gives one.
     *
     * @return the description, or null when there is none (no failure, no
     *     logon yet, or MAPI has no text for it)
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native String JNIgetError();

    // Composing and sending.

    /**
     * Adds a To recipient to the outgoing message. The text is resolved by
     * the address book only when {@link #JNIsend()} runs: a display name,
     * alias or SMTP address; no check happens here.
     *
     * @param address the recipient; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null address
     */
    public static synchronized native void JNIaddTo(String address);

    /**
     * Adds a Cc recipient, as {@link #JNIaddTo(String)} does a To recipient.
     *
     * @param address the recipient; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null address
     */
    public static synchronized native void JNIaddCc(String address);

    /**
     * Adds a Bcc recipient, as {@link #JNIaddTo(String)} does a To recipient;
     * the other recipients do not see it.
     *
     * @param address the recipient; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null address
     */
    public static synchronized native void JNIaddBcc(String address);

    /**
     * Empties the outgoing message's recipient list.
     *
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native void JNIclearRecipients();

    /**
     * The number of recipients added since the last clear or successful send.
     *
     * @return the count
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native int JNIgetRecipientCount();

    /**
     * Sets the outgoing message's subject.
     *
     * <p>Trap: the subject and the body stay set after a send, for the next
     * message, until set again.
     *
     * @param subject the subject; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null subject
     */
    public static synchronized native void JNIsetSubject(String subject);

    /**
     * Sets the outgoing message's plain-text body; it stays set after a send,
     * as the subject does.
     *
     * @param body the body; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null body
     */
    public static synchronized native void JNIsetBody(String body);

    /**
     * Adds files to attach to the outgoing message. The text may hold several
     * paths separated by {@code ';'}; each file is read only when
     * {@link #JNIsend()} runs, which names it by the part after its last
     * backslash. Paths are Windows paths (on the emulated workstation
     * {@code C:\dir\a.txt}, or an absolute host path).
     *
     * @param path one path, or several joined by {@code ';'}; not null
     * @throws MapiException {@code "Unknown."} without a session
     * @throws NullPointerException for a null path
     */
    public static synchronized native void JNIaddAttachment(String path);

    /**
     * Empties the outgoing message's list of files to attach.
     *
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native void JNIclearAttachments();

    /**
     * Sends the outgoing message: creates it in the Outbox, attaches the
     * files, sets subject and body, resolves the recipients through the
     * address book, and submits it. It prints {@code "file: NAME PATH"} and a
     * line end to standard output for each attached file. On success the
     * recipient and attachment lists are empty and the message accessors
     * answer from the sent message (see the class description); on failure
     * the lists stay as they were.
     *
     * @throws MapiException {@code "Unable to initialize Mapi. send"};
     *     {@code "Not currently logged on. send"};
     *     {@code "Attachment problem. OpenStreamOnFile (PATH)"} for a file that
     *     cannot be read, or {@code "Attachment problem. "} and the failing
     *     step; {@code "Unable to send email. "} and the failing step, for
     *     example {@code ResolveName MAPI_E_NOT_FOUND(8004010F)} for a
     *     recipient the address book does not know or
     *     {@code MAPI_E_AMBIGUOUS_RECIP(80040700)} for one it knows several
     *     times
     */
    public static synchronized native void JNIsend();

    // The Inbox snapshot and its messages.

    /**
     * Takes a new snapshot of the Inbox of the default store: one row per
     * message, which the other message methods address by index. Mail that
     * arrives later is seen by the next read only.
     *
     * @throws MapiException {@code "Not currently logged on. read"};
     *     {@code "Unable to initialize Mapi. read"};
     *     {@code "Unable to read messages. "} and the failing step alone
     *     ({@code HrMAPIOpenFolderEx}, {@code GetContentsTable},
     *     {@code GetRowCount}, {@code SetColumns} or {@code HrQueryAllRows});
     *     {@link #JNIgetError()} may describe it
     */
    public static synchronized native void JNIread();

    /**
     * The number of messages in the last snapshot.
     *
     * @return the count, 0 before the first {@link #JNIread()}
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native int JNIgetMessageCountAll();

    /**
     * The number of unread messages in the last snapshot; marking one read
     * does not change it before the next {@link #JNIread()}.
     *
     * @return the count, 0 before the first {@code JNIread}
     * @throws MapiException {@code "Unknown."} without a session
     */
    public static synchronized native int JNIgetMessageCountUnread();

    /**
     * The subject of a message of the snapshot.
     *
     * <p>Trap: for a message without a subject it returns the text returned
     * before (another message's subject, or the outgoing one); outside an
     * Inbox snapshot it returns the outgoing subject without checking the
     * index.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return the subject, or null when no subject was ever known
     * @throws MapiException {@code "Unable to get attachment. No email read. getSubject"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. Valid range is [0-N], current index is I."}
     */
    public static synchronized native String JNIgetSubject(int index);

    /**
     * The plain-text body of a message of the snapshot, read from the
     * message, however long.
     *
     * <p>Trap: for a message without a body, and outside an Inbox snapshot,
     * it returns the text returned before (or the outgoing body).
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return the body, or null when no body was ever known
     * @throws MapiException {@code "Unable to get attachment. No email read. getBody"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."};
     *     {@code "Cant retrieve message body. "} and the failing call, for
     *     example {@code OpenEntry} for a message deleted since the read
     */
    public static synchronized native String JNIgetBody(int index);

    /**
     * The sender's display name of a message of the snapshot.
     *
     * <p>Trap: for a message without a sender, and outside an Inbox snapshot,
     * it returns the name returned before.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return the name, or null when none was ever known
     * @throws MapiException {@code "Unable to get attachment. No email read. getSenderName"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."}
     */
    public static synchronized native String JNIgetSenderName(int index);

    /**
     * Whether a message was unread when the snapshot was taken.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return true when unread; false outside an Inbox snapshot
     * @throws MapiException {@code "Unable to get attachment. No email read. isUnread"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."}
     */
    public static synchronized native boolean JNIisUnread(int index);

    /**
     * Marks a message read in the store, sending no read receipt. The
     * snapshot is not changed: {@link #JNIisUnread(int)} answers as before
     * until the next {@link #JNIread()}. Outside an Inbox snapshot it does
     * nothing.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @throws MapiException {@code "Unable to get attachment. No email read. setReadFlag"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."};
     *     {@code "Cant set message to read status. "} followed by
     *     {@code OpenEntry}, {@code setReadFlag} or {@code SaveChanges} and the
     *     MAPI result
     */
    public static synchronized native void JNIsetReadFlag(int index);

    /**
     * Deletes a message from the Inbox. The snapshot is not changed: the
     * other messages keep their indexes, and the deleted one's row still
     * answers the questions that need only the snapshot. Outside an Inbox
     * snapshot it does nothing.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @throws MapiException {@code "Unable to get attachment. No email read. deleteMessage"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."};
     *     {@code "Unable to delete message. DeleteMessages "} and the MAPI result
     */
    public static synchronized native void JNIdeleteMessage(int index);

    /**
     * Whether a message of the snapshot has attachments, as its attachment
     * count property tells; outside an Inbox snapshot, whether the last sent
     * message had any.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return true when it has at least one
     * @throws MapiException {@code "Unable to get attachment. No email read. hasAttachment"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."}
     */
    public static synchronized native boolean JNIhasAttachment(int index);

    /**
     * The attachment count that a message of the snapshot carries as a
     * property (messages from other mail programs may lack it: then 0, and
     * {@link #JNIgetAttachmentInfoFileName(int)} tells the truth); outside an
     * Inbox snapshot, the last sent message's count.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return the count
     * @throws MapiException {@code "Unable to get attachment. No email read. getAttachmentCount"} after a
     *     second logon, until the next read (see the class description);
     *     {@code "Index out of range. ..."}
     */
    public static synchronized native int JNIgetAttachmentCount(int index);

    // Attachments of received messages.

    /**
     * Saves every attachment of a message that has a file name into a
     * directory, replacing files of the same name.
     *
     * <p>Trap: the directory is joined to the file name as given, so it must
     * end with a separator: {@code C:\out\} and {@code a.txt} give
     * {@code C:\out\a.txt}, but {@code C:\out} gives {@code C:\outa.txt}. A
     * relative directory is taken from the process's current directory.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @param directory the directory, ending with a separator; not null
     * @return the file names joined by {@code ';'}, or null when no
     *     attachment has one
     * @throws MapiException {@code "Unable to get attachment. No email read. getAttachment"}
     *     without an Inbox snapshot (before {@link #JNIread()}, or after a
     *     send); {@code "Index out of range. ..."};
     *     {@code "Attachment problem. "} and the failing step, for example a
     *     file that cannot be written
     * @throws NullPointerException for a null directory
     */
    public static synchronized native String JNIgetAttachment(int index, String directory);

    /**
     * Saves one attachment of a message, chosen by its position in the
     * message's attachment list, into a directory; the same trap as
     * {@link #JNIgetAttachment(int, String)}: the directory must end with a
     * separator.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @param attachment the position, from 0 to the number of attachments - 1
     * @param directory the directory, ending with a separator; not null
     * @return the attachment's file name, or null when the message has no
     *     attachment (the position is then not checked)
     * @throws MapiException as {@link #JNIgetAttachment(int, String)} does;
     *     {@code "Index out of range. ..."} also for a position outside the list
     * @throws NullPointerException for a null directory
     */
    public static synchronized native String JNIgetAttachment(int index, int attachment, String directory);

    /**
     * The file names of a message's attachments, saving nothing.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return the names joined by {@code ';'}, or null when no attachment has one
     * @throws MapiException {@code "Unable to get attachment. No email read. getAttachmentFileName"};
     *     {@code "Index out of range. ..."}; {@code "Attachment problem. "} and
     *     the failing step
     */
    public static synchronized native String JNIgetAttachmentFileName(int index);

    /**
     * The file names of a message's attachments, one element per attachment
     * in order; an attachment without a file name (an embedded message) gives
     * an empty string.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return a new array, never null
     * @throws MapiException {@code "Unable to get attachment. No email read. getAttachmentInfo"};
     *     {@code "Index out of range. ..."}; {@code "Attachment problem. "} and
     *     the failing step
     */
    public static synchronized native String[] JNIgetAttachmentInfoFileName(int index);

    /**
     * The sizes in bytes of a message's attachments, in the order of
     * {@link #JNIgetAttachmentInfoFileName(int)}; 0 for one without a size.
     *
     * <p>Trap: the names and the sizes are two separate readings of the
     * message; a change in between shows in one and not the other.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return a new array, never null
     * @throws MapiException as {@link #JNIgetAttachmentInfoFileName(int)} does
     */
    public static synchronized native int[] JNIgetAttachmentInfoSize(int index);

    // Recipients of received messages.

    /**
     * The display names of all recipients of a message (To, Cc and, where the
     * store keeps them, Bcc), in the message's order; duplicates are kept.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @return a new array, never null
     * @throws MapiException {@code "Unable to get attachment. No email read. getAttachment"}
     *     without an Inbox snapshot (the text is the same as the attachment
     *     methods'); {@code "Index out of range. ..."}
     */
    public static synchronized native String[] JNIgetAllRecipients(int index);

    /**
     * The display names of one kind of recipient of a message, in the
     * message's order.
     *
     * @param index from 0 to {@link #JNIgetMessageCountAll()} - 1
     * @param type 0 for To, 1 for Cc, 2 for Bcc; trap: every other value
     *     means To
     * @return a new array, never null
     * @throws MapiException as {@link #JNIgetAllRecipients(int)} does
     */
    public static synchronized native String[] JNIgetRecipients(int index, int type);
}
