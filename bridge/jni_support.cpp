/*
 * Builds the Java strings, arrays and exceptions that the native methods return or leave pending.
 * The raise functions end with a Java exception pending and return normally, while the string and
 * array builders throw JavaExceptionPending once a JNI call has failed, for catchFailures to
 * swallow so that the JVM sees the pending exception. Session text passes through the ANSI
 * conversions, and the UTF-16 overloads bypass them. The session pointer defined here is shared by
 * the native methods and may be null, which raiseErrorCode allows for.
 */
#include "bridge/jni_support.h"

#include <optional>

#include "bridge/java_text.h"

MapiSession* theSession = nullptr;

namespace bridge {

namespace {

constexpr const char* kMapiExceptionClass = "com/korvane/pelmora/MapiException";
constexpr const char* kNullPointerExceptionClass = "java/lang/NullPointerException";
constexpr const char* kStringClass = "java/lang/String";

constexpr size_t kExceptionTextSize = 512;

// A local reference deleted when it goes out of scope.
template <class Reference>
class LocalReference {
public:
    LocalReference(JNIEnv* env, Reference reference) : env_(env), reference_(reference) {}
    ~LocalReference() {
        // DeleteLocalRef is among the JNI calls allowed while an exception is pending, so this may
        // run after Throw or a failed call.
        if (reference_) env_->DeleteLocalRef(reference_);
    }
    LocalReference(const LocalReference&) = delete;
    LocalReference& operator=(const LocalReference&) = delete;

    Reference get() const { return reference_; }
    explicit operator bool() const { return reference_ != nullptr; }

private:
    JNIEnv* env_;
    Reference reference_;
};

void raise(JNIEnv* env, const char* className, const char* modifiedUtf8Text) {
    LocalReference<jclass> exceptionClass(env, env->FindClass(className));
    if (!exceptionClass) return;  // FindClass left its own error pending
    env->ThrowNew(exceptionClass.get(), modifiedUtf8Text);
}

// The exception text as ThrowNew takes it: modified UTF-8 within the buffer.
std::string exceptionText(const char* ansiText) {
    // One byte is kept for the terminating NUL, so the text has at most 511 bytes.
    return modifiedUtf8FromAnsi(ansiText, kExceptionTextSize - 1);
}

// MapiException(String, int code, boolean hasMapiResult, int mapiResult).
void raiseClassified(JNIEnv* env, const char* ansiText, int code, std::optional<HRESULT> mapiResult) {
    LocalReference<jclass> exceptionClass(env, env->FindClass(kMapiExceptionClass));
    if (!exceptionClass) return;
    jmethodID constructor = env->GetMethodID(exceptionClass.get(), "<init>", "(Ljava/lang/String;IZI)V");
    // Each early return here follows a JNI call that failed and left its own error pending, so
    // Java still gets an exception, though not a MapiException.
    if (!constructor) return;
    LocalReference<jstring> message(env, env->NewStringUTF(exceptionText(ansiText).c_str()));
    if (!message) return;
    // The varargs must match the signature string in order and width, hence the casts. The boolean
    // lets Java tell a real result of 0 from no result, which is also passed as 0.
    LocalReference<jthrowable> exception(
        env, static_cast<jthrowable>(env->NewObject(exceptionClass.get(), constructor, message.get(),
                                                    static_cast<jint>(code), mapiResult ? JNI_TRUE : JNI_FALSE,
                                                    static_cast<jint>(mapiResult.value_or(0)))));
    if (exception) env->Throw(exception.get());
}

}  // namespace

void raiseMapiException(JNIEnv* env, const char* ansiText) {
    raise(env, kMapiExceptionClass, exceptionText(ansiText).c_str());
}

void raiseErrorCode(JNIEnv* env, int code) {
    const char* errorText = theSession ? theSession->errorText(code) : nullptr;
    // Reached for a code the session has no text for and for a missing session. The code is
    // replaced together with the text, so the two in the exception agree.
    if (!errorText) {
        errorText = "Internal error. No matching error code found.";
        code = kInternalError;
    }
    std::string text = errorText;
    // The space is added even when the detail is empty, so such a message ends in a space.
    text += ' ';
    text += theSession ? theSession->detailText() : "";
    raiseClassified(env, text.c_str(), code, theSession ? theSession->failureResult() : std::nullopt);
}

JavaStringArgument::JavaStringArgument(JNIEnv* env, jstring text, const char* argumentName)
    : utfChars_{env, text} {
    if (!text) {
        raise(env, kNullPointerExceptionClass, argumentName);
        throw JavaExceptionPending();
    }
    utfChars_.chars = env->GetStringUTFChars(text, nullptr);
    if (!utfChars_.chars) throw JavaExceptionPending();
    ansi_ = ansiFromModifiedUtf8(utfChars_.chars);
}

jstring newJavaString(JNIEnv* env, const char* ansi) {
    if (!ansi) return nullptr;
    // Plain ASCII is the same text in every ANSI code page and in modified
    // UTF-8, so it goes to Java as it is.
    jstring result = isPlainAscii(ansi) ? env->NewStringUTF(ansi) : env->NewStringUTF(modifiedUtf8FromAnsi(ansi).c_str());
    if (!result) throw JavaExceptionPending();
    return result;
}

jobjectArray makeStringArray(JNIEnv* env, const std::vector<std::string>& list) {
    // Fills the slots until the loop replaces them; for an empty list it is made but not stored
    // anywhere.
    LocalReference<jstring> initialElement(env, env->NewStringUTF(""));
    if (!initialElement) throw JavaExceptionPending();
    LocalReference<jclass> stringClass(env, env->FindClass(kStringClass));
    if (!stringClass) throw JavaExceptionPending();
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(list.size()), stringClass.get(), initialElement.get());
    if (!array) throw JavaExceptionPending();
    for (size_t i = 0; i < list.size(); ++i) {
        // Dropped at the end of each turn; otherwise a long list would pile up one local reference
        // per element until the native method returns.
        LocalReference<jstring> element(env, newJavaString(env, list[i].c_str()));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), element.get());
    }
    return array;
}

jstring newJavaString(JNIEnv* env, const std::u16string& text) {
    // The length is passed explicitly, so a U+0000 inside the text is kept. The cast relies on
    // char16_t and jchar both being unsigned 16-bit units.
    jstring result = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    if (!result) throw JavaExceptionPending();
    return result;
}

jobjectArray makeStringArray(JNIEnv* env, const std::vector<std::u16string>& list) {
    LocalReference<jclass> stringClass(env, env->FindClass(kStringClass));
    if (!stringClass) throw JavaExceptionPending();
    // The slots start as null, but none stays so in a returned array: newJavaString gives a string
    // or throws, and a throw abandons the array.
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(list.size()), stringClass.get(), nullptr);
    if (!array) throw JavaExceptionPending();
    for (size_t i = 0; i < list.size(); ++i) {
        LocalReference<jstring> element(env, newJavaString(env, list[i]));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), element.get());
    }
    return array;
}

}  // namespace bridge
