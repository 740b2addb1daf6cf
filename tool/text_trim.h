// Removal of leading and trailing characters from a line of text.
#pragma once

#include <string>

// The text without its leading characters that belong to the set.
std::string trimLeft(const std::string& text, const std::string& set);
// The text without its trailing characters that belong to the set.
std::string trimRight(const std::string& text, const std::string& set);
// The text without leading and trailing tabs and spaces; line ends stay.
std::string trim(const std::string& text);
