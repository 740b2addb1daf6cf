// The natives of com.korvane.pelmora.testing.Workstation: which workstation
// this JVM uses, what the emulation still holds, and the process's own
// standard output while a native call runs.
#include <jni.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mapiemu/accounting.h"

namespace {

// Where fd 1 pointed before a capture, and the file taking its place.
int savedStdout = -1;
FILE* captureFile = nullptr;

void throwIllegalState(JNIEnv* env, const char* message) {
    jclass exceptionClass = env->FindClass("java/lang/IllegalStateException");
    if (exceptionClass) env->ThrowNew(exceptionClass, message);
}

// The probe's text arguments are paths and call names: plain ASCII.
std::string stringArgument(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return std::string();
    std::string copy = chars;
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_testing_Workstation_useRoot(JNIEnv* env, jclass,
                                                                                        jstring root) {
    std::string path = stringArgument(env, root);
    if (env->ExceptionCheck()) return;
    ::setenv("MAPIEMU_ROOT", path.c_str(), 1);
}

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_testing_Workstation_liveObjects(JNIEnv*, jclass) {
    return MapiEmuLiveObjects();
}

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_testing_Workstation_outstandingBuffers(JNIEnv*, jclass) {
    return MapiEmuOutstandingBuffers();
}

extern "C" JNIEXPORT jlong JNICALL Java_com_korvane_pelmora_testing_Workstation_callCount(JNIEnv* env, jclass,
                                                                                          jstring call) {
    std::string name = stringArgument(env, call);
    if (env->ExceptionCheck()) return 0;
    return MapiEmuCallCount(name.c_str());
}

extern "C" JNIEXPORT void JNICALL Java_com_korvane_pelmora_testing_Workstation_beginStdoutCapture(JNIEnv* env,
                                                                                                   jclass) {
    if (captureFile) {
        throwIllegalState(env, "standard output is already being captured");
        return;
    }
    std::fflush(stdout);
    captureFile = std::tmpfile();
    if (!captureFile) {
        throwIllegalState(env, "no temporary file for the captured output");
        return;
    }
    savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(captureFile), STDOUT_FILENO);
}

// Ends the capture and gives back what was written. The bytes go on to the
// real standard output as well, so a JVM warning written meanwhile still
// reaches the test log.
extern "C" JNIEXPORT jbyteArray JNICALL Java_com_korvane_pelmora_testing_Workstation_endStdoutCapture(JNIEnv* env,
                                                                                                       jclass) {
    if (!captureFile) {
        throwIllegalState(env, "standard output is not being captured");
        return nullptr;
    }
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    savedStdout = -1;

    std::string captured;
    std::rewind(captureFile);
    char buffer[4096];
    size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, captureFile)) > 0) captured.append(buffer, length);
    std::fclose(captureFile);
    captureFile = nullptr;

    for (size_t written = 0; written < captured.size();) {
        ssize_t n = ::write(STDOUT_FILENO, captured.data() + written, captured.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }

    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(captured.size()));
    if (!bytes) return nullptr;
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(captured.size()),
                            reinterpret_cast<const jbyte*>(captured.data()));
    return bytes;
}
