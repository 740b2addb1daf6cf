/*
 * Matches the words of a command line against a table of options and stores the results through
 * the table's pointers. The scan remembers an option that still waits for its argument, so the
 * next word is checked and stored rather than looked up. Values stored before an error stay
 * stored. Failures other than codes 2 and 8 print the usage on their way out, and argErrorText
 * turns a code into words. The prefix and flags stay in the object for later calls of printUsage.
 */
#include "tool/util/arg_parser.h"

#include <cstdio>
#include <cstring>

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The program's path from its first letter on, so ".\tool.exe" shows as
// "tool.exe"; a path without letters is shown whole.
const char* programNameOf(const char* path) {
    if (path == nullptr) return "";
    for (const char* c = path; *c != '\0'; ++c)
        if (isAsciiLetter(*c)) return c;
    return path;
}

const ARG_ENTRY* findEntry(const ARG_ENTRY* entries, int entryCount, const char* name) {
    for (int i = 0; i < entryCount; ++i)
        if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
    return nullptr;
}

bool takesArgument(const ARG_ENTRY& entry) {
    return entry.type == ARG_CHAR || entry.type == ARG_INT || entry.type == ARG_STRING;
}

bool isAcceptable(const ARG_ENTRY& entry, const char* word) {
    switch (entry.type) {
        case ARG_CHAR:
            return std::strlen(word) <= 1;
        case ARG_INT:
            // Only decimal digits pass, so neither a sign nor "0x" gets through here, although
            // parseNumber reads both.
            for (const char* c = word; *c != '\0'; ++c)
                if (!isDecimalDigit(*c)) return false;
            return true;
        case ARG_STRING:
            // The strict comparison leaves room for the terminating zero: a capacity of 8 takes up
            // to 7 characters. storeArgument copies without a check of its own and relies on this.
            return std::strlen(word) < entry.capacity;
        default:
            return false;
    }
}

void storeArgument(const ARG_ENTRY& entry, const char* word) {
    switch (entry.type) {
        case ARG_CHAR:
            *static_cast<char*>(entry.target) = word[0];
            break;
        case ARG_INT: {
            const char* cursor = word;
            *static_cast<int*>(entry.target) = parseNumber(&cursor);
            break;
        }
        case ARG_STRING:
            std::memcpy(entry.target, word, std::strlen(word) + 1);
            break;
        default:
            break;
    }
}

int digitValue(char c, int base) {
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return -1;
    // A digit outside the base ends the number: '9' in base 8 gives -1.
    return value < base ? value : -1;
}

}  // namespace

int ArgParser::parse(int argc, const char* const* argv, const ARG_ENTRY* entries, int entryCount, char prefix,
                     ARG_OPTIONS* options) {
    this->prefix = prefix;
    // Without options, the flags already in the object stay in force.
    if (options != nullptr) flags = options->flags;

    bool operandMode = (flags & ARG_OPERANDS) != 0;
    if (operandMode) {
        if (options == nullptr) return 8;
        // Marks that no operand has been found yet; the check after the loop turns it into code 7.
        options->argCount = -1;
    }

    const char* programName = programNameOf(argc > 0 ? argv[0] : nullptr);
    if (argc <= 1) return rejected(1, entries, entryCount, programName);

    const ARG_ENTRY* awaitingArgument = nullptr;
    bool optionSeen = false;
    for (int index = 1; index < argc; ++index) {
        const char* word = argv[index];
        // Tested before the prefix, so the word after an option that takes an argument is that
        // argument even when it starts with the prefix.
        if (awaitingArgument != nullptr) {
            if (!isAcceptable(*awaitingArgument, word)) return rejected(5, entries, entryCount, programName);
            storeArgument(*awaitingArgument, word);
            awaitingArgument = nullptr;
            continue;
        }
        if (word[0] != prefix) {
            if (!operandMode) return rejected(3, entries, entryCount, programName);
            if (!optionSeen) return 2;
            // The first word without the prefix ends the scan, and the rest is left to the caller,
            // prefixed words included. argCount receives the whole argc, not the number of
            // operands.
            options->firstOperand = index;
            options->argCount = argc;
            return 0;
        }
        optionSeen = true;
        const ARG_ENTRY* entry = findEntry(entries, entryCount, word + 1);
        if (entry == nullptr) return rejected(3, entries, entryCount, programName);
        if (takesArgument(*entry))
            awaitingArgument = entry;
        else if (entry->type == ARG_FLAG)
            *static_cast<int*>(entry->target) = 1;
    }
    if (awaitingArgument != nullptr) return rejected(6, entries, entryCount, programName);
    if (operandMode && options->argCount == -1) return rejected(7, entries, entryCount, programName);
    return 0;
}

int ArgParser::rejected(int code, const ARG_ENTRY* entries, int entryCount, const char* programName) const {
    printUsage(entries, entryCount, programName);
    return code;
}

void ArgParser::printUsage(const ARG_ENTRY* entries, int entryCount, const char* programName) const {
    // The flag governs only the usage on stderr; the blank line goes to stdout in either case.
    if (flags & ARG_PRINT_USAGE) {
        std::fprintf(stderr, "\nUsage: %s [OPTION]...\n\n", programName);
        for (int i = 0; i < entryCount; ++i)
            if (entries[i].type <= ARG_STRING)
                std::fprintf(stderr, " %c%-20s %s\n", prefix, entries[i].name, entries[i].help);
    }
    std::fputs("\n", stdout);
}

const char* argErrorText(int code) {
    switch (code) {
        case 1:
            return "Invalid number of arguments";
        case 2:
            return "Needed argument missing";
        case 3:
            return "Invalid argument";
        case 4:
            return "Internal error";
        case 5:
            return "Pair invalid";
        case 6:
            return "No pair found";
        case 7:
            return "Other arguments missing";
        case 8:
            return "ARG_OPTIONS is not initialized";
        default:
            return code < 1 ? "" : "Unknown error";
    }
}

// Skips leading blanks, reads an optional minus sign and takes the base from the prefix, then
// leaves the cursor at the first character not used. "010" gives 8, and "0x1F" gives 1 * 16 + 15 =
// 31. Without digits the result is 0.
int parseNumber(const char** cursor) {
    const char* c = *cursor;
    while (*c == ' ' || *c == '\t' || *c == '\n') ++c;

    bool negative = false;
    if (*c == '-') {
        negative = true;
        ++c;
    }

    int base = 10;
    if (*c == '0') {
        ++c;
        base = 8;
        if (*c == 'x' || *c == 'X') {
            ++c;
            base = 16;
        }
    }

    // Unsigned arithmetic wraps at 2^32 instead of overflowing: "4294967297" gives 1. For "-12"
    // the subtraction from zero wraps as well, and the final cast reads it as -12.
    uint32_t value = 0;
    for (int digit; (digit = digitValue(*c, base)) >= 0; ++c)
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    if (negative) value = 0u - value;

    *cursor = c;
    return static_cast<int>(value);
}
