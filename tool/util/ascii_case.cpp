/*
 * Compares two texts byte by byte with A-Z folded.
 */
#include "tool/util/ascii_case.h"

namespace {

char foldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalIgnoringAsciiCase(const char* left, const char* right) {
    for (; *left != '\0' && *right != '\0'; ++left, ++right)
        if (foldAsciiCase(*left) != foldAsciiCase(*right)) return false;
    // Equal only if both ended: "ab" differs from "abc".
    return *left == *right;
}
