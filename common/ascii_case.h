// Comparison of 8-bit texts the way MAPI and the registry match names here:
// the letters A to Z equal a to z, every other byte only itself (no locale
// involved).
#pragma once

inline char foldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsIgnoringAsciiCase(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b) {
        if (foldAsciiCase(*a) != foldAsciiCase(*b)) return false;
    }
    return *a == *b;
}
