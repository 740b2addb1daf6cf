// Texts compared without regard to the case of the letters A-Z, as the
// registry compares names; every other byte compares as it is.
#pragma once

bool equalIgnoringAsciiCase(const char* left, const char* right);
