// Two counters that let Java objects made from the session tell whether the
// session still is the one they were made for: the logon stamp moves when a
// session starts, ends or logs on; the view stamp when the Inbox snapshot or
// the mailbox view may have changed (a read or a send, failed or not).
#pragma once

#include <atomic>

namespace bridge {

extern std::atomic<long long> logonStamp;
extern std::atomic<long long> viewStamp;

inline void noteLogonChange() { ++logonStamp; }
inline void noteViewChange() { ++viewStamp; }

}  // namespace bridge
