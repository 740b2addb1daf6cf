#include "tests/wine_host/native_call.h"

#include <cstdio>
#include <cstdlib>

#if defined(__i386__)
#include "tests/wine_host/stdcall_call.h"
#endif

namespace winehost {

#if defined(__i386__)

NativeOutcome callNative(const void* function, const std::vector<uintptr_t>& arguments) {
    StdcallOutcome outcome = callStdcall(function, arguments);
    return {outcome.result, outcome.stackOffset};
}

#elif defined(__x86_64__)

// JNIEnv*, jclass and at most four Java arguments. Unused trailing ones cost
// nothing: the caller owns the stack area, and the callee reads only its own.
constexpr size_t kMaxArguments = 6;

NativeOutcome callNative(const void* function, const std::vector<uintptr_t>& arguments) {
    if (arguments.size() > kMaxArguments) {
        std::fprintf(stderr, "native method with %u arguments\n", static_cast<unsigned>(arguments.size()));
        std::abort();
    }
    uintptr_t words[kMaxArguments] = {};
    for (size_t i = 0; i < arguments.size(); ++i) words[i] = arguments[i];
    using Method = uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
    Method method = reinterpret_cast<Method>(const_cast<void*>(function));
    return {method(words[0], words[1], words[2], words[3], words[4], words[5]), 0};
}

#else
#error "quendril_host knows the calling conventions of i686 and x86-64 only"
#endif

}  // namespace winehost
