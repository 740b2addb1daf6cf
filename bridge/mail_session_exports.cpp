// The natives of com.korvane.pelmora.mail.SessionNatives, beside the 37 of
// Mapi: what the object API needs to answer for one message alone and to know
// whether its snapshot is still the session's.
#include <vector>

#include "bridge/jni_support.h"
#include "bridge/session_stamps.h"
#include "platform/text.h"

using namespace bridge;

namespace {

// Two overloads, so the natives below can pass on whichever text type the session returns. This
// one takes the 8-bit path: textOrNull yields a char pointer, and a null one becomes a null
// String.
jstring newJavaText(JNIEnv* env, const OwnedText& text) { return newJavaString(env, textOrNull(text)); }

// Absence is tested here because the UTF-16 newJavaString takes a reference and has no way to
// express it. An empty text still gives an empty String, and no code page is involved.
jstring newJavaText(JNIEnv* env, const OwnedWideText& text) { return text ? newJavaString(env, *text) : nullptr; }

}  // namespace

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_logonStamp(JNIEnv*, jclass) {
    // Reads the stamp without callSession: it works before a session exists, raises nothing and
    // leaves the session's failure result uncleared.
    return static_cast<jlong>(logonStamp.load());
}

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_viewStamp(JNIEnv*, jclass) {
    // Like logonStamp, a bare read that needs no session, so Java can ask for it at any time.
    return static_cast<jlong>(viewStamp.load());
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_subjectOf(JNIEnv* env, jclass,
                                                                                           jint index) {
    // The overload of newJavaText follows the type the session returns. A null result with no
    // exception pending means the message has no such text.
    return callSession(env, [&](MapiSession& session) { return newJavaText(env, session.receivedSubjectText(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_senderNameOf(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env,
                       [&](MapiSession& session) { return newJavaText(env, session.receivedSenderNameText(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_bodyOf(JNIEnv* env, jclass,
                                                                                        jint index) {
    return callSession(env, [&](MapiSession& session) { return newJavaText(env, session.receivedBodyText(index)); });
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_com_korvane_pelmora_mail_SessionNatives_entryIdOf(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env, [&](MapiSession& session) -> jbyteArray {
        // A copy owned by this call, so the bytes stay valid until they have been copied into the
        // Java array.
        std::vector<unsigned char> entryId = session.receivedEntryId(index);
        jbyteArray array = env->NewByteArray(static_cast<jsize>(entryId.size()));
        if (!array) throw JavaExceptionPending();
        // Java's byte is signed, but the bits are kept: 0xFF arrives as -1, and code comparing or
        // printing IDs in Java must allow for that.
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(entryId.size()),
                                reinterpret_cast<const jbyte*>(entryId.data()));
        return array;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_mail_SessionNatives_readFolder(JNIEnv* env, jclass,
                                                                                         jstring path) {
    // Noted first, so also when path is null and readFolder is never called.
    noteViewChange();
    callSessionWithText(env, path, "path", &MapiSession::readFolder);
}

// FILETIME ticks; 0, which no delivery has, when the message has none.
extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_deliveryTimeOf(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env, [&](MapiSession& session) -> jlong {
        std::optional<ULONGLONG> time = session.receivedDeliveryTime(index);
        // The stated jlong return type lets the two branches share one type, and an absent time
        // takes the 0 branch without raising anything.
        return time ? static_cast<jlong>(*time) : 0;
    });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_senderAddressOf(JNIEnv* env, jclass,
                                                                                                 jint index) {
    return callSession(env,
                       [&](MapiSession& session) { return newJavaText(env, session.receivedSenderAddress(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_messageIdOf(JNIEnv* env, jclass,
                                                                                             jint index) {
    // A message without an ID is an ordinary case: it gives null and no exception.
    return callSession(env, [&](MapiSession& session) { return newJavaText(env, session.receivedMessageId(index)); });
}

// -1 when the message has no size.
extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_sizeOf(JNIEnv* env, jclass,
                                                                                      jint index) {
    return callSession(env, [&](MapiSession& session) -> jlong {
        std::optional<LONG> size = session.receivedSize(index);
        // The size is a signed 32-bit LONG, so it goes through ULONG first: a stored -2147483648
        // comes out as 2147483648. A real size is therefore never negative and cannot be mistaken
        // for the -1 that means none.
        return size ? static_cast<jlong>(static_cast<ULONG>(*size)) : -1;
    });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_htmlOf(JNIEnv* env, jclass,
                                                                                        jint index) {
    return callSession(env, [&](MapiSession& session) -> jstring {
        std::optional<HtmlBody> html = session.receivedHtml(index);
        // No HTML body is not a failure, so Java gets null with nothing pending. The stated
        // jstring return type is needed because nullptr alone would be deduced as another type.
        if (!html) return nullptr;
        // The bytes are decoded with the code page that came with them and go to Java as UTF-16,
        // so characters missing from the ANSI code page survive.
        return newJavaString(env, platform::codePageToUtf16(html->bytes, html->codePage));
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_mail_SessionNatives_sendKeepingSentCopy(JNIEnv* env,
                                                                                                  jclass) {
    // Same order as JNIsend: noted before the send, and kept even if the send throws.
    noteViewChange();
    callSession(env, [](MapiSession& session) { session.sendKeepingSentCopy(); });
}

// The recipients of one MAPI type (MAPI_TO, MAPI_CC, MAPI_BCC), all of them for 0.
extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_mail_SessionNatives_recipientsOf(JNIEnv* env, jclass,
                                                                                                   jint index,
                                                                                                   jint type) {
    return callSession(env, [&](MapiSession& session) {
        // A local copy, because the session takes the type by pointer, with null meaning no
        // filter. A type of 2 passes the address of a LONG holding 2; a type of 0 passes null. The
        // pointer is good only for the duration of the call.
        LONG recipientType = type;
        return makeStringArray(env, session.receivedRecipientNames(index, type == 0 ? nullptr : &recipientType));
    });
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_mail_SessionNatives_attachmentNamesOf(JNIEnv* env,
                                                                                                        jclass,
                                                                                                        jint index) {
    // An empty list gives an array of length 0, so a null result here means that an exception is
    // pending.
    return callSession(env, [&](MapiSession& session) { return makeStringArray(env, session.receivedAttachmentNames(index)); });
}
