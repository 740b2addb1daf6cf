// A table-driven parser for command lines whose options are whole words
// behind a prefix character; an option that takes an argument takes the
// following word.
#pragma once

#include <cstddef>
#include <cstdint>

// Option types.
constexpr uint32_t ARG_FLAG = 0;
constexpr uint32_t ARG_CHAR = 1;
constexpr uint32_t ARG_INT = 2;
constexpr uint32_t ARG_STRING = 3;

// Parser flags.
constexpr uint32_t ARG_PRINT_USAGE = 1;
constexpr uint32_t ARG_OPERANDS = 2;

// One option. The caller owns the table and everything its pointers reach.
struct ARG_ENTRY {
    const char* name;  // as typed after the prefix, case-sensitive
    uint32_t type;     // ARG_FLAG, ARG_CHAR, ARG_INT or ARG_STRING
    void* target;      // int, char, int, or a character buffer
    const char* help;
    size_t capacity;  // bytes of an ARG_STRING target, its NUL included; 0 for the other types
};

// The caller's settings, and where operand mode reports the first operand.
struct ARG_OPTIONS {
    uint32_t flags;
    int32_t firstOperand;
    int32_t argCount;
};

class ArgParser {
public:
    // 0 on success, else a code for argErrorText.
    int parse(int argc, const char* const* argv, const ARG_ENTRY* entries, int entryCount, char prefix,
              ARG_OPTIONS* options);
    // The listing on standard error (with ARG_PRINT_USAGE), then a line feed
    // on standard output.
    void printUsage(const ARG_ENTRY* entries, int entryCount, const char* programName) const;

    char prefix = '\0';
    uint32_t flags = 0;

private:
    int rejected(int code, const ARG_ENTRY* entries, int entryCount, const char* programName) const;
};

// The message for a result code of parse; never null.
const char* argErrorText(int code);

// A C-style number: optional '-', then 0x hexadecimal, 0 octal or decimal.
// Wraps around in 32 bits; leaves the cursor on the first character it did
// not use.
int parseNumber(const char** cursor);
