// Calls a native method's export with arguments known only at run time.
// On 32-bit Windows the callee pops its arguments (__stdcall), so the call
// also tells whether it removed exactly as many as its Java signature has;
// x86-64 has one calling convention in which the caller cleans up, so there
// is nothing of the kind to check.
#pragma once

#include <cstdint>
#include <vector>

namespace winehost {

struct NativeOutcome {
    uintptr_t result;     // the return register as the function left it
    int32_t stackOffset;  // bytes of stack the callee left or took beyond its arguments; 0 when they agree
};

NativeOutcome callNative(const void* function, const std::vector<uintptr_t>& arguments);

}  // namespace winehost
