// The native methods of received mail: the Inbox snapshot, each message's
// texts and state, its attachments and its recipients.
#include <vector>

#include "bridge/jni_support.h"
#include "bridge/session_stamps.h"

using namespace bridge;

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIread(JNIEnv* env, jclass) {
    // Stands outside callSession, so it runs before the session is touched and also when there is
    // no session or read() throws.
    noteViewChange();
    callSession(env, [](MapiSession& session) { session.read(); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetMessageCountAll(JNIEnv* env, jclass) {
    // The cast fixes the lambda's return type at jint, and callSession takes its own return type
    // from the lambda. On a failure the 0 returned comes with a pending exception, so Java does
    // not take it for an empty Inbox.
    return callSession(env, [](MapiSession& session) { return static_cast<jint>(session.getMessageCount()); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetMessageCountUnread(JNIEnv* env, jclass) {
    return callSession(env, [](MapiSession& session) { return static_cast<jint>(session.getUnreadCount()); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetSubject(JNIEnv* env, jclass, jint index) {
    // The index is handed on as Java gave it. An int thrown by the session, for a bad index or
    // anything else, reaches Java as a MapiException carrying that code.
    return callSession(env, [&](MapiSession& session) { return newJavaString(env, session.getSubject(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetBody(JNIEnv* env, jclass, jint index) {
    // A null String without a pending exception means the session had no text here; a failure also
    // returns null, but with the exception pending.
    return callSession(env, [&](MapiSession& session) { return newJavaString(env, session.getBody(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetSenderName(JNIEnv* env, jclass,
                                                                                    jint index) {
    return callSession(env, [&](MapiSession& session) { return newJavaString(env, session.getSenderName(index)); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_korvane_pelmora_Mapi_JNIisUnread(JNIEnv* env, jclass, jint index) {
    // JNI_TRUE and JNI_FALSE are plain int macros, so without the stated return type the lambda,
    // and callSession with it, would yield int.
    return callSession(env, [&](MapiSession& session) -> jboolean {
        return session.isUnread(index) ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsetReadFlag(JNIEnv* env, jclass, jint index) {
    // The operation returns nothing, so callSession is instantiated with a void result, and its
    // return Result() on a failure is valid for void too.
    callSession(env, [&](MapiSession& session) { session.setReadFlag(index); });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIdeleteMessage(JNIEnv* env, jclass, jint index) {
    callSession(env, [&](MapiSession& session) { session.deleteMessage(index); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_korvane_pelmora_Mapi_JNIhasAttachment(JNIEnv* env, jclass,
                                                                                     jint index) {
    return callSession(env, [&](MapiSession& session) -> jboolean {
        return session.hasAttachment(index) ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachmentCount(JNIEnv* env, jclass,
                                                                                      jint index) {
    return callSession(env,
                       [&](MapiSession& session) { return static_cast<jint>(session.getAttachmentCount(index)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachment__ILjava_lang_String_2(
    JNIEnv* env, jclass, jint index, jstring directory) {
    return callSession(env, [&](MapiSession& session) {
        // Converted inside the callable, so that the JavaExceptionPending thrown for a null
        // directory is caught by catchFailures and does not leave the native method. Without a
        // session the callable is not run, and a null directory then raises "Unknown." and not
        // NullPointerException.
        JavaStringArgument directoryText(env, directory, "directory");
        return newJavaString(env, session.getAttachment(index, directoryText.ansi()));
    });
}

// The overload for one attachment of the message: IILjava_lang_String_2 encodes (int, int,
// String). Both numbers are handed to the session unchanged.
extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachment__IILjava_lang_String_2(
    JNIEnv* env, jclass, jint index, jint attachment, jstring directory) {
    return callSession(env, [&](MapiSession& session) {
        JavaStringArgument directoryText(env, directory, "directory");
        return newJavaString(env, session.getAttachment(index, attachment, directoryText.ansi()));
    });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachmentFileName(JNIEnv* env, jclass,
                                                                                            jint index) {
    return callSession(env,
                       [&](MapiSession& session) { return newJavaString(env, session.getAttachmentFileName(index)); });
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachmentInfoFileName(JNIEnv* env,
                                                                                                     jclass,
                                                                                                     jint index) {
    return callSession(env, [&](MapiSession& session) {
        // Names are gathered in the order of getAttachmentInfo(index), the same source
        // JNIgetAttachmentInfoSize walks, so position i means the i-th entry of that list in both
        // arrays.
        std::vector<std::string> fileNames;
        for (const AttachmentInfo& info : session.getAttachmentInfo(index)) fileNames.push_back(info.fileName);
        return makeStringArray(env, fileNames);
    });
}

extern "C" JNIEXPORT jintArray JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAttachmentInfoSize(JNIEnv* env, jclass,
                                                                                              jint index) {
    return callSession(env, [&](MapiSession& session) {
        std::vector<jint> sizes;
        for (const AttachmentInfo& info : session.getAttachmentInfo(index)) sizes.push_back(info.size);
        jintArray array = env->NewIntArray(static_cast<jsize>(sizes.size()));
        // A null array means the JVM has already left its own error pending, so the code must
        // leave before another JNI call uses the array.
        if (!array) throw JavaExceptionPending();
        // A message without attachments gives an array of length 0, not null; the copy is skipped
        // because data() of an empty vector may be null.
        if (!sizes.empty()) env->SetIntArrayRegion(array, 0, static_cast<jsize>(sizes.size()), sizes.data());
        return array;
    });
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_Mapi_JNIgetAllRecipients(JNIEnv* env, jclass,
                                                                                            jint index) {
    return callSession(env, [&](MapiSession& session) { return makeStringArray(env, session.getAllRecipients(index)); });
}

// The type goes to the session as it is; this method gives no value a meaning of its own, unlike
// recipientsOf in SessionNatives, which turns 0 into "no filter".
extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_Mapi_JNIgetRecipients(JNIEnv* env, jclass,
                                                                                         jint index, jint type) {
    return callSession(env,
                       [&](MapiSession& session) { return makeStringArray(env, session.getRecipients(index, type)); });
}
