// A test-only JNI library: a MAPI object left open on purpose, so the JVM
// tests can show that the test kit reports such a leak as a failure.
#include <jni.h>

#include "mapiemu/mapi.h"

namespace {

LPPROFADMIN leakedAdmin = nullptr;

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_testing_LeakProbe_leakObject(JNIEnv*, jclass) {
    if (FAILED(MAPIInitialize(nullptr))) return;
    MAPIAdminProfiles(0, &leakedAdmin);
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_testing_LeakProbe_releaseObject(JNIEnv*, jclass) {
    if (!leakedAdmin) return;
    leakedAdmin->Release();
    leakedAdmin = nullptr;
    MAPIUninitialize();
}
