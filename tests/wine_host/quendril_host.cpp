// Loads Quendril.dll into a plain Windows process and calls its native
// methods with a JNI environment of our own, one line of outcome per call:
//
//   quendril_host LIBRARY METHOD [ARGUMENT...] [METHOD [ARGUMENT...]]...
//
// METHOD is a name of nativemethods::kNativeMethods; it takes one word per
// argument of its signature: a number for int, the text for String, (null)
// for a null String. The bridge's own output lands between the lines.
// Between the calls, "@chdir PATH" changes the current directory and "@cwd"
// prints it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/wine_host/fake_jni_env.h"
#include "tests/wine_host/native_methods.h"
#include "tests/wine_host/native_call.h"

namespace {

using nativemethods::NativeMethod;
using winehost::FakeJniEnv;

const NativeMethod* findMethod(const char* name) {
    for (const NativeMethod& method : nativemethods::kNativeMethods)
        if (std::strcmp(method.name, name) == 0) return &method;
    return nullptr;
}

// The argument letters of a signature: 'I' for int, 'S' for String.
std::string argumentKinds(const char* signature) {
    std::string kinds;
    for (const char* cursor = signature + 1; *cursor != ')'; ++cursor) {
        if (*cursor == 'L') {
            kinds += 'S';
            cursor = std::strchr(cursor, ';');
        } else {
            kinds += *cursor;
        }
    }
    return kinds;
}

std::string resultType(const char* signature) { return std::strchr(signature, ')') + 1; }

// Only the low byte of a jboolean and the low half of a jint are the
// method's; the rest of the register is whatever it held.
std::string describeResult(FakeJniEnv& jni, const std::string& type, uintptr_t value) {
    if (type == "V") return "void";
    if (type == "Z") return (value & 0xFF) ? "true" : "false";
    if (type == "I") return std::to_string(static_cast<long>(static_cast<int32_t>(value)));
    return jni.describe(reinterpret_cast<jobject>(value));
}

bool isDefaultResult(const std::string& type, uintptr_t value) {
    if (type == "V") return true;
    if (type == "Z") return (value & 0xFF) == 0;
    if (type == "I") return static_cast<uint32_t>(value) == 0;
    return value == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quendril_host LIBRARY METHOD [ARGUMENT...]...\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        std::printf("LoadLibrary %s failed with error %lu\n", argv[1], GetLastError());
        return 2;
    }
    FakeJniEnv jni;
    int index = 2;
    while (index < argc) {
        if (std::strcmp(argv[index], "@chdir") == 0 && index + 1 < argc) {
            if (!SetCurrentDirectoryA(argv[index + 1])) std::printf("SetCurrentDirectoryA %s failed\n", argv[index + 1]);
            index += 2;
            continue;
        }
        if (std::strcmp(argv[index], "@cwd") == 0) {
            char directory[MAX_PATH];
            GetCurrentDirectoryA(MAX_PATH, directory);
            std::printf("current directory %s\n", directory);
            ++index;
            continue;
        }
        const NativeMethod* method = findMethod(argv[index++]);
        if (!method) {
            std::fprintf(stderr, "unknown native method %s\n", argv[index - 1]);
            return 2;
        }
        const std::string kinds = argumentKinds(method->signature);
        if (index + static_cast<int>(kinds.size()) > argc) {
            std::fprintf(stderr, "%s needs %u arguments\n", method->name, static_cast<unsigned>(kinds.size()));
            return 2;
        }
        std::vector<uintptr_t> words{reinterpret_cast<uintptr_t>(jni.env()), 0};
        std::string shownArguments;
        for (char kind : kinds) {
            const char* word = argv[index++];
            if (!shownArguments.empty()) shownArguments += ", ";
            if (kind == 'I') {
                words.push_back(static_cast<uint32_t>(std::strtol(word, nullptr, 10)));
                shownArguments += word;
            } else if (std::strcmp(word, "(null)") == 0) {
                words.push_back(0);
                shownArguments += "null";
            } else {
                words.push_back(reinterpret_cast<uintptr_t>(jni.newString(word)));
                shownArguments += std::string("\"") + word + "\"";
            }
        }

        const std::string exported = nativemethods::exportName(*method);
        const void* function = reinterpret_cast<const void*>(GetProcAddress(library, exported.c_str()));
        if (!function) {
            std::printf("%s(%s): not exported\n", method->name, shownArguments.c_str());
            continue;
        }
        std::fflush(stdout);
        winehost::NativeOutcome outcome = winehost::callNative(function, words);
        std::fflush(stdout);

        const std::string type = resultType(method->signature);
        std::string line = std::string(method->name) + "(" + shownArguments + ") -> ";
        if (auto thrown = jni.takeException()) {
            line += "throws " + thrown->className + ": " + thrown->message;
            if (!isDefaultResult(type, outcome.result)) line += " (returning " + describeResult(jni, type, outcome.result) + ")";
        } else {
            line += describeResult(jni, type, outcome.result);
        }
        std::printf("%s\n", line.c_str());
        if (outcome.stackOffset < 0)
            std::printf("  left %ld bytes of its arguments on the stack\n", static_cast<long>(-outcome.stackOffset));
        if (outcome.stackOffset > 0)
            std::printf("  took %ld bytes off the stack beyond its arguments\n", static_cast<long>(outcome.stackOffset));
        if (jni.outstandingStringChars() != 0)
            std::printf("  %u GetStringUTFChars results not released\n", static_cast<unsigned>(jni.outstandingStringChars()));
        for (const std::string& violation : jni.takeViolations()) std::printf("  JNI misuse: %s\n", violation.c_str());
        std::fflush(stdout);
    }
    return 0;
}
