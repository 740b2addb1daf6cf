// What the test kit's natives share: Java text to and from UTF-8, string
// arrays, and one boundary that turns a refused operation into the Java
// exception the kit documents.
#pragma once

#include <jni.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "emulation/admin/operations/admin_error.h"

namespace pelmora::testkit {

// Thrown once a Java exception is pending, to leave the native at once.
struct JavaExceptionPending {};

// The exact characters (through UTF-16, not the JVM's modified UTF-8);
// nullopt for a null reference.
std::optional<std::string> optionalUtf8(JNIEnv* env, jstring text);
// NullPointerException for null.
std::string utf8(JNIEnv* env, jstring text);
jstring javaString(JNIEnv* env, const std::string& utf8);
// Null entries stay null.
jobjectArray javaStrings(JNIEnv* env, const std::vector<std::optional<std::string>>& texts);
jbyteArray javaBytes(JNIEnv* env, const std::string& bytes);
std::string bytesOf(JNIEnv* env, jbyteArray bytes);

[[noreturn]] void throwJava(JNIEnv* env, const char* className, const std::string& message);

// Runs the operation; an AdminError becomes IllegalArgumentException (bad
// input) or WorkstationException (failure), any other exception a
// WorkstationException.
template <class Operation>
void guarded(JNIEnv* env, Operation operation) {
    try {
        operation();
    } catch (const JavaExceptionPending&) {
    } catch (const mapiemu::admin::AdminError& refusal) {
        bool badInput = refusal.kind() == mapiemu::admin::AdminError::Kind::BadInput;
        try {
            throwJava(env, badInput ? "java/lang/IllegalArgumentException" : "com/korvane/pelmora/testing/WorkstationException",
                      refusal.what());
        } catch (const JavaExceptionPending&) {
        }
    } catch (const std::exception& failure) {
        try {
            throwJava(env, "com/korvane/pelmora/testing/WorkstationException", failure.what());
        } catch (const JavaExceptionPending&) {
        }
    }
}

}  // namespace pelmora::testkit
