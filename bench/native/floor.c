/* The JNI floor of the benchmark: a stored string through NewStringUTF, a
   stored boolean, nothing else. */
#include <jni.h>
#include <stdlib.h>
#include <string.h>

/* Parallel arrays: texts[i] and flags[i] belong together for i from 0 to count - 1.
   Java_bench_Floor_store must have filled them before either getter is called. */
static char** texts;
static jboolean* flags;
static jsize count;

JNIEXPORT void JNICALL Java_bench_Floor_store(JNIEnv* env, jclass type, jobjectArray textArray, jbooleanArray flagArray) {
    (void)type;
    count = (*env)->GetArrayLength(env, textArray);
    texts = calloc((size_t)count, sizeof *texts);
    flags = calloc((size_t)count, sizeof *flags);
    for (jsize i = 0; i < count; ++i) {
        jstring text = (jstring)(*env)->GetObjectArrayElement(env, textArray, i);
        const char* chars = (*env)->GetStringUTFChars(env, text, NULL);
        /* A copy of its own, because the JNI characters are given back right after. */
        texts[i] = strdup(chars);
        (*env)->ReleaseStringUTFChars(env, text, chars);
        (*env)->DeleteLocalRef(env, text);
    }
    (*env)->GetBooleanArrayRegion(env, flagArray, 0, count, flags);
}

JNIEXPORT jstring JNICALL Java_bench_Floor_text(JNIEnv* env, jclass type, jint index) {
    (void)type;
    /* The stored bytes came from GetStringUTFChars, so they already are the modified UTF-8 that
       NewStringUTF takes. */
    return (*env)->NewStringUTF(env, texts[index]);
}

JNIEXPORT jboolean JNICALL Java_bench_Floor_flag(JNIEnv* env, jclass type, jint index) {
    (void)env;
    (void)type;
    return flags[index];
}
