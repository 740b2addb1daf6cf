#include "bridge/jni_support.h"

#include <cstring>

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

}  // namespace

void raiseMapiException(JNIEnv* env, const char* ansiText) {
    char exceptionText[kExceptionTextSize];
    std::string text = modifiedUtf8FromAnsi(ansiText, sizeof exceptionText - 1);
    std::memcpy(exceptionText, text.c_str(), text.size() + 1);
    raise(env, kMapiExceptionClass, exceptionText);
}

void raiseErrorCode(JNIEnv* env, int code) {
    const char* errorText = theSession ? theSession->errorText(code) : nullptr;
    if (!errorText) errorText = "Internal error. No matching error code found.";
    std::string text = errorText;
    text += ' ';
    text += theSession ? theSession->detailText() : "";
    raiseMapiException(env, text.c_str());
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
    jstring result = env->NewStringUTF(modifiedUtf8FromAnsi(ansi).c_str());
    if (!result) throw JavaExceptionPending();
    return result;
}

jobjectArray makeStringArray(JNIEnv* env, const std::vector<std::string>& list) {
    LocalReference<jstring> initialElement(env, env->NewStringUTF(""));
    if (!initialElement) throw JavaExceptionPending();
    LocalReference<jclass> stringClass(env, env->FindClass(kStringClass));
    if (!stringClass) throw JavaExceptionPending();
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(list.size()), stringClass.get(), initialElement.get());
    if (!array) throw JavaExceptionPending();
    for (size_t i = 0; i < list.size(); ++i) {
        LocalReference<jstring> element(env, newJavaString(env, list[i].c_str()));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), element.get());
    }
    return array;
}

}  // namespace bridge
