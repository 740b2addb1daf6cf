#include "tests/wine_host/stdcall_call.h"

namespace winehost {

StdcallOutcome callStdcall(const void* function, const std::vector<uint32_t>& arguments) {
    uint32_t result;
    int32_t stackOffset;
    uint32_t count = static_cast<uint32_t>(arguments.size());
    // Push the arguments last to first, call, and compare ESP with its value
    // before the pushes: a callee that pops exactly its arguments restores it.
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "jecxz 2f\n"
        "1:\n\t"
        "pushl -4(%%edi,%%ecx,4)\n\t"
        "loop 1b\n"
        "2:\n\t"
        "call *%%ebx\n\t"
        "movl %%esp, %%edx\n\t"
        "subl %%esi, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=d"(stackOffset), "+c"(count)
        : "D"(arguments.data()), "b"(function)
        : "esi", "memory", "cc");
    return {result, stackOffset};
}

}  // namespace winehost
