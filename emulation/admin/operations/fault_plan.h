// Planning failures of emulated calls for tests; the plan's file format is
// in emulation/core/faults.h.
#pragma once

#include <string>

#include "mapiemu/mapi.h"

namespace mapiemu::admin {

// Makes call answer result every time (occurrence 0) or only at its
// occurrence-th time from now in each process. A call the workstation does
// not have is refused, naming the ones it has.
void addPlannedFault(const std::string& call, HRESULT result, long occurrence);

// Refuses what addPlannedFault would refuse of the call's name.
void checkFaultCall(const std::string& call);

void clearPlannedFaults();

}  // namespace mapiemu::admin
