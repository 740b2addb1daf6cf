// A JNIEnv of our own, so that a plain Windows program can call Quendril's
// exports without a JVM: the functions the bridge uses, each checking its
// arguments the way -Xcheck:jni does, and a trap in every other slot.
#pragma once

#include <jni.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winehost {

struct FakeObject;

struct ThrownException {
    std::string className;
    std::string message;
};

class FakeJniEnv {
public:
    FakeJniEnv();
    FakeJniEnv(const FakeJniEnv&) = delete;
    FakeJniEnv& operator=(const FakeJniEnv&) = delete;
    ~FakeJniEnv();

    JNIEnv* env();

    // A java.lang.String argument holding these modified UTF-8 bytes.
    jstring newString(const std::string& utf);

    // The exception the last call left pending, cleared.
    std::optional<ThrownException> takeException();
    // Misuses of the interface seen since the last call, emptied.
    std::vector<std::string> takeViolations();
    // GetStringUTFChars results not yet given back.
    size_t outstandingStringChars() const { return handedOutChars.size(); }

    // A result value as text: "null", "\"text\"", ["a", "b"], [1, 2].
    std::string describe(jobject value);

    // The function table's own state and helpers.
    FakeObject* make();
    FakeObject* object(jobject reference, const char* function);
    void violation(const std::string& text) { violations_.push_back(text); }
    bool checkNoPendingException(const char* function);

    std::optional<ThrownException> pending;
    std::map<const char*, FakeObject*> handedOutChars;
    struct Holder;

private:
    std::unique_ptr<Holder> holder_;
    std::deque<std::unique_ptr<FakeObject>> objects_;
    std::vector<std::string> violations_;
};

}  // namespace winehost
