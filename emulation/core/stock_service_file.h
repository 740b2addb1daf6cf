// The MAPI service file a fresh workstation starts with.
#pragma once

#include <string>

namespace mapiemu {

// mapisvc.inf of a workstation with the MAPI subsystem and no Exchange
// client: Personal Folders and a contacts address book, CRLF line ends.
const std::string& stockServiceFile();

}  // namespace mapiemu
