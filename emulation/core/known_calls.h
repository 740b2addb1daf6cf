// The calls of the emulated workstation, by the names a fault plan gives
// them ("MAPILogonEx", "IMessage::SubmitMessage"), so a plan naming a call
// that does not exist is refused rather than silently never firing.
#pragma once

#include <string>
#include <vector>

namespace mapiemu {

// Sorted by name.
const std::vector<std::string>& knownFaultCalls();

bool isKnownFaultCall(const std::string& call);

}  // namespace mapiemu
