/*
 * Moves text and byte arrays between Java and C++ and raises Java exceptions from native code.
 * Text goes through UTF-16 in both directions. A helper that finds a Java exception pending throws
 * JavaExceptionPending, which guarded catches at the native's edge, so the helpers belong inside
 * an operation that guarded runs.
 */
#include "java/testing/native/jni_support.h"

#include "emulation/win32/code_page.h"

namespace pelmora::testkit {

namespace {

// A local reference deleted when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    ~LocalRef() {
        if (object_) env_->DeleteLocalRef(object_);
    }
    // A copy would delete the same reference a second time.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return object_; }

private:
    JNIEnv* env_;
    jobject object_;
};

void throwIfPending(JNIEnv* env) {
    if (env->ExceptionCheck()) throw JavaExceptionPending();
}

}  // namespace

void throwJava(JNIEnv* env, const char* className, const std::string& message) {
    // When the class is not found, FindClass has left its own exception pending, so the C++ throw
    // is right either way.
    LocalRef exceptionClass(env, env->FindClass(className));
    if (exceptionClass.get()) env->ThrowNew(static_cast<jclass>(exceptionClass.get()), message.c_str());
    throw JavaExceptionPending();
}

std::optional<std::string> optionalUtf8(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    // The length counts UTF-16 units, not characters: U+1F600 has length 2 and becomes 4 bytes of
    // UTF-8.
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    throwIfPending(env);
    return mapiemu::utf8OfUtf16(utf16);
}

std::string utf8(JNIEnv* env, jstring text) {
    std::optional<std::string> converted = optionalUtf8(env, text);
    if (!converted) throwJava(env, "java/lang/NullPointerException", "a text argument is null");
    // throwJava does not return, so the optional holds a value here.
    return *converted;
}

jstring javaString(JNIEnv* env, const std::string& utf8) {
    std::u16string utf16 = mapiemu::utf16OfUtf8(utf8);
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    throwIfPending(env);
    return text;
}

jobjectArray javaStrings(JNIEnv* env, const std::vector<std::optional<std::string>>& texts) {
    LocalRef stringClass(env, env->FindClass("java/lang/String"));
    throwIfPending(env);
    jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(texts.size()), static_cast<jclass>(stringClass.get()), nullptr);
    throwIfPending(env);
    for (size_t index = 0; index < texts.size(); ++index) {
        // NewObjectArray filled the array with null, so a skipped entry is already right.
        if (!texts[index]) continue;
        // Dropping the element's reference on each turn keeps a long list from piling up local
        // references until the native returns.
        LocalRef element(env, javaString(env, *texts[index]));
        env->SetObjectArrayElement(array, static_cast<jsize>(index), element.get());
        throwIfPending(env);
    }
    return array;
}

jbyteArray javaBytes(JNIEnv* env, const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    throwIfPending(env);
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

std::string bytesOf(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) throwJava(env, "java/lang/NullPointerException", "a byte array argument is null");
    // Sized from the array, so zero bytes inside the contents survive.
    std::string copy(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(copy.size()), reinterpret_cast<jbyte*>(copy.data()));
    throwIfPending(env);
    return copy;
}

}  // namespace pelmora::testkit
