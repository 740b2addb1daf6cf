// MAPI's "Choose Profile" dialog on the console: the profiles are listed,
// the user types one of their names, or "new" to make a profile with the
// profile wizard first.
#pragma once

#include <string>

#include "mapiemu/mapi.h"

namespace mapiemu {

// The stored name of the profile chosen; MAPI_E_USER_CANCEL when the input
// ends first.
HRESULT chooseProfile(std::string& profileName);

}  // namespace mapiemu
