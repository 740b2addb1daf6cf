// A mail program in a process of its own, over the session the Java bridge
// uses, for the tests that kill it half-way or read what it says:
//   send_mail PROFILE TO SUBJECT BODY [ATTACHMENT]
// TO is a list separated by ';'. Prints "sending" before JNIsend's work
// starts and "sent" after it, or the failure as the Java exception would
// read, and the session's GetLastError text.
#include <cstdio>
#include <string>
#include <vector>

#include "session/mapi_session.h"

namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fputs("usage: send_mail PROFILE TO SUBJECT BODY [ATTACHMENT]\n", stderr);
        return 2;
    }
    MapiSession session;
    try {
        session.initialize();
        session.logon(argv[1]);
        for (const std::string& recipient : splitAt(argv[2], ';')) session.addTo(recipient.c_str());
        session.setSubject(argv[3]);
        session.setBody(argv[4]);
        if (argc == 6) session.addAttachment(argv[5]);
        std::puts("sending");
        std::fflush(stdout);
        session.send();
        std::puts("sent");
        return 0;
    } catch (int code) {
        const char* error = session.getError();
        std::printf("%s %s\n%s\n", session.errorText(code), session.detailText(), error ? error : "");
        return 1;
    }
}
