// The native methods of the outgoing message: logon, composition and send.
#include "bridge/jni_support.h"

using namespace bridge;

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIlogon(JNIEnv* env, jclass, jstring profileName) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument profile(env, profileName, "profileName");
        session.logon(profile.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddTo(JNIEnv* env, jclass, jstring address) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument recipient(env, address, "address");
        session.addTo(recipient.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddCc(JNIEnv* env, jclass, jstring address) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument recipient(env, address, "address");
        session.addCc(recipient.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddBcc(JNIEnv* env, jclass, jstring address) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument recipient(env, address, "address");
        session.addBcc(recipient.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIclearRecipients(JNIEnv* env, jclass) {
    callSession(env, [](MapiSession& session) { session.clearRecipients(); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetRecipientCount(JNIEnv* env, jclass) {
    return callSession(env, [](MapiSession& session) { return static_cast<jint>(session.getRecipientCount()); });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsetSubject(JNIEnv* env, jclass, jstring subject) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument text(env, subject, "subject");
        session.setSubject(text.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsetBody(JNIEnv* env, jclass, jstring body) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument text(env, body, "body");
        session.setBody(text.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIaddAttachment(JNIEnv* env, jclass, jstring path) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument file(env, path, "path");
        session.addAttachment(file.ansi());
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIclearAttachments(JNIEnv* env, jclass) {
    callSession(env, [](MapiSession& session) { session.clearAttachments(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIsend(JNIEnv* env, jclass) {
    callSession(env, [](MapiSession& session) { session.send(); });
}
