// Calls an exported __stdcall function with arguments known only at run time,
// and tells whether it removed exactly its arguments from the stack: a native
// method whose C signature differs from its Java one shows here on 32-bit
// Windows, where the callee pops its arguments.
#pragma once

#include <cstdint>
#include <vector>

namespace winehost {

struct StdcallOutcome {
    uint32_t result;      // EAX as the function left it
    int32_t stackOffset;  // bytes of stack the callee left or took beyond its arguments; 0 when they agree
};

StdcallOutcome callStdcall(const void* function, const std::vector<uint32_t>& arguments);

}  // namespace winehost
