/*
 * A text that is empty or consists wholly of set characters has no position to keep and gives an
 * empty string, from either side.
 */
#include "tool/text_trim.h"

std::string trimLeft(const std::string& text, const std::string& set) {
    size_t first = text.find_first_not_of(set);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRight(const std::string& text, const std::string& set) {
    size_t last = text.find_last_not_of(set);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trim(const std::string& text) { return trimRight(trimLeft(text, "\t "), "\t "); }
