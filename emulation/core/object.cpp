/*
 * Counts live objects in one atomic, fed by ComObject's constructor and destructor, and exports
 * the total.
 */
#include "emulation/core/object.h"

#include "mapiemu/accounting.h"

namespace mapiemu {

namespace {
std::atomic<long> liveObjects{0};
}

void noteObjectCreated() { ++liveObjects; }

void noteObjectDestroyed() { --liveObjects; }

}  // namespace mapiemu

extern "C" long MapiEmuLiveObjects(void) { return mapiemu::liveObjects; }
