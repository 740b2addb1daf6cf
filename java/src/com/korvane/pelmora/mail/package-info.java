/**
 * Mail as objects, over the static natives of {@link com.korvane.pelmora.Mapi}.
 *
 * <pre>{@code
 * try (MapiSession session = MapiSession.open()) {
 *     session.logon("Alice");
 *     session.newMessage()
 *            .to("Bob Baker")
 *            .subject("Nightly report")
 *            .body("All green.")
 *            .attach(Paths.get("/reports/nightly.txt"))
 *            .send();
 *     for (ReceivedMessage message : session.inbox().messages())
 *         System.out.println(message.senderName().orElse("?") + ": " + message.subject().orElse(""));
 * }
 * }</pre>
 *
 * <p><b>One session per process.</b> MAPI's session here is process-wide, so
 * at most one {@link MapiSession} is open at a time. Every method of every
 * class in this package is safe to call from any thread: calls are
 * serialised on the monitor of {@code Mapi.class}, the same one that
 * serialises the static natives, so a caller that needs several calls to
 * happen together can hold it too.
 *
 * <p><b>Absent values.</b> A text a message may lack (subject, sender, body)
 * is an {@link java.util.Optional}, empty when that message has none: it is
 * never another message's value. Lists are empty, never null.
 *
 * <p><b>Handles.</b> A {@link ReceivedMessage} always acts on the message it
 * was made for. After a send or a later read it finds its message again in
 * the Inbox; once that message is gone (deleted here or by another client),
 * or the session was closed or logged on again, it fails with
 * {@link java.lang.IllegalStateException}. Failures of MAPI itself arrive as
 * {@link com.korvane.pelmora.MapiException}.
 *
 * <p>Do not drive the static API's composition or snapshot from another
 * part of the program while objects of this package are in use: both share
 * the one native session, and this package sets the outgoing fields itself
 * at each send.
 */
package com.korvane.pelmora.mail;
