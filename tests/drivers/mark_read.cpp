// Marks every message of a profile's Inbox read, one JNIsetReadFlag after
// another, for the tests that run several at once:
//   mark_read PROFILE
// Prints "marked N, failed M" and each failure as the Java exception would
// read; a dot per message on standard error shows it is still at work.
#include <cstdio>

#include "session/mapi_session.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: mark_read PROFILE\n", stderr);
        return 2;
    }
    MapiSession session;
    int marked = 0, failed = 0;
    try {
        session.initialize();
        session.logon(argv[1]);
        session.read();
    } catch (int code) {
        std::printf("%s %s\n", session.errorText(code), session.detailText());
        return 1;
    }
    for (int index = 0; index < session.getMessageCount(); ++index) {
        std::fputc('.', stderr);
        try {
            session.setReadFlag(index);
            ++marked;
        } catch (int code) {
            ++failed;
            std::printf("%d: %s %s\n", index, session.errorText(code), session.detailText());
        }
    }
    std::printf("marked %d, failed %d\n", marked, failed);
    return failed == 0 ? 0 : 1;
}
