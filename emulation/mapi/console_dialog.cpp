#include "emulation/mapi/console_dialog.h"

#include <cctype>
#include <cstdio>

namespace mapiemu {

namespace {

// Longer answers are cut; no dialog field takes more.
constexpr size_t kLongestAnswer = 255;

}  // namespace

void ConsoleDialog::say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

bool ConsoleDialog::ask(const std::string& prompt, std::string& answer) {
    say(prompt);
    answer.clear();
    int c;
    while ((c = std::getchar()) != EOF && std::isspace(c)) {
    }
    if (c == EOF) return false;
    do {
        if (answer.size() < kLongestAnswer) answer.push_back(static_cast<char>(c));
    } while ((c = std::getchar()) != EOF && !std::isspace(c));
    return true;
}

}  // namespace mapiemu
