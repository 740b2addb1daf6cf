// The library's version text, given to the Java loader when the library is
// loaded: the loader refuses a library whose version is not the jar's.
#include <jni.h>

namespace {

jstring JNICALL libraryVersion(JNIEnv* env, jclass) {
    return env->NewStringUTF(PELMORA_VERSION);
}

}  // namespace

// Registered, not exported, so the library's exports stay Mapi's natives.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass holder = env->FindClass("com/korvane/pelmora/QuendrilLibrary");
    if (holder == nullptr) {
        // Loaded without the jar's loader (an older jar): then nobody asks.
        env->ExceptionClear();
        return JNI_VERSION_1_6;
    }
    JNINativeMethod method{const_cast<char*>("version"), const_cast<char*>("()Ljava/lang/String;"),
                           reinterpret_cast<void*>(&libraryVersion)};
    if (env->RegisterNatives(holder, &method, 1) != JNI_OK) env->ExceptionClear();
    env->DeleteLocalRef(holder);
    return JNI_VERSION_1_6;
}
