/*
 * Defines the two process-wide counters once, both starting from zero.
 */
#include "bridge/session_stamps.h"

namespace bridge {

std::atomic<long long> logonStamp{0};
std::atomic<long long> viewStamp{0};

}  // namespace bridge
