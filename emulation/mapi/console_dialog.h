// Where Windows would show a dialog, the emulated workstation asks on the
// console: prompts on standard output, flushed, answers read as words from
// standard input through stdio, so they interleave with the caller's own
// console reading.
#pragma once

#include <string>

namespace mapiemu {

class ConsoleDialog {
public:
    void say(const std::string& text);
    // Prints the prompt and reads one word; false at the end of input.
    bool ask(const std::string& prompt, std::string& answer);
};

}  // namespace mapiemu
