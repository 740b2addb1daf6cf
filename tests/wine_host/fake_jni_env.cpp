/*
 * Plays the part of a Java VM towards native code: it offers a JNI function table, keeps the
 * objects that code makes and records how it misuses them. A table function finds its FakeJniEnv
 * through the env pointer, turns references into FakeObject records with object(), and notes a
 * broken rule as a violation text while the run goes on. A thrown exception is only state in
 * `pending`, which stays until it is cleared or taken. The host passes env() to the code under
 * test and afterwards collects takeException() and takeViolations(). Slots without an
 * implementation end the process.
 */
#include "tests/wine_host/fake_jni_env.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace winehost {

enum class Kind { Class, String, ObjectArray, IntArray, Throwable };

// One record serves all kinds, and `kind` tells which fields count. A Throwable built by
// NewObjectV keeps its class in elements[0] and the constructor's three numbers in `ints`.
struct FakeObject {
    Kind kind = Kind::String;
    std::string text;  // class name, string bytes or exception message
    std::vector<jobject> elements;
    std::vector<jint> ints;
    // Deleting a reference only sets this mark. The record stays in memory, so a later use can be
    // recognised and reported instead of reading freed storage.
    bool deleted = false;
};

// The environment pointer the bridge receives is the address of `env`, the
// first member, so each function finds its FakeJniEnv from it.
struct FakeJniEnv::Holder {
    JNIEnv env;
    // A raw pointer set once in the constructor, so it holds only while the FakeJniEnv stays at
    // the address where it was built.
    FakeJniEnv* owner;
    JNINativeInterface_ table;
};

namespace {

FakeJniEnv& owner(JNIEnv* env) { return *reinterpret_cast<FakeJniEnv::Holder*>(env)->owner; }

// A reference is simply the record's address; object() turns it back after checking that this
// environment made it.
jobject reference(FakeObject* object) { return reinterpret_cast<jobject>(object); }

// Modified UTF-8 as NewStringUTF accepts it: no NUL byte inside, no four-byte
// forms, every sequence complete.
bool isModifiedUtf8(const char* text) {
    // Unsigned bytes matter here: as a signed char, 0xC3 would be negative, pass the `< 0x80` test
    // and count as ASCII.
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte) {
        int continuation = 0;
        // The lead byte tells how many continuation bytes follow: 0xC3 0xA9 asks for one, and 0xA9
        // & 0xC0 is 0x80, so it passes. A stray continuation byte or a lead of 0xF0 and above
        // matches no case and is refused.
        if (*byte < 0x80) continuation = 0;
        else if ((*byte & 0xE0) == 0xC0) continuation = 1;
        else if ((*byte & 0xF0) == 0xE0) continuation = 2;
        else return false;
        ++byte;
        // A sequence cut short meets the terminating NUL, which fails this test, so the loop never
        // reads beyond the string.
        for (int i = 0; i < continuation; ++i, ++byte)
            if ((*byte & 0xC0) != 0x80) return false;
    }
    return true;
}

jclass JNICALL FindClass(JNIEnv* env, const char* name) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("FindClass")) return nullptr;
    if (!name) {
        self.violation("FindClass with a null name");
        return nullptr;
    }
    // Any name is found, and each call makes a new record. Two references to one class therefore
    // differ as pointers, which is why other functions compare classes by their text.
    FakeObject* found = self.make();
    found->kind = Kind::Class;
    found->text = name;
    return static_cast<jclass>(reference(found));
}

jint JNICALL ThrowNew(JNIEnv* env, jclass clazz, const char* message) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("ThrowNew")) return -1;
    FakeObject* thrownClass = self.object(clazz, "ThrowNew");
    if (!thrownClass || thrownClass->kind != Kind::Class) {
        self.violation("ThrowNew without a class");
        return -1;
    }
    // Class name and message are copied, so the exception outlasts a DeleteLocalRef of the class
    // or a change to the caller's buffer.
    self.pending = ThrownException{thrownClass->text, message ? message : "(null)"};
    return 0;
}

// The one constructor the bridge looks up: MapiException(String, int, boolean, int).
struct FakeMethod {
    std::string className;
};

jmethodID JNICALL GetMethodID(JNIEnv* env, jclass clazz, const char* name, const char* signature) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("GetMethodID")) return nullptr;
    FakeObject* klass = self.object(clazz, "GetMethodID");
    if (!klass || klass->kind != Kind::Class || !name || !signature) {
        self.violation("GetMethodID without a class, a name or a signature");
        return nullptr;
    }
    if (std::strcmp(name, "<init>") != 0 || klass->text != "com/korvane/pelmora/MapiException" ||
        std::strcmp(signature, "(Ljava/lang/String;IZI)V") != 0) {
        // Unlike a Java VM, which would throw NoSuchMethodError, this leaves no exception pending;
        // the caller sees only the null and the host sees the violation.
        self.violation(std::string("GetMethodID of a method the host does not know: ") + klass->text + "." + name +
                       signature);
        return nullptr;
    }
    // Static, so the method ID stays valid for the whole process and is the same in each
    // environment. NewObjectV casts it back to read the class name.
    static FakeMethod constructor{"com/korvane/pelmora/MapiException"};
    return reinterpret_cast<jmethodID>(&constructor);
}

// The C++ NewObject wrapper in jni.h gathers its arguments into a va_list and calls this slot, so
// plain NewObject calls arrive here too.
jobject JNICALL NewObjectV(JNIEnv* env, jclass clazz, jmethodID method, va_list arguments) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("NewObjectV")) return nullptr;
    FakeObject* klass = self.object(clazz, "NewObjectV");
    if (!klass || !method || reinterpret_cast<FakeMethod*>(method)->className != klass->text) {
        self.violation("NewObjectV with a constructor of another class");
        return nullptr;
    }
    // The arguments must be read in the order and with the types of the signature (String, int,
    // boolean, int), or va_arg goes wrong. For ("x", 5, true, 7) the record gets the text "x" and
    // the ints {5, 1, 7}.
    FakeObject* message = self.object(va_arg(arguments, jstring), "NewObjectV (message)");
    jint code = va_arg(arguments, jint);
    int hasResult = va_arg(arguments, int);  // a jboolean travels promoted
    jint result = va_arg(arguments, jint);
    FakeObject* thrown = self.make();
    thrown->kind = Kind::Throwable;
    thrown->text = message ? message->text : "(null)";
    thrown->ints = {code, hasResult, result};
    // Keeps the class with the object, since Throw receives nothing but the throwable and needs
    // the class name from it.
    thrown->elements = {reinterpret_cast<jobject>(klass)};
    return reference(thrown);
}

jint JNICALL Throw(JNIEnv* env, jthrowable throwable) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("Throw")) return -1;
    FakeObject* thrown = self.object(throwable, "Throw");
    if (!thrown || thrown->kind != Kind::Throwable || thrown->elements.empty()) {
        self.violation("Throw without an exception object");
        return -1;
    }
    // The class is read directly, not through object(), so code may delete its class reference
    // between NewObject and Throw without a violation. The record itself still exists then.
    const FakeObject* klass = reinterpret_cast<const FakeObject*>(thrown->elements.front());
    self.pending = ThrownException{klass->text, thrown->text};
    return 0;
}

// Makes a new record at each call and leaves the exception pending; only ExceptionClear or
// takeException() ends it. JNI allows this call while an exception is pending, so there is no
// check for one.
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
    FakeJniEnv& self = owner(env);
    if (!self.pending) return nullptr;
    FakeObject* thrown = self.make();
    thrown->kind = Kind::Throwable;
    thrown->text = self.pending->message;
    return static_cast<jthrowable>(reference(thrown));
}

void JNICALL ExceptionClear(JNIEnv* env) { owner(env).pending.reset(); }

jboolean JNICALL ExceptionCheck(JNIEnv* env) { return owner(env).pending ? JNI_TRUE : JNI_FALSE; }

void JNICALL DeleteLocalRef(JNIEnv* env, jobject object) {
    // Returns before object() could report the null as a violation.
    if (!object) return;
    // A second delete of the same reference still finds the record, and object() reports it as use
    // of a deleted reference.
    if (FakeObject* deleted = owner(env).object(object, "DeleteLocalRef")) deleted->deleted = true;
}

jstring JNICALL NewStringUTF(JNIEnv* env, const char* utf) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("NewStringUTF")) return nullptr;
    if (!utf) return nullptr;
    // Bad bytes are reported, but the string is made all the same, so the run continues and later
    // violations show too.
    if (!isModifiedUtf8(utf)) self.violation(std::string("NewStringUTF with bytes that are not modified UTF-8: ") + utf);
    return self.newString(utf);
}

// Counts bytes, not characters: the two bytes 0xC3 0xA9 give 2 here and 1 from GetStringLength.
jsize JNICALL GetStringUTFLength(JNIEnv* env, jstring string) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("GetStringUTFLength")) return 0;
    FakeObject* text = self.object(string, "GetStringUTFLength");
    return text ? static_cast<jsize>(text->text.size()) : 0;
}

jsize JNICALL GetStringLength(JNIEnv* env, jstring string) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("GetStringLength")) return 0;
    FakeObject* text = self.object(string, "GetStringLength");
    if (!text) return 0;
    // One UTF-16 unit per lead byte: modified UTF-8 encodes surrogates singly.
    jsize units = 0;
    // Continuation bytes are passed over. A character outside the basic plane is two three-byte
    // sequences in modified UTF-8, so its six bytes count as 2 units, as in Java.
    for (unsigned char byte : text->text)
        if ((byte & 0xC0) != 0x80) ++units;
    return units;
}

const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring string, jboolean* isCopy) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("GetStringUTFChars")) return nullptr;
    FakeObject* text = self.object(string, "GetStringUTFChars");
    if (!text || text->kind != Kind::String) {
        self.violation("GetStringUTFChars on something that is not a string");
        return nullptr;
    }
    char* copy = static_cast<char*>(std::malloc(text->text.size() + 1));
    std::memcpy(copy, text->text.c_str(), text->text.size() + 1);
    // Remembers which string the buffer belongs to, so that the release can be checked. The buffer
    // is freed by ReleaseStringUTFChars or, failing that, by the destructor.
    self.handedOutChars[copy] = text;
    if (isCopy) *isCopy = JNI_TRUE;
    return copy;
}

// Has no check for a pending exception, because JNI lets code release its characters while one is
// pending.
void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring string, const char* chars) {
    FakeJniEnv& self = owner(env);
    auto handedOut = self.handedOutChars.find(chars);
    if (handedOut == self.handedOutChars.end()) {
        self.violation("ReleaseStringUTFChars of characters not handed out (or released twice)");
        return;
    }
    // A wrong string is only reported; the buffer is still freed and forgotten, as the characters
    // alone identify it.
    if (reference(handedOut->second) != string) self.violation("ReleaseStringUTFChars with another string");
    std::free(const_cast<char*>(handedOut->first));
    self.handedOutChars.erase(handedOut);
}

jsize JNICALL GetArrayLength(JNIEnv* env, jarray array) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("GetArrayLength")) return 0;
    FakeObject* found = self.object(array, "GetArrayLength");
    if (!found) return 0;
    return static_cast<jsize>(found->kind == Kind::IntArray ? found->ints.size() : found->elements.size());
}

jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize length, jclass elementClass, jobject initial) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("NewObjectArray")) return nullptr;
    FakeObject* klass = self.object(elementClass, "NewObjectArray");
    if (length < 0 || !klass || klass->kind != Kind::Class) {
        self.violation("NewObjectArray with a negative length or without an element class");
        return nullptr;
    }
    FakeObject* array = self.make();
    array->kind = Kind::ObjectArray;
    array->text = klass->text;
    // All elements start as the same reference, which may be null; it is not checked here.
    array->elements.assign(static_cast<size_t>(length), initial);
    return static_cast<jobjectArray>(reference(array));
}

void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("SetObjectArrayElement")) return;
    FakeObject* target = self.object(array, "SetObjectArrayElement");
    if (!target || target->kind != Kind::ObjectArray) {
        self.violation("SetObjectArrayElement on something that is not an object array");
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= target->elements.size()) {
        // A bad index is a Java exception, not a violation, as in a real VM. It stays pending, so
        // the code under test has to notice it before its next checked call.
        self.pending = ThrownException{"java/lang/ArrayIndexOutOfBoundsException", std::to_string(index)};
        return;
    }
    // Called only for its check: a deleted or foreign reference is reported, yet still stored.
    // Null is a valid element and skips the check.
    if (value) self.object(value, "SetObjectArrayElement");
    target->elements[static_cast<size_t>(index)] = value;
}

jintArray JNICALL NewIntArray(JNIEnv* env, jsize length) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("NewIntArray")) return nullptr;
    if (length < 0) {
        self.violation("NewIntArray with a negative length");
        return nullptr;
    }
    FakeObject* array = self.make();
    array->kind = Kind::IntArray;
    array->ints.assign(static_cast<size_t>(length), 0);
    return static_cast<jintArray>(reference(array));
}

void JNICALL SetIntArrayRegion(JNIEnv* env, jintArray array, jsize start, jsize length, const jint* values) {
    FakeJniEnv& self = owner(env);
    if (!self.checkNoPendingException("SetIntArrayRegion")) return;
    FakeObject* target = self.object(array, "SetIntArrayRegion");
    if (!target || target->kind != Kind::IntArray) {
        self.violation("SetIntArrayRegion on something that is not an int array");
        return;
    }
    // The sum is formed in size_t, where two non-negative jsize values cannot overflow. With 4
    // elements, start 3 and length 2 give 5 > 4, so the exception is set and nothing is written.
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > target->ints.size()) {
        self.pending = ThrownException{"java/lang/ArrayIndexOutOfBoundsException", std::to_string(start)};
        return;
    }
    for (jsize i = 0; i < length; ++i) target->ints[static_cast<size_t>(start + i)] = values[i];
}

// Every slot the bridge has no business calling: name the slot and stop, so
// that a call nobody planned for shows instead of corrupting the run.
template <size_t Slot>
void JNICALL unexpectedFunction() {
    // The flush below is needed because _Exit runs no destructors or exit handlers and need not
    // write out buffered output, so this message could be lost.
    std::printf("unexpected call of JNI function table slot %u\n", static_cast<unsigned>(Slot));
    std::fflush(stdout);
    std::_Exit(3);
}

// Instantiates one trap for each index, because a slot's function gets no hint of its own position
// and must carry the number in its type.
template <size_t... Slots>
void fillWithTraps(void** slots, std::index_sequence<Slots...>) {
    ((slots[Slots] = reinterpret_cast<void*>(&unexpectedFunction<Slots>)), ...);
}

}  // namespace

// The traps go in first and the implemented functions then replace theirs; the other order would
// wipe them out. Counting slots by pointer size works because the table holds nothing but
// pointers. To support another JNI function, assign it below with the others.
FakeJniEnv::FakeJniEnv() : holder_(std::make_unique<Holder>()) {
    constexpr size_t slotCount = sizeof(JNINativeInterface_) / sizeof(void*);
    fillWithTraps(reinterpret_cast<void**>(&holder_->table), std::make_index_sequence<slotCount>());
    JNINativeInterface_& table = holder_->table;
    // These four are reserved data pointers, not functions, and JNI has them null.
    table.reserved0 = table.reserved1 = table.reserved2 = table.reserved3 = nullptr;
    table.FindClass = FindClass;
    table.ThrowNew = ThrowNew;
    table.GetMethodID = GetMethodID;
    table.NewObjectV = NewObjectV;
    table.Throw = Throw;
    table.ExceptionOccurred = ExceptionOccurred;
    table.ExceptionClear = ExceptionClear;
    table.ExceptionCheck = ExceptionCheck;
    table.DeleteLocalRef = DeleteLocalRef;
    table.NewStringUTF = NewStringUTF;
    table.GetStringUTFLength = GetStringUTFLength;
    table.GetStringLength = GetStringLength;
    table.GetStringUTFChars = GetStringUTFChars;
    table.ReleaseStringUTFChars = ReleaseStringUTFChars;
    table.GetArrayLength = GetArrayLength;
    table.NewObjectArray = NewObjectArray;
    table.SetObjectArrayElement = SetObjectArrayElement;
    table.NewIntArray = NewIntArray;
    table.SetIntArrayRegion = SetIntArrayRegion;
    holder_->env.functions = &holder_->table;
    holder_->owner = this;
}

// Buffers never released are malloc'd memory outside objects_, so they have to be freed by hand.
FakeJniEnv::~FakeJniEnv() {
    for (auto& handedOut : handedOutChars) std::free(const_cast<char*>(handedOut.first));
}

JNIEnv* FakeJniEnv::env() { return &holder_->env; }

// Each record has its own allocation, so its address, and with it the reference, stays valid when
// the vector grows.
FakeObject* FakeJniEnv::make() {
    objects_.push_back(std::make_unique<FakeObject>());
    return objects_.back().get();
}

// Searches the records made so far and reads through the pointer only after a match, so a foreign
// reference is compared but never dereferenced. A deleted reference is reported and still
// returned, letting the caller carry on; null and foreign ones yield nullptr.
FakeObject* FakeJniEnv::object(jobject reference, const char* function) {
    if (!reference) {
        violation(std::string(function) + " with a null reference");
        return nullptr;
    }
    auto* found = reinterpret_cast<FakeObject*>(reference);
    for (const auto& owned : objects_) {
        if (owned.get() != found) continue;
        if (found->deleted) violation(std::string(function) + " with a deleted local reference");
        return found;
    }
    violation(std::string(function) + " with a reference this environment never made");
    return nullptr;
}

// On false the calling table function returns its null, zero or -1 at once, without doing its
// work. The exception stays pending, so each further checked call adds another violation.
bool FakeJniEnv::checkNoPendingException(const char* function) {
    if (!pending) return true;
    violation(std::string(function) + " called with an exception pending");
    return false;
}

// Checks neither the bytes nor a pending exception; NewStringUTF does both before it comes here.
jstring FakeJniEnv::newString(const std::string& utf) {
    FakeObject* string = make();
    string->kind = Kind::String;
    string->text = utf;
    return static_cast<jstring>(reference(string));
}

// Taking the exception also clears it, so the next call into the code under test starts with none
// pending.
std::optional<ThrownException> FakeJniEnv::takeException() { return std::exchange(pending, std::nullopt); }

std::vector<std::string> FakeJniEnv::takeViolations() { return std::exchange(violations_, {}); }

// Renders a value as text for comparison or printing: an object array holding the string a and a
// null becomes ["a", null], and nested arrays recurse. References go through object(), so
// describing a deleted or foreign one adds a violation; call takeViolations() afterwards to see
// it.
std::string FakeJniEnv::describe(jobject value) {
    if (!value) return "null";
    FakeObject* found = object(value, "the result");
    if (!found) return "?";
    switch (found->kind) {
    case Kind::String:
        return "\"" + found->text + "\"";
    case Kind::ObjectArray: {
        std::string text = "[";
        for (size_t i = 0; i < found->elements.size(); ++i) text += (i ? ", " : "") + describe(found->elements[i]);
        return text + "]";
    }
    case Kind::IntArray: {
        std::string text = "[";
        for (size_t i = 0; i < found->ints.size(); ++i)
            text += (i ? ", " : "") + std::to_string(static_cast<long>(found->ints[i]));
        return text + "]";
    }
    case Kind::Class:
        return "class " + found->text;
    case Kind::Throwable:
        return "throwable " + found->text;
    }
    return "?";
}

}  // namespace winehost
