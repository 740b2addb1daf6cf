// The native methods of the session's life: start-up, profiles, MAPI's own
// error text, tear-down.
#include <cstdio>

#include "bridge/jni_support.h"
#include "bridge/session_stamps.h"

using namespace bridge;

namespace {

// The bridge's fixed lines go out at once, so they keep their place among
// whatever the Java side prints.
void printLine(const char* line) {
    // fputs adds no line end of its own, so each caller passes its "\n" in the text.
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIinitialize(JNIEnv* env, jclass) {
    if (theSession) {
        printLine("Mapi instance already active but reinitialized. \n");
        return;
    }
    // The stamp moves before the session is made, so a start that fails part-way still counts as a
    // change for objects holding the old value.
    noteLogonChange();
    catchFailures(env, [] {
        // The pointer is set before initialize() runs, so the object can exist without being
        // initialized; JNIisInitialized therefore tests both.
        theSession = new MapiSession();
        theSession->initialize();
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_Mapi_JNIunInitialize(JNIEnv*, jclass) {
    if (!theSession) {
        printLine("Already deleted!\n");
        return;
    }
    // Moved only past the null check: a repeated tear-down ends nothing and leaves the stamp
    // alone.
    noteLogonChange();
    delete theSession;
    // Without this, a second call would delete the same object again, and JNIinitialize would take
    // the dead pointer for a running session.
    theSession = nullptr;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_korvane_pelmora_Mapi_JNIisInitialized(JNIEnv*, jclass) {
    // The null test comes first, so asking before start-up or after tear-down answers false
    // instead of reaching through a null pointer.
    return theSession && theSession->isInitialized() ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_korvane_pelmora_Mapi_JNIisLoggedOn(JNIEnv*, jclass) {
    return theSession && theSession->isLoggedOn() ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_korvane_pelmora_Mapi_JNIgetProfiles(JNIEnv* env, jclass) {
    return callSession(env, [&](MapiSession& session) { return makeStringArray(env, session.getProfiles()); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetProfile(JNIEnv* env, jclass, jint index) {
    return callSession(env, [&](MapiSession& session) { return newJavaString(env, session.getProfile(index)); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_korvane_pelmora_Mapi_JNIgetProfileCount(JNIEnv* env, jclass) {
    return callSession(env, [](MapiSession& session) { return static_cast<jint>(session.getProfileCount()); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_korvane_pelmora_Mapi_JNIgetError(JNIEnv* env, jclass) {
    return callSession(env, [&](MapiSession& session) { return newJavaString(env, session.getError()); });
}
