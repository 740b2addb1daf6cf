// The natives of com.korvane.pelmora.mail.SessionNatives, beside the 37 of
// Mapi: what the object API needs to answer for one message alone and to know
// whether its snapshot is still the session's.
#include <vector>

#include "bridge/jni_support.h"
#include "bridge/session_stamps.h"

using namespace bridge;

namespace {

jstring newJavaText(JNIEnv* env, const OwnedText& text) { return newJavaString(env, textOrNull(text)); }

}  // namespace

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_logonStamp(JNIEnv*, jclass) {
    return static_cast<jlong>(logonStamp.load());
}

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_mail_SessionNatives_viewStamp(JNIEnv*, jclass) {
    return static_cast<jlong>(viewStamp.load());
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_subjectOf(JNIEnv* env, jclass,
                                                                                           jint index) {
    return callSession(env, [&](MapiSession& session) { return newJavaText(env, session.receivedSubject(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_senderNameOf(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env,
                       [&](MapiSession& session) { return newJavaText(env, session.receivedSenderName(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_mail_SessionNatives_bodyOf(JNIEnv* env, jclass,
                                                                                        jint index) {
    return callSession(env, [&](MapiSession& session) { return newJavaText(env, session.receivedBody(index)); });
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_com_korvane_pelmora_mail_SessionNatives_entryIdOf(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env, [&](MapiSession& session) -> jbyteArray {
        std::vector<unsigned char> entryId = session.receivedEntryId(index);
        jbyteArray array = env->NewByteArray(static_cast<jsize>(entryId.size()));
        if (!array) throw JavaExceptionPending();
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(entryId.size()),
                                reinterpret_cast<const jbyte*>(entryId.data()));
        return array;
    });
}
