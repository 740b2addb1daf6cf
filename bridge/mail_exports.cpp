// The native methods of the outgoing message: logon, composition and send.
#include "bridge/jni_support.h"
#include "bridge/session_stamps.h"

using namespace bridge;

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIlogon(JNIEnv* env, jclass, jstring profileName) {
    // Runs before the argument is even looked at, so also when profileName is null or the logon
    // fails.
    noteLogonChange();
    // The quoted name becomes the message of the NullPointerException for a null argument, in
    // which case logon is not called.
    callSessionWithText(env, profileName, "profileName", &MapiSession::logon);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddTo(JNIEnv* env, jclass, jstring address) {
    // The pointer addTo receives is valid only during the call, because the converted text is
    // destroyed when the callable ends; the session must copy what it keeps. The same holds for
    // the other text setters here.
    callSessionWithText(env, address, "address", &MapiSession::addTo);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddCc(JNIEnv* env, jclass, jstring address) {
    callSessionWithText(env, address, "address", &MapiSession::addCc);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddBcc(JNIEnv* env, jclass, jstring address) {
    callSessionWithText(env, address, "address", &MapiSession::addBcc);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIclearRecipients(JNIEnv* env, jclass) {
    callSession(env, [](MapiSession& session) { session.clearRecipients(); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetRecipientCount(JNIEnv* env, jclass) {
    // A result of 0 with an exception pending is a failure, not an empty recipient list.
    return callSession(env, [](MapiSession& session) { return static_cast<jint>(session.getRecipientCount()); });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsetSubject(JNIEnv* env, jclass, jstring subject) {
    callSessionWithText(env, subject, "subject", &MapiSession::setSubject);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsetBody(JNIEnv* env, jclass, jstring body) {
    // An empty String is passed on as an empty text; only null is refused.
    callSessionWithText(env, body, "body", &MapiSession::setBody);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddAttachment(JNIEnv* env, jclass, jstring path) {
    callSessionWithText(env, path, "path", &MapiSession::addAttachment);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIclearAttachments(JNIEnv* env, jclass) {
    callSession(env, [](MapiSession& session) { session.clearAttachments(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsend(JNIEnv* env, jclass) {
    // As with a logon, noted ahead of the operation and whatever its outcome.
    noteViewChange();
    callSession(env, [](MapiSession& session) { session.send(); });
}
