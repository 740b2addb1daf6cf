// What every native method of com.korvane.pelmora.Mapi shares: the one
// session, the failure wrapper that turns a thrown code into MapiException,
// Java string arguments and results in the ANSI code page, string arrays.
//
// A native method reads (with using namespace bridge):
//
//   extern "C" JNIEXPORT jstring JNICALL
//   Java_com_korvane_pelmora_Mapi_JNIgetSubject(JNIEnv* env, jclass, jint index) {
//       return callSession(env, [&](MapiSession& session) {
//           return newJavaString(env, session.getSubject(index));
//       });
//   }
//
// and with a String argument, inside the callable:
//
//   JavaStringArgument directoryText(env, directory, "directory");
//   return newJavaString(env, session.getAttachment(index, directoryText.ansi()));
//
// or, when that String is all the operation takes:
//
//   callSessionWithText(env, profileName, "profileName", &MapiSession::logon);
//
// Methods whose operations never throw a code go through callSession too: it
// raises "Unknown." for a missing session and lets everything else pass.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "session/mapi_session.h"

// The process's one session: null until JNIinitialize, null again after
// JNIunInitialize. A plain pointer on purpose: unloading the library must not
// tear a session down behind MAPI's back.
extern MapiSession* theSession;

namespace bridge {

// A Java exception is pending (one we raised on purpose, or a JNI call that
// failed): the native method only has to return its zero value.
struct JavaExceptionPending {};

// Raises com/korvane/pelmora/MapiException with an 8-bit text, converted to
// modified UTF-8 and cut at a character boundary to the 512-byte buffer.
void raiseMapiException(JNIEnv* env, const char* ansiText);

// Raises MapiException with "%s %s" of the code's text and the session's
// detail, carrying the code and the failed MAPI call's result for Java code.
void raiseErrorCode(JNIEnv* env, int code);

// The text for any failure that is not an error code.
constexpr const char* kUnknownFailure = "Unknown.";

// Runs call() and turns what it throws into a pending Java exception: an
// error code as raiseErrorCode, anything else as "Unknown.". On a failure the
// result is the method's zero value (null, 0, false).
template <class Call>
auto catchFailures(JNIEnv* env, Call call) -> decltype(call()) {
    using Result = decltype(call());
    try {
        return call();
    } catch (int code) {
        raiseErrorCode(env, code);
    } catch (const JavaExceptionPending&) {
    } catch (...) {
        raiseMapiException(env, kUnknownFailure);
    }
    return Result();
}

// catchFailures over operation(*theSession); without a session the method
// raises "Unknown." and calls nothing.
template <class Operation>
auto callSession(JNIEnv* env, Operation operation) -> decltype(operation(*theSession)) {
    using Result = decltype(operation(*theSession));
    if (!theSession) {
        raiseMapiException(env, kUnknownFailure);
        return Result();
    }
    theSession->clearFailureResult();
    return catchFailures(env, [&]() { return operation(*theSession); });
}

// A Java String argument in the ANSI code page, holding the JNI characters
// until it goes out of scope. null raises java.lang.NullPointerException
// naming the argument and throws JavaExceptionPending.
class JavaStringArgument {
public:
    JavaStringArgument(JNIEnv* env, jstring text, const char* argumentName);
    JavaStringArgument(const JavaStringArgument&) = delete;
    JavaStringArgument& operator=(const JavaStringArgument&) = delete;

    const char* ansi() const { return ansi_.c_str(); }

private:
    // The JNI characters, given back once, also when the conversion after
    // GetStringUTFChars throws.
    struct UtfChars {
        JNIEnv* env;
        jstring text;
        const char* chars = nullptr;
        ~UtfChars() {
            if (chars) env->ReleaseStringUTFChars(text, chars);
        }
    };

    UtfChars utfChars_;
    std::string ansi_;
};

// The native methods whose one argument is a String handed to a session
// operation as its 8-bit text: callSession with the argument converted, and
// the JNI characters given back once the operation returns.
inline void callSessionWithText(JNIEnv* env, jstring text, const char* argumentName,
                                void (MapiSession::*operation)(const char*)) {
    callSession(env, [&](MapiSession& session) {
        JavaStringArgument argument(env, text, argumentName);
        (session.*operation)(argument.ansi());
    });
}

// A session text as a new Java string; null for an absent text. Throws
// JavaExceptionPending when the JVM cannot make the string.
jstring newJavaString(JNIEnv* env, const char* ansi);

// A list of 8-bit texts as a String[]; an empty list gives an empty array.
jobjectArray makeStringArray(JNIEnv* env, const std::vector<std::string>& list);

// UTF-16 straight into Java strings, with no code page between.
jstring newJavaString(JNIEnv* env, const std::u16string& text);
jobjectArray makeStringArray(JNIEnv* env, const std::vector<std::u16string>& list);

}  // namespace bridge
